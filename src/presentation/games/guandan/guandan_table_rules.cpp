/*
 * Turns a game snapshot and plain sizes into seat assignments, button flags and rectangles,
 * keeping no state between calls. Hand layout runs as a chain: cards are grouped and sorted by
 * rank, the largest group fixes one card width and step for the whole hand, and each group is then
 * placed as a stack on a common bottom line. Landscape positions start from one geometry function,
 * which the played-card and accessory boxes call again with the same size so that they agree.
 * Placeholder players made for free seats feed the later seat choice and seat line functions, so
 * their ids, names and seats matter beyond display.
 */
#include "presentation/games/guandan/guandan_table_rules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel::guandan_table {

namespace {

GuandanSeat opposite(GuandanSeat seat)
{
    // Relies on the four seats being numbered 0 to 3 in turn order: seat 3 gives (3 + 2) % 4 = 1.
    return GuandanSeat((int(seat) + 2) % 4);
}

// A player's seat, else the seat its id names (the ids of seat tests).
std::optional<GuandanSeat> seatOf(const GuandanPlayerHud &player)
{
    // An explicit seat wins; the id is parsed only when there is none, and an id that names no
    // seat leaves the player unseated.
    if (player.seat)
        return player.seat;
    return guandanSeatFromWire(player.id);
}

GuandanPlayerHud relativePlaceholder(GuandanSeat seat, bool partner)
{
    GuandanPlayerHud p;
    // The id carries the seat's wire name, so placeholders for different seats keep different ids.
    p.id = guandan_labels::emptySeatPrefix + toWire(seat);
    p.name = u"待入座"_s;
    p.teamLabel = partner ? u"队友"_s : u"对手"_s;
    p.seat = seat;
    return p;
}

int suitOrder(GuandanSuit suit)
{
    switch (suit) {
    case GuandanSuit::spades:
        return 0;
    case GuandanSuit::hearts:
        return 1;
    case GuandanSuit::clubs:
        return 2;
    case GuandanSuit::diamonds:
        return 3;
    // Jokers leave the switch and sort after the four suits. Both jokers share the value 4, which
    // does no harm because they differ in rank and so never meet in one group.
    case GuandanSuit::joker:
        break;
    }
    return 4;
}

} // namespace

RelativeSeats relativeSeats(const GuandanGameSnapshot &snapshot)
{
    RelativeSeats seats;
    const GuandanPlayerHud me = snapshot.me();
    const auto mine = seatOf(me);
    // Set before `holder` is first called, since the lambda reads it by reference to choose the
    // placeholder's team text.
    seats.seated = mine.has_value();
    // Without a seat the viewer looks on from south, as the shared table's
    // compass has it, and every seated player shows where they sit.
    const GuandanSeat own = mine.value_or(GuandanSeat::south);
    const auto holder = [&](GuandanSeat seat, bool partner) {
        for (const GuandanPlayerHud &p : snapshot.players) {
            // Skipping the viewer by id keeps them from being drawn a second time in another
            // position. If two players claim one seat, the first in the list is shown.
            if (p.id != me.id && seatOf(p) == seat)
                return p;
        }
        // A viewer without a seat has no partner, so a free seat across from them is labelled as
        // an opponent's.
        return relativePlaceholder(seat, partner && seats.seated);
    };
    seats.local = seats.seated ? me : holder(own, false);
    seats.partner = holder(opposite(own), true);
    // Turns go north, east, south, west: the compass turned to put the
    // viewer at the bottom, so the next player sits on the left everywhere.
    seats.left = holder(GuandanSeat((int(own) + 1) % 4), false);
    // Adding 3 modulo 4 is one step back in turn order. With own seat 2, left is 3, partner is 0
    // and right is 1.
    seats.right = holder(GuandanSeat((int(own) + 3) % 4), false);
    return seats;
}

