/*
 * Wraps text to a width and a highest number of lines, cutting the last one with an ellipsis. The
 * label measures its height and paints with the same wrapping function, so the two agree on where
 * lines break.
 */
#include "presentation/kit/line_limited_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace vantrel {

QString limitToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || maxLines <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside rather than left to run over.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last allowed line only tells where the rest starts: with maxLines 3, two lines are
        // stored and everything from the third on is elided as one. A rest that fits comes back
        // whole.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            more = true;
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (!more)
        return lines.join(QLatin1Char('\n'));
    const QString rest = text.mid(lastStart).simplified();
    lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
    return lines.join(QLatin1Char('\n'));
}

LineLimitedLabel::LineLimitedLabel(int maxLines, QWidget *parent)
    : QWidget(parent), _maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the policy has this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setFullText(const QString &text)
{
    if (_full == text)
        return;
    _full = text;
    // Asks the layout for a new height; update() is still needed when the size stays the same.
    updateGeometry();
    update();
}

QString LineLimitedLabel::shownText() const
{
    return limitToLines(_full, font(), width(), _maxLines);
}

int LineLimitedLabel::heightForWidth(int width) const
{
    if (_full.isEmpty())
        return 0;
    // Lines are joined by breaks, so two breaks mean three lines.
    const int lines = int(limitToLines(_full, font(), width, _maxLines).count(u'\n')) + 1;
    return lines * fontMetrics().lineSpacing();
}

QSize LineLimitedLabel::sizeHint() const
{
    const int width = fontMetrics().horizontalAdvance(_full);
    return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label freely.
    return {0, _full.isEmpty() ? 0 : fontMetrics().lineSpacing()};
}

void LineLimitedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = shownText().split(u'\n');
    const int spacing = fontMetrics().lineSpacing();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRect(0, i * spacing, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter,
                         lines[i]);
}

} // namespace vantrel
