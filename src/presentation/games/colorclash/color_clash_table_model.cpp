/*
 * Turns a session state into what the table shows: card colours, turn and score cues, texts for a
 * move before and after it is played, the round result order and the place of each hand card. The
 * functions take all they need as arguments and keep nothing between calls. Previews go through
 * canAct and nextEffectTarget, so they follow the same turn gate and seat order. History texts go
 * through moveHistoryLabel, which the latest effect label reuses. The hand layout takes its row
 * count from handRowCount, so both must be given the same width and card size to agree.
 */
#include "presentation/games/colorclash/color_clash_table_model.h"

#include <algorithm>
#include <cmath>

namespace vantrel::colorclash_table {

QColor cardColor(std::optional<ColorClashColor> color)
{
    if (!color)
        return QColor::fromRgba(0xFF242936);
    switch (*color) {
    case ColorClashColor::red:
        return QColor::fromRgba(0xFFD94141);
    case ColorClashColor::blue:
        return QColor::fromRgba(0xFF2676D9);
    case ColorClashColor::green:
        return QColor::fromRgba(0xFF279B66);
    case ColorClashColor::yellow:
        return QColor::fromRgba(0xFFD7A51D);
    }
    // Reached only by a value outside the four colours, which then looks like a card without one.
    return QColor::fromRgba(0xFF242936);
}

bool canAct(const ColorClashSessionState &state, bool awaitingHost)
{
    return state.isLocalTurn() && !awaitingHost;
}

// Players tied at the top all count as leaders, since only a strictly higher score rules one out.
// At zero or below nobody leads, so a new match shows no leader.
bool isMatchLeader(const ColorClashSessionState &state, const QString &playerId)
{
    const int score = state.scoreFor(playerId);
    if (score <= 0)
        return false;
    return std::none_of(state.players.cbegin(), state.players.cend(),
                        [&](const ColorClashPlayer &p) { return state.scoreFor(p.id) > score; });
}

qreal scoreShare(int score, int target)
{
    if (target <= 0)
        return 0;
    // The clamp keeps a score past the target at a full share: 250 of 200 gives 1, not 1.25. A
    // negative score gives 0.
    return std::clamp(qreal(score) / qreal(target), qreal(0), qreal(1));
}

// The pointer refers into the players of the given state, so it must not outlive that state or a
// change to its list.
const ColorClashPlayer *nextEffectTarget(const ColorClashSessionState &state)
{
    const qsizetype seats = state.players.size();
    if (seats == 0)
        return nullptr;
    // In C++ the remainder of a negative number is negative, hence the added seats. With four
    // seats, index 0 and direction -1, -1 % 4 is -1, plus 4 is 3, the last seat.
    const qsizetype index = ((state.currentPlayerIndex + state.direction) % seats + seats) % seats;
    return &state.players[index];
}

std::optional<QString> cardPlayPreview(const ColorClashCard &card,
                                       const ColorClashSessionState &state,
                                       const ColorClashStrings &strings,
                                       ColorClashColor selectedPrismColor, bool awaitingHost)
{
    if (!canAct(state, awaitingHost) || !state.canPlay(card))
        return std::nullopt;
    const bool penalties = state.settings.enableDrawPenalties;
    const ColorClashPlayer *next = nextEffectTarget(state);
    // Wild cards are settled first, because they take the selected colour and not the card's own.
    if (card.wild == ColorClashWild::prism)
        return strings.previewChooseColor(selectedPrismColor);
    if (card.wild == ColorClashWild::prismDrawFour) {
        if (penalties && next)
            return strings.previewChooseColorDrawPenalty(selectedPrismColor, *next, 4);
        return strings.previewChooseColorPenaltyOff(selectedPrismColor);
    }
    const ColorClashColor color = card.color.value_or(ColorClashColor::red);
    if (card.action == ColorClashAction::skip && next)
        return strings.previewSkip(*next);
    // The preview names the direction after the reversal, so a current direction of 1 or more
    // reads as counterclockwise. moveHistoryLabel names the same result once the card is played.
    if (card.action == ColorClashAction::reverse)
        return strings.previewReverse(state.direction >= 1 ? strings.counterClockwise()
                                                           : strings.clockwise());
    if (card.action == ColorClashAction::drawTwo) {
        if (penalties && next)
            return strings.previewDrawPenalty(*next, 2);
        return strings.previewSetColorPenaltyOff(color);
    }
    return strings.previewSetActiveColor(color);
}

namespace {

QString shownName(const ColorClashSessionState &state, const ColorClashStrings &strings,
                  const QString &playerId)
{
    const ColorClashPlayer *player = state.playerById(playerId);
    // A player no longer in the list is shown by the bare id, so old history entries still have an
    // actor.
    return player ? strings.playerName(*player) : playerId;
}

} // namespace

QString moveHistoryLabel(const ColorClashLastActionSnapshot &entry,
                         const ColorClashSessionState &state, const ColorClashStrings &strings)
{
    const ColorClashPlayer *seat = state.playerById(entry.playerId);
    // The host's robot moving for a person says so.
    const QString actor =
        entry.byRobot && seat ? strings.robotFor(*seat) : shownName(state, strings, entry.playerId);
    switch (entry.type) {
    case ColorClashLastActionType::drew:
        return strings.moveDrew(actor);
    case ColorClashLastActionType::passed:
        return strings.movePassed(actor);
    case ColorClashLastActionType::roundWon:
        return strings.moveWon(actor);
    case ColorClashLastActionType::played:
        break;
    }
    const QString card = entry.card ? strings.cardName(*entry.card) : strings.discard();
    const std::optional<QString> affected =
        entry.affectedPlayerId ? std::optional(shownName(state, strings, *entry.affectedPlayerId))
                               : std::nullopt;
    if (entry.effect == ColorClashActionEffect::skipped && affected)
        return strings.movePlayedSkip(actor, card, *affected);
    if (entry.effect == ColorClashActionEffect::drawPenalty && affected) {
        // A recorded count wins, even a zero. Without one the card decides, 4 or 2, and an entry
        // that has neither shows 0.
        int count = 0;
        if (entry.drawCount)
            count = *entry.drawCount;
        else if (entry.card && entry.card->wild == ColorClashWild::prismDrawFour)
            count = 4;
        else if (entry.card && entry.card->action == ColorClashAction::drawTwo)
            count = 2;
        return strings.movePlayedDrawPenalty(actor, card, *affected, count);
    }
    if (entry.effect == ColorClashActionEffect::reversed) {
        const int direction = entry.directionAfter.value_or(state.direction);
        return strings.movePlayedReverse(
            actor, card, direction < 1 ? strings.counterClockwise() : strings.clockwise());
    }
    return strings.movePlayed(actor, card);
}

std::optional<QString> latestActionEffectLabel(const ColorClashSessionState &state,
                                               const ColorClashStrings &strings)
{
    if (state.actionLog.isEmpty())
        return std::nullopt;
    const ColorClashLastActionSnapshot &last = *state.actionLog.last();
    if (last.type != ColorClashLastActionType::played || !last.effect)
        return std::nullopt;
    return moveHistoryLabel(last, state, strings);
}

ColorClashActionLog historyChips(const ColorClashSessionState &state)
{
    ColorClashActionLog chips;
    // Walks back from the end of the log, so the newest move comes first and at most six are kept.
    for (qsizetype i = state.actionLog.size() - 1; i >= 0 && chips.size() < 6; --i)
        chips.append(state.actionLog[i]);
    return chips;
}

QList<ColorClashPlayer> roundResultPlayers(const ColorClashSessionState &state)
{
    QList<ColorClashPlayer> players = state.players;
    const QString winner = state.winnerPlayerId.value_or(QString());
    // The winner comes first, then the smaller hands. The stable sort leaves players with equal
    // hands in seat order.
    std::stable_sort(players.begin(), players.end(),
                     [&](const ColorClashPlayer &a, const ColorClashPlayer &b) {
                         const bool aWon = !winner.isEmpty() && a.id == winner;
                         const bool bWon = !winner.isEmpty() && b.id == winner;
                         if (aWon != bWon)
                             return aWon;
                         return state.handFor(a.id).size() < state.handFor(b.id).size();
                     });
    return players;
}

int handRowCount(int count, qreal width, QSizeF card)
{
    if (count <= 0)
        return 0;
    // The first card needs its full width and each further one at least handSliver. The minimum of
    // 1 avoids a division by zero below when the width is less than a card.
    const int perRow = std::max(1, int(std::floor((width - card.width()) / handSliver)) + 1);
    return (count + perRow - 1) / perRow;
}

QList<QPointF> handCardPositions(int count, qreal width, QSizeF card)
{
    QList<QPointF> positions;
    if (count <= 0)
        return positions;
    const int rows = handRowCount(count, width, card);
    // Rows as even as they come; the last may be shorter, in the same columns.
    const int perRow = (count + rows - 1) / rows;
    qreal step = card.width() + handGap;
    const qreal natural = perRow * card.width() + (perRow - 1) * handGap;
    // Cards overlap only when the row with full gaps is too wide. The step then puts the last
    // card's right edge at the width.
    if (natural > width && perRow > 1)
        step = std::max(handSliver, (width - card.width()) / (perRow - 1));
    const qreal used = (perRow - 1) * step + card.width();
    // The margin comes from a full row, so a shorter last row starts at the same left edge and is
    // not centred by itself.
    const qreal left = std::max<qreal>(0, (width - used) / 2);
    for (int i = 0; i < count; ++i)
        positions.append(QPointF(left + (i % perRow) * step, (i / perRow) * handRowStep));
    return positions;
}

} // namespace vantrel::colorclash_table
