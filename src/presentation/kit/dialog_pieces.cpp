/*
 * Builds two small dialog widgets that belong to the parent they are given and take their theme
 * colours once, when they are created.
 */
#include "presentation/kit/dialog_pieces.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace vantrel {

QLabel *dialogLabel(const QString &text, TextStyle style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(style));
    label->setStyleSheet(u"color: %1;"_s.arg(color.name()));
    return label;
}

QWidget *tintedPanel(const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill on this box; a bare rule would also reach its child widgets.
    box->setStyleSheet(
        u"#%1 { background: %2; border-radius: 12px; }"_s.arg(name, Theme::mutedSurface().name()));
    return box;
}

} // namespace vantrel
