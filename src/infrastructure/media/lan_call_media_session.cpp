/*
 * Holds the drawing state of one video side and the JSON form of an ICE candidate. Reading is
 * lenient: a field that is missing or of the wrong type stays unset instead of failing.
 */
#include "infrastructure/media/lan_call_media_session.h"

#include "platform/json.h"

namespace vantrel {

void LanCallVideoRenderer::setHasSource(bool hasSource)
{
    if (_hasSource == hasSource)
        return;
    _hasSource = hasSource;
    // The last picture goes with its source, so a later source does not start with an old frame.
    if (!hasSource)
        _frame = QImage();
    Q_EMIT sourceChanged(hasSource);
}

void LanCallVideoRenderer::showFrame(const QImage &frame)
{
    // Frames are queued from other threads and can arrive after the source went away.
    if (!_hasSource)
        return;
    _frame = frame;
    Q_EMIT frameChanged(frame);
}

LanCallCandidate LanCallCandidate::fromJson(const Json &json)
{
    LanCallCandidate result;
    if (!json.is_object())
        return result;
    if (const Json *value = findKey(json, "candidate"); value && value->is_string())
        result.candidate = value->get<QString>();
    if (const Json *value = findKey(json, "sdpMid"); value && value->is_string())
        result.sdpMid = value->get<QString>();
    if (const Json *value = findKey(json, "sdpMLineIndex"); value) {
        if (value->is_number_integer()) {
            result.sdpMLineIndex = int(value->get<qint64>());
        } else if (value->is_string()) {
            bool ok = false;
            // " 1 " gives 1; "1a" leaves the index unset.
            const int parsed = value->get<QString>().trimmed().toInt(&ok, 10);
            if (ok)
                result.sdpMLineIndex = parsed;
        }
    }
    return result;
}

Json LanCallCandidate::toJson() const
{
    Json json = Json::object();
    // Unset fields are written as null, not left out.
    json["candidate"] = candidate ? Json(*candidate) : Json(nullptr);
    json["sdpMid"] = sdpMid ? Json(*sdpMid) : Json(nullptr);
    json["sdpMLineIndex"] = sdpMLineIndex ? Json(*sdpMLineIndex) : Json(nullptr);
    return json;
}

} // namespace vantrel
