// Live annotation's rules without widgets: which events an editor sends for
// each operation, and what a received event does to the strokes, including
// what a peer must not be able to make the editor hold.
#include "presentation/widgets/shared_annotation.h"
#include "support/await.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <limits>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Passed to applyReceived as the editor's current colour. It differs from the blue that peerStroke
// sends, so a test can tell a colour read from the event from the fallback.
const QColor kRed = QColor::fromRgb(0xFFEF4444);

// What the controller would hold: every event sent and received, in order.
struct EventLog
{
    QList<AnnotationEvent> events;
};

// Builds a session whose two ends meet in one log: what send appends, events returns again, as
// when the controller hands an editor its own events. Both lambdas share ownership of the log, so
// it lives as long as the session does. Passing nullopt as sender gives a session that can only
// listen.
SharedAnnotationSession session(const std::shared_ptr<EventLog> &log,
                                std::optional<QString> sender = u"me"_s)
{
    SharedAnnotationSession s;
    s.sessionId = u"call-1"_s;
    s.assetId = u"asset-1"_s;
    s.senderDeviceId = std::move(sender);
    s.events = [log] { return log->events; };
    s.send = [log](AnnotationEvent event) -> QCoro::Task<void> {
        log->events.append(event);
        co_return;
    };
    return s;
}

// Builds a local stroke: the remote flag keeps its default, which the undo rules depend on.
AnnotationStroke stroke(const QString &id, AnnotationTool tool, QList<QPointF> points)
{
    AnnotationStroke s;
    s.id = id;
    s.tool = tool;
    s.color = kRed;
    s.width = 3;
    s.points = std::move(points);
    return s;
}

// The session and asset ids match those of session() while the sender differs from "me", so the
// event counts as a peer's. Each call draws a new event id, so two events built from the same
// arguments still differ. Tests that leave the sequence at 0 rely on log order alone.
AnnotationEvent peerEvent(AnnotationEventKind kind, std::optional<QString> strokeId,
                          qint64 sequence = 0)
{
    AnnotationEvent event;
    event.eventId = AnnotationEvent::newId();
    event.sessionId = u"call-1"_s;
    event.assetId = u"asset-1"_s;
    event.senderDeviceId = u"peer"_s;
    event.kind = kind;
    event.sequence = sequence;
    event.strokeId = std::move(strokeId);
    return event;
}

// Adds the drawing fields to a peer event. Width 4 and the blue differ from the fallbacks 2 and
// kRed used in the tests, and the tool stays a string so that a test can send a name the editor
// does not know.
AnnotationEvent peerStroke(AnnotationEventKind kind, const QString &id,
                           QList<AnnotationPoint> points, qint64 sequence = 0,
                           const QString &tool = u"pen"_s)
{
    AnnotationEvent event = peerEvent(kind, id, sequence);
    event.points = std::move(points);
    event.tool = tool;
    event.color = u"#3b82f6"_s;
    event.strokeWidth = 4;
    return event;
}

