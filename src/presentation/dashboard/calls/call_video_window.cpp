/*
 * Draws a call's video in one widget and sets up the pair of main window and thumbnail. State
 * enters through setOnSwap and apply; apply stores the model and moves the frame subscription to
 * the renderer the model selects. From then on each frameChanged signal schedules a repaint, and
 * paintEvent reads the newest frame from that renderer, so no frame is kept here. Clicks and keys
 * run the swap callback, which changes nothing in the widget itself: the new arrangement appears
 * once applyCallVideoPair runs again with the changed CallVideoSwap.
 */
#include "presentation/dashboard/calls/call_video_window.h"

#include "presentation/dashboard/calls/call_icons.h"
#include "presentation/kit/focus_outline.h"
#include "presentation/kit/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

const QColor mutedWhite(255, 255, 255, 178);

// The part of `image` that fills `target` (cover) or the target rectangle
// that shows all of it (contain).
void fitted(const QSize &image, const QRectF &target, CallVideoFit fit, QRectF &source,
            QRectF &destination)
{
    // Both outputs get full-size defaults first, so the early return for an empty image or target
    // still leaves them defined and avoids dividing by zero.
    source = QRectF(QPointF(0, 0), QSizeF(image));
    destination = target;
    if (image.isEmpty() || target.isEmpty())
        return;
    const qreal scaleX = target.width() / image.width();
    const qreal scaleY = target.height() / image.height();
    if (fit == CallVideoFit::cover) {
        // The larger scale fills the target and crops the rest evenly from the source. A 640x480
        // image in a 320x180 target has scales 0.5 and 0.375; 0.5 wins, so 640x360 of the image is
        // shown, starting at y 60.
        const qreal scale = std::max(scaleX, scaleY);
        const QSizeF shown(target.width() / scale, target.height() / scale);
        source = QRectF(
            QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
            shown);
        return;
    }
    // The smaller scale keeps the whole image visible. The same 640x480 image in 320x180 uses
    // 0.375, giving 240x180 centred at x 40, with the black background left on both sides.
    const qreal scale = std::min(scaleX, scaleY);
    const QSizeF shown(image.width() * scale, image.height() * scale);
    destination = QRectF(
        QPointF(target.center().x() - shown.width() / 2, target.center().y() - shown.height() / 2),
        shown);
}

} // namespace

CallVideoWindowView::CallVideoWindowView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CallVideoWindowView::apply(Model model)
{
    _model = std::move(model);
    const bool rounded = _model.framed || _model.cornerRadius > 0;
    // An opaque widget promises Qt to paint every pixel. Rounded corners break that promise unless
    // cornerFill covers them, and a framed window never uses the fill, so it stays non-opaque.
    setAttribute(Qt::WA_OpaquePaintEvent, !_model.framed && (!rounded || _model.cornerFill));
    // Must come after the model is stored, because shownRenderer reads it.
    follow(shownRenderer());
    setToolTip(_onSwap ? _model.swapLabel : QString());
    setAccessibleName(_onSwap ? _model.swapLabel : QString());
    update();
}

