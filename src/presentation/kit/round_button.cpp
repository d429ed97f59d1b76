/*
 * Paints an icon button by hand from its state: form, checked, enabled, hovered, pressed, busy and
 * focused. The setters store a value and ask for a repaint, and those that affect the size fix it
 * again from the size hint. While busy a timer repaints the button about thirty times a second,
 * and the ring's position is read from a clock started at construction, so a late tick does not
 * slow the ring down.
 */
#include "presentation/kit/round_button.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/kit/theme.h"

#include <QPainter>

namespace vantrel {

RoundButton::RoundButton(IconKind icon, Form form, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _form(form)
{
    setFocusPolicy(Qt::StrongFocus);
    followFocusInput();
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    _animation.setInterval(33);
    // The empty qOverload picks the update() without arguments out of its overloads.
    connect(&_animation, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _clock.start();
}

void RoundButton::setIconKind(IconKind icon)
{
    if (_icon == icon)
        return;
    _icon = icon;
    update();
}

void RoundButton::setForm(Form form)
{
    if (_form == form)
        return;
    _form = form;
    setFixedSize(sizeHint());
    update();
}

void RoundButton::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    if (busy)
        _animation.start();
    else
        _animation.stop();
    update();
}

void RoundButton::setMetrics(int side, int iconSide)
{
    _side = side;
    _iconSide = iconSide;
    setFixedSize(sizeHint());
    update();
}

void RoundButton::setDisabledOpacity(qreal opacity)
{
    _disabledOpacity = opacity;
    update();
}

QSize RoundButton::sizeHint() const
{
    // A side set through setMetrics() wins over the form's own size; zero or less falls back to
    // the form.
    if (_side > 0)
        return QSize(_side, _side);
    return _form == Form::highlighted ? QSize(52, 44) : QSize(44, 44);
}

void RoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    // With a disabled opacity above zero a disabled button keeps its normal colours and is drawn
    // translucent; otherwise it gets the muted disabled colours.
    const bool faded = !isEnabled() && _disabledOpacity > 0;
    const bool enabled = isEnabled() || faded;
    if (faded)
        painter.setOpacity(_disabledOpacity);
    const bool highlighted = _form == Form::highlighted;
    const qreal radius = highlighted ? Theme::buttonRadius : area.height() / 2;
    QColor fill = highlighted ? Theme::brand() : Theme::mutedSurface();
    QColor ink = highlighted ? Theme::onBrand() : Theme::brand();
    if (!enabled) {
        fill = Theme::mutedSurface();
        ink = Theme::disabledText();
    } else if (isChecked()) {
        fill = Theme::brandTint(0.14);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(area, radius, radius);
    // Tests the real enabled state, not `enabled`, so a faded button gets no hover or press
    // overlay.
    if (isEnabled() && (_hovered || isDown())) {
        QColor overlay = highlighted ? QColor(255, 255, 255) : Theme::brand();
        overlay.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.setBrush(overlay);
        painter.drawRoundedRect(area, radius, radius);
    }
    const QRectF iconRect(area.center() - QPointF(_iconSide, _iconSide) / 2,
                          QSizeF(_iconSide, _iconSide));
    if (_busy) {
        // The phase runs from 0 to just below 1 every 1200 ms: at 1500 ms it is 300 / 1200 = 0.25.
        paintProgressRing(painter, iconRect.adjusted(2, 2, -2, -2), ink, 2,
                          qreal(_clock.elapsed() % 1200) / 1200);
    } else {
        paintIcon(painter, _icon, iconRect, ink);
    }
    if (showsFocusOutline(this)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(highlighted ? Theme::text() : Theme::brand(), 2));
        painter.drawRoundedRect(area.adjusted(0, 0, 0, 0), radius, radius);
    }
}

void RoundButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RoundButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace vantrel
