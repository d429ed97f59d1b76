// What the Color Clash table shows, worked out from the visible state as pure
// functions: the breakpoint, who leads, score bars, what a card would do, the
// history labels, the order of the round's results and where each hand card
// stands. The views only draw these.
#pragma once

#include "domain/colorclash/color_clash_session_state.h"
#include "presentation/texts/color_clash_strings.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace vantrel::colorclash_table {

inline constexpr int compactBelow = 700;
inline constexpr QSizeF largeCard{118, 168};
inline constexpr QSizeF smallCard{82, 116};
inline constexpr qreal handGap = 8;
// The least a card of a crowded hand row shows beside the next one.
inline constexpr qreal handSliver = 18;
// How far each further row of a hand stands below the one it overlaps: the
// cards under it keep their top-left label in sight.
inline constexpr qreal handRowStep = 34;
inline constexpr int highlightMs = 160;
inline constexpr int overlayEntranceMs = 220;
inline constexpr int reactionBubbleMs = 2400;
inline constexpr qreal dimmedOpacity = 0.48;

// The card colours, the same on every view; wild faces are dark.
QColor cardColor(std::optional<ColorClashColor> color);
inline QColor amber()
{
    return QColor::fromRgba(0xFFFFD166);
}
inline QColor teal()
{
    return QColor::fromRgba(0xFF2EC4B6);
}
inline QColor warningRed()
{
    return QColor::fromRgba(0xFFFF6B6B);
}

inline bool isCompact(int width)
{
    return width < compactBelow;
}

// The local player may act: its turn, and no answer from a host outstanding.
bool canAct(const ColorClashSessionState &state, bool awaitingHost);
bool isMatchLeader(const ColorClashSessionState &state, const QString &playerId);
// Total ÷ target clamped to 0..1; 0 without a positive target.
qreal scoreShare(int score, int target);
inline bool scoreBarIsAmber(qreal share)
{
    return share >= 0.8;
}

// The seat a skip or a draw penalty would hit.
const ColorClashPlayer *nextEffectTarget(const ColorClashSessionState &state);
// What playing the card would do; none for a card that is not playable now.
std::optional<QString> cardPlayPreview(const ColorClashCard &card,
                                       const ColorClashSessionState &state,
                                       const ColorClashStrings &strings,
                                       ColorClashColor selectedPrismColor, bool awaitingHost);

QString moveHistoryLabel(const ColorClashLastActionSnapshot &entry,
                         const ColorClashSessionState &state, const ColorClashStrings &strings);
// The newest entry's label when it is a played card with an effect.
std::optional<QString> latestActionEffectLabel(const ColorClashSessionState &state,
                                               const ColorClashStrings &strings);
// The six newest entries, newest first.
ColorClashActionLog historyChips(const ColorClashSessionState &state);

// Round winner first, then fewer cards left, then seat order.
QList<ColorClashPlayer> roundResultPlayers(const ColorClashSessionState &state);

// Top-left corners of the hand's cards in a band `width` wide: a centred row
// `handGap` apart, drawn closer together (down to a sliver each) when the row
// would not fit, and in as many rows as it takes when a row of slivers would
// not fit either, each `handRowStep` lower and over the one before.
QList<QPointF> handCardPositions(int count, qreal width, QSizeF card = smallCard);
// How many rows that takes.
int handRowCount(int count, qreal width, QSizeF card = smallCard);

} // namespace vantrel::colorclash_table
