/*
 * Checks how annotation events are read from JSON and written back. Reading is lenient about
 * numbers, unknown kinds and unreadable dates, which fall back to defaults, but a text key holding
 * another type throws FormatError. Missing ids and times are generated during the read, so two
 * reads of the same object differ. Writing has a fixed key order and leaves out optional parts
 * that aren't set, and a fully filled event must survive the round trip.
 */
#include "domain/core/annotation_event.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using vantrel::test::parse;

TEST(AnnotationEventKind, WireNamesOnlyWithStrokeStartedAsFallback)
{
    // Matching is exact: the camel-case, upper-case and empty texts in the last rows are unknown
    // and read as strokeStarted.
    const std::pair<const char16_t *, AnnotationEventKind> cases[] = {
        {u"stroke_started", AnnotationEventKind::strokeStarted},
        {u"stroke_updated", AnnotationEventKind::strokeUpdated},
        {u"stroke_committed", AnnotationEventKind::strokeCommitted},
        {u"text_added", AnnotationEventKind::textAdded},
        {u"erase", AnnotationEventKind::erase},
        {u"clear", AnnotationEventKind::clear},
        {u"undo", AnnotationEventKind::undo},
        {u"cursor", AnnotationEventKind::cursor},
        {u"page_changed", AnnotationEventKind::pageChanged},
        {u"pageChanged", AnnotationEventKind::strokeStarted},
        {u"UNDO", AnnotationEventKind::strokeStarted},
        {u"", AnnotationEventKind::strokeStarted},
    };
    for (const auto &[wire, kind] : cases) {
        EXPECT_EQ(annotationEventKindFromWire(QStringView(wire)), kind);
        // Several texts read as strokeStarted, so writing that kind can't give each of them back.
        // Rows with that result are checked in the reading direction only.
        if (annotationEventKindFromWire(QStringView(wire)) != AnnotationEventKind::strokeStarted) {
            EXPECT_EQ(toWire(kind), QString::fromUtf16(wire));
        }
    }
    EXPECT_EQ(toDebugText(AnnotationEventKind::pageChanged), u"AnnotationEventKind.pageChanged"_s);
}

TEST(AnnotationEvent, EmptyObjectReadsWithDefaultsAndFreshIds)
{
    // Taken before both reads, since a missing date and an unreadable one are each replaced by the
    // current time.
    const QDateTime before = QDateTime::currentDateTime();
    const AnnotationEvent a = AnnotationEvent::fromJson(parse("{}"));
    const AnnotationEvent b =
        AnnotationEvent::fromJson(parse(R"({"eventId":null,"sentAt":"not a date"})"));
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(a.eventId).hasMatch());
    // A null id counts as missing, and each read draws a new one. Code that compares or
    // deduplicates events needs the id to be present in the JSON.
    EXPECT_NE(a.eventId, b.eventId);
    EXPECT_EQ(a.kind, AnnotationEventKind::strokeStarted);
    EXPECT_EQ(a.sequence, 0);
    EXPECT_EQ(a.page, 0);
    EXPECT_GE(a.sentAt, before);
    EXPECT_GE(b.sentAt, before);
    EXPECT_TRUE(a.points.isEmpty());
    EXPECT_FALSE(a.strokeId || a.color || a.strokeWidth || a.tool || a.text);
}

TEST(AnnotationEvent, NumbersAreReadLeniently)
{
    // Sequence accepts integers and integer texts, and anything else gives 0, even 4.0. Stroke
    // width takes any number or numeric text but becomes absent otherwise, including for "nan",
    // which would never compare equal to itself.
    struct Case
    {
        const char *json;
        qint64 sequence;
        std::optional<double> strokeWidth;
    };
    const Case cases[] = {
        {R"({"sequence":7,"strokeWidth":3})", 7, 3.0},
        {R"({"sequence":"12","strokeWidth":"2.5"})", 12, 2.5},
        {R"({"sequence":"abc","strokeWidth":"wide"})", 0, std::nullopt},
        {R"({"sequence":4.0,"strokeWidth":4.5})", 0, 4.5},
        {R"({"sequence":true,"strokeWidth":[1]})", 0, std::nullopt},
        {R"({"sequence":null,"strokeWidth":null})", 0, std::nullopt},
        {R"({"strokeWidth":"nan"})", 0, std::nullopt},
    };
    for (const Case &c : cases) {
        const AnnotationEvent event = AnnotationEvent::fromJson(parse(c.json));
        EXPECT_EQ(event.sequence, c.sequence) << c.json;
        EXPECT_EQ(event.strokeWidth, c.strokeWidth) << c.json;
    }
    EXPECT_EQ(AnnotationEvent::fromJson(parse(R"({"page":"3"})")).page, 3);
}

