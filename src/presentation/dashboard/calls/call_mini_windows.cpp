/*
 * Two small video-call windows, each fed through apply() and kept current by its own timer.
 * apply() stores the model, passes the peer's picture to the video view, hands the actions to the
 * buttons and refreshes the elapsed text, which the timer then rewrites from the stored start time
 * and the injected clock. The floating window places its children by hand and turns mouse input
 * into a restore or into drag deltas; it never moves itself, that is up to the receiver of
 * _onDrag. The bar leaves placement to layouts and its buttons to a control row.
 */
#include "presentation/dashboard/calls/call_mini_windows.h"

#include "presentation/dashboard/calls/call_controls.h"
#include "presentation/dashboard/calls/call_video_window.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Texts over video stay readable: darker at the top, much darker below.
class VideoShade : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Alpha falls from 70 at the top to 0 at 45 % of the height, then rises to 190 at the
        // bottom. In a window 124 px high the elapsed line starts at y 100, where it has reached
        // about 123.
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 70));
        shade.setColorAt(0.45, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 190));
        painter.fillRect(rect(), shade);
    }
};

void setInk(QWidget *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

CallVideoWindowView::Model remoteVideoModel(LanCallMediaSession *media,
                                            const TransferStrings &strings)
{
    const CallRenderers renderers = callRenderersOf(media);
    return {.window = CallVideoWindow::remote,
            .remoteRenderer = renderers.remote,
            .localRenderer = {},
            .mirrorLocal = false,
            .fit = CallVideoFit::cover,
            .preparingText = strings.preparingCallMedia(),
            .waitingText = strings.waitingForVideo(),
            .swapLabel = QString()};
}

} // namespace

// The children are created from back to front, since later siblings stack on top: video, shade,
// texts, buttons. The clock must hold a callable, because refreshElapsed() calls it without a
// check.
FloatingCallMiniWindow::FloatingCallMiniWindow(CallClock clock, QWidget *parent)
    : QFrame(parent), _clock(std::move(clock)), _video(new CallVideoWindowView(this)),
      _shade(new VideoShade(this)), _name(new ElidedLabel(this)), _elapsed(new QLabel(this)),
      _restore(new CallControlButton(CallControlButton::Form::overlay, this)),
      _end(new CallControlButton(CallControlButton::Form::overlay, this))
{
    setObjectName(u"floating-call-mini-window"_s);
    setFixedSize(call_window::miniWindowSize.toSize());
    setCursor(Qt::PointingHandCursor);
    // Video, shade and both texts let the mouse through, so a press on them lands on this frame
    // and can become a tap or a drag.
    _video->setAttribute(Qt::WA_TransparentForMouseEvents);
    _shade->setAttribute(Qt::WA_TransparentForMouseEvents);
    _name->setFont(Theme::font(TextStyle::small, QFont::Bold));
    setInk(_name, Qt::white);
    _elapsed->setTextFormat(Qt::PlainText);
    _elapsed->setFont(Theme::font(TextStyle::caption));
    setInk(_elapsed, QColor(255, 255, 255, 190));
    _name->setAttribute(Qt::WA_TransparentForMouseEvents);
    _elapsed->setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &FloatingCallMiniWindow::refreshElapsed);
    _timer.start();
}

void FloatingCallMiniWindow::apply(const Model &model, const CallWindowActions &actions)
{
    _model = model;
    const TransferStrings strings(model.language);
    CallVideoWindowView::Model video = remoteVideoModel(model.media, strings);
    // Same radius as the black backing in paintEvent(), so the corners of both line up.
    video.cornerRadius = 14;
    _video->apply(video);
    _name->setFullText(model.call.deviceName);
    _onRestore = actions.restore;
    _restore->apply({CallControl::more, QString(), strings.restoreCallWindow(),
                     CallIcon::openInFull, true, CallControlLook::plain},
                    actions.restore);
    CallControlEntry end{CallControl::end, QString(), strings.endCall(),
                         CallIcon::hangUp, true,      CallControlLook::danger};
    _end->apply(end, actions.end);
    refreshElapsed();
}

QString FloatingCallMiniWindow::nameText() const
{
    return _name->fullText();
}

QString FloatingCallMiniWindow::elapsedText() const
{
    return _elapsed->text();
}