GuandanPlayerHud phonePlayerForSeat(const GuandanGameSnapshot &snapshot, GuandanSeat seat)
{
    for (const GuandanPlayerHud &p : snapshot.players) {
        // Compares only the explicit seat; unlike `relativeSeats`, an id that names a seat does
        // not count here.
        if (p.seat == seat)
            return p;
    }
    const GuandanPlayerHud me = snapshot.me();
    // Reached only when nobody holds the seat, so a seated south player takes precedence over the
    // unseated local one.
    if (seat == GuandanSeat::south && me.isLocal && !me.seat)
        return me;
    GuandanPlayerHud p;
    p.id = guandan_labels::emptySeatPrefix + toWire(seat);
    p.name = u"待入座"_s;
    // Needs the viewer's own seat; until they have one, every free seat reads as plainly empty.
    const bool partnerSeat = me.seat && opposite(*me.seat) == seat;
    p.seatLabel = partnerSeat ? u"队友"_s : u"空位"_s;
    p.teamLabel = partnerSeat ? u"本队"_s : u"等待玩家"_s;
    p.seat = seat;
    return p;
}

GuandanPlayerHud tabletPlayerForSeat(const GuandanGameSnapshot &snapshot, GuandanSeat seat)
{
    for (const GuandanPlayerHud &p : snapshot.players) {
        if (p.seat == seat)
            return p;
    }
    // A player is drawn at one place only: the list position stands in for a
    // free seat only with a player that has no seat of its own.
    const int position = int(seat);
    // The size check comes first because the list may hold fewer than four players, and `at`
    // requires a valid index.
    if (position < snapshot.players.size() && !snapshot.players.at(position).seat)
        return snapshot.players.at(position);
    GuandanPlayerHud p;
    // This id ends in the position number and the seat field stays unset, unlike the phone's
    // placeholder, which carries both the seat and its wire name.
    p.id = guandan_labels::emptySeatPrefix + QString::number(position);
    p.name = u"空位"_s;
    p.seatLabel = u"空位"_s;
    p.teamLabel = u"待入座"_s;
    return p;
}

std::optional<GuandanSeat> seatChoiceFor(const GuandanPlayerHud &player)
{
    // Tested first, so a placeholder answers with its stored seat, which may be unset. Players who
    // are neither placeholders nor the unseated local one offer no choice.
    if (player.isPlaceholder())
        return player.seat;
    if (player.isLocal && !player.seat)
        return GuandanSeat::south;
    return std::nullopt;
}

bool isEmptyTabletSeat(const GuandanPlayerHud &player)
{
    // Matches the name given by `tabletPlayerForSeat`, so the two texts must change together. The
    // phone placeholder's name differs and does not match. The card count keeps a player of that
    // name who holds cards from counting as empty.
    return player.cardsLeft <= 0 && player.name == u"空位"_s;
}

QString phoneSeatLine(const GuandanPlayerHud &player, bool tappable)
{
    // The checks run in order of precedence: a finishing place hides the line, then the invitation
    // to sit, then the card count, then readiness.
    if (!player.placeLabel.isEmpty())
        return {};
    if (tappable && player.isPlaceholder())
        return u"点此入座"_s;
    // Readiness counts only before the deal: a player with cards is playing.
    if (player.cardsLeft != 0) {
        // Delegation replaces the team name rather than adding to it, as in "机器人托管 · 12 张".
        const QString lead = player.isDelegated ? u"机器人托管"_s : player.teamLabel;
        return lead + u" · "_s + QString::number(player.cardsLeft) + u" 张"_s;
    }
    return player.teamLabel + u" · "_s + (player.isReady ? u"已准备"_s : u"未准备"_s);
}

bool shouldShowCenteredReadyButton(const GuandanGameSnapshot &snapshot)
{
    // A watcher's Ready asks for a free seat: only while one is free.
    if (snapshot.watching && snapshot.seatedPlayerCount() >= 4)
        return false;
    return snapshot.isBeforeDeal() && !snapshot.me().isReady;
}