// Sending runs through coroutines, so a test that counts sent events first gives the event loop a
// few rounds to finish them.
void settleSends()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SharedAnnotation, EveryOperationSendsItsEventWithTheWholeStroke)
{
    auto log = std::make_shared<EventLog>();
    // A fixed clock lets sentAt be compared exactly.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    SharedAnnotationSync sync(session(log), [now] { return now; });
    AnnotationStroke pen = stroke(u"s1"_s, AnnotationTool::pen, {{0.1, 0.2}, {0.3, 0.4}});
    // Each channel is below 0x10, so the wire text has to keep its leading zeros: 0A, 0B, 0C
    // become "#0a0b0c".
    pen.color = QColor::fromRgb(0xFF0A0B0C);
    sync.sendStroke(AnnotationEventKind::strokeStarted, pen);
    sync.sendStroke(AnnotationEventKind::strokeCommitted, pen);
    sync.sendStrokeRemoval(AnnotationEventKind::erase, u"s1"_s);
    sync.sendStrokeRemoval(AnnotationEventKind::undo, u"s2"_s);
    sync.sendClear();
    settleSends();

    ASSERT_EQ(log->events.size(), 5);
    const AnnotationEvent &first = log->events[0];
    // Numbers start at 1 and rise by one per event sent, whatever its kind, so the clear as fifth
    // event carries 5 and sequence() reports the last number used.
    EXPECT_EQ(first.sequence, 1);
    EXPECT_EQ(first.page, 0);
    EXPECT_EQ(first.sessionId, u"call-1"_s);
    EXPECT_EQ(first.assetId, u"asset-1"_s);
    EXPECT_EQ(first.senderDeviceId, u"me"_s);
    EXPECT_EQ(first.sentAt, now);
    EXPECT_EQ(first.strokeId, u"s1"_s);
    EXPECT_EQ(first.color, u"#0a0b0c"_s);
    EXPECT_EQ(first.strokeWidth, 3);
    EXPECT_EQ(first.tool, u"pen"_s);
    EXPECT_EQ(first.points, (QList<AnnotationPoint>{{0.1, 0.2}, {0.3, 0.4}}));
    EXPECT_EQ(first.eventId.size(), 16);
    EXPECT_NE(log->events[1].eventId, first.eventId) << "a new id for every event";

    const AnnotationEvent &erase = log->events[2];
    EXPECT_EQ(erase.kind, AnnotationEventKind::erase);
    EXPECT_EQ(erase.strokeId, u"s1"_s);
    EXPECT_TRUE(erase.points.isEmpty());
    // These are optionals, so the test is for presence and not for value: a width of 0 would also
    // count as set. A removal carries the stroke's id and nothing to draw.
    EXPECT_FALSE(erase.color || erase.tool || erase.strokeWidth);
    EXPECT_EQ(log->events[3].kind, AnnotationEventKind::undo);
    const AnnotationEvent &clear = log->events[4];
    EXPECT_EQ(clear.kind, AnnotationEventKind::clear);
    EXPECT_FALSE(clear.strokeId);
    EXPECT_EQ(clear.sequence, 5);
    EXPECT_EQ(sync.sequence(), 5);

    // The editor's own events come back from the controller and change nothing.
    QList<AnnotationStroke> strokes{pen};
    // The log holds an erase of s1 and a clear, either of which would empty this list if the
    // editor obeyed its own events.
    EXPECT_FALSE(sync.applyReceived(strokes, kRed, 2));
    EXPECT_EQ(strokes.size(), 1);
}

TEST(SharedAnnotation, WithoutASessionNothingIsSentOrApplied)
{
    auto log = std::make_shared<EventLog>();
    SharedAnnotationSession none = session(log);
    // The sender id is still set, so it is the lack of a session id alone that silences this
    // object.
    none.sessionId.reset();
    SharedAnnotationSync alone(none);
    alone.sendStroke(AnnotationEventKind::strokeStarted,
                     stroke(u"s"_s, AnnotationTool::pen, {{0, 0}}));
    alone.sendClear();
    // A send that is refused uses up no sequence number.
    EXPECT_EQ(alone.sequence(), 0);
    log->events.append(peerEvent(AnnotationEventKind::clear, std::nullopt));
    QList<AnnotationStroke> strokes{stroke(u"mine"_s, AnnotationTool::pen, {{0, 0}, {1, 1}})};
    EXPECT_FALSE(alone.applyReceived(strokes, kRed, 2));
    EXPECT_EQ(strokes.size(), 1);
    settleSends();
    // The one event is the peer's clear appended above; neither refused send reached the log.
    EXPECT_EQ(log->events.size(), 1);

    // A session without a sender id still receives, but sends nothing.
    SharedAnnotationSync listener(session(log, std::nullopt));
    listener.sendClear();
    EXPECT_EQ(listener.sequence(), 0);
    // This is the same clear that the object without a session ignored. The listener reads the
    // shared log for itself and applies it, so the local stroke goes too.
    EXPECT_TRUE(listener.applyReceived(strokes, kRed, 2));
    EXPECT_TRUE(strokes.isEmpty());
}

