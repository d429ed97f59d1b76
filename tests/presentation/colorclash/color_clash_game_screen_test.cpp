#include "presentation/games/colorclash/color_clash_game_screen.h"

#include "application/colorclash/color_clash_lan_room_host.h"
#include "application/colorclash/color_clash_lan_table_client.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "platform/async.h"
#include "presentation/games/colorclash/color_clash_sheets.h"
#include "presentation/games/colorclash/color_clash_table_model.h"
#include "presentation/games/colorclash/color_clash_table_parts.h"
#include "presentation/games/colorclash/color_clash_table_view.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/snack_bar.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/lan_game_bus.h"
#include "tools/layout_check.h"

#include <QAbstractButton>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using S = ColorClashLanClientStatus;

class RecordingSounds : public ColorClashSoundEffects
{
public:
    QStringList cues;
    QCoro::Task<void> playCard() override { return note(u"card"_s); }
    QCoro::Task<void> playDraw() override { return note(u"draw"_s); }
    QCoro::Task<void> playPass() override { return note(u"pass"_s); }
    QCoro::Task<void> playInvalid() override { return note(u"invalid"_s); }
    QCoro::Task<void> playLastCard() override { return note(u"lastCard"_s); }
    QCoro::Task<void> playRoundWin() override { return note(u"roundWin"_s); }
    QCoro::Task<void> playRematch() override { return note(u"rematch"_s); }
    QCoro::Task<void> playReaction() override { return note(u"reaction"_s); }
    QCoro::Task<void> playNetworkRetry() override { return note(u"retry"_s); }
    QCoro::Task<void> playNetworkTimeout() override { return note(u"timeout"_s); }
    QCoro::Task<void> dispose() override { co_return; }

private:
    QCoro::Task<void> note(QString cue)
    {
        cues.append(cue);
        co_return;
    }
};

