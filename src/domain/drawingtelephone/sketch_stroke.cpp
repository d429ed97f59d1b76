/*
 * Turns strokes into the JSON text of a drawing submission and back. Encoding nests one object per
 * stroke under "strokes" and refuses an empty list. Decoding walks the same shape leniently: a
 * stroke that is not an object is dropped, and a bad field costs only that field, so the other
 * strokes survive.
 */
#include "domain/drawingtelephone/sketch_stroke.h"

#include "platform/errors.h"
#include "platform/json.h"

namespace vantrel {

namespace {

double numberOr(const Json &value, double fallback)
{
    return value.is_number() ? value.get<double>() : fallback;
}

} // namespace

Json SketchStroke::toJson() const
{
    Json json = Json::object();
    json["color"] = color;
    json["width"] = width;
    Json list = Json::array();
    for (const QPointF &point : points)
        list.push_back(Json::array({point.x(), point.y()}));
    json["points"] = std::move(list);
    return json;
}

SketchStroke SketchStroke::fromJson(const Json &json)
{
    SketchStroke stroke;
    // Both kinds of integer pass through quint64 so that the last cast keeps the low 32 bits: -1
    // becomes 0xFFFFFFFF. A real such as 1.0 is not an integer here and leaves the default ink.
    if (const auto color = json.find("color"); color != json.end() && color->is_number_integer())
        stroke.color = quint32(color->is_number_unsigned() ? color->get<quint64>()
                                                           : quint64(color->get<qint64>()));
    if (const auto width = json.find("width"); width != json.end())
        stroke.width = numberOr(*width, defaultWidth);
    const auto points = json.find("points");
    if (points == json.end() || !points->is_array())
        return stroke;
    for (const Json &point : *points) {
        // Too short a pair is skipped, a longer one gives its first two items, and ["a", 3]
        // becomes the point (0, 3).
        if (!point.is_array() || point.size() < 2)
            continue;
        stroke.points.append(QPointF(numberOr(point[0], 0.0), numberOr(point[1], 0.0)));
    }
    return stroke;
}

QString encodeDrawing(const QList<SketchStroke> &strokes)
{
    if (strokes.isEmpty())
        throw ArgumentError(QStringLiteral("Draw at least one stroke."));
    Json payload = Json::object();
    payload["version"] = 1;
    Json list = Json::array();
    for (const SketchStroke &stroke : strokes)
        list.push_back(stroke.toJson());
    payload["strokes"] = std::move(list);
    return QString::fromUtf8(compactJson(payload));
}

QList<SketchStroke> decodeDrawing(const QString &payload)
{
    try {
        const Json json = parseJson(payload.toUtf8());
        if (!json.is_object())
            return {};
        const auto strokes = json.find("strokes");
        if (strokes == json.end() || !strokes->is_array())
            return {};
        QList<SketchStroke> decoded;
        for (const Json &stroke : *strokes) {
            if (stroke.is_object())
                decoded.append(SketchStroke::fromJson(stroke));
        }
        return decoded;
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace vantrel
