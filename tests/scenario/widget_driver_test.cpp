// The scenario driver acts as a person does: it presses what shows under the
// name, where it shows, through the window; what covers it takes the click
// and is named; it scrolls a target into view first; and it reads and waits
// on what a view shows.
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/scene_widget.h"
#include "tools/widget_driver.h"

#include <gtest/gtest.h>

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

// A screen that describes itself for scenario tests.
class DriverSummaryScreen : public QWidget
{
    Q_OBJECT

public:
    // The driver cannot know this type, which is declared only in this test, so the method has to
    // stay invokable by name through the meta-object. Its keys are what the conditions below
    // address as paths: "/hand" gives 3 and "/seats" the two-element array.
    Q_INVOKABLE QJsonObject scenarioSummary() const
    {
        return QJsonObject{
            {u"phase"_s, phase}, {u"hand"_s, 3}, {u"seats"_s, QJsonArray{u"p-1"_s, u"p-2"_s}}};
    }
    // Read afresh on each call of the summary, so a change here shows up in the next one.
    QString phase = u"playing"_s;
};

namespace {

// A target given by name alone. Targets that also need a hotspot are written out in full where
// they are used.
Json named(const char *name)
{
    return Json{{"name", name}};
}

// A card of a fanned hand: takes the press and counts released clicks.
class CardItem : public QGraphicsObject
{
public:
    explicit CardItem(const QString &name) { setObjectName(name); }
    // No shape() is overridden, so hit testing uses this whole rectangle. That is what makes the
    // overlaps in the card test plain arithmetic.
    QRectF boundingRect() const override { return QRectF(0, 0, 100, 140); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->fillRect(boundingRect(), Qt::white);
    }
    int clicks = 0;

protected:
    // Accepting the press makes this item the mouse grabber. The base handler ignores presses on
    // items that are neither movable nor selectable; the release would then never arrive and
    // clicks would stay 0.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override { event->accept(); }
    // Counts a release wherever it lands, since the grabber receives it even outside its
    // rectangle.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *) override { ++clicks; }
};

// A painted rail with two hotspots, as the dashboard's rail is.
class RailScene : public SceneWidget
{
public:
    RailScene() { setObjectName(u"rail"_s); }

protected:
    // The two hotspots leave a gap between y 50 and 60, and their actions differ, so the action
    // number reported by the signal tells which one was pressed.
    Scene buildScene(int width) const override
    {
        Scene scene;
        scene.size = QSizeF(width, 120);
        scene.hotspot({.action = 1, .rect = QRectF(0, 0, width, 50), .tooltip = u"Chats"_s});
        scene.hotspot({.action = 2, .rect = QRectF(0, 60, width, 50), .tooltip = u"Games"_s});
        return scene;
    }
};

// Rows of a painted list, each with a "Join" button at its end, as a chat's
// invitation cards have.
class JoinRows : public SceneItemDelegate
{
public:
    using SceneItemDelegate::SceneItemDelegate;

