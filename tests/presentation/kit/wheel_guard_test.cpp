// A turn of the wheel over a field it did not ask for scrolls the page under
// it; only a field that has focus takes the wheel.
#include "presentation/kit/wheel_guard.h"

#include "presentation/games/drawingtelephone/sketch_pad.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/holdem/holdem_action_panel.h"
#include "presentation/games/holdem/texas_holdem_strings.h"
#include "presentation/games/werewolf/werewolf_game_screen.h"
#include "support/await.h"
#include "support/wheel_events.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// The field's value as text, whatever kind of field it is.
QString valueOf(QWidget *field)
{
    // A combo box is compared by its index, not its text. A new kind of field needs its own
    // branch: the empty text at the end equals itself, so a comparison would hold whatever the
    // wheel did.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return QString::number(combo->currentIndex());
    if (auto *slider = qobject_cast<QAbstractSlider *>(field))
        return QString::number(slider->value());
    if (auto *spin = qobject_cast<QSpinBox *>(field))
        return QString::number(spin->value());
    return QString();
}

} // namespace

TEST(WheelGuard, APageScrollsPastItsFieldsAndAFocusedFieldTakesTheWheel)
{
    QScrollArea page;
    page.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *combo = new QComboBox;
    combo->addItems({u"one"_s, u"two"_s, u"three"_s});
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 10);
    auto *spin = new QSpinBox;
    spin->setRange(0, 10);
    // Each field starts in the middle of its range, index 1 of 0 to 2 or 5 of 0 to 10, so a step
    // in either direction would show.
    combo->setCurrentIndex(1);
    slider->setValue(5);
    spin->setValue(5);
    for (QWidget *field : std::initializer_list<QWidget *>{combo, slider, spin}) {
        guardWheel(field);
        column->addWidget(field);
        // The gaps make the content much taller than the 200 pixel page, and the one after the
        // last field leaves room to scroll there too.
        column->addSpacing(400);
    }
    page.setWidget(content);
    page.resize(300, 200);
    page.show();
    QScrollBar *bar = page.verticalScrollBar();
    // The scroll bar has no range until the layout has run, and without one no turn could move the
    // page.
    ASSERT_TRUE(test::waitUntil([&] { return bar->maximum() > 0; }));

    for (QWidget *field : std::initializer_list<QWidget *>{combo, slider, spin}) {
        SCOPED_TRACE(field->metaObject()->className());
        page.ensureWidgetVisible(field);
        const QString before = valueOf(field);
        const int scrolled = bar->value();
        // Without focus the turn must move the page down, leave the value alone and not give the
        // field focus.
        test::turnWheel(field, -1);
        EXPECT_EQ(valueOf(field), before);
        EXPECT_GT(bar->value(), scrolled);
        EXPECT_FALSE(field->hasFocus());

        // A widget reports focus only in an active window, so the window is activated first and
        // the focus is waited for.
        page.activateWindow();
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
        // Read again because the first turn moved the bar.
        const int kept = bar->value();
        test::turnWheel(field, -1);
        EXPECT_NE(valueOf(field), before);
        EXPECT_EQ(bar->value(), kept);
        field->clearFocus();
    }
}

// Every field of the game screens that a wheel would change: the Werewolf
// seat pickers, the Hold'em raise slider, the sketch pad's stroke width and
// the Guandan effects page's volume.
TEST(WheelGuard, NoGameFieldChangesUnderAWheelItDidNotAskFor)
{
    WerewolfGameScreen werewolf(nullptr, {TransferLanguage::english}, {});
    werewolf.show();
    // The round is started and the screen rebuilt at once, so that the seat pickers exist before
    // they are collected below.
    werewolf.findChild<QAbstractButton *>(u"werewolf-start-round"_s)->click();
    werewolf.rebuildNow();

    HoldemRaiseControl raise;
    // Minus one lies outside the bounds of 40 to 1000, so it can only mean that no change was
    // reported.
    qint64 reported = -1;
    raise.setOnChanged([&](qint64 value) { reported = value; });
    raise.apply(holdemRaiseControl(100, HoldemRaiseBounds{40, 1000}, 20, 200),
                TexasHoldemStrings(u"en"_s), false);
    raise.show();

    SketchBoard board;
    SketchPad pad(board);
    pad.show();

    GuandanEffectsPreview effects({}, [](const QString &, double) { return nullptr; });
    effects.show();

    QList<QWidget *> fields;
    for (QComboBox *picker : werewolf.findChildren<QComboBox *>())
        fields.append(picker);
    fields.append(raise.findChild<QSlider *>(u"texas-holdem-raise-slider"_s));
    fields.append(pad.widthSlider());
    for (QSlider *volume : effects.findChildren<QSlider *>(u"guandan-effects-preview-volume"_s))
        fields.append(volume);
    // The raise slider and the stroke width make two entries, so at least three must come from the
    // searches for pickers and volume sliders. A search that finds nothing returns an empty list
    // and would otherwise go unnoticed.
    ASSERT_GE(fields.size(), 5);
    const double width = board.width();
    for (QWidget *field : std::as_const(fields)) {
        // A lookup by name gives null when no child has that name.
        ASSERT_TRUE(field);
        SCOPED_TRACE(field->objectName().toStdString());
        const QString before = valueOf(field);
        // One turn down and one up could cancel out. The second turn up leaves a value in
        // mid-range changed: in steps of one, 5 would go to 4, 5 and 6.
        test::turnWheel(field, -1);
        test::turnWheel(field, 1);
        test::turnWheel(field, 1);
        EXPECT_EQ(valueOf(field), before);
    }
    // The callback and the board also catch a change that the field's own value does not show,
    // such as one that was made and then undone.
    EXPECT_EQ(reported, -1);
    EXPECT_EQ(board.width(), width);
}
