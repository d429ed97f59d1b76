/*
 * Follows a hand from sorting to pointer input: cards are grouped by rank, placed as overlapping
 * rectangles, and then tapped, dragged over and scrolled in a real view. The ordering and layout
 * functions are tested on their own with exact numbers; the view tests need an exposed window
 * first. The view reports taps and drags through callbacks and learns the new selection when it is
 * applied again, so the fixture closes that loop. Drag hits rest on a registry of card rectangles
 * that is refilled in each build.
 */
#include "presentation/games/guandan/guandan_card_item.h"

#include "presentation/games/guandan/guandan_hand_view.h"
#include "presentation/guandan/guandan_test_cards.h"

#include <QGraphicsScene>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::guandan_table;
using namespace vantrel::guandan_test;
using namespace Qt::StringLiterals;

namespace {

// Gives one string per group with its card ids joined by spaces, so a single comparison checks the
// group borders, the order of groups and the order within them.
QStringList ids(const QList<QList<GuandanCard>> &groups)
{
    QStringList out;
    for (const auto &group : groups) {
        QStringList g;
        for (const GuandanCard &c : group)
            g.append(c.id());
        out.append(g.join(u' '));
    }
    return out;
}

TEST(GuandanHandOrderTest, GroupsRunFromJokersThroughTheLevelRankToTwos)
{
    using S = GuandanSuit;
    using R = GuandanRank;
    // The cards are out of order on purpose, and some come twice. The third argument of card is
    // the deck index that starts the id: the spade seven with 1 becomes 1_spades_7.
    const QList<GuandanCard> hand = {
        card(S::clubs, R::two),      card(S::hearts, R::seven),    card(S::joker, R::smallJoker),
        card(S::diamonds, R::ace),   card(S::spades, R::seven, 1), card(S::joker, R::bigJoker, 1),
        card(S::hearts, R::eight),   card(S::spades, R::seven),    card(S::clubs, R::six),
        card(S::diamonds, R::seven), card(S::hearts, R::seven, 1), card(S::joker, R::bigJoker),
    };
    const QStringList expected = {
        u"0_joker_BJ 1_joker_BJ"_s,
        u"0_joker_SJ"_s,
        // The level rank's cards, wild hearts among them, stand above the aces;
        // within a rank spades, hearts, clubs, diamonds, then deck index.
        u"0_spades_7 1_spades_7 0_hearts_7 1_hearts_7 0_diamonds_7"_s,
        u"0_diamonds_A"_s,
        u"0_hearts_8"_s,
        u"0_clubs_6"_s,
        u"0_clubs_2"_s,
    };
    EXPECT_EQ(ids(rankedCardGroups(hand, R::seven)), expected);
    // At level two the twos move up beside the jokers and the sevens fall
    // back between the eight and the six.
    const QStringList atTwo = ids(rankedCardGroups(hand, R::two));
    // The jokers still fill groups 0 and 1. Group 4, not checked here, is the eight, which puts
    // the sevens at 5 and the six last.
    EXPECT_EQ(atTwo.at(2), u"0_clubs_2"_s);
    EXPECT_EQ(atTwo.at(3), u"0_diamonds_A"_s);
    EXPECT_EQ(atTwo.at(5), u"0_spades_7 1_spades_7 0_hearts_7 1_hearts_7 0_diamonds_7"_s);
    EXPECT_EQ(atTwo.last(), u"0_clubs_6"_s);
}

TEST(GuandanHandOrderTest, StackMetricsFollowTheAvailableHeight)
{
    // The reserve comes off the height first, and a card is 1.42 times as high as it is wide. One
    // card in 100 gets 92 / 1.42 = 64.8, cut to the preferred 60. One in 20 would get 8.5 and is
    // raised to 30, unless the preferred width is itself smaller. Four in 154 get 149 / 2.68 =
    // 55.6 with a step of 0.42 widths. Eight in 118 would get 25.9, so the width is held at 30 and
    // the step shrinks to 70.4 / 7 = 10.06 to fit.
    const struct
    {
        int largest;
        qreal height, preferred, reserve;
        qreal width, step;
    } cases[] = {
        {1, 100, 60, 8, std::min(60.0, 92 / 1.42), 0},
        {1, 20, 60, 8, 30, 0},
        {1, 20, 20, 8, 20, 0},
        {4, 154, 70, 5, 149 / (3 * 0.42 + 1.42), 0.42 * (149 / (3 * 0.42 + 1.42))},
        {8, 118, 70, 5, 30, (113 - 1.42 * 30) / 7},
    };
    for (const auto &c : cases) {
        const StackMetrics m = stackLayoutMetrics(c.largest, c.height, c.preferred, c.reserve);
        EXPECT_NEAR(m.cardWidth, c.width, 1e-9) << c.largest << " " << c.height;
        EXPECT_NEAR(m.step, c.step, 1e-9) << c.largest << " " << c.height;
    }
}

TEST(GuandanHandOrderTest, ANarrowRowOverlapsGroupsDownToTheMinimumSpacing)
{
    const QList<PlacedCard> row = groupedHandRow(fullHand(), GuandanRank::two, {}, 118, 150, 52);
    ASSERT_EQ(row.size(), 27);
    const qreal d = row.first().rect.width();
    // 14 groups in 150 px: the spacing is held at min(0.56 d, 10).
    const qreal spacing = row.at(1).rect.left() - row.at(0).rect.left();
    // The first two placed cards must belong to different groups for this to measure group
    // spacing. With cards wider than about 17.9 px, 0.56 d exceeds 10 and the limit is 10.
    EXPECT_NEAR(spacing, std::min(0.56 * d, 10.0), 1e-9);
    EXPECT_EQ(row.first().rect.left(), 0) << "a row too wide to centre starts at 0";
    // A wide row is centred.
    const QList<PlacedCard> wide = groupedHandRow(fullHand(), GuandanRank::two, {}, 154, 2000, 70);
    // Compares the free space on both sides; the 1 px tolerance leaves room for rounding.
    const qreal left = wide.first().rect.left();
    const qreal right = 2000 - wide.last().rect.right();
    EXPECT_NEAR(left, right, 1.0);
}

TEST(GuandanHandOrderTest, BacksStandInForAHandThisDeviceDoesNotSee)
{
    // The number of backs follows the count but stops at 27, a full hand, and a count of zero
    // gives an empty row.
    EXPECT_EQ(cardBacksRow(10, 120, 800, 800).size(), 10);
    EXPECT_EQ(cardBacksRow(40, 120, 800, 800).size(), 27);
    EXPECT_TRUE(cardBacksRow(0, 120, 800, 800).isEmpty());
}

// The hand on screen, driven with real pointer events.
class GuandanHandViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(900, 150);
        // The first callback reports a tap without a new state, so the fixture inverts what it
        // holds. The second says which state the drag wants, and that is stored as given.
        view.setCallbacks({[this](const GuandanCard &c) {
                               toggles.append(c.id());
                               flip(c.id(), !selected.contains(c.id()));
                           },
                           [this](const GuandanCard &c, bool s) {
                               changes.append((s ? u"+"_s : u"-"_s) + c.id());
                               flip(c.id(), s);
                           }});
        apply();
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Applies the hand again after each change, so during a drag the view is updated between two
    // mouse moves and must keep its drag state through that.
    void flip(const QString &id, bool on)
    {
        if (on)
            selected.insert(id);
        else
            selected.remove(id);
        apply();
    }
    void apply()
    {
        view.apply({fullHand(), 27, GuandanRank::two, selected,
                    GuandanHandView::Arrangement::overlappingRow, 900});
    }
    // A visible point of the card (left strip, below the groups above it).
    QPoint pointOn(const QString &id)
    {
        // The card must be in the hand, since the result is dereferenced unchecked.
        const QRect r = *view.cardRect(id);
        return QPoint(r.left() + 4, r.bottom() - 6);
    }

