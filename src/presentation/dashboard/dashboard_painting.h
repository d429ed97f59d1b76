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
// the parts before `kept` give way first (the first is cut with an ellipsis
// to a few letters, then those between it and `kept` are left out, then the
// part at `kept` stands alone), so that part shows whole while the line can
// hold it.
QString fittedParts(const QStringList &parts, qsizetype kept, const QString &separator,
                    const QFont &font, qreal width);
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