bool shouldShowLandscapeTurnActions(const GuandanGameSnapshot &snapshot)
{
    if (snapshot.isBeforeDeal())
        return false;
    const GuandanPlayerHud me = snapshot.me();
    // Being on turn is not enough: the label saying to wait also hides the actions.
    return me.isReady && me.isCurrentTurn &&
           snapshot.effectivePrimaryActionLabel() != guandan_labels::wait;
}

bool canPass(const GuandanGameSnapshot &snapshot)
{
    return snapshot.isLocalTurn() && !snapshot.isTributeAction();
}

bool shouldShowLandscapeRoomCode(const GuandanGameSnapshot &snapshot)
{
    return snapshot.isBeforeDeal();
}

ActionButtons landscapeActionButtons(int selectedCount, bool ready, bool turnActions,
                                     bool passAllowed, bool hintsAllowed,
                                     const QString &primaryLabel, bool inPlay, bool hasPlayAction)
{
    ActionButtons b;
    // The state is read from the label text itself, so callers must pass the shared label
    // constants unchanged.
    const bool waiting = primaryLabel == guandan_labels::wait;
    const bool tribute =
        primaryLabel == guandan_labels::payTribute || primaryLabel == guandan_labels::returnCard;
    // Requires the opposite of `inPlay` from the buttons below, so the counter never appears
    // together with them.
    b.counter = !inPlay && selectedCount > 0;
    if (inPlay && ready && turnActions) {
        b.pass = passAllowed && !tribute && !waiting;
        b.hint = passAllowed && hintsAllowed && !tribute && !waiting;
        // While waiting, the primary button stays visible but disabled, whereas pass and hint
        // disappear.
        b.primary = true;
        b.primaryEnabled = !waiting && hasPlayAction;
    }
    return b;
}

int rankSortValue(GuandanRank rank, GuandanRank levelRank)
{
    if (rank == GuandanRank::bigJoker)
        return 17;
    if (rank == GuandanRank::smallJoker)
        return 16;
    // Checked after the jokers, so they stay on top. The level rank leaves its natural place: with
    // level 5, the fives sort at 15, ahead of the aces.
    if (rank == levelRank)
        return 15;
    return int(rank) + 2;
}

bool cardBeforeWithinRank(const GuandanCard &a, const GuandanCard &b)
{
    if (suitOrder(a.suit) != suitOrder(b.suit))
        return suitOrder(a.suit) < suitOrder(b.suit);
    // Equal rank and suit can occur once per deck; the deck index gives such twins a fixed order.
    return a.deckIndex < b.deckIndex;
}

QList<QList<GuandanCard>> rankedCardGroups(const QList<GuandanCard> &cards, GuandanRank levelRank)
{
    QList<QList<GuandanCard>> groups;
    for (const GuandanCard &card : cards) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const QList<GuandanCard> &g) {
            // A group is created with its first card, so `first` never meets an empty list, here
            // or in the sort below.
            return g.first().rank == card.rank;
        });
        if (it == groups.end())
            groups.append({card});
        else
            it->append(card);
    }
    for (QList<GuandanCard> &group : groups)
        std::stable_sort(group.begin(), group.end(), cardBeforeWithinRank);
    std::stable_sort(groups.begin(), groups.end(),
                     [levelRank](const QList<GuandanCard> &a, const QList<GuandanCard> &b) {
                         return rankSortValue(a.first().rank, levelRank) >
                                rankSortValue(b.first().rank, levelRank);
                     });
    return groups;
}

int maxGroupSize(const QList<QList<GuandanCard>> &groups)
{
    // Starts at 1, so an empty hand still gives the layout a usable size.
    int largest = 1;
    for (const auto &group : groups)
        largest = std::max<int>(largest, group.size());
    return largest;
}