template<typename T> T *find(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QGraphicsObject *cardItem(ColorClashTableScene *scene, int cardId)
{
    scene->finishAnimations();
    for (QGraphicsItem *item : scene->items()) {
        auto *object = item->toGraphicsObject();
        if (object && object->objectName() == u"color-clash-card-"_s + QString::number(cardId))
            return object;
    }
    ADD_FAILURE() << "no card " << cardId << " on the table";
    return nullptr;
}

// Clicks a card of the hand where the player sees it.
void clickCard(ColorClashGameScreen &screen, int cardId)
{
    ColorClashTableScene *scene = screen.table()->scene();
    if (QGraphicsObject *item = cardItem(screen.table()->scene(), cardId)) {
        // The left edge: in a crowded hand the next card covers the rest.
        const QRectF box = item->sceneBoundingRect();
        const QPoint at = scene->mapFromScene(QPointF(box.left() + 14, box.center().y()));
        QTest::mouseClick(scene->viewport(), Qt::LeftButton, {}, at);
    }
}

ColorClashScreenDependencies practiceDeps(std::shared_ptr<RecordingSounds> sounds)
{
    ColorClashScreenDependencies deps;
    deps.sounds = std::move(sounds);
    deps.seeds = ColorClashSessionController::documentedSeeds();
    return deps;
}

// The sheet of that kind on show; closed ones linger until deleted.
template<typename Sheet> Sheet *shownSheet(QWidget &screen)
{
    for (Sheet *sheet : screen.findChildren<Sheet *>()) {
        if (sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

QPushButton *optionalActionButton(ColorClashGameScreen &screen, const QString &name)
{
    auto *dialog = shownSheet<ColorClashOptionalActionDialog>(screen);
    return dialog ? dialog->findChild<QPushButton *>(name) : nullptr;
}

// Deals until the local hand holds a playable card and a wild card.
void dealHandWithPlayableWild(ColorClashSessionController &engine)
{
    for (int cards = 5; cards <= 12; ++cards) {
        engine.startDemoGame({cards, 3, 250, true});
        const auto hand = engine.state().localHand();
        const bool wild =
            std::any_of(hand.cbegin(), hand.cend(), [](const auto &card) { return card.isWild(); });
        if (wild && engine.state().isLocalTurn())
            return;
    }
    FAIL() << "no deal with a wild card in hand";
}

} // namespace

TEST(ColorClashGameScreen, PracticeFromThePickerPlaysDrawsChoosesAColourAndReacts)
{
    auto sounds = std::make_shared<RecordingSounds>();
    bool closed = false;
    ColorClashGameScreen screen(TransferLanguage::english, {}, practiceDeps(sounds),
                                [&] { closed = true; });
    screen.resize(1100, 760);
    screen.show();
    ASSERT_TRUE(screen.isShowingModePicker());
    find<QPushButton>(&screen, u"color-clash-start-local-practice"_s)->click();
    EXPECT_FALSE(screen.isShowingModePicker());
    EXPECT_FALSE(screen.isHosting());
    EXPECT_FALSE(screen.table()->isCompactLayout());

    ColorClashSessionController &engine = screen.engine();
    dealHandWithPlayableWild(engine);
    ASSERT_TRUE(engine.state().isLocalTurn());

    // Choose a colour: the swatch's choice becomes the prism preview.
    find<QToolButton>(&screen, u"color-clash-wild-color-blue"_s)->click();
    EXPECT_EQ(screen.selectedPrismColor(), ColorClashColor::blue);

    // Drawing while a card is playable asks first; keeping on changes nothing.
    const int turn = engine.state().turnSequence;
    find<QPushButton>(&screen, u"color-clash-draw-button"_s)->click();
    QPushButton *keep = optionalActionButton(screen, u"color-clash-optional-action-cancel"_s);
    ASSERT_NE(keep, nullptr);
    keep->click();
    EXPECT_EQ(engine.state().turnSequence, turn);
    find<QPushButton>(&screen, u"color-clash-draw-button"_s)->click();
    QPushButton *anyway = optionalActionButton(screen, u"color-clash-confirm-draw-button"_s);
    ASSERT_NE(anyway, nullptr);
    const int drawTurn = engine.state().turnSequence;
    anyway->click();
    EXPECT_GT(engine.state().turnSequence, drawTurn);
    EXPECT_TRUE(sounds->cues.contains(u"draw"_s));

    // Back on turn: click a playable card on the table; a wild one declares blue.
    for (int round = 0; round < 40 && !engine.state().isLocalTurn(); ++round)
        engine.resumeRobots();
    ASSERT_TRUE(engine.state().isLocalTurn());
    const QList<ColorClashCard> playable = engine.state().playableLocalCards();
    ASSERT_FALSE(playable.isEmpty());
    ColorClashCard card = playable.first();
    for (const ColorClashCard &candidate : playable) {
        if (candidate.isWild())
            card = candidate;
    }
    screen.table()->scene()->finishAnimations();
    const QList<int> unplayable = [&] {
        QList<int> ids;
        for (const ColorClashCard &held : engine.state().localHand()) {
            if (!engine.state().canPlay(held))
                ids.append(held.id);
        }
        return ids;
    }();
    // An unplayable card is dimmed and ignores the click.
    if (!unplayable.isEmpty()) {
        QGraphicsObject *dimmed = cardItem(screen.table()->scene(), unplayable.first());
        ASSERT_NE(dimmed, nullptr);
        EXPECT_NEAR(dimmed->opacity(), 0.48, 0.01);
        const int before = engine.state().turnSequence;
        clickCard(screen, unplayable.first());
        EXPECT_EQ(engine.state().turnSequence, before);
    }
    if (card.isWild()) {
        // The swatch chosen above is the colour the prism would name.
        QGraphicsObject *wild = cardItem(screen.table()->scene(), card.id);
        ASSERT_NE(wild, nullptr);
        EXPECT_TRUE(wild->toolTip().contains(u"Blue"_s)) << wild->toolTip().toStdString();
    }
    clickCard(screen, card.id);
    EXPECT_FALSE(engine.state().localHand().contains(card));
    EXPECT_TRUE(std::any_of(engine.state().actionLog.cbegin(), engine.state().actionLog.cend(),
                            [&](const auto &entry) {
                                return entry->playerId == u"player-1"_s && entry->card == card;
                            }));
    EXPECT_TRUE(sounds->cues.contains(u"card"_s) || sounds->cues.contains(u"lastCard"_s));
    // The played card flies to the discard pile and lands there.
    screen.table()->scene()->finishAnimations();

    // React: a bubble at the local seat, with its sound, gone 2.4 s later.
    find<QToolButton>(&screen, u"color-clash-reaction-button-nice"_s)->click();
    EXPECT_TRUE(screen.reactionBubbles().contains(u"player-1"_s));
    EXPECT_EQ(sounds->cues.last(), u"reaction"_s);
    auto *badge = screen.table()->players()->badge(u"player-1"_s);
    ASSERT_NE(badge, nullptr);
    const QString bubbleName = u"color-clash-reaction-player-1-"_s +
                               screen.reactionBubbles().value(u"player-1"_s).reactionEventId;
    EXPECT_NE(badge->findChild<QLabel *>(bubbleName), nullptr);
    find<QToolButton>(&screen, u"color-clash-reaction-button-last-card"_s)->click();
    EXPECT_EQ(sounds->cues.last(), u"lastCard"_s);
    EXPECT_EQ(badge->findChild<QLabel *>(bubbleName), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(screen.reactionBubbles().isEmpty(), 5000);

    find<QToolButton>(&screen, u"color-clash-exit-button"_s)->click();
    EXPECT_TRUE(closed);
}

TEST(ColorClashGameScreen, TheTableSwitchesToCompactBelowSevenHundred)
{
    ColorClashGameScreen screen(TransferLanguage::english, {.hostRoomTitle = u"Den"_s},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    // Without a network the explicit host intent still skips the picker.
    EXPECT_FALSE(screen.isShowingModePicker());
    ColorClashTableView &table = *screen.table();
    table.resize(699, 700);
    table.apply({.state = screen.engine().state()});
    EXPECT_TRUE(table.isCompactLayout());
    table.resize(700, 700);
    table.apply({.state = screen.engine().state()});
    EXPECT_FALSE(table.isCompactLayout());
}

// From a phone's width to a desktop's, in the wide and the compact form: the
// prism picker, Draw, Pass, the rematch button and the reactions each stand
// whole inside the bars, clear of one another.
TEST(ColorClashTableView, TheActionBarsKeepEachControlWholeAtEveryWidth)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.startLocalPractice();
    dealHandWithPlayableWild(screen.engine());
    ColorClashTableView table;
    table.show();
    for (const int width : {328, 388, 488, 608, 700, 808, 1000, 1600}) {
        SCOPED_TRACE(width);
        table.resize(width, 760);
        table.apply({.state = screen.engine().state()});
        QCoreApplication::processEvents();
        ColorClashActionBars *bars = table.scene()->bars();
        const QRect room = table.scene()->viewport()->rect();
        EXPECT_TRUE(room.contains(bars->geometry()));
        QList<QWidget *> parts;
        for (QWidget *part : bars->findChildren<QWidget *>()) {
            if (part->isVisibleTo(bars) &&
                (qobject_cast<QAbstractButton *>(part) || qobject_cast<QLabel *>(part)))
                parts.append(part);
        }
        ASSERT_GE(parts.size(), 11) << "label, four swatches, three buttons, three reactions";
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QRect box(parts[i]->mapTo(bars, QPoint(0, 0)), parts[i]->size());
            const std::string name =
                (parts[i]->objectName().isEmpty() ? parts[i]->property("text").toString()
                                                  : parts[i]->objectName())
                    .toStdString();
            EXPECT_TRUE(bars->rect().contains(box)) << name;
            if (qobject_cast<QPushButton *>(parts[i]) || qobject_cast<QLabel *>(parts[i])) {
                EXPECT_GE(box.width(), parts[i]->sizeHint().width()) << name << " is squeezed";
            }
            for (qsizetype j = 0; j < i; ++j) {
                const QRect other(parts[j]->mapTo(bars, QPoint(0, 0)), parts[j]->size());
                EXPECT_FALSE(box.intersects(other)) << name << " overlaps another control";
            }
        }
    }
}

// The line under the status rail tells the last card's effect in a whole
// sentence ("… played Blue Reverse; direction Counter-clockwise"): on a
// phone it wraps, and the rail, the hand and the history stay inside the
// table instead of the sentence widening the table past the window.
TEST(ColorClashTableView, ALongEffectLineWrapsOnAPhoneWithoutWideningTheTable)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.startLocalPractice();
    ColorClashSessionState state = screen.engine().state();
    ASSERT_GE(state.players.size(), 2);
    const QString actor = state.players[1].id;
    const ColorClashLastActionSnapshot reverse{
        .playerId = actor,
        .card = ColorClashCard::actionCard(990, ColorClashColor::yellow, ColorClashAction::reverse),
        .effect = ColorClashActionEffect::reversed,
        .directionAfter = -1};
    const ColorClashLastActionSnapshot penalty{
        .playerId = actor,
        .card = ColorClashCard::wildCard(991, ColorClashWild::prismDrawFour),
        .effect = ColorClashActionEffect::drawPenalty,
        .affectedPlayerId = state.players[0].id,
        .drawCount = 4};
    for (const TransferLanguage language :
         {TransferLanguage::english, TransferLanguage::russian, TransferLanguage::chinese}) {
        for (const ColorClashLastActionSnapshot &last : {reverse, penalty}) {
            ColorClashSessionState shown = state;
            shown.direction = last.directionAfter.value_or(1);
            shown.actionLog.append(std::make_shared<const ColorClashLastActionSnapshot>(last));
            ColorClashTableView table;
            table.show();
            for (const int width : {328, 360, 430}) {
                SCOPED_TRACE(::testing::Message() << int(language) << " " << width);
                table.resize(width, 760);
                table.apply({.state = shown, .strings = ColorClashStrings(language)});
                QCoreApplication::processEvents();
                auto *callout = find<QLabel>(&table, u"color-clash-status-effect-callout"_s);
                ASSERT_TRUE(callout && callout->isVisible());
                for (const QString &name :
                     {u"color-clash-status-rail"_s, u"color-clash-status-effect-callout"_s,
                      u"color-clash-move-history"_s}) {
                    auto *part = find<QWidget>(&table, name);
                    ASSERT_TRUE(part);
                    const QRect box(part->mapTo(&table, QPoint(0, 0)), part->size());
                    EXPECT_LE(box.right(), table.width() - 1) << name.toStdString();
                }
                // The whole sentence shows, on as many lines as it takes.
                EXPECT_GE(callout->height(), callout->heightForWidth(callout->width()));
            }
        }
    }
}

// Every card of a hand stands inside the band, each at its own place, with
// its top-left corner (its label, and where a finger goes) clear of the
// cards laid over it. A hand that fits in one row keeps that row.
TEST(ColorClashHandLayout, EveryCardStaysInTheBandWithItsCornerInSight)
{
    using namespace colorclash_table;
    struct Case
    {
        int count;
        qreal width;
        int rows;
    };
    const Case cases[] = {{1, 332, 1},  {4, 332, 1},   {14, 332, 1},  {15, 332, 2},
                          {25, 332, 2}, {29, 332, 3},  {40, 304, 4},  {108, 304, 9},
                          {7, 1000, 1}, {52, 1000, 1}, {53, 1000, 2}, {25, 60, 25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " cards in " << c.width);
        const QList<QPointF> spots = handCardPositions(c.count, c.width);
        ASSERT_EQ(spots.size(), c.count);
        EXPECT_EQ(handRowCount(c.count, c.width), c.rows);
        for (int i = 0; i < c.count; ++i) {
            const QRectF card(spots[i], smallCard);
            if (smallCard.width() <= c.width) {
                EXPECT_GE(card.left(), 0) << i;
                EXPECT_LE(card.right(), c.width) << i;
            }
            EXPECT_GE(card.top(), 0) << i;
            EXPECT_LE(card.top(), (c.rows - 1) * handRowStep) << i;
            const QPointF corner = card.topLeft() + QPointF(4, 4);
            for (int j = 0; j < c.count; ++j) {
                if (j == i)
                    continue;
                EXPECT_NE(spots[j], spots[i]) << i << " and " << j;
                if (j > i) {
                    EXPECT_FALSE(QRectF(spots[j], smallCard).contains(corner))
                        << j << " covers the corner of " << i;
                }
            }
        }
    }
    // A row that fits keeps its gap; a longer one closes up to slivers.
    const QList<QPointF> few = handCardPositions(3, 1000);
    EXPECT_EQ(few[1].x() - few[0].x(), smallCard.width() + handGap);
    const QList<QPointF> fourteen = handCardPositions(14, 13 * handSliver + smallCard.width());
    EXPECT_EQ(fourteen[1].x() - fourteen[0].x(), handSliver);
    EXPECT_EQ(fourteen.last().y(), 0);
}

// A phone-wide table with a 25-card hand: no card runs off the table, and a
// press on what shows of a card in the middle plays that card, not one under
// or over it, even where the card on top cannot be played.
TEST(ColorClashTableView, ALongHandStaysOnAPhoneWideTableAndEachCardPlays)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.startLocalPractice();
    ColorClashSessionState state = screen.engine().state();
    state.currentPlayerIndex = state.indexOfPlayer(state.localPlayerId);
    state.phase = ColorClashPhase::playing;
    state.activeColor = ColorClashColor::red;
    state.discardPile = {ColorClashCard::number(800, ColorClashColor::red, ColorClashRank::five)};
    constexpr int middle = 6;
    QList<ColorClashCard> hand;
    for (int i = 0; i < 25; ++i) {
        // The card laid over the middle one cannot be played.
        const ColorClashColor color =
            i == middle + 1 ? ColorClashColor::blue : ColorClashColor::red;
        hand.append(ColorClashCard::number(900 + i, color, ColorClashRank(i % 10)));
    }
    state.hands[state.localPlayerId] = hand;
    ASSERT_TRUE(state.isLocalTurn());
    ASSERT_FALSE(state.canPlay(hand[middle + 1]));

    ColorClashTableView table;
    QList<int> played;
    ColorClashTableCallbacks callbacks;
    callbacks.onPlayCard = [&](const ColorClashCard &card) { played.append(card.id); };
    table.setCallbacks(callbacks);
    table.resize(360, 860);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    table.apply({.state = state});
    for (const QSize size : {QSize(360, 860), QSize(360, 600)}) {
        SCOPED_TRACE(size.height());
        await(resizeWindow(&table, size, std::chrono::seconds(3)));
        ColorClashTableScene *scene = table.scene();
        scene->finishAnimations();
        ASSERT_EQ(scene->handCardIds().size(), 25);
        QStringList faults;
        const Json checked = layoutFaults();
        for (const Json &fault : checked["faults"]) {
            if (fault["name"].get<QString>().startsWith(u"color-clash-card-"_s))
                faults.append(faultLine(fault));
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        // The check passes over what lies wholly past the edge: look at each card.
        const QRectF table = scene->mapToScene(scene->viewport()->rect()).boundingRect();
        for (const ColorClashCard &card : hand) {
            if (QGraphicsObject *item = cardItem(scene, card.id)) {
                EXPECT_TRUE(table.contains(QRectF(item->scenePos(), colorclash_table::smallCard)))
                    << card.id;
            }
        }

        const auto corner = [&](int index) {
            QGraphicsObject *card = cardItem(scene, hand[index].id);
            return card ? scene->mapFromScene(card->scenePos() + QPointF(6, 6)) : QPoint();
        };
        played.clear();
        QTest::mouseClick(scene->viewport(), Qt::LeftButton, {}, corner(middle));
        QTest::mouseClick(scene->viewport(), Qt::LeftButton, {}, corner(middle + 1));
        EXPECT_EQ(played, QList<int>{hand[middle].id});
    }
}

// The status rail names whose turn it is joined as the language joins a
// label and its value, on screen and for the screen reader.
TEST(ColorClashTableView, TheTurnLineJoinsAsItsLanguageDoes)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.startLocalPractice();
    const ColorClashSessionState state = screen.engine().state();
    ASSERT_TRUE(state.currentPlayer());
    const struct
    {
        TransferLanguage language;
        QString turn;
    } cases[] = {{TransferLanguage::english, u"Turn: "_s},
                 {TransferLanguage::chinese, u"回合："_s},
                 {TransferLanguage::japanese, u"手番："_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.language));
        ColorClashTableView table;
        table.resize(430, 760);
        table.show();
        const ColorClashStrings strings(c.language);
        table.apply({.state = state, .strings = strings});
        auto *line = find<QLabel>(&table, u"color-clash-status-line"_s);
        auto *rail = find<QWidget>(&table, u"color-clash-status-rail"_s);
        ASSERT_TRUE(line && rail);
        const QString turn = c.turn + strings.playerName(*state.currentPlayer());
        EXPECT_TRUE(line->text().startsWith(turn + u" · "_s)) << line->text().toStdString();
        EXPECT_TRUE(rail->accessibleName().startsWith(turn + u". "_s))
            << rail->accessibleName().toStdString();
    }
}