    // The index is ignored: each row paints the same button with the same action, so only the
    // index carried by the list's signal tells which row was pressed. For a width of 300 the
    // button spans x 220 to 290, inside a row 40 high.
    std::shared_ptr<const Scene> scene(const QModelIndex &, int width) const override
    {
        auto scene = std::make_shared<Scene>();
        scene->size = QSizeF(width, 40);
        scene->hotspot({.action = 7, .rect = QRectF(width - 80, 5, 70, 30), .tooltip = u"Join"_s});
        return scene;
    }
};

class WidgetDriverTest : public ::testing::Test
{
protected:
    // Tests build their widgets before calling this, because children added to a window that is
    // already visible stay hidden until shown themselves. Waiting for exposure matters as the
    // driver works on what is actually on screen.
    void show()
    {
        window.resize(400, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    WidgetDriver driver;
};

// A pad that keeps where the pen went down, every move with the button held,
// and where it came up.
class DragPad : public QWidget
{
public:
    explicit DragPad(QWidget *parent) : QWidget(parent) { setObjectName(u"pad"_s); }
    // Empty until a press arrives, which lets a test tell "never pressed" from a press at (0, 0).
    std::optional<QPoint> pressed;
    QList<QPoint> moved;
    std::optional<QPoint> released;

protected:
    void mousePressEvent(QMouseEvent *event) override { pressed = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move sent without the left button in its state is dropped, so a drag that forgets to
        // hold the button leaves the list empty and fails the test.
        if (event->buttons() & Qt::LeftButton)
            moved.append(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *event) override { released = event->position().toPoint(); }
};

} // namespace

TEST_F(WidgetDriverTest, ClicksAShownButtonAndNamesWhatCoversAnother)
{
    auto *open = new QPushButton(u"Open"_s, &window);
    open->setObjectName(u"open"_s);
    open->setGeometry(10, 10, 120, 40);
    auto *hidden = new QPushButton(u"Hidden"_s, &window);
    hidden->setObjectName(u"hidden"_s);
    // An explicit hide survives the later show of the window, which would otherwise show this
    // child too.
    hidden->hide();
    auto *covered = new QPushButton(u"Covered"_s, &window);
    covered->setObjectName(u"covered"_s);
    covered->setGeometry(10, 100, 120, 40);
    auto *sheet = new QPushButton(u"Sheet"_s, &window);
    sheet->setObjectName(u"sheet"_s);
    // Created after the covered button, so it stacks above it. It spans x 0 to 200 and y 90 to
    // 150, enclosing the other's 10 to 130 by 100 to 140: no free point is left to press.
    sheet->setGeometry(0, 90, 200, 60);
    auto *off = new QPushButton(u"Off"_s, &window);
    off->setObjectName(u"off"_s);
    off->setGeometry(10, 200, 120, 40);
    off->setEnabled(false);
    // A row whose object name is its style's, its own name kept as "key".
    auto *row = new QPushButton(u"Room"_s, &window);
    row->setObjectName(u"styled-row"_s);
    // The driver has to find the row by this property, since "room-7" is not its object name.
    row->setProperty("key", u"room-7"_s);
    row->setGeometry(10, 300, 120, 40);
    show();
    QSignalSpy opened(open, &QPushButton::clicked);
    QSignalSpy rowClicks(row, &QPushButton::clicked);
    QSignalSpy coveredClicks(covered, &QPushButton::clicked);
    QSignalSpy sheetClicks(sheet, &QPushButton::clicked);

    driver.click(named("open"));
    EXPECT_EQ(opened.count(), 1);
    driver.click(named("room-7"));
    EXPECT_EQ(rowClicks.count(), 1);

    try {
        driver.click(named("covered"));
        ADD_FAILURE() << "a covered button was pressed";
    } catch (const DriverError &error) {
        // The quoted name must be that of the covering widget, so that a failing scenario says
        // what is in the way.
        EXPECT_TRUE(error.text().contains(u"\"sheet\""_s)) << error.text().toStdString();
    }
    // The refusal must come before any event is sent: neither the target nor the widget over it
    // may see a click.
    EXPECT_EQ(coveredClicks.count(), 0);
    EXPECT_EQ(sheetClicks.count(), 0);

    const struct
    {
        const char *name;
        // A fragment looked for in the error text. A hidden widget and a name that does not exist
        // give the same one.
        const char *reason;
    } refused[] = {{"hidden", "is shown"}, {"off", "disabled"}, {"nothing", "is shown"}};
    for (const auto &c : refused) {
        try {
            driver.click(named(c.name));
            ADD_FAILURE() << c.name << " was pressed";
        } catch (const DriverError &error) {
            EXPECT_TRUE(error.text().contains(QString::fromLatin1(c.reason)))
                << c.name << ": " << error.text().toStdString();
        }
    }
}

TEST_F(WidgetDriverTest, ScrollsATargetIntoViewBeforePressingIt)
{
    auto *area = new QScrollArea(&window);
    area->setGeometry(0, 0, 300, 200);
    auto *page = new QWidget;
    page->resize(280, 2000);
    auto *far = new QPushButton(u"Far"_s, page);
    far->setObjectName(u"far"_s);
    // At y 1800 in a view 200 high, the button is far out of sight until the area scrolls.
    far->setGeometry(10, 1800, 120, 40);
    area->setWidget(page);
    show();
    QSignalSpy clicked(far, &QPushButton::clicked);

    driver.click(named("far"));

    EXPECT_EQ(clicked.count(), 1);
    // Shows that the click came by way of scrolling, not by an event sent straight to a button out
    // of view.
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

TEST_F(WidgetDriverTest, PressesASceneItemWhereItShowsFromUnderItsNeighbour)
{
    auto *view = new QGraphicsView(&window);
    view->setFrameShape(QFrame::NoFrame);
    // With no frame, this alignment and a scene smaller than the view, scene and view coordinates
    // coincide, so the geometry read back at the end equals the item's position and size.
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setGeometry(0, 0, 400, 300);
    auto *scene = new QGraphicsScene(0, 0, 380, 280, view);
    view->setScene(scene);
    auto *under = new CardItem(u"card-1"_s);
    auto *over = new CardItem(u"card-2"_s);
    auto *buried = new CardItem(u"card-3"_s);
    under->setPos(10, 10);
    // The neighbour covers the first card's centre; its left edge shows.
    over->setPos(40, 10);
    // The first card spans x 10 to 110 and this one 40 to 140, so the centre at x 60 is covered
    // and only the strip from 10 to 40 can be pressed.
    over->setZValue(1);
    buried->setPos(40, 10);
    // Between the other two in height and at the same position as the top card, so it is covered
    // completely and the click has to be refused.
    buried->setZValue(0.5);
    scene->addItem(under);
    scene->addItem(over);
    scene->addItem(buried);
    show();

    driver.click(named("card-1"));
    EXPECT_EQ(under->clicks, 1);
    EXPECT_EQ(over->clicks, 0);

    EXPECT_THROW(driver.click(named("card-3")), DriverError);
    EXPECT_EQ(buried->clicks, 0);
    EXPECT_EQ(driver.read(named("card-2"))["geometry"], Json::array({40, 10, 100, 140}));
}

TEST_F(WidgetDriverTest, PressesAPaintedHotspotByItsTooltip)
{
    auto *rail = new RailScene;
    rail->setParent(&window);
    rail->setGeometry(0, 0, 80, 120);
    show();
    QSignalSpy triggered(rail, &SceneWidget::actionTriggered);

    driver.click(Json{{"name", "rail"}, {"hotspot", "Games"}});

    ASSERT_EQ(triggered.count(), 1);
    // The second hotspot's action, so the tooltip chose the spot; a press at the rail's top would
    // have given 1.
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 2);
    EXPECT_THROW(driver.click(Json{{"name", "rail"}, {"hotspot", "Calls"}}), DriverError);
}

TEST_F(WidgetDriverTest, PressesAPaintedButtonOfTheFirstRowAListShows)
{
    auto *list = new SceneListView(&window);
    list->setObjectName(u"timeline"_s);
    list->setGeometry(0, 0, 300, 200);
    QStringList rows;
    for (int i = 0; i < 20; ++i)
        rows.append(QString::number(i));
    list->setModel(new QStringListModel(rows, list));
    list->setSceneDelegate(new JoinRows(list));
    show();
    // Twenty rows of 40 make 800 pixels in a list 200 high, so the bottom shows only the last few
    // rows.
    list->scrollToBottom();
    const int firstShown = list->indexAt(QPoint(10, 0)).row();
    // If row 0 were still showing, the test could not tell the first visible row from the first
    // row of the model.
    ASSERT_GT(firstShown, 0);
    QSignalSpy triggered(list, &SceneListView::actionTriggered);

    driver.click(Json{{"name", "timeline"}, {"hotspot", "Join"}});

    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).value<QModelIndex>().row(), firstShown);
    EXPECT_EQ(triggered.at(0).at(1).toInt(), 7);
    EXPECT_THROW(driver.click(Json{{"name", "timeline"}, {"hotspot", "Leave"}}), DriverError);
}

TEST_F(WidgetDriverTest, TypesReadsAndWaitsOnWhatAViewShows)
{
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(u"old"_s);
    field->setObjectName(u"title"_s);
    layout->addWidget(field);
    auto *screen = new DriverSummaryScreen;
    screen->setObjectName(u"screen"_s);
    layout->addWidget(screen);
    show();

    // The last argument makes the typing replace what is there; appending would leave "oldTable
    // 7".
    driver.type(named("title"), u"Table 7"_s, true);
    EXPECT_EQ(field->text(), u"Table 7"_s);

    const struct
    {
        Json condition;
        bool holds;
    } cases[] = {
        {Json{{"name", "title"}, {"text", "Table"}}, true},
        {Json{{"name", "title"}, {"text", "old"}}, false},
        {Json{{"name", "title"}, {"enabled", true}}, true},
        {Json{{"name", "title"}, {"gone", true}}, false},
        {Json{{"name", "missing"}, {"gone", true}}, true},
        {Json{{"name", "missing"}, {"visible", false}}, true},
        {Json{{"name", "missing"}, {"visible", true}}, false},
        {Json{{"state", "screen"}, {"path", "/phase"}, {"equals", "playing"}}, true},
        {Json{{"state", "screen"}, {"path", "/phase"}, {"equals", "roundOver"}}, false},
        {Json{{"state", "screen"}, {"path", "/winner"}}, false},
        {Json{{"state", "screen"}, {"path", "/hand"}, {"differs", 3}}, false},
        {Json{{"state", "screen"}, {"path", "/hand"}, {"differs", 2}}, true},
        {Json{{"state", "screen"}, {"path", "/phase"}, {"contains", "lay"}}, true},
        {Json{{"state", "screen"}, {"path", "/phase"}, {"contains", "over"}}, false},
        {Json{{"state", "screen"}, {"path", "/seats"}, {"contains", "p-2"}}, true},
        {Json{{"state", "screen"}, {"path", "/seats"}, {"contains", "p-3"}}, false},
        {Json{{"any", Json::array({Json{{"name", "missing"}, {"visible", true}},
                                   Json{{"state", "screen"}, {"path", "/hand"}, {"equals", 3}}})}},
         true},
    };
    // Text matches on a part, so "Table" holds for "Table 7". A missing path such as "/winner"
    // does not hold, "contains" looks for a substring in a string but an element in an array, and
    // "any" needs just one condition to hold.
    for (const auto &c : cases)
        EXPECT_EQ(driver.holds(c.condition), c.holds) << compactJson(c.condition).toStdString();

    field->setEnabled(false);
    EXPECT_FALSE(driver.holds(Json{{"name", "title"}, {"enabled", true}}));
    EXPECT_EQ(driver.summary(u"screen"_s),
              (Json{{"hand", 3}, {"phase", "playing"}, {"seats", Json::array({"p-1", "p-2"})}}));
    // A line edit has no summary to give, and that is an error, not an empty result.
    EXPECT_THROW(driver.summary(u"title"_s), DriverError);
}

TEST_F(WidgetDriverTest, DragsWithTheButtonHeldFromTheFirstPointToTheLast)
{
    auto *pad = new DragPad(&window);
    pad->setGeometry(20, 20, 200, 100);
    auto *lid = new QPushButton(u"Lid"_s, &window);
    lid->setObjectName(u"lid"_s);
    lid->setGeometry(20, 200, 200, 100);
    auto *covered = new DragPad(&window);
    covered->setObjectName(u"covered-pad"_s);
    covered->setGeometry(20, 200, 200, 100);
    // The covered pad was created after the lid and would lie on top of it without this.
    lid->raise();
    show();

    // Points are fractions of the target's size: on a pad of 200 by 100, {0.1, 0.2} is (20, 20),
    // {0.5, 0.8} is (100, 80) and {0.9, 0.2} is (180, 20), in the pad's own coordinates.
    driver.drag(named("pad"), {{0.1, 0.2}, {0.5, 0.8}, {0.9, 0.2}});
    EXPECT_EQ(pad->pressed, QPoint(20, 20));
    // Has to stop the test when it fails, because last() must not be called on an empty list.
    ASSERT_FALSE(pad->moved.isEmpty());
    EXPECT_EQ(pad->moved.last(), QPoint(180, 20));
    EXPECT_TRUE(pad->moved.contains(QPoint(100, 80)));
    EXPECT_EQ(pad->released, QPoint(180, 20));

    // A pen put down on what covers the pad draws nothing on it.
    EXPECT_THROW(driver.drag(named("covered-pad"), {{0.5, 0.5}, {0.6, 0.6}}), DriverError);
    EXPECT_FALSE(covered->pressed);
    // A drag needs at least two points; a single one is refused.
    EXPECT_THROW(driver.drag(named("pad"), {{0.5, 0.5}}), DriverError);
    EXPECT_THROW(driver.drag(named("missing"), {{0.1, 0.1}, {0.2, 0.2}}), DriverError);
}

#include "widget_driver_test.moc"