    GuandanHandView view;
    // The selection the tests go by. After writing to it directly, call apply, or the view still
    // shows the old one.
    QSet<QString> selected;
    QStringList toggles;
    // Drag reports in order of arrival, with + for select and - for deselect before the id.
    QStringList changes;
};

TEST_F(GuandanHandViewTest, ATapTogglesOneCard)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOn(u"0_hearts_K"_s));
    EXPECT_EQ(toggles, QStringList{u"0_hearts_K"_s});
    EXPECT_TRUE(selected.contains(u"0_hearts_K"_s));
    // The point is asked for again because the first tap applied a new selection, which may have
    // moved the card.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOn(u"0_hearts_K"_s));
    EXPECT_FALSE(selected.contains(u"0_hearts_K"_s));
}

TEST_F(GuandanHandViewTest, ADragStartsAtSixPixelsAndCrossesGroups)
{
    QWidget *vp = view.viewport();
    const QPoint start = pointOn(u"0_hearts_A"_s);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(0, -5));
    EXPECT_TRUE(changes.isEmpty()) << "5 px is still a tap";
    // Across three groups to the right, then back over the first again.
    const QPoint end = pointOn(u"0_hearts_J"_s);
    // Steps of 3 px keep the pointer from jumping over the narrow visible strip of an overlapped
    // group. The offsets 0 and 3 are still within tap distance; 6 reaches the drag distance.
    for (int x = start.x(); x <= end.x(); x += 3)
        QTest::mouseMove(vp, QPoint(x, start.y()));
    QTest::mouseMove(vp, start);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start);
    EXPECT_EQ(changes,
              (QStringList{u"+0_hearts_A"_s, u"+0_hearts_K"_s, u"+0_hearts_Q"_s, u"+0_hearts_J"_s}))
        << "the starting card first, each card once";
    EXPECT_TRUE(toggles.isEmpty()) << "a drag is no tap";
}

