// Small painted marks the dashboard's views share (beside the device tiles'
// unread dot): count badges, the application logo and scene helpers.
#pragma once

#include "presentation/kit/painted_scene.h"
#include "presentation/widgets/device_tiles.h"

#include <functional>

namespace vantrel {

// A rounded badge holding "1".."99" or "99+", its top right corner at
// `topRight`; nothing for 0.
void addCountBadge(Scene &scene, const QPointF &topRight, qint64 count);
// The application's mark: a navy rounded square with the initial.
void addAppLogo(Scene &scene, const QRectF &rect, qreal radius);
// A single line of text cut to the width, starting at `topLeft`; gives its height.
qreal addLine(Scene &scene, const QPointF &topLeft, qreal width, const QString &text,
              const QFont &font, const QColor &color);
// Parts joined by `separator` on one line of `width`: when they do not fit,
// the part at `kept` shows whole while the line can hold it, and the first
// part (who a row is with) comes next: the parts between the two give way
// first, the nearest `kept` first; then the parts after `kept`; then the
// first part is cut with an ellipsis, down to a few letters past its first
// `lead` characters (a direction word such as "From "); then `kept` stands
// alone. A wider line never shows less of the first part.
QString fittedParts(const QStringList &parts, qsizetype kept, const QString &separator,
                    const QFont &font, qreal width, qsizetype lead = 0);
// Wrapped text at `topLeft`; gives its height.
qreal addWrapped(Scene &scene, const QPointF &topLeft, qreal width, const QString &text,
                 const QFont &font, const QColor &color);
// An icon button whose tooltip is its label.
SceneButton iconButton(int action, IconKind icon, const QString &tooltip, bool enabled = true,
                       const QColor &color = QColor());
// Calls the callback that `table` pairs with `action`, when it is set.
void callForAction(int action,
                   std::initializer_list<std::pair<int, const std::function<void()> *>> table);
// A row's whole area as one focusable hotspot (a tap on the row).
void addRowHotspot(Scene &scene, int action, const QRectF &rect, const QString &tooltip = {},
                   bool enabled = true);

} // namespace vantrel