// Finds the card width and vertical step that let a stack of `m` cards fit in `height` less
// `reserve`. For 8 cards, height 118, preferred width 44 and reserve 5, 113 is available; 113 / (7
// * 0.42 + 1.42) is about 25.9, so the floor of 30 applies. The card is then 42.6 high and the
// remaining 70.4 is shared as a step of about 10.06.
StackMetrics stackLayoutMetrics(int m, qreal height, qreal preferred, qreal reserve)
{
    const qreal avail = std::max(height - reserve, 0.0);
    StackMetrics metrics;
    if (m <= 1) {
        metrics.cardWidth = std::min(preferred, std::max(avail / cardAspect, 30.0));
        return metrics;
    }
    metrics.cardWidth = std::min(preferred, std::max(avail / ((m - 1) * 0.42 + cardAspect), 30.0));
    // Clamped because the 30 floor can make one card taller than the space; the step then becomes
    // 0 and the cards coincide.
    const qreal rest = std::max(avail - cardAspect * metrics.cardWidth, 0.0);
    metrics.step = std::min(0.42 * metrics.cardWidth, rest / (m - 1));
    return metrics;
}

namespace {

// One group's cards in a stack of height `height` whose left edge is `x`.
void placeStack(QList<PlacedCard> &out, const QList<GuandanCard> &group, qreal x, qreal top,
                qreal height, qreal width, qreal step, qreal lift, const QSet<QString> &selected)
{
    const qreal h = cardAspect * width;
    // Pushes short stacks down so that all groups end on the same bottom line. With height 140,
    // lift 5, width 44 and step 18.48, two cards take 80.96, the base is 54.04, and the last card
    // ends at 140.
    const qreal base =
        std::max(height - (h + step * std::max<int>(group.size() - 1, 0)) - lift, 0.0);
    for (int i = 0; i < group.size(); ++i) {
        const bool isSelected = selected.contains(group.at(i).id());
        // The lift is always reserved above the stack, so a selected card rises into it without
        // crossing `top`.
        const qreal y = top + base + lift + i * step - (isSelected ? lift : 0);
        out.append({group.at(i), QRectF(x, y, width, h), isSelected});
    }
}

} // namespace

QList<PlacedCard> groupedHandRow(const QList<GuandanCard> &hand, GuandanRank levelRank,
                                 const QSet<QString> &selected, qreal height, qreal width,
                                 qreal preferredWidth)
{
    const auto groups = rankedCardGroups(hand, levelRank);
    const int k = groups.size();
    QList<PlacedCard> out;
    if (k == 0 || height <= 0 || width <= 0)
        return out;
    const qreal lift = clampTo(0.05 * height, 2, 5);
    // The lift is passed as the reserve too; `placeStack` spends the same amount, so both must
    // stay equal for the tallest stack to fit.
    const StackMetrics metrics =
        stackLayoutMetrics(maxGroupSize(groups), height, preferredWidth, lift);
    const qreal d = metrics.cardWidth;
    // Spreads the groups over the width but never wider than 0.78 of a card. With width 700, 13
    // groups and cards 44 wide, 656 / 12 is about 54.7, so the cap of 34.32 applies and the row is
    // 455.84 wide.
    const qreal s = k > 1 ? clampTo((width - d) / (k - 1), std::min(0.56 * d, 10.0), 0.78 * d) : 0;
    // Centres the row; if the minimum spacing makes it wider than the space, it starts at 0 and
    // runs past the right edge.
    const qreal x0 = std::max((width - ((k - 1) * s + d)) / 2, 0.0);
    for (int i = 0; i < k; ++i)
        placeStack(out, groups.at(i), x0 + i * s, 0, height, d, metrics.step, lift, selected);
    return out;
}