TEST_F(GuandanHandViewTest, ADragFromASelectedCardOnlyDeselects)
{
    // The king and jack between and after these two stay unselected. The drag starts on a selected
    // card, so it deselects, and crossing cards that are already unselected must report nothing.
    selected = {u"0_hearts_A"_s, u"0_hearts_Q"_s};
    apply();
    QWidget *vp = view.viewport();
    const QPoint start = pointOn(u"0_hearts_A"_s);
    const QPoint end = pointOn(u"0_hearts_J"_s);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    for (int x = start.x(); x <= end.x(); x += 3)
        QTest::mouseMove(vp, QPoint(x, start.y()));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    EXPECT_EQ(changes, (QStringList{u"-0_hearts_A"_s, u"-0_hearts_Q"_s}));
    EXPECT_TRUE(selected.isEmpty());
}

TEST(GuandanDragRegistryTest, TheLaterRegisteredCardWinsAndDroppedCardsAreGone)
{
    GuandanDragSelectRegistry registry;
    const GuandanCard a = card(GuandanSuit::spades, GuandanRank::five);
    const GuandanCard b = card(GuandanSuit::hearts, GuandanRank::five);
    // Keys are asked for between beginBuild and endBuild, and asking also records the card's
    // rectangle. Here a covers x from 0 to 50 and b from 20 to 70, so x = 30 lies in both and x =
    // 10 in a alone.
    registry.beginBuild();
    EXPECT_EQ(registry.keyFor(a, QRectF(0, 0, 50, 70)), u"guandan-drag-card-0_spades_5"_s);
    registry.keyFor(b, QRectF(20, 0, 50, 70));
    registry.endBuild();
    EXPECT_EQ(registry.cardAt(QPointF(30, 10))->id(), b.id());
    EXPECT_EQ(registry.cardAt(QPointF(10, 10))->id(), a.id());
    EXPECT_FALSE(registry.cardAt(QPointF(70, 10))) << "right edges are outside";
    // A rebuild keeps b's place before a new key even when drawn first.
    registry.beginBuild();
    // This build never asks for a, so ending it drops that card, and x = 10, which b does not
    // cover, hits nothing.
    registry.keyFor(b, QRectF(20, 0, 50, 70));
    registry.endBuild();
    EXPECT_EQ(registry.orderedIds(), QStringList{b.id()});
    EXPECT_FALSE(registry.cardAt(QPointF(10, 10))) << "a card that left the hand has no key";
}

} // namespace

