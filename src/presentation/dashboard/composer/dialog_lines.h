// The short plain-text lines of the composer's dialogs: hints, counts, file
// names and errors in the small text style.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace vantrel {

// Word-wrapped, plain text, small style, in `color`.
QLabel *dialogLine(const QString &text, const QColor &color, QWidget *parent);

} // namespace vantrel