TEST(SharedAnnotation, ReceivedEventsChangeOnlyWhatTheirKindSays)
{
    auto log = std::make_shared<EventLog>();
    SharedAnnotationSync sync(session(log));
    QList<AnnotationStroke> strokes{stroke(u"local"_s, AnnotationTool::pen, {{0, 0}, {1, 1}})};
    // Appends one event and then reads the whole log again. The result speaks for the new event
    // only, because those handled in earlier calls are not applied twice.
    const auto apply = [&](const AnnotationEvent &event) {
        log->events.append(event);
        return sync.applyReceived(strokes, kRed, 2);
    };
    // Marks remote strokes with an asterisk, so one comparison checks order, ids and origin
    // together.
    const auto ids = [&] {
        QStringList list;
        for (const auto &s : strokes)
            list.append(s.id + (s.remote ? u"*"_s : QString()));
        return list;
    };

    // An update that arrives first makes the stroke; its start replaces it in place.
    EXPECT_TRUE(
        apply(peerStroke(AnnotationEventKind::strokeUpdated, u"p1"_s, {{0.1, 0.1}, {0.2, 0.2}})));
    // Both events have sequence 0, so an equal number does not count as late. The start's single
    // point replaces the two of the update, and the stroke keeps its place after "local".
    EXPECT_TRUE(apply(peerStroke(AnnotationEventKind::strokeStarted, u"p1"_s, {{0.1, 0.1}})));
    EXPECT_EQ(ids(), (QStringList{u"local"_s, u"p1*"_s}));
    EXPECT_EQ(strokes[1].points.size(), 1);
    EXPECT_EQ(strokes[1].color, QColor::fromRgb(0xFF3B82F6));
    EXPECT_EQ(strokes[1].width, 4);

    // Another session or picture is ignored; a notification with nothing new changes nothing.
    AnnotationEvent elsewhere = peerEvent(AnnotationEventKind::clear, std::nullopt);
    elsewhere.assetId = u"other-picture"_s;
    EXPECT_FALSE(apply(elsewhere));
    EXPECT_FALSE(sync.applyReceived(strokes, kRed, 2));

    // Text is appended even with a known id; unknown tools and empty points change nothing.
    AnnotationEvent label =
        peerStroke(AnnotationEventKind::textAdded, u"p1"_s, {{0.5, 0.5}}, 0, u"text"_s);
    label.text = u"Look"_s;
    EXPECT_TRUE(apply(label));
    // Tool names are case-sensitive: "Pen" is not "pen", and the stroke is dropped rather than
    // drawn with some default tool.
    EXPECT_FALSE(
        apply(peerStroke(AnnotationEventKind::strokeStarted, u"p2"_s, {{0.1, 0.1}}, 0, u"Pen"_s)));
    EXPECT_FALSE(apply(peerStroke(AnnotationEventKind::strokeStarted, u"p3"_s, {})));
    EXPECT_EQ(ids(), (QStringList{u"local"_s, u"p1*"_s, u"p1*"_s}));

    // Erase needs an id; undo without one takes the newest visible remote stroke.
    EXPECT_FALSE(apply(peerEvent(AnnotationEventKind::erase, std::nullopt)));
    EXPECT_FALSE(apply(peerEvent(AnnotationEventKind::undo, u"local"_s)))
        << "a received undo never removes a local stroke";
    // The newest remote entry is the text label, which counts as visible with its one point. The
    // pen stroke with the same id stays because undo without an id removes one entry.
    EXPECT_TRUE(apply(peerEvent(AnnotationEventKind::undo, std::nullopt)));
    EXPECT_EQ(ids(), (QStringList{u"local"_s, u"p1*"_s}));
    // A cursor event leaves the strokes alone even when it names one of them.
    EXPECT_FALSE(apply(peerEvent(AnnotationEventKind::cursor, u"p1"_s)));
    EXPECT_FALSE(apply(peerEvent(AnnotationEventKind::undo, std::nullopt)))
        << "a single point is not visible, so undo finds nothing";
    // Erase goes by id and does not ask for visibility, so it removes the single-point stroke that
    // undo has just passed over.
    EXPECT_TRUE(apply(peerEvent(AnnotationEventKind::erase, u"p1"_s)));
    EXPECT_EQ(ids(), QStringList{u"local"_s});

    // A received clear removes the local strokes too.
    EXPECT_TRUE(apply(peerEvent(AnnotationEventKind::clear, std::nullopt)));
    EXPECT_TRUE(strokes.isEmpty());
}

