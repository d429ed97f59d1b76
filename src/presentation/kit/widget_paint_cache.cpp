/*
 * Repaints a widget from a stored pixmap as long as a key describing its look stays the same.
 * install() hangs one filter on the widget; on a paint event the filter compares lookKey() with
 * the stored key, renders the widget into a new picture when they differ, then draws the picture
 * and swallows the event. Changes the key cannot see, such as a parent's style sheet, empty the
 * stored key, so the next paint renders again.
 */
#include "presentation/kit/widget_paint_cache.h"

#include "presentation/kit/focus_outline.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace vantrel {

void WidgetPaintCache::install(QWidget *widget)
{
    if (!widget->findChild<WidgetPaintCache *>(QString(), Qt::FindDirectChildrenOnly))
        widget->installEventFilter(new WidgetPaintCache(widget));
}

WidgetPaintCache::WidgetPaintCache(QWidget *widget) : QObject(widget), _widget(widget) {}

// Joins the values with U+001F, so that neighbouring fields do not run together: widths and
// heights of 1, 23 and 12, 3 give different keys. Any new state that alters the painting has to be
// added here, or the old picture stays on screen.
QString WidgetPaintCache::lookKey() const
{
    const QWidget *w = _widget;
    QString key = w->property("text").toString();
    key += QLatin1Char('\x1f') + w->styleSheet();
    key += QLatin1Char('\x1f') + w->font().key();
    const auto number = [&key](qint64 value) {
        key += QLatin1Char('\x1f') + QString::number(value);
    };
    number(w->width());
    number(w->height());
    number(qRound64(w->devicePixelRatioF() * 1000));
    number(w->palette().cacheKey());
    // One bit per state: an enabled widget with focus and nothing else gives 1 | 2 = 3.
    number(int(w->isEnabled()) | int(w->hasFocus()) << 1 | int(w->underMouse()) << 2 |
           int(w->isActiveWindow()) << 3 | int(w->property(focusOutlineProperty).toBool()) << 4);
    if (const auto *label = qobject_cast<const QLabel *>(w))
        number(label->pixmap().cacheKey());
    if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
        number(int(button->isDown()) | int(button->isChecked()) << 1);
        number(button->icon().cacheKey());
    }
    return key;
}

bool WidgetPaintCache::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _widget)
        return false;
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::Polish:
        // A look that no key above names (a parent's style sheet) changed.
        _key.clear();
        return false;
    case QEvent::Paint:
        break;
    default:
        return false;
    }
    // render() sends the widget a paint event of its own; letting it through here is what makes
    // the widget really paint.
    if (_rendering)
        return false;
    // Begun first: rendering the widget below ends the redirection this
    // paint event was given.
    QPainter painter(_widget);
    const QString key = lookKey();
    if (key != _key || _picture.isNull()) {
        const qreal dpr = _widget->devicePixelRatioF();
        // Device pixels: 101 x 20 at a ratio of 1.5 is 151.5 x 30, rounded to 152 x 30.
        QPixmap picture((QSizeF(_widget->size()) * dpr).toSize());
        if (picture.isNull())
            return true;
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        // Rendered from inside this paint event: the widget counts as not
        // painting meanwhile, or Qt takes the render for a recursive repaint
        // and paints nothing.
        _rendering = true;
        _widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
        _widget->render(&picture, QPoint(), QRegion(), QWidget::RenderFlags());
        _widget->setAttribute(Qt::WA_WState_InPaintEvent, true);
        _rendering = false;
        _picture = picture;
        _key = key;
    }
    painter.drawPixmap(0, 0, _picture);
    return true;
}

} // namespace vantrel