namespace {

TEST(GuandanHandViewBacksTest, AHiddenHandShowsBacksThatIgnoreTaps)
{
    GuandanHandView view;
    view.resize(800, 140);
    QStringList taps;
    // Both callbacks write to the same list, so a tap or a drag report alike would fail the test.
    view.setCallbacks({[&](const GuandanCard &c) { taps.append(c.id()); },
                       [&](const GuandanCard &c, bool) { taps.append(c.id()); }});
    // An empty card list with a count above zero is what makes the hand hidden.
    view.apply({{}, 40, GuandanRank::two, {}, GuandanHandView::Arrangement::overlappingRow, 800});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.backCount(), 27);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(400, 60));
    QTest::mouseMove(view.viewport(), QPoint(500, 60));
    EXPECT_TRUE(taps.isEmpty());
    // The cast is unchecked, so this loop relies on the scene holding card items and nothing else.
    for (QGraphicsItem *item : view.scene()->items())
        EXPECT_TRUE(static_cast<GuandanCardItem *>(item)->objectName().isEmpty())
            << "a back carries no card key";
    view.apply({{}, 0, GuandanRank::two, {}, GuandanHandView::Arrangement::overlappingRow, 800});
    EXPECT_EQ(view.backCount(), 0);
}

} // namespace

namespace {

// An upright hand whose row just overflows at the full height: the scroll
// bar it needs leaves less height, so smaller cards would fit without it.
// At every height the hand settles, and every card can be scrolled to
// without lying under the bar.
TEST(GuandanHandViewScrollTest, AScrollingRowSettlesAtEveryHeight)
{
    QWidget window;
    // The window is larger than the biggest view tried, 420 by 160, and the view is its child, so
    // the view's height can be set directly pixel by pixel.
    window.resize(480, 260);
    auto *view = new GuandanHandView(&window);
    view->setGeometry(0, 0, 420, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QList<GuandanCard> all = fullHand();
    for (int groups = 6; groups <= 14; ++groups) {
        // Takes two cards per step; at 14 that would be 28, one more than the full hand, hence the
        // cap.
        const QList<GuandanCard> hand = all.mid(0, std::min<qsizetype>(2 * groups, all.size()));
        view->apply({hand,
                     int(hand.size()),
                     GuandanRank::two,
                     {},
                     GuandanHandView::Arrangement::scrollingGroups,
                     420});
        // The hand is not applied again here, so the resize alone has to bring about the new
        // layout.
        for (int height = 80; height <= 160; ++height) {
            view->setGeometry(0, 0, 420, height);
            // Lets queued layout and scroll bar changes finish before anything is measured.
            QCoreApplication::processEvents();
            // The furthest x that scrolling can bring into view: a viewport of 420 with a scroll
            // maximum of 60 reaches 480, plus 1 px for rounding.
            const int reach =
                view->viewport()->width() + view->horizontalScrollBar()->maximum() + 1;
            // A scroll bar that takes its own space makes the viewport lower, so this floor moves
            // up with it and a card sized for the full height would fail.
            const int floor = view->viewport()->height() + 1;
            for (const GuandanCard &c : hand) {
                const QRectF r = *view->registry().rectOf(c.id());
                ASSERT_LE(r.right(), reach) << groups << " groups, " << height << " high";
                ASSERT_LE(r.bottom(), floor) << groups << " groups, " << height << " high";
            }
        }
    }
}

} // namespace