TEST(SharedAnnotation, LateUpdatesOfAStrokeDoNotUndoLaterOnes)
{
    auto log = std::make_shared<EventLog>();
    SharedAnnotationSync sync(session(log));
    QList<AnnotationStroke> strokes;
    // Sent 1, 2, 3, 4 (the last an undo) but recorded 1, 3, 2, 4, 3 again under a new id.
    log->events = {
        peerStroke(AnnotationEventKind::strokeStarted, u"p"_s, {{0.1, 0.1}}, 1),
        peerStroke(AnnotationEventKind::strokeCommitted, u"p"_s,
                   {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}}, 3),
        peerStroke(AnnotationEventKind::strokeUpdated, u"p"_s, {{0.1, 0.1}, {0.5, 0.5}}, 2),
    };
    // In log order the start gives one point, the commit with number 3 gives three, and the update
    // with number 2 is older than 3 and is skipped, so three points remain.
    ASSERT_TRUE(sync.applyReceived(strokes, kRed, 2));
    ASSERT_EQ(strokes.size(), 1);
    EXPECT_EQ(strokes[0].points.size(), 3);
    log->events.append(peerEvent(AnnotationEventKind::undo, u"p"_s, 4));
    log->events.append(
        peerStroke(AnnotationEventKind::strokeUpdated, u"p"_s, {{0.1, 0.1}, {0.2, 0.2}}, 3));
    // The undo with number 4 removes the stroke, and the update with number 3 comes after it in
    // the log. The last number has to be remembered for an id even when its stroke is gone, or the
    // update would look like a new stroke.
    EXPECT_TRUE(sync.applyReceived(strokes, kRed, 2));
    EXPECT_TRUE(strokes.isEmpty()) << "an update from before the undo does not bring it back";
}

TEST(SharedAnnotation, ReceivedStrokesAreKeptWithinBounds)
{
    auto log = std::make_shared<EventLog>();
    SharedAnnotationSync sync(session(log));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The first and third points hold a NaN and an infinity and are dropped whole. (-3, 7) is
    // finite and is moved to the nearest corner (0, 1), and (0.25, 0.75) is kept as it is.
    AnnotationEvent wild = peerStroke(AnnotationEventKind::strokeStarted, u"w"_s,
                                      {{nan, 0.5}, {-3, 7}, {0.5, infinity}, {0.25, 0.75}});
    wild.strokeWidth = 1e9;
    AnnotationEvent thin =
        peerStroke(AnnotationEventKind::strokeStarted, u"t"_s, {{0.1, 0.1}, {0.2, 0.2}});
    // Ordered comparisons with NaN are false, so a plain clamp would let it through. It needs its
    // own case, which falls back to the width 2 given to applyReceived, while the finite 1e9 is
    // cut to 24.
    thin.strokeWidth = nan;
    AnnotationEvent huge = peerStroke(AnnotationEventKind::strokeStarted, u"h"_s, {});
    // Goes 50 points over the limit; the stroke is shortened to the limit rather than refused.
    for (int i = 0; i < SharedAnnotationSync::kMaxPointsPerStroke + 50; ++i)
        huge.points.append({0.5, 0.5});
    AnnotationEvent novel =
        peerStroke(AnnotationEventKind::textAdded, u"n"_s, {{0.1, 0.1}}, 0, u"text"_s);
    novel.text = QString(100000, u'x');
    log->events = {wild, thin, huge, novel};
    QList<AnnotationStroke> strokes;
    ASSERT_TRUE(sync.applyReceived(strokes, kRed, 2));
    ASSERT_EQ(strokes.size(), 4);
    EXPECT_EQ(strokes[0].points, (QList<QPointF>{{0, 1}, {0.25, 0.75}}))
        << "points that are no numbers are dropped, the rest kept on the picture";
    EXPECT_EQ(strokes[0].width, 24);
    EXPECT_EQ(strokes[1].width, 2) << "an unreadable width takes the current one";
    EXPECT_EQ(strokes[2].points.size(), SharedAnnotationSync::kMaxPointsPerStroke);
    EXPECT_EQ(strokes[3].text->size(), SharedAnnotationSync::kMaxTextLength);

    // No more strokes than the editor can hold.
    log->events.clear();
    // The four strokes from above are still held, so a full set of new ids would end four over the
    // limit.
    for (int i = 0; i < SharedAnnotationSync::kMaxStrokes; ++i)
        log->events.append(
            peerStroke(AnnotationEventKind::strokeStarted, u"many%1"_s.arg(i), {{0.1, 0.1}}));
    sync.applyReceived(strokes, kRed, 2);
    EXPECT_EQ(strokes.size(), SharedAnnotationSync::kMaxStrokes);
}

