/*
 * Mirrors strokes between two editors: local stroke operations go out as numbered events, and the
 * peer's events are folded into a stroke list that the caller owns. Outgoing calls build an event
 * with newEvent and hand it to send. Incoming ones start at applyReceived, which reads the whole
 * recorded list again each time and filters it before applyEvent changes anything. _seen and
 * _strokeSequences carry what was already handled from call to call, so one object has to serve
 * the whole session; a fresh one would apply the list from the start.
 */
#include "presentation/widgets/shared_annotation.h"

#include "platform/async.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

SharedAnnotationSync::SharedAnnotationSync(SharedAnnotationSession session, Clock clock)
    : _session(std::move(session)), _clock(std::move(clock))
{
    // newEvent calls the clock without a check, so there has to be one.
    if (!_clock)
        _clock = [] { return QDateTime::currentDateTime(); };
}

AnnotationEvent SharedAnnotationSync::newEvent(AnnotationEventKind kind)
{
    AnnotationEvent event;
    event.eventId = AnnotationEvent::newId();
    // Reads three optionals unchecked. The public send methods test them first, and a new caller
    // must do the same.
    event.sessionId = *_session.sessionId;
    event.assetId = *_session.assetId;
    event.senderDeviceId = *_session.senderDeviceId;
    event.kind = kind;
    // One counter serves all strokes and kinds, so the numbers of a single stroke rise but may
    // have gaps. The first event carries 1, because isStale takes zero or less as no sequence at
    // all.
    event.sequence = ++_sequence;
    event.sentAt = _clock();
    event.page = 0;
    return event;
}

void SharedAnnotationSync::send(AnnotationEvent event)
{
    // Marked before the event is moved away. The source also lists sent events, and this keeps
    // applyReceived from taking this one for news.
    _seen.insert(event.eventId);
    // The outcome is not looked at: a lost event leaves the local strokes as drawn.
    spawn(_session.send(std::move(event)), u"send annotation event"_s);
}

void SharedAnnotationSync::sendStroke(AnnotationEventKind kind, const AnnotationStroke &stroke)
{
    // Without a sender, a session or a device id this does nothing, so the editor can call it
    // whether or not the image is shared.
    if (!_session.send || !hasSession() || !_session.senderDeviceId)
        return;
    AnnotationEvent event = newEvent(kind);
    event.strokeId = stroke.id;
    // The points go out in full with each event, so the next update makes up for a lost one.
    for (const QPointF &point : stroke.points)
        event.points.append({point.x(), point.y()});
    event.color = colorToWire(stroke.color);
    event.strokeWidth = stroke.width;
    event.tool = toWire(stroke.tool);
    event.text = stroke.text;
    send(std::move(event));
}

void SharedAnnotationSync::sendStrokeRemoval(AnnotationEventKind kind, const QString &strokeId)
{
    if (!_session.send || !hasSession() || !_session.senderDeviceId)
        return;
    AnnotationEvent event = newEvent(kind);
    event.strokeId = strokeId;
    send(std::move(event));
}

void SharedAnnotationSync::sendClear()
{
    if (!_session.send || !hasSession() || !_session.senderDeviceId)
        return;
    send(newEvent(AnnotationEventKind::clear));
}

bool SharedAnnotationSync::applyReceived(QList<AnnotationStroke> &strokes,
                                         const QColor &currentColor, qreal currentWidth)
{
    if (!_session.events || !hasSession())
        return false;
    bool changed = false;
    for (const AnnotationEvent &event : _session.events()) {
        if (event.sessionId != *_session.sessionId || event.assetId != *_session.assetId)
            continue;
        if (_seen.contains(event.eventId))
            continue;
        // Noted before the sender checks, so an event they reject is not examined again. Events of
        // other sessions or images were passed over above and are not noted.
        _seen.insert(event.eventId);
        if (_session.senderDeviceId && event.senderDeviceId == *_session.senderDeviceId)
            continue;
        if (_session.peerDeviceId && event.senderDeviceId != *_session.peerDeviceId)
            continue;
        // Comes after the other filters because isStale also records the sequence; a foreign
        // sender's event must not get that far.
        if (isStale(event))
            continue;
        // applyEvent stands on the left of the "or" so that it still runs once changed is true.
        changed = applyEvent(strokes, event, currentColor, currentWidth) || changed;
    }
    return changed;
}

bool SharedAnnotationSync::isStale(const AnnotationEvent &event)
{
    // Erase and undo count as stroke events too: after an erase with sequence 9, a late update
    // with 8 cannot bring the stroke back.
    const bool aboutOneStroke = event.kind != AnnotationEventKind::clear &&
                                event.kind != AnnotationEventKind::cursor &&
                                event.kind != AnnotationEventKind::pageChanged;
    // Without a sequence there is no order to keep.
    if (!aboutOneStroke || event.sequence <= 0)
        return false;
    // Keyed by sender, since each device counts for itself. An event without a stroke id falls
    // back to its own id and so competes with no other stroke.
    const QString key = event.senderDeviceId + u'\n' + event.strokeId.value_or(event.eventId);
    const auto newest = _strokeSequences.constFind(key);
    if (newest != _strokeSequences.constEnd() && *newest >= event.sequence)
        return true;
    // After 7 was applied, 5 and 7 are stale and 8 takes its place. The number is kept even if
    // applyEvent then finds nothing to change.
    _strokeSequences.insert(key, event.sequence);
    return false;
}

