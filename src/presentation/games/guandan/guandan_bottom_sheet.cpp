#include "presentation/games/guandan/guandan_bottom_sheet.h"

#include "presentation/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>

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
    hide();
    deleteLater();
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

void GuandanBottomSheet::placePanel()
{
    const int w = std::min(width(), 520);
    const int h = std::min(height(), _panel->sizeHint().height());
    _panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

} // namespace vantrel