void FloatingCallMiniWindow::refreshElapsed()
{
    _elapsed->setText(formatCallDuration(_model.call.startedAt, _clock()));
}

void FloatingCallMiniWindow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _video->setGeometry(rect());
    _shade->setGeometry(rect());
    _restore->move(width() - _restore->width() - 8, 8);
    _end->move(width() - _end->width() - 8, height() - _end->height() - 8);
    // The texts start at x 10 and stop 6 px before the end button. With a height of 124 the time
    // sits at y 100 and the name above it at y 82.
    const int textWidth = _end->x() - 10 - 6;
    _elapsed->setGeometry(10, height() - 10 - 14, textWidth, 14);
    _name->setGeometry(10, _elapsed->y() - 18, textWidth, 18);
}

void FloatingCallMiniWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(path, Qt::black);
}

void FloatingCallMiniWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    // Global positions, because the window moves under the pointer during a drag and local ones
    // would shift with it.
    _pressAt = _lastAt = event->globalPosition();
    _dragging = false;
    event->accept();
}

void FloatingCallMiniWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QFrame::mouseMoveEvent(event);
    const QPointF at = event->globalPosition();
    // A shaky click stays a tap: a shift of (2, 1) sums to 3 and is ignored, (2, 2) sums to 4 and
    // starts the drag. _lastAt still holds the press point then, so the first delta includes this
    // distance.
    if (!_dragging && (at - _pressAt).manhattanLength() < 4)
        return;
    _dragging = true;
    const QPointF delta = at - _lastAt;
    _lastAt = at;
    if (_onDrag)
        _onDrag(delta);
}

void FloatingCallMiniWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mouseReleaseEvent(event);
    // Once a drag has begun, its release does not restore, even back at the press point.
    const bool tapped = !_dragging;
    _dragging = false;
    if (tapped && _onRestore) {
        // Run from a copy, so that the callable stays alive if the action leads to apply(), which
        // assigns _onRestore anew.
        const auto restore = _onRestore;
        restore();
    }
}

CompactCallMiniBar::CompactCallMiniBar(CallClock clock, QWidget *parent)
    : QFrame(parent), _clock(std::move(clock)), _thumbnail(new CallVideoWindowView(this)),
      _name(new ElidedLabel(this)), _elapsed(new QLabel(this)),
      _controls(new CallControlRow(CallControlRow::Kind::compact, this))
{
    setObjectName(u"compact-call-mini-bar"_s);
    setAttribute(Qt::WA_StyledBackground);
    // The selector names this object, so the border and white fill stay off the child widgets; it
    // must match the object name set above.
    setStyleSheet(u"#compact-call-mini-bar { background: white; border: 1px solid #E5E7EB; "
                  "border-radius: 16px; }"_s);
    _thumbnail->setFixedSize(54, 44);
    _name->setFont(Theme::font(TextStyle::label, QFont::Bold));
    _elapsed->setTextFormat(Qt::PlainText);
    _elapsed->setFont(Theme::font(TextStyle::small));
    setInk(_elapsed, Theme::secondaryText());
    // The stretches above and below keep the two lines centred vertically; this column takes the
    // spare width of the row.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch();
    texts->addWidget(_name);
    texts->addWidget(_elapsed);
    texts->addStretch();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(_thumbnail);
    row->addLayout(texts, 1);
    row->addWidget(_controls);
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &CompactCallMiniBar::refreshElapsed);
    _timer.start();
}

void CompactCallMiniBar::apply(const Model &model, const CallWindowActions &actions)
{
    _model = model;
    const TransferStrings strings(model.language);
    CallVideoWindowView::Model video = remoteVideoModel(model.media, strings);
    video.iconPlaceholder = true;
    video.cornerRadius = 8;
    _thumbnail->apply(video);
    _name->setFullText(model.call.deviceName);
    _controls->apply(strings, true, model.flags, actions);
    refreshElapsed();
}

QString CompactCallMiniBar::nameText() const
{
    return _name->fullText();
}

QString CompactCallMiniBar::elapsedText() const
{
    return _elapsed->text();
}

void CompactCallMiniBar::refreshElapsed()
{
    _elapsed->setText(formatCallDuration(_model.call.startedAt, _clock()));
}

} // namespace vantrel
