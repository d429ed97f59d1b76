// What one step of a shared image annotation does.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class AnnotationEventKind
{
    strokeStarted,
    strokeUpdated,
    strokeCommitted,
    textAdded,
    erase,
    clear,
    // Takes back the named stroke, else the last stroke that came from the peer.
    undo,
    // Nothing sends these two; a receiver changes nothing.
    cursor,
    pageChanged,
};

// "stroke_started", "stroke_updated", ... "page_changed".
QString toWire(AnnotationEventKind kind);
// Exact match of a wire name; any other text (value names too) is strokeStarted.
AnnotationEventKind annotationEventKindFromWire(QStringView text);
// "AnnotationEventKind.strokeStarted", for diagnostics.
QString toDebugText(AnnotationEventKind kind);

} // namespace vantrel