bool SharedAnnotationSync::applyEvent(QList<AnnotationStroke> &strokes,
                                      const AnnotationEvent &event, const QColor &currentColor,
                                      qreal currentWidth)
{
    // Matches remote strokes only, so a peer's event cannot replace or undo a local stroke that
    // happens to have the same id.
    const auto findRemote = [&strokes](const QString &id) {
        return std::find_if(strokes.begin(), strokes.end(),
                            [&id](const AnnotationStroke &s) { return s.remote && s.id == id; });
    };
    switch (event.kind) {
    case AnnotationEventKind::strokeStarted:
    case AnnotationEventKind::strokeUpdated:
    case AnnotationEventKind::strokeCommitted: {
        std::optional<AnnotationStroke> stroke = strokeFromEvent(event, currentColor, currentWidth);
        if (!stroke)
            return false;
        // Replaced in its old place, which keeps its position in the list. This comes before the
        // limit, so strokes already present can still be updated when the list is full.
        const auto existing = findRemote(stroke->id);
        if (existing != strokes.end()) {
            *existing = std::move(*stroke);
            return true;
        }
        if (strokes.size() >= kMaxStrokes)
            return false;
        strokes.append(std::move(*stroke));
        return true;
    }
    case AnnotationEventKind::textAdded: {
        std::optional<AnnotationStroke> stroke = strokeFromEvent(event, currentColor, currentWidth);
        if (!stroke || strokes.size() >= kMaxStrokes)
            return false;
        strokes.append(std::move(*stroke));
        return true;
    }
    case AnnotationEventKind::erase: {
        if (!event.strokeId)
            return false;
        const QString id = *event.strokeId;
        return strokes.removeIf(
                   [&id](const AnnotationStroke &s) { return s.remote && s.id == id; }) > 0;
    }
    // Unlike erase and undo, this takes the local strokes as well, and it reports a change even
    // for an empty list.
    case AnnotationEventKind::clear:
        strokes.clear();
        return true;
    case AnnotationEventKind::undo: {
        if (event.strokeId) {
            const auto existing = findRemote(*event.strokeId);
            if (existing == strokes.end())
                return false;
            strokes.erase(existing);
            return true;
        }
        // No stroke is named, so the last visible remote one in the list goes.
        for (qsizetype i = strokes.size() - 1; i >= 0; --i) {
            if (strokes[i].remote && strokes[i].isVisible()) {
                strokes.removeAt(i);
                return true;
            }
        }
        return false;
    }
    case AnnotationEventKind::cursor:
    case AnnotationEventKind::pageChanged:
        return false;
    }
    return false;
}

std::optional<AnnotationStroke> SharedAnnotationSync::strokeFromEvent(const AnnotationEvent &event,
                                                                      const QColor &currentColor,
                                                                      qreal currentWidth)
{
    const std::optional<AnnotationTool> tool =
        event.tool ? annotationToolFromWire(*event.tool) : std::nullopt;
    if (!tool)
        return std::nullopt;
    AnnotationStroke stroke;
    // A peer's coordinates are kept on the picture; points that are no numbers are dropped.
    for (const AnnotationPoint &point : event.points) {
        // Counts the points kept, so dropped ones use up no room.
        if (stroke.points.size() >= kMaxPointsPerStroke)
            break;
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            continue;
        // Coordinates are fractions of the picture: 1.2 is pulled back to the edge at 1.0.
        // Clamping alone would let a NaN through, hence the test above.
        stroke.points.append(QPointF(std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)));
    }
    if (stroke.points.isEmpty())
        return std::nullopt;
    stroke.id = event.strokeId.value_or(event.eventId);
    stroke.tool = *tool;
    stroke.color =
        (event.color ? colorFromWire(*event.color) : std::nullopt).value_or(currentColor);
    // A missing or non-finite width takes the receiver's current one; a finite one out of range is
    // pulled to the nearest bound.
    const qreal width = event.strokeWidth.value_or(currentWidth);
    stroke.width = std::isfinite(width)
                       ? std::clamp(width, kMinAnnotationWidth, kMaxAnnotationWidth)
                       : currentWidth;
    if (event.text)
        stroke.text = event.text->left(kMaxTextLength);
    // findRemote and the undo without an id go by this mark.
    stroke.remote = true;
    return stroke;
}

QString SharedAnnotationSync::colorToWire(const QColor &color)
{
    // Two digits per channel, padded with zero: 255, 128, 5 becomes "#ff8005".
    return u"#%1%2%3"_s.arg(color.red(), 2, 16, QChar(u'0'))
        .arg(color.green(), 2, 16, QChar(u'0'))
        .arg(color.blue(), 2, 16, QChar(u'0'));
}

std::optional<QColor> SharedAnnotationSync::colorFromWire(const QString &text)
{
    QString digits = text.trimmed();
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0)
        digits.remove(hash, 1);
    // More than 16 digits does not fit the number the colour is read from.
    if (digits.isEmpty() || digits.size() > 16 ||
        !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Only the low 24 bits count, so "80ff8000" reads as ff8000. Short forms are not expanded:
    // "f80" is the number 0x000f80, which is red 0, green 15, blue 128.
    return QColor::fromRgb(QRgb(0xFF000000u | quint32(value & 0xFFFFFFu)));
}

} // namespace vantrel
