// Throwing banter at a Guandan table: the quick strip or the compact button
// by width, the picker's layout, its category tabs and the phrase it sends.
#include "guandan_session_fixture.h"
#include "presentation/games/guandan/guandan_banter_panel.h"

#include <QAbstractAnimation>
#include <QScrollArea>
#include <QScrollBar>

using namespace vantrel;
using namespace vantrel::test;

namespace {

TEST(GuandanBanterPicker, TheTabBarSplitsItsWidthIntoThreeThenFour)
{
    // Both results fit gaps of 6 between tabs: three tabs share 600 - 2 * 6 = 588, which gives 196
    // each, and four share 600 - 3 * 6 = 582, which gives 145.5 each.
    const auto [first, second] = GuandanBanterPhrasePicker::tabWidths(600);
    EXPECT_DOUBLE_EQ(first, 196);
    EXPECT_DOUBLE_EQ(second, 145.5);
}

TEST(GuandanBanterPicker, ThePanelSitsAtTheRightFromWidth520ElseAtTheBottom)
{
    struct Case
    {
        QSize window;
        QRect panel;
    };
    // At 519 the panel takes the width less 12 on each side (519 - 24 = 495) and ends 12 above the
    // bottom edge (268 + 620 = 888). At 520 it is 368 wide, 28 from the right edge and centred in
    // height: (900 - 620) / 2 = 140. In the 400 by 300 window 620 does not fit, so the height
    // shrinks to 300 - 24 = 276.
    const QList<Case> cases = {
        {{519, 900}, {12, 268, 495, 620}},
        {{520, 900}, {520 - 28 - 368, 140, 368, 620}},
        {{400, 300}, {12, 12, 376, 276}},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(c.window);
        auto *picker = showGuandanBanterPhrasePicker(&window, {});
        // Events queued by opening the picker are handled first, so the animations looked up next
        // and the geometry they lead to are the settled ones.
        QCoreApplication::processEvents();
        // The entry slide ends where the panel belongs.
        for (auto *animation : picker->panel()->findChildren<QAbstractAnimation *>())
            animation->setCurrentTime(animation->totalDuration());
        EXPECT_EQ(picker->panel()->geometry(), c.panel) << c.window.width();
    }
}

TEST(GuandanBanterPicker, TabsScrollTheListAndTheChoiceGoesToTheAction)
{
    QWidget window;
    window.resize(390, 844);
    window.show();
    QStringList sent;
    // Both openings append to the same list, so the final comparison also proves that the first
    // opening sent nothing.
    const auto open = [&] {
        return showGuandanBanterPhrasePicker(
            &window, [&](const GuandanBanterPhrase &phrase) { sent.append(phrase.id); });
    };
    auto *picker = open();
    EXPECT_EQ(picker->selectedCategory(), GuandanBanterCategory::slow);
    picker->findChild<QPushButton *>(u"guandan-banter-category-lose"_s)->click();
    EXPECT_EQ(picker->selectedCategory(), GuandanBanterCategory::lose);
    // The tab scrolls through an animation owned by the scroll bar. Moving it to its end gives the
    // final value without waiting for real time.
    for (auto *animation :
         picker->body()->verticalScrollBar()->findChildren<QAbstractAnimation *>())
        animation->setCurrentTime(animation->totalDuration());
    QScrollBar *bar = picker->body()->verticalScrollBar();
    auto *header = picker->findChild<QWidget *>(u"guandan-banter-header-lose"_s);
    // A header near the end of the list cannot reach the top of the view, because the bar stops at
    // its maximum. The smaller of the two values is therefore the right target.
    EXPECT_EQ(bar->value(), std::min(header->y(), bar->maximum()));
    // Without this the equality above would also hold for a list that was never laid out, with
    // both sides 0.
    EXPECT_GT(bar->value(), 0);

    picker->findChild<QPushButton *>(u"guandan-banter-picker-close"_s)->click();
    EXPECT_TRUE(sent.isEmpty());

    // Opened again it starts at the top on the first category.
    picker = open();
    EXPECT_EQ(picker->selectedCategory(), GuandanBanterCategory::slow);
    EXPECT_EQ(picker->body()->verticalScrollBar()->value(), 0);
    picker->findChild<QPushButton *>(u"guandan-banter-partner_undercover"_s)->click();
    EXPECT_EQ(sent, QStringList{u"partner_undercover"_s});
}

TEST(GuandanBanterPanel, NarrowerThan260TheStripBecomesTheCompactButton)
{
    QStringList sent;
    GuandanBanterVoicePanel panel([&](const GuandanBanterPhrase &p) { sent.append(p.id); });
    panel.show();
    QStringList quick;
    for (const auto &phrase : guandanQuickBanterPhrases())
        quick.append(phrase.id);
    EXPECT_EQ(quick, (QStringList{u"slow_turtle"_s, u"partner_undercover"_s, u"bomb_firepower"_s,
                                  u"win_cards_obedient"_s}));
    // The limit is inclusive: 260 still shows the strip, and 259 is the first width with the
    // compact button. Exactly one of the two widgets is visible at a time.
    for (const auto &[width, strip] : {std::pair{260, true}, std::pair{259, false}}) {
        panel.resize(width, 48);
        EXPECT_EQ(panel.showsStrip(), strip);
        EXPECT_EQ(panel.findChild<QWidget *>(u"guandan-banter-voice-strip"_s)->isVisible(), strip);
        EXPECT_EQ(panel.findChild<QWidget *>(u"guandan-banter-voice-panel"_s)->isVisible(), !strip);
    }
    panel.resize(360, 48);
    auto *button = panel.findChild<QPushButton *>(u"guandan-banter-bomb_firepower"_s);
    EXPECT_LE(button->width(), 112);
    button->click();
    EXPECT_EQ(sent, QStringList{u"bomb_firepower"_s});
}

// Every quick phrase the strip shows lies whole inside it and reads in full,
// or, where the strip is short of room, is cut with an ellipsis at a width
// the strip has no more room for; a strip as wide as it asks to be reads
// every phrase in full.
TEST(GuandanBanterPanel, TheStripShowsWholeButtonsCutOnlyForWantOfRoom)
{
    GuandanBanterVoicePanel panel([](const GuandanBanterPhrase &) {});
    panel.show();
    const QList<GuandanBanterPhrase> quick = guandanQuickBanterPhrases();
    // The preferred width is read once, before the resizing starts, so the loop bound and the last
    // check use the same figure.
    const int roomy = panel.sizeHint().width();
    // Steps of 7 up to roomy + 7 make sure that the last width tried is greater than roomy, so the
    // check for full phrases runs at least once.
    for (int width = GuandanBanterVoicePanel::stripMinWidth; width <= roomy + 7; width += 7) {
        panel.resize(width, 48);
        int shown = 0;
        int elided = 0;
        const QWidget *row = nullptr;
        for (const GuandanBanterPhrase &phrase : quick) {
            auto *button = panel.findChild<QPushButton *>(u"guandan-banter-"_s + phrase.id);
            ASSERT_NE(button, nullptr);
            // A narrow strip may leave phrases out altogether. Hidden buttons count neither as
            // shown nor as cut.
            if (!button->isVisible())
                continue;
            ++shown;
            row = button->parentWidget();
            EXPECT_TRUE(row->rect().contains(button->geometry()))
                << width << " " << phrase.id.toStdString();
            // The full label is the speaker sign followed by the phrase. Any other text counts as
            // cut and has to end with the single ellipsis character, not three dots.
            if (button->text() != u"🔈 "_s + phrase.text) {
                ++elided;
                EXPECT_TRUE(button->text().endsWith(QChar(0x2026)))
                    << width << " " << phrase.id.toStdString();
            }
        }
        // This has to stop the test before row is used below, since row stays null when no button
        // was visible.
        ASSERT_GE(shown, 1) << width;
        if (elided > 0) {
            // Cut only when the shown buttons fill the row.
            const auto buttons = row->findChildren<QPushButton *>();
            int right = 0;
            for (const QPushButton *button : buttons)
                right = button->isVisible() ? std::max(right, button->geometry().right()) : right;
            // QRect::right() is left + width - 1, so a button that ends flush with the row gives
            // row->width() - 1. The check allows one pixel less than that.
            EXPECT_GE(right, row->width() - 2) << width;
        }
        if (width >= roomy) {
            // Shown can't exceed the number of phrases, so this difference equals it only when
            // every phrase is visible and none is cut.
            EXPECT_EQ(shown - elided, quick.size()) << width;
        }
    }
}

TEST_F(GuandanSessionScreenTest, APortraitPlayerSendsBanterFromTheStripToTheTable)
{
    openTableWithRobots(3);
    screen->resize(390, 844);
    settle();
    auto *strip = screen->findChild<QWidget *>(u"guandan-banter-voice-strip"_s);
    ASSERT_NE(strip, nullptr);
    // isVisibleTo() asks whether the strip would show if the screen did, so the answer doesn't
    // depend on the screen itself being on display.
    EXPECT_TRUE(strip->isVisibleTo(screen.get()));
    EXPECT_GE(strip->width(), GuandanBanterVoicePanel::stripMinWidth);
    EXPECT_GT(strip->height(), 24);
    screen->findChild<QPushButton *>(u"guandan-banter-slow_turtle"_s)->click();
    settle();
    // The click has to travel through the session and come back as the newest event of the table
    // state, which is why settle() runs first. An event of another type would fail the null check
    // below.
    const auto *banter = state().events.last()->as<GuandanBanterEvent>();
    ASSERT_NE(banter, nullptr);
    EXPECT_EQ(banter->phraseId, u"slow_turtle"_s);
    EXPECT_EQ(banter->playerId, u"player-3"_s);

    screen->resize(1280, 800);
    settle();
    // The strip found in portrait is the same widget here: turning to landscape hides it, and the
    // button in the game accessory takes its place.
    EXPECT_FALSE(strip->isVisibleTo(screen.get()));
    auto *menu = screen->gameAccessory()->findChild<QPushButton *>(u"guandan-banter-voice-panel"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->toolTip(), u"快捷语音"_s);
}

} // namespace
