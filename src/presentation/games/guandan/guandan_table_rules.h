// The Guandan table's decisions and geometry as pure functions of the
// snapshot and a size: who sits where, which layers and buttons show, the
// order of the hand, and where every card of it stands. The views only draw
// what these give.
#pragma once

#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

namespace vantrel::guandan_table {

inline qreal clampTo(qreal x, qreal low, qreal high)
{
    return std::min(std::max(x, low), high);
}

// The hand's drag starts once the pointer is this far from where it went down.
inline constexpr qreal dragThreshold = 6;
// A card is this many times as high as it is wide.
inline constexpr qreal cardAspect = 1.42;
// The smallest stage on which the shared table's seats and pot stand apart:
// the side seats and the narrowest pot side by side, the top and bottom
// seats above and below the tallest pot.
inline constexpr QSizeF tabletStageMinimum(880, 560);

// --- seats ---------------------------------------------------------------

struct RelativeSeats
{
    GuandanPlayerHud local;
    GuandanPlayerHud partner;
    GuandanPlayerHud left;
    GuandanPlayerHud right;
    // Whether `local` is the viewer's own seat; a viewer without one sees
    // the table from south, with south's player (or free seat) at the bottom.
    bool seated = true;
};
// The four seats as the local device sees them: its own at the bottom, the
// partner across, the next player in turn on the left and the one before on
// the right, the same way round on every device.
RelativeSeats relativeSeats(const GuandanGameSnapshot &snapshot);
// The phone preview's tile of a seat: its player, an unseated local player
// in the south, else a placeholder ("待入座").
GuandanPlayerHud phonePlayerForSeat(const GuandanGameSnapshot &snapshot, GuandanSeat seat);
// The tablet panel of a seat: its player, else an unseated player at that
// list position not drawn at another seat, else a placeholder ("空位").
GuandanPlayerHud tabletPlayerForSeat(const GuandanGameSnapshot &snapshot, GuandanSeat seat);
// A seat a tap on this player's tile would choose: its own for a placeholder,
// south for the unseated local player.
std::optional<GuandanSeat> seatChoiceFor(const GuandanPlayerHud &player);
bool isEmptyTabletSeat(const GuandanPlayerHud &player);
// The second line of a phone seat tile (empty when the place chip shows).
QString phoneSeatLine(const GuandanPlayerHud &player, bool tappable);

// --- what shows ------------------------------------------------------------

bool shouldShowCenteredReadyButton(const GuandanGameSnapshot &snapshot);
bool shouldShowLandscapeTurnActions(const GuandanGameSnapshot &snapshot);
// Passing is allowed on the local turn for an ordinary play.
bool canPass(const GuandanGameSnapshot &snapshot);
// The phone player shows the landscape table on a screen wider than tall.
inline bool usesLandscapeTable(QSizeF size)
{
    return size.width() > size.height();
}
bool shouldShowLandscapeRoomCode(const GuandanGameSnapshot &snapshot);

struct ActionButtons
{
    bool counter = false;
    bool pass = false;
    bool hint = false;
    bool primary = false;
    bool primaryEnabled = false;
};
// The landscape action panel's parts for its inputs.
ActionButtons landscapeActionButtons(int selectedCount, bool ready, bool turnActions,
                                     bool passAllowed, bool hintsAllowed,
                                     const QString &primaryLabel, bool inPlay, bool hasPlayAction);

// --- hand ------------------------------------------------------------------

int rankSortValue(GuandanRank rank, GuandanRank levelRank);
bool cardBeforeWithinRank(const GuandanCard &a, const GuandanCard &b);
// One group per rank, strongest first (jokers, the level rank, then natural order).
QList<QList<GuandanCard>> rankedCardGroups(const QList<GuandanCard> &cards, GuandanRank levelRank);
int maxGroupSize(const QList<QList<GuandanCard>> &groups);

struct StackMetrics
{
    qreal cardWidth = 0;
    qreal step = 0;
};
StackMetrics stackLayoutMetrics(int largestGroup, qreal height, qreal preferredWidth,
                                qreal reserve);

struct PlacedCard
{
    GuandanCard card;
    QRectF rect;
    bool selected = false;
};
// The landscape row: every group a vertical fan, the groups overlapping so
// the whole hand fits the width. Cards in drawing order (later on top).
QList<PlacedCard> groupedHandRow(const QList<GuandanCard> &hand, GuandanRank levelRank,
                                 const QSet<QString> &selected, qreal height, qreal width,
                                 qreal preferredWidth);
// The portrait scroll: groups side by side, 4 apart, 2 from each end.
QList<PlacedCard> groupedHandScroll(const QList<GuandanCard> &hand, GuandanRank levelRank,
                                    const QSet<QString> &selected, qreal height, qreal screenWidth);
// Card backs for a hand not shown to this device (at most 27).
QList<QRectF> cardBacksRow(int cardsLeft, qreal height, qreal width, qreal screenWidth);

// --- landscape table ---------------------------------------------------------

struct LandscapeGeometry
{
    QRectF partner;
    QRectF left;
    QRectF right;
    QRectF local;
    qreal cardWidth = 0;
    qreal sideWidth = 0;
    qreal topWidth = 0;
    QRectF localPlayedBand;
    QRectF hand;
    qreal counterMaxWidth = 0;
};
LandscapeGeometry landscapeGeometry(QSizeF size);
qreal landscapeHandHeight(qreal height);
qreal landscapeCounterMaxWidth(qreal width);
qreal gameAccessoryWidth(qreal width, bool wide);
// Width and card width of the cards near a seat.
struct PlayedStrip
{
    qreal width = 0;
    qreal cardWidth = 0;
};
PlayedStrip playedCardsNearSeat(int count, qreal cardWidth, qreal maxWidth);
// Where the local player's played cards land: the centre band, as high as
// its cards stand, as wide as it may grow.
QRectF landscapeLocalPlayedBox(QSizeF size);
// The box of the accessory under the table's centre (the delegation notice)
// of this size: above the hand, clear of it; centred unless that would lie
// over the local player's played cards, then at the table's right end, and
// above those cards where the table is too low for that.
QRectF landscapeBottomAccessoryBox(QSizeF size, QSizeF accessory, bool handShown);

// --- scoreboard --------------------------------------------------------------

inline constexpr qreal scoreboardWidth = 92;
inline constexpr qreal scoreboardHeight = 92.0 * 190.0 / 359.0;
struct ScoreboardSlot
{
    QRectF label;
    QRectF rank;
};
ScoreboardSlot teamLevelTextSlots(QSizeF size, int slot);
QString scoreboardAccessibleName(const QList<GuandanTeamLevelHud> &levels);

// --- settlement ----------------------------------------------------------------

qreal settlementPanelMinWidth(qreal screenWidth);
qreal settlementPanelMaxWidth(qreal screenWidth);
int settlementGridColumns(qreal width);
qreal settlementTileWidth(qreal width);
qreal replayMiniCardsWidth(int cardCount);

// --- card faces ------------------------------------------------------------------

qreal cornerRankBoxWidth(const QString &text, qreal fontSize, qreal available);
QString cardRankText(GuandanRank rank);
bool usesMiniFace(QSizeF size);

} // namespace vantrel::guandan_table
