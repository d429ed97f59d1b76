// Pieces dialogs share: word-wrapped plain-text labels in a theme style and
// tinted rounded panels.
#pragma once

#include "presentation/kit/theme.h"

class QLabel;
class QWidget;

namespace vantrel {

// A word-wrapped plain-text label in `style` and `color`.
QLabel *dialogLabel(const QString &text, TextStyle style, const QColor &color, QWidget *parent);
// A rounded box in the muted surface colour, named `name` for its style sheet.
QWidget *tintedPanel(const QString &name, QWidget *parent);

} // namespace vantrel
