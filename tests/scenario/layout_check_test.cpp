// The layout check finds what a person would find wrong with a window: a
// control under another, one cut by its box or its window, text cut without
// an ellipsis or cut short beside free room, a dialog past the screen, and a
// layout that keeps undoing its own change; and it keeps quiet about a sheet
// over a screen, a scroll area's hidden rows and text that fits.
#include "support/await.h"
#include "tools/layout_check.h"
#include "tools/widget_driver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

// Named apart from the other cases, which share one unity build.
namespace layout_check_cases {

// The faults found, as "fault name" (and " by what" where one is named),
// in order, one line each.
std::string faultsOf(const Json &checked)
{
    QStringList lines;
    for (const Json &fault : checked["faults"]) {
        QString line = fault.value("fault", QString()) + u' ' + fault.value("name", QString());
        if (fault.contains("by") && fault["by"].is_string())
            line += u" by "_s + fault.value("by", QString());
        lines.append(line);
    }
    lines.sort();
    return lines.join(u'\n').toStdString();
}

struct Window
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    Window() { window->resize(400, 300); }
    template<typename T = QWidget>
    T *add(const QString &name, const QRect &box, QWidget *parent = nullptr)
    {
        auto *widget = new T(parent ? parent : window.get());
        widget->setObjectName(name);
        widget->setGeometry(box);
        return widget;
    }
    std::string check()
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return faultsOf(layoutFaults());
    }
};

QPushButton *button(QPushButton *button, const QString &text)
{
    button->setText(text);
    return button;
}

TEST(LayoutCheck, AControlUnderAnotherIsCoveredAndASheetOverAScreenIsNot)
{
    {
        Window w;
        button(w.add<QPushButton>(u"under"_s, {20, 20, 120, 40}), u"Under"_s);
        button(w.add<QPushButton>(u"over"_s, {100, 10, 60, 60}), u"Over"_s);
        button(w.add<QPushButton>(u"beside"_s, {20, 100, 120, 40}), u"Beside"_s);
        EXPECT_EQ(w.check(), "covered under by over");
    }

    // A sheet over the whole window hides what is under it.
    Window sheet;
    button(sheet.add<QPushButton>(u"screen-button"_s, {20, 20, 120, 40}), u"Screen"_s);
    auto *layer = sheet.add(u"sheet"_s, {0, 0, 400, 300});
    layer->setAutoFillBackground(true);
    button(sheet.add<QPushButton>(u"sheet-button"_s, {40, 30, 120, 40}, layer), u"Sheet"_s);
    EXPECT_EQ(sheet.check(), "");
}

TEST(LayoutCheck, ABoxThatCannotScrollCutsWhatLiesPastItsEdge)
{
    Window w;
    auto *box = w.add(u"box"_s, {10, 10, 100, 50});
    button(w.add<QPushButton>(u"half-out"_s, {60, 5, 80, 30}, box), u"Half"_s);
    button(w.add<QPushButton>(u"past-window"_s, {360, 200, 80, 30}), u"Past"_s);
    for (const auto &[policy, cut] :
         {std::pair{Qt::ScrollBarAlwaysOff, true}, std::pair{Qt::ScrollBarAsNeeded, false}}) {
        auto *area =
            w.add<QScrollArea>(cut ? u"row-off"_s : u"row-on"_s, {10, cut ? 100 : 180, 200, 60});
        area->setHorizontalScrollBarPolicy(policy);
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        for (int i = 0; i < 4; ++i) {
            auto *b = new QPushButton(u"Phrase %1"_s.arg(i), row);
            b->setObjectName((cut ? u"off-"_s : u"on-"_s) + QString::number(i));
            b->setMinimumWidth(90);
            layout->addWidget(b);
        }
        area->setWidget(row);
    }
    EXPECT_EQ(w.check(), "cut half-out by box\ncut off-2 by QWidget\ncut off-3 by QWidget\n"
                         "outside past-window by QWidget")
        << "a row whose scroll bar is off cuts what lies past it; one that scrolls does not";
}

TEST(LayoutCheck, TextCutWithoutAnEllipsisOrShortBesideFreeRoom)
{
    Window w;
    auto *clipped = w.add<QLabel>(u"clipped"_s, {10, 10, 40, 20});
    clipped->setText(u"A label much wider than its box"_s);
    auto *fits = w.add<QLabel>(u"fits"_s, {10, 40, 300, 20});
    fits->setText(u"Fits"_s);
    // An elided label with room beside it, and one whose row is full.
    for (const auto &[name, y, roomy] : {std::tuple{u"short-with-room"_s, 80, true},
                                         std::tuple{u"short-without-room"_s, 120, false}}) {
        auto *row = w.add(name + u"-row"_s, {10, y, 380, 30});
        auto *layout = new QHBoxLayout(row);
        // Cut to a width of its own, the whole text kept as its tooltip.
        const QString full = u"Nova played Blue Turn Tiger at the last moment"_s;
        auto *label = new QLabel(row);
        label->setObjectName(name);
        label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, 120));
        label->setToolTip(full);
        label->setMaximumWidth(120);
        layout->addWidget(label);
        if (!roomy)
            layout->addWidget(button(new QPushButton(row), u"A wide neighbour button"_s), 1);
        layout->addStretch(1);
    }
    EXPECT_EQ(w.check(), "clipped clipped\nelided short-with-room");
}

TEST(LayoutCheck, ADialogTallerThanTheScreenReachesPastIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &[height, past] :
         {std::pair{screen.height() + 200, true}, std::pair{screen.height() / 2, false}}) {
        QDialog dialog;
        dialog.setObjectName(u"picker"_s);
        dialog.setGeometry(screen.left() + 10, screen.top() + 10, 300, height);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(faultsOf(layoutFaults()).find("offscreen picker") != std::string::npos, past)
            << height;
    }
}

// A view that answers each resize by changing its own size again, by way
// of the event loop, as a scroll bar that comes and goes can make it do.
class SwingingView : public QWidget
{
protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        QTimer::singleShot(0, this, [this] { setFixedWidth(width() == 200 ? 180 : 200); });
    }
};

TEST(LayoutCheck, ALayoutThatUndoesItsOwnChangeIsNamed)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new SwingingView;
    view->setObjectName(u"swinging"_s);
    layout->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    try {
        await(resizeWindow(&window, QSize(400, 300), std::chrono::seconds(3)));
        ADD_FAILURE() << "the swing went unnoticed";
    } catch (const DriverError &error) {
        EXPECT_TRUE(error.displayText().contains(u"swinging"_s))
            << error.displayText().toStdString();
    }

    QWidget calm;
    calm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calm));
    const Json settled = await(resizeWindow(&calm, QSize(500, 320), std::chrono::seconds(3)));
    EXPECT_TRUE(settled.value("settled", false));
    EXPECT_EQ(calm.size(), QSize(500, 320));
}

} // namespace layout_check_cases
