// The table's two kinds of animated moment as small immutable requests (a play
// landing, a card changing hands), how a play is classified into an effect
// kind, and where each player sits on the screen for the effect overlays.
#pragma once

#include "domain/guandan/guandan_game_event.h"
#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace vantrel {

enum class GuandanVisualEffectKind
{
    normal,
    bombFour,
    bombFive,
    bombSixPlus,
    straightFlush,
    jokerBomb
};
// "GuandanVisualEffectKind.bombFour".
QString toString(GuandanVisualEffectKind kind);

struct GuandanVisualEffectCue
{
    QString eventId;
    QString playerId;
    QList<GuandanCard> cards;
    GuandanVisualEffectKind kind = GuandanVisualEffectKind::normal;
    std::optional<QString> targetPlayerId;

    // A cue for a play event; nothing for any other event.
    static std::optional<GuandanVisualEffectCue>
    fromEvent(const GuandanGameEvent &event, std::optional<QString> targetPlayerId = {});
    // The pattern's wire name wins; the cards decide only for other patterns.
    static GuandanVisualEffectKind kindForPlay(const QString &pattern,
                                               const QList<GuandanCard> &cards);
    // How long the landing animation of this kind runs, in milliseconds.
    int duration() const;

    friend bool operator==(const GuandanVisualEffectCue &,
                           const GuandanVisualEffectCue &) = default;
};
int guandanEffectDuration(GuandanVisualEffectKind kind);

enum class GuandanInteractionEffectKind
{
    tribute,
    cardReturn
};
QString toString(GuandanInteractionEffectKind kind);

struct GuandanInteractionEffectCue
{
    QString eventId;
    QString fromPlayerId;
    QString toPlayerId;
    GuandanCard card;
    GuandanInteractionEffectKind kind = GuandanInteractionEffectKind::tribute;

    // A cue for a tribute or return event; nothing for any other event.
    static std::optional<GuandanInteractionEffectCue> fromEvent(const GuandanGameEvent &event);

    friend bool operator==(const GuandanInteractionEffectCue &,
                           const GuandanInteractionEffectCue &) = default;
};

namespace guandan_effects {

// Card tests on the printed cards: a wild heart of the level rank is what it shows.
bool isJokerBomb(const QList<GuandanCard> &cards);
bool isStraightFlush(const QList<GuandanCard> &cards);
bool isRankBomb(const QList<GuandanCard> &cards);
// Three 3 ... ace 14; two and the jokers have none.
std::optional<int> rankNaturalValue(GuandanRank rank);
bool isConsecutiveNatural(const QList<GuandanRank> &ranks);

// --- seat geometry ------------------------------------------------------------

// A player's seat, else the seat its id names ("north" ... "west").
std::optional<GuandanSeat> effectiveSeatForPlayer(const GuandanPlayerHud &player);
// North 0 (top), east 1 (right), south 2 (bottom), west 3 (left).
int tableSurfaceIndexForSeat(GuandanSeat seat);
// The screen position as the local player sees the table (it at the bottom), or -1.
int relativePlayerSurfaceIndex(const GuandanGameSnapshot &snapshot, const QString &playerId);
// The screen position of a player, or -1 when it is not on the table.
int tableSurfaceIndexForPlayer(const GuandanGameSnapshot &snapshot, const QString &playerId,
                               bool useRelativePlayerPositions = false);
// The point of a screen position in an area: 11% in from its edge, else the centre.
QPointF tableOffsetForPlayerIndex(int index, QSizeF size);
QPointF tableOffsetForPlayer(const GuandanGameSnapshot &snapshot, const QString &playerId,
                             QSizeF size, bool useRelativePlayerPositions);

} // namespace guandan_effects

} // namespace vantrel
