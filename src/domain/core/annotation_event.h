// One step of a shared live annotation of an image during a call. Kept in
// memory only; travels to the call's peer as JSON.
#pragma once

#include "domain/core/annotation_event_kind.h"
#include "domain/core/annotation_point.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct AnnotationEvent
{
    QString eventId;
    // The shared annotation session (the active call's id).
    QString sessionId;
    // The annotated image (SHA-256 of the image file).
    QString assetId;
    QString senderDeviceId;
    AnnotationEventKind kind = AnnotationEventKind::strokeStarted;
    // The sender's running number of its events.
    qint64 sequence = 0;
    QDateTime sentAt;
    qint64 page = 0;
    std::optional<QString> strokeId;
    QList<AnnotationPoint> points;
    // "#rrggbb".
    std::optional<QString> color;
    std::optional<double> strokeWidth;
    // "pen", "arrow", "rectangle", "oval" or "text".
    std::optional<QString> tool;
    std::optional<QString> text;

    // Lenient reader: every missing key has its default; only a key holding
    // the wrong JSON type where a text or the point list belongs fails.
    static AnnotationEvent fromJson(const Json &json);
    // The eight fixed keys, then the optional ones only when present.
    Json toJson() const;
    static QString newId();

    bool operator==(const AnnotationEvent &) const = default;
};

} // namespace vantrel