QList<PlacedCard> groupedHandScroll(const QList<GuandanCard> &hand, GuandanRank levelRank,
                                    const QSet<QString> &selected, qreal height, qreal screenWidth)
{
    const auto groups = rankedCardGroups(hand, levelRank);
    QList<PlacedCard> out;
    if (groups.isEmpty())
        return out;
    const qreal preferred = clampTo(screenWidth / 6.6, 52, 68);
    // The reserve of 8 matches the lift given to `placeStack` below. Width is not limited here,
    // since the row is meant to scroll.
    const StackMetrics metrics = stackLayoutMetrics(maxGroupSize(groups), height, preferred, 8);
    for (int i = 0; i < groups.size(); ++i) {
        const qreal x = 2 + i * (metrics.cardWidth + 4);
        placeStack(out, groups.at(i), x, 0, height, metrics.cardWidth, metrics.step, 8, selected);
    }
    return out;
}

QList<QRectF> cardBacksRow(int cardsLeft, qreal height, qreal width, qreal screenWidth)
{
    const int n = std::min(cardsLeft, 27);
    QList<QRectF> out;
    if (n < 1)
        return out;
    const qreal pw = clampTo(screenWidth / 14.5, 52, 70);
    const qreal cw = std::min(pw, std::max((height - 4) / cardAspect, 14.0));
    const qreal ch = cardAspect * cw;
    const qreal r = clampTo(0.08 * ch, 2, 4);
    // Backs squeeze together to fit, down to 10 apart. For 27 backs 52 wide in 400, 348 / 26 gives
    // about 13.4; in 300 it would be about 9.5, so 10 is used and the row overruns slightly.
    const qreal s = n > 1 ? std::max(std::min(0.72 * cw, (width - cw) / (n - 1)), 10.0) : 0;
    const qreal x0 = std::max((width - ((n - 1) * s + cw)) / 2, 0.0);
    for (int i = 0; i < n; ++i)
        out.append(QRectF(x0 + i * s, r, cw, ch));
    return out;
}

qreal landscapeHandHeight(qreal height)
{
    return clampTo(0.38 * height, 118, 154);
}

qreal landscapeCounterMaxWidth(qreal width)
{
    return clampTo(width - 260, 132, 560);
}

qreal gameAccessoryWidth(qreal width, bool wide)
{
    return wide ? std::min(width - 36, 360.0) : 64;
}

LandscapeGeometry landscapeGeometry(QSizeF size)
{
    LandscapeGeometry g;
    const qreal W = size.width();
    const qreal H = size.height() - 31; // the stage leaves the dock strip free
    g.sideWidth = clampTo(0.42 * W, 260, 400);
    g.topWidth = clampTo(0.24 * W, 168, 194);
    g.cardWidth = clampTo(W / 28, 38, 44);
    const qreal sideTop = clampTo(0.38 * H, 84, 132);
    // The seat boxes and the played band have height 0: they fix a position and a width only.
    g.partner = QRectF((W - g.topWidth) / 2, 34, g.topWidth, 0);
    g.left = QRectF(8, sideTop, g.sideWidth, 0);
    g.right = QRectF(W - 8 - g.sideWidth, sideTop, g.sideWidth, 0);
    g.local = QRectF(12, H - 8, g.topWidth, 0);
    g.localPlayedBand = QRectF(0.25 * W, 0.55 * H, 0.5 * W, 0);
    const qreal handHeight = landscapeHandHeight(size.height());
    // Measured from the full height, not `H`; the bottom edge lies 37 above the stage's end, 6
    // above the dock strip.
    g.hand = QRectF(56, size.height() - 37 - handHeight, std::max(W - 112, 0.0), handHeight);
    g.counterMaxWidth = landscapeCounterMaxWidth(W);
    return g;
}

QRectF landscapeLocalPlayedBox(QSizeF size)
{
    const LandscapeGeometry g = landscapeGeometry(size);
    const QRectF band = g.localPlayedBand;
    // Gives the zero-height band its real height, in proportion to the table's card width.
    return QRectF(band.left(), band.top(), band.width(), 1.58 * 1.12 * g.cardWidth);
}

