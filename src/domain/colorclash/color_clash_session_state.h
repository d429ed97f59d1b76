// The published table of one Color Clash game: an immutable value, replaced
// after every change. A client rebuilds one from the viewer snapshots it
// receives, with placeholder cards for what it may not see.
#pragma once

#include "domain/colorclash/color_clash_card.h"
#include "domain/colorclash/color_clash_last_action_snapshot.h"
#include "domain/colorclash/color_clash_player.h"
#include "domain/colorclash/color_clash_room_settings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct ColorClashTableSnapshot;

struct ColorClashSessionState
{
    QList<ColorClashPlayer> players; // seat order
    QString localPlayerId;
    QString roomId;
    int roundNumber = 0;
    int turnSequence = 0; // 0 at the deal, +1 per accepted action
    QHash<QString, QList<ColorClashCard>> hands;
    QList<ColorClashCard> drawPile;    // the last card is drawn first
    QList<ColorClashCard> discardPile; // the last card is the top
    ColorClashColor activeColor = ColorClashColor::red;
    int currentPlayerIndex = 0;
    int direction = 1; // 1 seat order, -1 reverse
    ColorClashPhase phase = ColorClashPhase::playing;
    ColorClashNotice notice = ColorClashNotice::none;
    ColorClashRoomSettings settings;
    std::optional<QString> winnerPlayerId;
    std::optional<QString> matchWinnerPlayerId;
    std::optional<QString> lastActorPlayerId;
    std::optional<ColorClashCard> lastCard;
    int roundScore = 0;
    QList<std::pair<QString, int>> scoresByPlayerId; // match totals, seat order
    ColorClashActionLog actionLog;                   // oldest first, at most 12

    const ColorClashPlayer *currentPlayer() const;
    std::optional<ColorClashCard> topDiscard() const;
    QList<ColorClashCard> handFor(const QString &playerId) const;
    int handCountFor(const QString &playerId) const;
    QList<ColorClashCard> localHand() const { return handFor(localPlayerId); }
    bool isLocalTurn() const;
    bool canPlay(const ColorClashCard &card) const;
    QList<ColorClashCard> playableLocalCards() const;
    const ColorClashPlayer *playerById(const QString &id) const;
    int indexOfPlayer(const QString &id) const;
    int scoreFor(const QString &playerId) const;
    // During play the seats holding exactly one card, in seat order.
    QStringList lastCardPlayerIds() const;
    const ColorClashPlayer *matchWinner() const;
    // Every card of the table: hands, draw pile and discard pile.
    int cardCount() const;

    ColorClashTableSnapshot snapshotFor(const std::optional<QString> &viewerPlayerId) const;
    static ColorClashSessionState fromSnapshot(const ColorClashTableSnapshot &snapshot);
};

} // namespace vantrel