void CallVideoWindowView::setOnSwap(std::function<void()> onSwap)
{
    _onSwap = std::move(onSwap);
    setCursor(_onSwap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(_onSwap ? Qt::TabFocus : Qt::NoFocus);
    // The label is set here and in apply, since it depends on both the callback and the model;
    // whichever runs last leaves the right text.
    setToolTip(_onSwap ? _model.swapLabel : QString());
    setAccessibleName(_onSwap ? _model.swapLabel : QString());
}

LanCallVideoRenderer *CallVideoWindowView::shownRenderer() const
{
    return _model.window == CallVideoWindow::local ? _model.localRenderer.data()
                                                   : _model.remoteRenderer.data();
}

void CallVideoWindowView::follow(LanCallVideoRenderer *renderer)
{
    // _followed is a QPointer and turns null when its renderer is destroyed, so a new renderer at
    // the same address is not mistaken for the old one.
    if (_followed == renderer)
        return;
    // Without this, frames of the previous renderer would go on repainting the window after a
    // swap.
    disconnect(_frameConnection);
    _followed = renderer;
    if (renderer)
        _frameConnection = connect(renderer, &LanCallVideoRenderer::frameChanged, this,
                                   qOverload<>(&QWidget::update));
}

CallVideoWindowView::Shows CallVideoWindowView::shows() const
{
    const LanCallVideoRenderer *renderer = shownRenderer();
    // No renderer means the preparing text for either window; the waiting text needs a remote
    // renderer that has no frame yet.
    if (!renderer)
        return Shows::preparingText;
    if (!renderer->frame().isNull())
        return Shows::video;
    // The own preview has no placeholder: it stays dark until its first frame.
    return _model.window == CallVideoWindow::remote ? Shows::waitingText : Shows::video;
}

QSize CallVideoWindowView::frameSize() const
{
    const LanCallVideoRenderer *renderer = shownRenderer();
    return renderer ? renderer->frame().size() : QSize();
}

bool CallVideoWindowView::isMirrored() const
{
    return _model.window == CallVideoWindow::local && _model.mirrorLocal;
}

QString CallVideoWindowView::placeholderText() const
{
    switch (shows()) {
    case Shows::waitingText:
        return _model.waitingText;
    case Shows::preparingText:
        return _model.preparingText;
    case Shows::video:
        break;
    }
    return {};
}

void CallVideoWindowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    const qreal radius = _model.framed ? 8 : _model.cornerRadius;
    // The fill has to be painted before the clip is set, or the clip would keep it out of the
    // corners it is meant for.
    if (radius > 0 && _model.cornerFill && !_model.framed)
        painter.fillRect(bounds, *_model.cornerFill);
    if (radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(bounds, radius, radius);
        painter.setClipPath(clip);
    }
    painter.fillRect(bounds, Qt::black);
    const LanCallVideoRenderer *renderer = shownRenderer();
    const Shows what = shows();
    // An own preview without a frame reports Shows::video but fails this test, and the branch
    // below excludes it too, so it stays plain black.
    if (what == Shows::video && renderer && !renderer->frame().isNull()) {
        // Low filter quality: the frames come at video rate.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QImage &frame = renderer->frame();
        QRectF source;
        QRectF target;
        fitted(frame.size(), bounds, _model.fit, source, target);
        if (isMirrored()) {
            painter.save();
            // Together these map x to 2 * centre - x. In a window 200 wide the shift is 200, so x
            // 0 lands on 200 and x 200 on 0. The save and restore around them keep the flip away
            // from the outlines drawn later.
            painter.translate(bounds.center().x() * 2, 0);
            painter.scale(-1, 1);
            painter.drawImage(target, frame, source);
            painter.restore();
        } else {
            painter.drawImage(target, frame, source);
        }
    } else if (what != Shows::video) {
        if (_model.iconPlaceholder) {
            // At most 22, and at least 4 free on each side of the shorter dimension: a 40x24 tile
            // gets an icon of 16.
            const qreal side = std::min<qreal>(22, std::min(bounds.width(), bounds.height()) - 8);
            paintCallIcon(
                painter, CallIcon::videocam,
                QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side),
                mutedWhite);
        } else {
            painter.setPen(mutedWhite);
            painter.setFont(Theme::font(TextStyle::small));
            painter.drawText(bounds.adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap,
                             placeholderText());
        }
    }
    if (_model.framed) {
        // The clip ends here so that it does not cut the border. The inset of half the pen width
        // keeps the 1 wide line inside the widget.
        painter.setClipping(false);
        painter.setPen(QPen(QColor(255, 255, 255, 61), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    if (showsFocusOutline(this)) {
        painter.setClipping(false);
        painter.setPen(QPen(Theme::brand().lighter(220), 2));
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius, radius);
    }
}

void CallVideoWindowView::mousePressEvent(QMouseEvent *event)
{
    // A swappable window takes its own taps; a plain one leaves them to the
    // window around it (dragging, restoring).
    if (_onSwap && event->button() == Qt::LeftButton) {
        // Accepting the press keeps it from the parent and makes this widget receive the matching
        // release, even when the pointer has left it.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CallVideoWindowView::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the window cancels the swap.
    if (_onSwap && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        // The callback may lead to setOnSwap on this window, which replaces _onSwap; the copy
        // keeps the running function alive until it returns.
        const auto onSwap = _onSwap;
        onSwap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void CallVideoWindowView::keyPressEvent(QKeyEvent *event)
{
    if (_onSwap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                    event->key() == Qt::Key_Enter)) {
        const auto onSwap = _onSwap;
        onSwap();
        return;
    }
    QWidget::keyPressEvent(event);
}

CallRenderers callRenderersOf(LanCallMediaSession *media)
{
    // Without a session both renderers are null, which the windows show as the preparing text.
    if (!media)
        return {};
    return {media->remoteRenderer(), media->localRenderer()};
}

void applyCallVideoPair(const CallVideoPair &pair, CallVideoSwap &swap,
                        const CallRenderers &renderers, const TransferStrings &strings,
                        bool isScreenSharing, const std::function<void()> &onSwap)
{
    const bool hasLocal = bool(renderers.local);
    // Update before reading: it drops a swap left over from an own video that has gone. Both
    // widgets in the pair must be set, as they are used without a check.
    swap.update(hasLocal);
    const bool localInMain = swap.showsLocalInMain();
    CallVideoWindowView::Model window{
        .window = localInMain ? CallVideoWindow::local : CallVideoWindow::remote,
        .remoteRenderer = renderers.remote,
        .localRenderer = renderers.local,
        .mirrorLocal = !isScreenSharing,
        .fit = pair.mainFit,
        .preparingText = strings.preparingCallMedia(),
        .waitingText = strings.waitingForVideo(),
        .swapLabel = strings.swapCallVideoWindows(),
    };
    window.cornerRadius = pair.mainRadius;
    window.cornerFill = pair.mainCornerFill;
    // Without an own video the main window loses its callback, and with it the hand cursor, the
    // tab focus and the label.
    pair.main->setOnSwap(hasLocal ? onSwap : std::function<void()>());
    pair.main->apply(window);
    // apply took its own copy, so the same model can be changed here for the thumbnail, which
    // shows the opposite video.
    window.window = localInMain ? CallVideoWindow::remote : CallVideoWindow::local;
    window.fit = CallVideoFit::cover;
    window.framed = true;
    window.cornerRadius = 0;
    window.cornerFill.reset();
    pair.thumbnail->setOnSwap(onSwap);
    pair.thumbnail->apply(window);
    pair.thumbnail->setVisible(hasLocal);
}

} // namespace vantrel
