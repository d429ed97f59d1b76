/*
 * Maps annotation event kinds to their wire and diagnostic names through one table. Writing
 * indexes the table by the enum value, reading searches it by wire name.
 */
#include "domain/core/annotation_event_kind.h"

#include <array>
#include <cstddef>

namespace vantrel {

namespace {

struct KindNames
{
    AnnotationEventKind kind;
    const char16_t *wire;
    const char16_t *value;
};

// The rows must stand in the order of the enum, because namesOf uses the value as index: clear is
// 5 and must be row 5. A new kind needs its row at the same position and a larger array size.
constexpr std::array<KindNames, 9> kindNames{{
    {AnnotationEventKind::strokeStarted, u"stroke_started", u"strokeStarted"},
    {AnnotationEventKind::strokeUpdated, u"stroke_updated", u"strokeUpdated"},
    {AnnotationEventKind::strokeCommitted, u"stroke_committed", u"strokeCommitted"},
    {AnnotationEventKind::textAdded, u"text_added", u"textAdded"},
    {AnnotationEventKind::erase, u"erase", u"erase"},
    {AnnotationEventKind::clear, u"clear", u"clear"},
    {AnnotationEventKind::undo, u"undo", u"undo"},
    {AnnotationEventKind::cursor, u"cursor", u"cursor"},
    {AnnotationEventKind::pageChanged, u"page_changed", u"pageChanged"},
}};

// There is no range check, so the kind must be a declared enumerator.
const KindNames &namesOf(AnnotationEventKind kind)
{
    return kindNames[static_cast<std::size_t>(kind)];
}

} // namespace

QString toWire(AnnotationEventKind kind)
{
    return QString::fromUtf16(namesOf(kind).wire);
}

AnnotationEventKind annotationEventKindFromWire(QStringView text)
{
    for (const KindNames &names : kindNames) {
        if (text == QStringView(names.wire))
            return names.kind;
    }
    return AnnotationEventKind::strokeStarted;
}

QString toDebugText(AnnotationEventKind kind)
{
    return QStringLiteral("AnnotationEventKind.") + QString::fromUtf16(namesOf(kind).value);
}

} // namespace vantrel
