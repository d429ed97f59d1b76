#include "presentation/games/guandan/guandan_bottom_sheet.h"

#include "presentation/kit/theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

GuandanBottomSheet::GuandanBottomSheet(QWidget *parent) : QWidget(parent), _panel(new QWidget(this))
{
    setFocusPolicy(Qt::StrongFocus);
    _panel->setAutoFillBackground(true);
    QPalette palette = _panel->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    _panel->setPalette(palette);
}

void GuandanBottomSheet::close()
{
    if (_closing)
        return;
    _closing = true;
    hide();
    deleteLater();
    Q_EMIT closed();
}

QLabel *GuandanBottomSheet::headerLabel(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Black);
    // The theme may size fonts in pixels.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    label->setFont(font);
    return label;
}

QLabel *GuandanBottomSheet::sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QWidget *GuandanBottomSheet::withSubtitle(QAbstractButton *control, const QString &subtitle)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(control);
    auto *label = new QLabel(subtitle);
    label->setObjectName(control->objectName() + QStringLiteral("-subtitle"));
    label->setWordWrap(true);
    label->setIndent(24);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::secondaryText());
    label->setPalette(palette);
    column->addWidget(label);
    return box;
}

void GuandanBottomSheet::clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
}

QVBoxLayout *GuandanBottomSheet::scrollingColumn()
{
    auto *outer = new QVBoxLayout(_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 20);
    return column;
}

void GuandanBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110));
}

void GuandanBottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void GuandanBottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void GuandanBottomSheet::resizeEvent(QResizeEvent *)
{
    placePanel();
}

void GuandanBottomSheet::setPanelHeightShare(qreal share)
{
    _heightShare = share;
    placePanel();
}

void GuandanBottomSheet::placePanel()
{
    const int w = std::min(width(), 520);
    const int h = _heightShare > 0 ? int(height() * _heightShare)
                                   : std::min(height(), _panel->sizeHint().height());
    _panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

} // namespace vantrel
