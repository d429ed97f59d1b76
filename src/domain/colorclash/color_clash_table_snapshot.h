// What one seat may know of a Color Clash table: everything public, its own
// hand, and of every other hand only its size. The host cuts one per viewer
// from its engine's state; a client reads it back and rebuilds a state from it.
#pragma once

#include "domain/colorclash/color_clash_session_state.h"

namespace vantrel {

struct ColorClashTableSnapshot
{
    QString roomId;
    int roundNumber = 0;
    int turnSequence = 0;
    QList<ColorClashPlayer> players;
    QList<std::pair<QString, int>> handCountsByPlayerId; // seat order
    QList<ColorClashCard> viewerHand;                    // empty without a seat
    int drawPileCount = 0;
    int discardCount = 0;
    ColorClashCard topDiscard;
    ColorClashColor activeColor = ColorClashColor::red;
    QString currentPlayerId;
    int direction = 1;
    ColorClashPhase phase = ColorClashPhase::playing;
    ColorClashRoomSettings settings;
    std::optional<QString> viewerPlayerId;
    std::optional<QString> winnerPlayerId;
    std::optional<QString> matchWinnerPlayerId;
    int roundScore = 0;
    QList<std::pair<QString, int>> scoresByPlayerId;
    std::optional<ColorClashLastActionSnapshot> lastAction;
    ColorClashActionLog actionLog;

    // The view of `viewerPlayerId` (none, or an id without a seat: the public view).
    static ColorClashTableSnapshot fromState(const ColorClashSessionState &state,
                                             const std::optional<QString> &viewerPlayerId);

    std::optional<int> handCountFor(const QString &playerId) const;

    Json toJson() const;
    // Strict: the first key that fails ends the reading with its ArgumentError.
    // A snapshot no genuine table can produce (seats, counts beyond the 108
    // cards, a direction other than 1 or -1) is refused as well.
    static ColorClashTableSnapshot fromJson(const Json &json);

    // Placeholder card i: id -100000 - i, a prism; it stands for a hidden card.
    static ColorClashCard placeholderCard(int index);
};

} // namespace vantrel