TEST(ColorClashGameScreen, TheMoveHistoryShowsOnlyChipsThatFitWhole)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.startLocalPractice();
    screen.resize(760, 760);
    screen.show();
    ColorClashSessionController &engine = screen.engine();
    // Robots move after each of the player's draws: the log fills up.
    for (int i = 0; i < 20 && engine.state().actionLog.size() < 6; ++i) {
        if (!engine.drawCard())
            engine.passTurn();
    }
    ASSERT_GE(engine.state().actionLog.size(), 6);
    // Let the layouts place the chips.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    auto *strip = find<QWidget>(&screen, u"color-clash-move-history"_s);
    ASSERT_NE(strip, nullptr);
    int shown = 0;
    for (QLabel *chip : strip->findChildren<QLabel *>()) {
        if (!chip->objectName().startsWith(u"color-clash-move-history-"_s) ||
            !chip->isVisibleTo(strip))
            continue;
        ++shown;
        const QRect box(chip->mapTo(strip, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(strip->rect().contains(box))
            << chip->text().toStdString() << " lies outside the strip";
    }
    EXPECT_GE(shown, 1);
    EXPECT_LT(shown, 6) << "six chips cannot fit this strip whole";
}

// Long history labels at each width, the strip widening and then narrowing
// again: no chip runs past the strip, each shows its text whole in its box,
// and a chip is cut short only when the strip has no room left for it.
TEST(ColorClashMoveHistory, ChipsAreCutOnlyWhenTheStripHasNoRoomLeft)
{
    ColorClashTableModel model;
    const QStringList names{u"Nova from the third floor office"_s, u"Kai"_s,
                            u"Mina, who always wins"_s};
    for (int i = 0; i < names.size(); ++i)
        model.state.players.append({u"p%1"_s.arg(i), names[i], false});
    for (int i = 0; i < 6; ++i) {
        ColorClashLastActionSnapshot entry;
        entry.type = ColorClashLastActionType::drew;
        entry.playerId = u"p%1"_s.arg(i % 3);
        model.state.actionLog.append(std::make_shared<const ColorClashLastActionSnapshot>(entry));
    }
    ColorClashMoveHistory strip;
    strip.apply(model);
    strip.show();
    // Up in steps, then down in others: a chip is fitted again and again from
    // the width it had before.
    QList<int> widths;
    for (int width = 300; width <= 1920; width += 53)
        widths.append(width);
    for (int width = 1920; width >= 300; width -= 37)
        widths.append(width);
    for (const int width : std::as_const(widths)) {
        SCOPED_TRACE(width);
        strip.resize(width, 34);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        int end = 0;
        QList<QLabel *> shown;
        for (QLabel *chip : strip.findChildren<QLabel *>()) {
            if (!chip->isVisibleTo(&strip))
                continue;
            shown.append(chip);
            const QRect box(chip->mapTo(&strip, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(strip.rect().contains(box)) << chip->text().toStdString();
            EXPECT_LE(chip->sizeHint().width(), chip->width())
                << chip->text().toStdString() << " is wider than its chip";
            end = std::max(end, box.right());
        }
        EXPECT_GE(shown.size(), 1);
        const int spare = width - 14 - 1 - end;
        for (QLabel *chip : std::as_const(shown)) {
            if (chip->text().endsWith(chip->accessibleName()))
                continue;
            const QString whole = chip->property("fullText").toString();
            EXPECT_GT(std::ceil(QFontMetricsF(chip->font()).horizontalAdvance(whole)),
                      chip->contentsRect().width() + spare)
                << chip->text().toStdString() << " is cut though its whole text fits";
        }
    }
}

TEST(ColorClashGameScreen, SettingsApplyANewDealAndCancelLeavesTheTable)
{
    ColorClashGameScreen screen(TransferLanguage::english, {},
                                practiceDeps(std::make_shared<RecordingSounds>()), [] {});
    screen.resize(900, 700);
    screen.show();
    screen.startLocalPractice();
    const ColorClashRoomSettings before = screen.engine().state().settings;
    screen.openSettings();
    auto *sheet = shownSheet<ColorClashSettingsSheet>(screen);
    ASSERT_NE(sheet, nullptr);
    auto *minus = find<QToolButton>(sheet, u"color-clash-stepper-bots-minus"_s);
    auto *plus = find<QToolButton>(sheet, u"color-clash-stepper-bots-plus"_s);
    plus->click();
    plus->click();
    EXPECT_FALSE(plus->isEnabled()); // 5 robots
    find<QPushButton>(sheet, u"color-clash-settings-target-500"_s)->click();
    find<QPushButton>(sheet, u"color-clash-settings-cancel"_s)->click();
    EXPECT_EQ(screen.engine().state().settings, before);

    screen.openSettings();
    sheet = shownSheet<ColorClashSettingsSheet>(screen);
    ASSERT_NE(sheet, nullptr);
    minus = find<QToolButton>(sheet, u"color-clash-stepper-bots-minus"_s);
    minus->click();
    minus->click();
    EXPECT_FALSE(minus->isEnabled()); // 1 robot
    find<QPushButton>(sheet, u"color-clash-settings-target-150"_s)->click();
    find<QPushButton>(sheet, u"color-clash-settings-apply"_s)->click();
    EXPECT_EQ(screen.engine().state().settings.botCount, 1);
    EXPECT_EQ(screen.engine().state().settings.matchTargetScore, 150);
    EXPECT_EQ(screen.engine().state().players.size(), 2);
}

namespace {

// A hosting screen and joined screens on one in-memory bus: every frame is
// written as JSON and read back on its way. With a fake clock the room's and
// the tables' timing runs on it.
class LanTable
{
public:
    explicit LanTable(QStringList clients,
                      std::chrono::milliseconds roomFrames = std::chrono::hours(1),
                      std::shared_ptr<FakeClock> fake = {})
        : clock(std::move(fake))
    {
        timing.advertPeriod = roomFrames;
        LanGameBus::Peer &hostPeer = bus.addPeer(u"host"_s, u"Desk"_s);
        for (const QString &id : clients)
            bus.addPeer(id, u"Phone "_s + id);
        hostSounds = std::make_shared<RecordingSounds>();
        host = makeScreen(hostPeer, {.hostRoomTitle = u"Den"_s}, hostSounds);
        bus.settle();
        for (const QString &id : clients)
            join(id);
    }

    // The leave and room-closed pushes of the screens land before the bus goes.
    ~LanTable()
    {
        screens.clear();
        host.reset();
        bus.settle();
    }

    void join(const QString &id)
    {
        ColorClashLanRoomAnnouncement room;
        room.room.id = ColorClashLanProtocol::defaultRoomId;
        room.hostDeviceId = u"host"_s;
        sounds[id] = std::make_shared<RecordingSounds>();
        screens[id] = makeScreen(*bus.peer(id), {.joinRoom = room}, sounds[id]);
        bus.settle();
    }

    std::unique_ptr<ColorClashGameScreen> makeScreen(LanGameBus::Peer &peer,
                                                     ColorClashLaunchInputs inputs,
                                                     std::shared_ptr<RecordingSounds> recorder)
    {
        ColorClashScreenDependencies deps;
        deps.link = &peer;
        deps.localDeviceId = peer.deviceId();
        deps.localName = peer.name();
        deps.localPublicKey = peer.publicKey();
        deps.sounds = std::move(recorder);
        deps.seeds = ColorClashSessionController::documentedSeeds();
        deps.timing = timing;
        if (clock)
            deps.clock = clock;
        auto screen = std::make_unique<ColorClashGameScreen>(
            TransferLanguage::english, std::move(inputs), deps,
            [this, id = peer.deviceId()] { exits.append(id); });
        // Frames still on the way when the screen goes are dropped.
        peer.onFrame = [screen = QPointer(screen.get())](const LanGameFrame &frame) {
            if (screen)
                screen->handleLanFrame(frame);
        };
        return screen;
    }

    ColorClashGameScreen &client(const QString &id) { return *screens.at(id); }

    // The screen whose seat is on turn, or none for a robot.
    ColorClashGameScreen *onTurn()
    {
        const ColorClashPlayer *current = host->engine().state().currentPlayer();
        if (!current)
            return nullptr;
        if (current->id == host->engine().state().localPlayerId)
            return host.get();
        for (auto &[id, screen] : screens) {
            if (screen && screen->client() &&
                screen->client()->binding().activePlayerId() == current->id)
                return screen.get();
        }
        return nullptr;
    }

    // The seat on turn plays its first playable card, else draws.
    void move()
    {
        ColorClashGameScreen *screen = onTurn();
        ASSERT_NE(screen, nullptr);
        const ColorClashSessionState state = screen->visibleState();
        ASSERT_TRUE(state.isLocalTurn());
        const QList<ColorClashCard> playable = state.playableLocalCards();
        if (!playable.isEmpty())
            screen->playCard(playable.first());
        else
            screen->drawCard();
        bus.settle();
    }

    // Moves the fake time a step at a time, letting the frames of each step land.
    void pass(std::chrono::milliseconds span)
    {
        using namespace std::chrono_literals;
        for (auto left = span; left > 0ms; left -= 500ms) {
            clock->advance(std::min<std::chrono::milliseconds>(500ms, left));
            bus.settle();
        }
    }

    std::shared_ptr<FakeClock> clock;
    LanTableTiming timing;
    // The devices whose screens asked to close, in order.
    QStringList exits;
    LanGameBus bus;
    std::shared_ptr<RecordingSounds> hostSounds;
    std::unique_ptr<ColorClashGameScreen> host;
    std::map<QString, std::unique_ptr<ColorClashGameScreen>> screens;
    std::map<QString, std::shared_ptr<RecordingSounds>> sounds;
};

} // namespace

TEST(ColorClashGameScreen, AHostAndTwoJoinedScreensPlayARoundThroughAndRematch)
{
    LanTable lan({u"a"_s, u"b"_s});
    ASSERT_TRUE(lan.host->isHosting());
    for (const QString &id : {u"a"_s, u"b"_s}) {
        ColorClashGameScreen &joined = lan.client(id);
        EXPECT_EQ(joined.clientStatus(), S::joined) << id.toStdString();
        EXPECT_FALSE(joined.isHosting());
        EXPECT_EQ(joined.visibleState().roundNumber, lan.host->engine().state().roundNumber);
        EXPECT_FALSE(joined.recoveryPanel()->isVisibleTo(&joined));
    }
    const QString seatA = *lan.client(u"a"_s).client()->binding().activePlayerId();
    const QString seatB = *lan.client(u"b"_s).client()->binding().activePlayerId();
    EXPECT_EQ(seatA, u"player-2"_s);
    EXPECT_EQ(seatB, u"player-3"_s);

    // b leaves mid-round: its seat is a robot seat again and play goes on.
    for (int i = 0; i < 3 && lan.host->engine().state().phase == ColorClashPhase::playing; ++i)
        lan.move();
    lan.screens[u"b"_s].reset();
    lan.bus.peer(u"b"_s)->onFrame = nullptr;
    lan.bus.settle();
    EXPECT_FALSE(lan.host->engine().remoteControlledPlayerIds().contains(seatB));
    EXPECT_EQ(lan.host->host()->binding().playerIdsByDeviceId().size(), 2);

    // A quick reaction from a shows on the host and comes back to a.
    lan.client(u"a"_s).sendQuickReaction(u"oops"_s);
    lan.bus.settle();
    EXPECT_EQ(lan.host->reactionBubbles().value(seatA).reactionId, u"oops"_s);
    EXPECT_EQ(lan.client(u"a"_s).reactionBubbles().value(seatA).reactionId, u"oops"_s);
    EXPECT_TRUE(lan.hostSounds->cues.contains(u"reaction"_s));

    // Play the round out; joined moves go as intents and come back as snapshots.
    for (int i = 0; i < 400 && lan.host->engine().state().phase == ColorClashPhase::playing; ++i)
        lan.move();
    ASSERT_EQ(lan.host->engine().state().phase, ColorClashPhase::roundOver);
    ColorClashGameScreen &a = lan.client(u"a"_s);
    EXPECT_EQ(a.visibleState().phase, ColorClashPhase::roundOver);
    EXPECT_TRUE(a.table()->overlay()->isVisibleTo(a.table()));
    EXPECT_FALSE(lan.host->engine().remoteControlledPlayerIds().contains(seatB));

    // a asks for the rematch from the overlay's button.
    const int round = lan.host->engine().state().roundNumber;
    find<QPushButton>(a.table(), u"color-clash-overlay-rematch-button"_s)->click();
    EXPECT_EQ(a.clientStatus(), S::rematchPending);
    EXPECT_TRUE(lan.sounds[u"a"_s]->cues.contains(u"rematch"_s));
    lan.bus.settle();
    EXPECT_EQ(lan.host->engine().state().roundNumber, round + 1);
    EXPECT_EQ(a.clientStatus(), S::joined);
    EXPECT_EQ(a.visibleState().roundNumber, round + 1);
    EXPECT_EQ(a.visibleState().phase, ColorClashPhase::playing);
    EXPECT_FALSE(a.table()->overlay()->isVisibleTo(a.table()));
}

TEST(ColorClashGameScreen, AJoinedScreenNeverShowsThePickerNorHosts)
{
    LanTable lan({});
    ColorClashLanRoomAnnouncement room;
    room.room.id = ColorClashLanProtocol::defaultRoomId;
    room.hostDeviceId = u"host"_s;
    lan.bus.addPeer(u"c"_s, u"Phone c"_s);
    auto screen =
        lan.makeScreen(*lan.bus.peer(u"c"_s), {.joinRoom = room, .hostRoomTitle = u"Mine"_s},
                       std::make_shared<RecordingSounds>());
    EXPECT_FALSE(screen->isShowingModePicker());
    EXPECT_FALSE(screen->isHosting());
    EXPECT_EQ(screen->clientStatus(), S::joining);
    // Without a table yet the recovery panel stands in its place.
    EXPECT_TRUE(screen->recoveryPanel()->isVisibleTo(screen.get()));
    lan.bus.settle();
    EXPECT_EQ(screen->clientStatus(), S::joined);
    EXPECT_EQ(screen->visibleState().roundNumber, lan.host->engine().state().roundNumber);
    screen.reset();
    lan.bus.settle();
}

// Every table marks a seat whose device is away, by its name and its icon.
// A guest whose host went quiet is told so in words, where it lands, and
// leaves the table.
TEST(ColorClashGameScreen, AwaySeatsAreMarkedAndAGuestWhoseHostWentQuietIsToldAndLeaves)
{
    using namespace std::chrono_literals;
    LanTable lan({u"a"_s, u"b"_s}, 2s, std::make_shared<FakeClock>());
    ColorClashGameScreen &a = lan.client(u"a"_s);
    for (ColorClashGameScreen *screen : {lan.host.get(), &a}) {
        screen->resize(1100, 760);
        screen->show();
    }
    const QString seatB = *lan.client(u"b"_s).client()->binding().activePlayerId();
    const auto seat = [&](ColorClashGameScreen &screen) {
        auto *name = screen.findChild<ElidedLabel *>(u"color-clash-player-name-"_s + seatB);
        auto *icon = screen.findChild<QLabel *>(u"color-clash-player-icon-"_s + seatB);
        return name && icon ? name->fullText() + u' ' + icon->text() : QString();
    };
    lan.pass(2s);
    EXPECT_EQ(seat(a), u"Phone b 👤"_s);

    lan.bus.setDown(u"b"_s, true);
    lan.pass(12s);
    EXPECT_EQ(seat(*lan.host), u"Kai (away) 💤"_s);
    EXPECT_EQ(seat(a), u"Phone b (away) 💤"_s);
    for (ColorClashGameScreen *screen : {lan.host.get(), &a})
        EXPECT_EQ(screen->scenarioSummary()[u"away"_s].toArray(), QJsonArray{seatB});

    lan.bus.setDown(u"host"_s, true);
    lan.pass(16s);
    EXPECT_FALSE(lan.exits.contains(u"a"_s));
    EXPECT_EQ(a.clientStatus(), S::joined);
    lan.pass(6s);
    EXPECT_TRUE(lan.exits.contains(u"a"_s));
    EXPECT_EQ(a.clientStatus(), S::hostGone);
    EXPECT_EQ(SnackBarHost::of(&a)->currentText(), u"The host has gone; this table is closed."_s);
}

TEST(ColorClashGameScreen, ARoomClosedByItsHostShowsTheRecoveryPanel)
{
    LanTable lan({u"a"_s});
    ColorClashGameScreen &a = lan.client(u"a"_s);
    ASSERT_EQ(a.clientStatus(), S::joined);
    lan.host.reset();
    lan.bus.settle();
    EXPECT_EQ(a.clientStatus(), S::roomClosed);
    EXPECT_TRUE(a.recoveryPanel()->isVisibleTo(&a));
    EXPECT_EQ(a.recoveryPanel()->message(), u"Room closed."_s);
    EXPECT_FALSE(a.table()->isVisibleTo(&a));
}

TEST(ColorClashGameScreen, AHostAsksBeforeClosingARoomOthersSitIn)
{
    LanTable lan({u"a"_s});
    lan.host->resize(1100, 760);
    lan.host->show();
    auto *exit = find<QToolButton>(lan.host.get(), u"color-clash-exit-button"_s);
    ASSERT_NE(exit, nullptr);

    // "Keep playing" keeps the room and everyone in it.
    exit->click();
    auto *dialog = shownSheet<ColorClashCloseRoomDialog>(*lan.host);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(lan.exits.isEmpty());
    find<QPushButton>(dialog, u"color-clash-close-room-cancel"_s)->click();
    EXPECT_TRUE(lan.exits.isEmpty());
    EXPECT_TRUE(lan.host->isHosting());

    // The home asks the same question before another room replaces this one.
    HostedRoomScreen &hosted = *lan.host;
    ASSERT_TRUE(hosted.hostsOtherDevices());
    std::optional<bool> replace;
    auto ask = [&]() -> QCoro::Task<void> { replace = co_await hosted.confirmClosingRoom(); };
    spawn(ask(), u"ask"_s);
    dialog = shownSheet<ColorClashCloseRoomDialog>(*lan.host);
    ASSERT_NE(dialog, nullptr);
    find<QPushButton>(dialog, u"color-clash-close-room-cancel"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(replace.has_value(), 2000);
    EXPECT_FALSE(*replace);
    EXPECT_TRUE(lan.host->isHosting());

    // "Close room" leaves.
    exit->click();
    dialog = shownSheet<ColorClashCloseRoomDialog>(*lan.host);
    ASSERT_NE(dialog, nullptr);
    find<QPushButton>(dialog, u"color-clash-close-room-confirm"_s)->click();
    EXPECT_EQ(lan.exits, QStringList{u"host"_s});

    // A joined device, and a host whose table only it sits at, leave unasked.
    ColorClashGameScreen &a = lan.client(u"a"_s);
    a.resize(1100, 760);
    a.show();
    find<QToolButton>(&a, u"color-clash-exit-button"_s)->click();
    EXPECT_FALSE(shownSheet<ColorClashCloseRoomDialog>(a));
    lan.screens.clear();
    lan.bus.settle();
    ASSERT_EQ(lan.host->host()->binding().playerIdsByDeviceId().size(), 1);
    exit->click();
    EXPECT_FALSE(shownSheet<ColorClashCloseRoomDialog>(*lan.host));
    EXPECT_EQ(lan.exits, (QStringList{u"host"_s, u"a"_s, u"host"_s}));
}

TEST(ColorClashGameScreen, AtAnotherDevicesTableTheSeatsOfDevicesCarryTheirNames)
{
    LanTable lan({u"a"_s, u"b"_s}, std::chrono::milliseconds(50));
    ColorClashGameScreen &a = lan.client(u"a"_s);
    a.resize(1100, 760);
    a.show();
    const auto seat = [&](ColorClashGameScreen &screen, const QString &playerId) {
        auto *name = screen.findChild<ElidedLabel *>(u"color-clash-player-name-"_s + playerId);
        auto *icon = screen.findChild<QLabel *>(u"color-clash-player-icon-"_s + playerId);
        return name && icon ? name->fullText() + u' ' + icon->text() : QString();
    };
    // The host pushes its room frame with every seat's device.
    QTRY_COMPARE_WITH_TIMEOUT(seat(a, u"player-3"_s), u"Phone b 👤"_s, 5000);
    EXPECT_EQ(seat(a, u"player-1"_s), u"Desk 👤"_s);
    EXPECT_EQ(seat(a, u"player-2"_s), u"You 👤"_s);
    EXPECT_EQ(seat(a, u"player-4"_s), u"Mina 🤖"_s);

    // The device that runs the table keeps the engine's names.
    lan.host->resize(1100, 760);
    lan.host->show();
    EXPECT_EQ(seat(*lan.host, u"player-1"_s), u"You 👤"_s);
    EXPECT_EQ(seat(*lan.host, u"player-3"_s), u"Kai 🤖"_s);
}