TEST(SharedAnnotation, ColoursReadTheirLowest24BitsAndAreOpaque)
{
    // The text is trimmed, the # is optional and only the low 24 bits count: "#803b82f6" loses its
    // 80 and gets alpha FF, and "#ff" is 0x0000FF, an opaque blue. Refused are letters that are
    // not hex, a lone #, 17 digits, which no longer fit 64 bits, and a 0x prefix, which common
    // base-16 parsers would accept.
    const std::pair<QString, std::optional<QRgb>> cases[] = {
        {u"#3B82F6"_s, 0xFF3B82F6},  {u"#3b82f6"_s, 0xFF3B82F6},
        {u" 3b82f6 "_s, 0xFF3B82F6}, {u"#803b82f6"_s, 0xFF3B82F6},
        {u"#ff"_s, 0xFF0000FF},      {u"red"_s, std::nullopt},
        {u"#"_s, std::nullopt},      {u"#12345678901234567"_s, std::nullopt},
        {u"#0x12"_s, std::nullopt},
    };
    for (const auto &[text, rgb] : cases) {
        const auto color = SharedAnnotationSync::colorFromWire(text);
        // Must stop the test on a mismatch, since the colour is dereferenced below whenever a
        // value is expected.
        ASSERT_EQ(color.has_value(), rgb.has_value()) << text.toStdString();
        if (rgb) {
            EXPECT_EQ(color->rgba(), *rgb) << text.toStdString();
        }
    }
    EXPECT_EQ(SharedAnnotationSync::colorToWire(QColor::fromRgb(0xFFEF4444)), u"#ef4444"_s);

    // An unreadable colour takes the editor's current one.
    AnnotationEvent event = peerStroke(AnnotationEventKind::strokeStarted, u"c"_s, {{0, 0}});
    event.color = u"chartreuse"_s;
    // An unreadable colour costs only the colour: the stroke itself is still made.
    EXPECT_EQ(SharedAnnotationSync::strokeFromEvent(event, kRed, 2)->color, kRed);
}

TEST(SharedAnnotation, OnlyTheCallsPeerIsHeardWhenItIsKnown)
{
    auto log = std::make_shared<EventLog>();
    SharedAnnotationSession s = session(log);
    // The other tests leave this unset, and there any sender other than the editor itself is
    // heard. Once set, it narrows the senders to this one device.
    s.peerDeviceId = u"peer"_s;
    SharedAnnotationSync sync(s);
    AnnotationEvent stranger = peerEvent(AnnotationEventKind::clear, std::nullopt);
    stranger.senderDeviceId = u"someone-else"_s;
    log->events = {stranger};
    QList<AnnotationStroke> strokes{stroke(u"local"_s, AnnotationTool::pen, {{0, 0}, {1, 1}})};
    EXPECT_FALSE(sync.applyReceived(strokes, kRed, 2));
    log->events.append(peerEvent(AnnotationEventKind::clear, std::nullopt));
    // The stranger's clear is still first in the log, so this also shows that a skipped event does
    // not hold up those behind it.
    EXPECT_TRUE(sync.applyReceived(strokes, kRed, 2));
}
