/*
 * Reads and writes annotation events as JSON. Reading fills gaps with defaults, and two of them
 * differ from call to call: a missing id is newly generated and a missing time becomes the current
 * one. Reading the same incomplete JSON twice therefore gives unequal events.
 */
#include "domain/core/annotation_event.h"

#include "domain/core/record_json.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/secure_random.h"

namespace vantrel {

AnnotationEvent AnnotationEvent::fromJson(const Json &json)
{
    requireObject(json, "annotation event");
    AnnotationEvent event;
    // Fetched first, so a "points" value of the wrong type fails before the other keys are looked
    // at. The pointer refers into json and is used further down.
    const Json *points = readOptionalArray(json, "points");
    event.eventId = readOptionalString(json, "eventId").value_or(QString());
    // Only a missing id is replaced; an id given as an empty text stays empty.
    if (!presentValue(json, "eventId"))
        event.eventId = newId();
    event.sessionId = readOptionalString(json, "sessionId").value_or(QString());
    event.assetId = readOptionalString(json, "assetId").value_or(QString());
    event.senderDeviceId = readOptionalString(json, "senderDeviceId").value_or(QString());
    // A missing kind is passed on as empty text, which matches no wire name and so becomes
    // strokeStarted.
    event.kind = annotationEventKindFromWire(readOptionalString(json, "kind").value_or(QString()));
    event.sequence = lenientInteger(presentValue(json, "sequence")).value_or(0);
    const auto sentAt = readOptionalString(json, "sentAt");
    std::optional<QDateTime> parsed = sentAt ? parseIso8601(*sentAt) : std::nullopt;
    // An unparsable time is treated like a missing one.
    event.sentAt = parsed.value_or(QDateTime::currentDateTime());
    event.page = lenientInteger(presentValue(json, "page")).value_or(0);
    event.strokeId = readOptionalString(json, "strokeId");
    if (points) {
        for (const Json &element : *points) {
            // Elements that are not objects are skipped, as AnnotationPoint::fromJson would reject
            // them.
            if (element.is_object())
                event.points.append(AnnotationPoint::fromJson(element));
        }
    }
    event.color = readOptionalString(json, "color");
    event.strokeWidth = lenientReal(presentValue(json, "strokeWidth"));
    event.tool = readOptionalString(json, "tool");
    event.text = readOptionalString(json, "text");
    return event;
}

Json AnnotationEvent::toJson() const
{
    Json json = Json::object();
    json["eventId"] = eventId;
    json["sessionId"] = sessionId;
    json["assetId"] = assetId;
    json["senderDeviceId"] = senderDeviceId;
    json["kind"] = toWire(kind);
    json["sequence"] = sequence;
    json["sentAt"] = sentAt;
    json["page"] = page;
    if (strokeId)
        json["strokeId"] = *strokeId;
    // An empty list is left out; the reader turns the missing key back into an empty list.
    if (!points.isEmpty()) {
        Json list = Json::array();
        for (const AnnotationPoint &point : points)
            list.push_back(point.toJson());
        json["points"] = std::move(list);
    }
    if (color)
        json["color"] = *color;
    if (strokeWidth)
        json["strokeWidth"] = *strokeWidth;
    if (tool)
        json["tool"] = *tool;
    if (text)
        json["text"] = *text;
    return json;
}

QString AnnotationEvent::newId()
{
    return randomHex(8);
}

} // namespace vantrel
