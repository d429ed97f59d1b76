// The pictures of the call controls: icons of the one tinted icon cache.
#pragma once

#include "presentation/dashboard/calls/call_window_rules.h"

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace vantrel {

void paintCallIcon(QPainter &painter, CallIcon icon, const QRectF &rect, const QColor &color);
QIcon makeCallIcon(CallIcon icon, const QColor &color, int size = 20);

} // namespace vantrel
