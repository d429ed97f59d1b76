// A widget painted from its kept picture must still show every change of
// what it shows: a stale picture would leave old text on the table.
#include "presentation/kit/widget_paint_cache.h"

#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Grabbing renders the widget through its normal painting, so the picture taken is the one the
// cache would put on screen.
QImage shot(QWidget &widget)
{
    return widget.grab().toImage();
}

} // namespace

TEST(WidgetPaintCache, AKeptPictureFollowsTextStyleSizeAndState)
{
    QLabel label(u"👤 Desk"_s);
    label.resize(120, 30);
    WidgetPaintCache::install(&label);
    const QImage desk = shot(label);
    // Nothing has changed between the two shots, so the repeated one must match the first exactly.
    EXPECT_EQ(shot(label), desk);

    struct Change
    {
        const char *what;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Each change is paired with the step that restores the label, so every entry starts from the
    // same look and the order does not matter.
    const Change changes[] = {
        {"text", [&] { label.setText(u"🤖 Mina"_s); }, [&] { label.setText(u"👤 Desk"_s); }},
        {"style sheet", [&] { label.setStyleSheet(u"color: #FF0000;"_s); },
         [&] { label.setStyleSheet(QString()); }},
        {"size", [&] { label.resize(60, 30); }, [&] { label.resize(120, 30); }},
        {"enabled", [&] { label.setEnabled(false); }, [&] { label.setEnabled(true); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        EXPECT_NE(shot(label), desk);
        change.undo();
        // Going back must bring back the first picture, not leave the changed one in place.
        EXPECT_EQ(shot(label), desk);
    }
}

TEST(WidgetPaintCache, AButtonShowsItsPressedLook)
{
    QToolButton button;
    button.setText(u"👍"_s);
    button.resize(34, 34);
    WidgetPaintCache::install(&button);
    const QImage up = shot(button);
    // The pressed state is set directly, without a mouse event, so the cache has to notice the
    // state itself.
    button.setDown(true);
    EXPECT_NE(shot(button), up);
    button.setDown(false);
    EXPECT_EQ(shot(button), up);
}