TEST(AnnotationEvent, PointsSkipNonObjectsAndReadCoordinatesLeniently)
{
    // Of the five entries, 5 and "p" are dropped and three objects remain in order. A missing or
    // unreadable coordinate becomes 0 without discarding its point.
    const AnnotationEvent event = AnnotationEvent::fromJson(
        parse(R"({"points":[5,{"x":"1.5"},"p",{"x":2,"y":3.25},{"x":"left","y":null}]})"));
    ASSERT_EQ(event.points.size(), 3);
    EXPECT_EQ(event.points[0], (AnnotationPoint{1.5, 0}));
    EXPECT_EQ(event.points[1], (AnnotationPoint{2, 3.25}));
    EXPECT_EQ(event.points[2], (AnnotationPoint{0, 0}));
}

TEST(AnnotationEvent, WrongTypeInATextKeyOrThePointListFails)
{
    // The date shows the border: "not a date" is a text and falls back to now, while a numeric
    // timestamp is the wrong type and throws. Likewise a bad entry inside "points" is skipped, but
    // "points" itself must be a list.
    for (const char *text :
         {R"({"points":{}})", R"({"points":"x"})", R"({"eventId":5})", R"({"sessionId":[]})",
          R"({"assetId":1})", R"({"senderDeviceId":true})", R"({"kind":1})",
          R"({"sentAt":1700000000})", R"({"strokeId":2})", R"({"color":16711680})",
          R"({"tool":{}})", R"({"text":false})", R"([])"}) {
        EXPECT_THROW(AnnotationEvent::fromJson(parse(text)), FormatError) << text;
    }
}

TEST(AnnotationEvent, WriterPutsTheEightFixedKeysFirstAndOmitsAbsentOnes)
{
    AnnotationEvent event;
    event.eventId = u"00112233aabbccdd"_s;
    event.sessionId = u"call"_s;
    event.assetId = u"asset"_s;
    event.senderDeviceId = u"dev"_s;
    event.kind = AnnotationEventKind::clear;
    event.sequence = 3;
    event.sentAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0, 250), Qt::UTC);
    // Page is written although it was left at 0, whereas the empty point list and the unset
    // optionals leave no key.
    EXPECT_EQ(compactJson(event.toJson()),
              QByteArray(R"({"eventId":"00112233aabbccdd","sessionId":"call","assetId":"asset",)"
                         R"("senderDeviceId":"dev","kind":"clear","sequence":3,)"
                         R"("sentAt":"2024-05-01T08:30:00.250Z","page":0})"));

    event.kind = AnnotationEventKind::strokeCommitted;
    event.strokeId = u"s1"_s;
    event.points = {{1, 2}, {3.5, 4}};
    event.color = u"#ff0000"_s;
    event.strokeWidth = 4;
    event.tool = u"pen"_s;
    event.text = u"note"_s;
    const Json json = event.toJson();
    // Only the tail is compared, as the leading keys were checked above. Whole numbers in
    // floating-point fields are written with a decimal, such as 1.0 and 4.0.
    EXPECT_TRUE(compactJson(json).endsWith(
        R"("page":0,"strokeId":"s1","points":[{"x":1.0,"y":2.0},{"x":3.5,"y":4.0}],)"
        R"("color":"#ff0000","strokeWidth":4.0,"tool":"pen","text":"note"})"))
        << compactJson(json).toStdString();
    EXPECT_EQ(AnnotationEvent::fromJson(json), event);
}