QRectF landscapeBottomAccessoryBox(QSizeF size, QSizeF accessory, bool handShown)
{
    const qreal W = size.width();
    // Without a hand the box may drop to 10 above the dock strip.
    const qreal bottom = handShown ? landscapeGeometry(size).hand.top() - 8 : size.height() - 41;
    const QRectF played = landscapeLocalPlayedBox(size);
    QRectF box((W - accessory.width()) / 2, bottom - accessory.height(), accessory.width(),
               accessory.height());
    // Too low for the centre: at the right end, then above the played band.
    if (box.intersects(played))
        box.moveRight(W - 18);
    // Tests again after the move right, and keeps that position when moving up. On a 700 by 300
    // stage without a hand, a box 200 by 50 first moves to 482–682, still meets the band ending at
    // 525, and so rises above it.
    if (box.intersects(played))
        box.moveBottom(played.top() - 8);
    return box;
}

PlayedStrip playedCardsNearSeat(int count, qreal cardWidth, qreal maxWidth)
{
    PlayedStrip strip;
    strip.cardWidth = cardWidth;
    if (count <= 0)
        return strip;
    // Each card takes its width plus 8. Eight cards 44 wide want 416; with a maximum of 300 each
    // shrinks to 300 / 8 - 8 = 29.5.
    strip.width = std::min(count * (cardWidth + 8), std::max(maxWidth, 0.0));
    if (strip.width > 0)
        strip.cardWidth = std::min(cardWidth, std::max(strip.width / count - 8, 1.0));
    return strip;
}

ScoreboardSlot teamLevelTextSlots(QSizeF size, int slot)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Slot 0 is the left half of the picture; any other value gives the right.
    const qreal lx = slot == 0 ? 0.155 : 0.585;
    const qreal rx = slot == 0 ? 0.086 : 0.525;
    return {QRectF(lx * w, 0.055 * h, 0.265 * w, 0.18 * h),
            QRectF(rx * w, 0.274 * h, 0.389 * w, 0.555 * h)};
}

QString scoreboardAccessibleName(const QList<GuandanTeamLevelHud> &levels)
{
    QStringList parts;
    // Takes two teams at most, and copes with a shorter or empty list.
    for (const GuandanTeamLevelHud &level : levels.mid(0, 2))
        parts.append(level.teamLabel + level.levelLabel);
    return parts.join(u"，"_s);
}

qreal settlementPanelMinWidth(qreal screenWidth)
{
    return std::min(screenWidth - 28, 320.0);
}

qreal settlementPanelMaxWidth(qreal screenWidth)
{
    return screenWidth < 560 ? 420 : 620;
}

int settlementGridColumns(qreal width)
{
    return width >= 520 ? 4 : 2;
}

qreal settlementTileWidth(qreal width)
{
    const int columns = settlementGridColumns(width);
    // Removes the 8 wide gaps between tiles first: a width of 620 has 4 columns of (620 - 24) / 4
    // = 149.
    return (width - (columns - 1) * 8) / columns;
}

qreal replayMiniCardsWidth(int cardCount)
{
    // Four cards give 78; five would give 92 and are cut to 90, as is any larger count.
    return std::min(std::min(cardCount, 5) * 14 + 22, 90);
}

qreal cornerRankBoxWidth(const QString &text, qreal fontSize, qreal available)
{
    qreal base = 1.75 * fontSize;
    if (text.size() <= 1)
        base = 0.82 * fontSize;
    else if (text.size() == 2 && text.at(0).unicode() < 128 && text.at(1).unicode() < 128)
        base = 1.45 * fontSize;
    return std::min(available, base);
}

QString cardRankText(GuandanRank rank)
{
    if (rank == GuandanRank::smallJoker)
        return u"小王"_s;
    if (rank == GuandanRank::bigJoker)
        return u"大王"_s;
    return toWire(rank);
}

bool usesMiniFace(QSizeF size)
{
    // Either side being short is enough. At the shared aspect a card 30 wide is only 42.6 high, so
    // it still takes the mini face.
    return size.width() < 30 || size.height() < 44;
}

} // namespace vantrel::guandan_table
