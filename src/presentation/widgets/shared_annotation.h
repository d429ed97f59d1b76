// Live annotation of one image by the two sides of a call. Every stroke
// operation of the editor becomes an AnnotationEvent for the peer, and every
// event recorded for the same session and image is applied to the editor's
// strokes: its own events never, a peer's event once.
#pragma once

#include "domain/core/annotation_event.h"
#include "presentation/widgets/annotation_stroke.h"

#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <functional>
#include <qcoro/qcorotask.h>

class QObject;

namespace vantrel {

// Where the editor's events come from and go to (the application controller
// in the running program). Every member may be left empty.
struct SharedAnnotationSession
{
    // The active call's id.
    std::optional<QString> sessionId;
    // Lowercase hexadecimal SHA-256 of the image file.
    std::optional<QString> assetId;
    // The local device id, stamped on sent events.
    std::optional<QString> senderDeviceId;
    // The call's peer: when given, events from any other sender are ignored.
    std::optional<QString> peerDeviceId;
    // Calls `listener` after every change of the recorded events, for as long
    // as `context` lives or until the connection is broken.
    std::function<QMetaObject::Connection(QObject *context, std::function<void()> listener)> listen;
    // The events received and sent so far, oldest first.
    std::function<QList<AnnotationEvent>()> events;
    // Sends one event; nobody waits for it.
    std::function<QCoro::Task<void>(AnnotationEvent event)> send;

    bool isShared() const { return sessionId && assetId; }
};

class SharedAnnotationSync
{
public:
    using Clock = std::function<QDateTime()>;

    explicit SharedAnnotationSync(SharedAnnotationSession session = {}, Clock clock = {});

    const SharedAnnotationSession &session() const { return _session; }
    bool hasSession() const { return _session.isShared(); }
    // Events sent so far.
    qint64 sequence() const { return _sequence; }

    // strokeStarted, strokeUpdated, strokeCommitted or textAdded, with the whole stroke.
    void sendStroke(AnnotationEventKind kind, const AnnotationStroke &stroke);
    // erase or undo of one stroke.
    void sendStrokeRemoval(AnnotationEventKind kind, const QString &strokeId);
    void sendClear();

    // Applies the session's events that were not seen yet to `strokes`, in
    // the order the source lists them; true when the strokes changed. Events
    // travel concurrently and may be recorded out of order: a stroke event
    // older (by its sender's sequence) than one already applied to the same
    // stroke is stale and skipped, so a late update never undoes a later one.
    bool applyReceived(QList<AnnotationStroke> &strokes, const QColor &currentColor,
                       qreal currentWidth);

    // One received event's effect; true when the strokes changed.
    static bool applyEvent(QList<AnnotationStroke> &strokes, const AnnotationEvent &event,
                           const QColor &currentColor, qreal currentWidth);
    // The remote stroke an event carries; nothing for an unknown tool or no points.
    static std::optional<AnnotationStroke>
    strokeFromEvent(const AnnotationEvent &event, const QColor &currentColor, qreal currentWidth);

    // "#rrggbb" in lowercase, alpha left out.
    static QString colorToWire(const QColor &color);
    // "#" then a hexadecimal number whose lowest 24 bits are red, green and
    // blue; the colour is opaque. Nothing when unreadable.
    static std::optional<QColor> colorFromWire(const QString &text);

    // Bounds on what a peer can make this editor hold.
    static constexpr qsizetype kMaxPointsPerStroke = 20000;
    static constexpr qsizetype kMaxTextLength = 2000;
    static constexpr qsizetype kMaxStrokes = 5000;

private:
    void send(AnnotationEvent event);
    AnnotationEvent newEvent(AnnotationEventKind kind);

    // Whether a received event is older than what was applied to its stroke;
    // records it as the newest otherwise.
    bool isStale(const AnnotationEvent &event);

    SharedAnnotationSession _session;
    Clock _clock;
    QSet<QString> _seen;
    // Newest sequence applied per sender and stroke id.
    QHash<QString, qint64> _strokeSequences;
    qint64 _sequence = 0;
};

} // namespace vantrel
