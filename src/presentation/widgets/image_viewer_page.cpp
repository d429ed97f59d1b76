/*
 * Shows one picture, decodes it in the background and turns mouse, wheel and touch input into
 * zooming, panning, swipes and menu requests. load() and release() move the page between its
 * states, and a generation number tells a current decode from an outdated one. Mouse and
 * single-finger touch both feed press(), drag() and lift(), while a two-finger pinch changes the
 * transform directly. The page does not move itself on a swipe; it emits the distance and leaves
 * the rest to its owner. Painting combines the fitted rectangle, the quarter turns and the zoom
 * transform.
 */
#include "presentation/widgets/image_viewer_page.h"

#include "platform/async.h"
#include "presentation/kit/painted_scene.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/annotation_stroke.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTime>
#include <QTouchEvent>
#include <QWheelEvent>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kLongPressMs = 500;
// How far a press may stray, in pixels, before it stops being a long press, and how far it must go
// sideways to become a swipe.
constexpr qreal kPressSlop = 8;

// The page may be destroyed while the decode runs. `deliver` holds a plain pointer to it, so it is
// called only if the guarded pointer is still set.
QCoro::Task<void> decodeInto(QPointer<ImageViewerPage> page, QString path, quint64 generation,
                             std::function<void(ZoomableImage, quint64)> deliver)
{
    auto loading = ZoomableImage::loadInBackground(path);
    ZoomableImage image = co_await loading;
    if (page)
        deliver(std::move(image), generation);
}

} // namespace

ImageViewerPage::ImageViewerPage(QString path, QString failedText, QWidget *parent)
    : QWidget(parent), _path(std::move(path)), _failedText(std::move(failedText))
{
    // Without this attribute Qt would not send touch events to the widget, and event() would see
    // no pinch.
    setAttribute(Qt::WA_AcceptTouchEvents);
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    // Ending the press here makes later moves of the same finger or button count for nothing, so
    // no swipe starts under the open menu.
    connect(&_longPress, &QTimer::timeout, this, [this] {
        _pressed = false;
        Q_EMIT menuRequested(mapToGlobal(_pressAt.toPoint()));
    });
    // About 30 repaints a second; the timer only asks for them, and paintEvent() takes the ring's
    // phase from the clock.
    _spinner.setInterval(33);
    connect(&_spinner, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// The spinner runs only in the loading state, so pages in other states cause no steady repainting.
void ImageViewerPage::setState(State state)
{
    _state = state;
    if (state == State::loading)
        _spinner.start();
    else
        _spinner.stop();
    update();
    Q_EMIT stateChanged();
}

void ImageViewerPage::load()
{
    // Only an idle page goes on. A failed one is not tried again until release() has made it idle.
    if (_state == State::loading || _state == State::ready || _state == State::failed)
        return;
    setState(State::loading);
    // Marks this decode. If load() hands out 1, release() raises the count to 2 and a second
    // load() to 3, then the first result arrives with 1 and is dropped.
    const quint64 generation = ++_generation;
    spawn(decodeInto(this, _path, generation,
                     [this](ZoomableImage image, quint64 decoded) {
                         // A release meanwhile makes this decode stale.
                         if (decoded != _generation || _state != State::loading)
                             return;
                         // The picture is stored before the state changes, so whoever handles
                         // stateChanged finds it in place.
                         _image = std::move(image);
                         setState(_image.isNull() ? State::failed : State::ready);
                     }),
          QStringLiteral("decode viewer image"));
}

// Raising the generation disowns a decode still running. The turns and the zoom are kept, so they
// apply again after the next load().
void ImageViewerPage::release()
{
    ++_generation;
    _image = ZoomableImage();
    if (_state != State::idle)
        setState(State::idle);
}

void ImageViewerPage::setQuarterTurns(int turns)
{
    _quarterTurns = ((turns % 4) + 4) % 4;
    update();
}

void ImageViewerPage::setTransform(const ZoomPanTransform &transform)
{
    _transform = transform;
    update();
}

// An odd number of turns swaps the sides before fitting: a 400 by 200 picture turned once is
// fitted as 200 by 400. Without a picture the rectangle is empty.
QRectF ImageViewerPage::pictureRect() const
{
    if (_image.isNull())
        return {};
    QSizeF shown(_image.size());
    if (_quarterTurns % 2)
        shown.transpose();
    return fittedRect(shown, QSizeF(size()));
}

void ImageViewerPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor ink(255, 255, 255, 200);
    switch (_state) {
    case State::idle:
        return;
    case State::loading: {
        // The phase runs from 0 to 1 every 1.2 seconds; 300 ms into a cycle it is 0.25. A day is a
        // whole number of cycles, so it does not jump at midnight.
        const qreal phase = qreal(QTime::currentTime().msecsSinceStartOfDay() % 1200) / 1200;
        paintProgressRing(painter, QRectF(centre - QPointF(18, 18), QSizeF(36, 36)), ink, 3, phase);
        return;
    }
    case State::failed:
        paintIcon(painter, IconKind::brokenImage, QRectF(centre - QPointF(24, 40), QSizeF(48, 48)),
                  ink);
        painter.setPen(ink);
        painter.setFont(Theme::font(TextStyle::body));
        painter.drawText(QRectF(Theme::spaceL, centre.y() + 16, width() - 2 * Theme::spaceL, 60),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _failedText);
        return;
    case State::ready:
        break;
    }
    const QRectF picture = pictureRect();
    // The painter applies the last operation first: the picture is turned about its own centre,
    // moved to its place and then zoomed and panned. Another order would swing it around the
    // page's corner.
    painter.setTransform(_transform.toTransform());
    painter.translate(picture.center());
    painter.rotate(90.0 * _quarterTurns);
    // The fitted rectangle has the turned shape, but drawing happens in turned coordinates, so the
    // sides are swapped back: 200 by 400 is drawn as 400 by 200 around the origin.
    QSizeF upright = picture.size();
    if (_quarterTurns % 2)
        upright.transpose();
    _image.paint(painter, QRectF(QPointF(-upright.width() / 2, -upright.height() / 2), upright));
}

void ImageViewerPage::press(const QPointF &position)
{
    _pressed = true;
    _swiping = false;
    _pressAt = position;
    _lastAt = position;
    _longPress.start();
}

// Panning uses the step since the last move, and a swipe the whole distance since the press. A
// zoomed-in picture takes the drag for itself and no swipe is emitted.
void ImageViewerPage::drag(const QPointF &position)
{
    if (!_pressed)
        return;
    const QPointF delta = position - _lastAt;
    _lastAt = position;
    if ((position - _pressAt).manhattanLength() > kPressSlop)
        _longPress.stop();
    if (isZoomedIn()) {
        _transform.panBy(delta, kLimits, QSizeF(size()));
        update();
        return;
    }
    // Once begun, a swipe keeps reporting inside the slop as well. From a press at 100, moving to
    // 109 starts it with 9, and coming back to 103 reports 3, so the pages can follow the finger
    // back.
    if (_swiping || std::abs(position.x() - _pressAt.x()) > kPressSlop) {
        _swiping = true;
        Q_EMIT swipeMoved(position.x() - _pressAt.x());
    }
}

// swipeEnded goes out only if a swipe had begun, so a plain click leaves the owner undisturbed.
void ImageViewerPage::lift()
{
    _longPress.stop();
    _pressed = false;
    if (_swiping) {
        _swiping = false;
        Q_EMIT swipeEnded();
    }
}

void ImageViewerPage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        Q_EMIT menuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton)
        press(event->position());
}

void ImageViewerPage::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        drag(event->position());
}

void ImageViewerPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        lift();
}

void ImageViewerPage::wheelEvent(QWheelEvent *event)
{
    // One notch of a common wheel is 120 units. Two notches give 1.1 squared, or 1.21 times the
    // size; one notch back gives about 0.91.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0 || _state != State::ready)
        return;
    _transform.zoomAround(event->position(), std::pow(1.1, steps), kLimits, QSizeF(size()));
    update();
    event->accept();
}

bool ImageViewerPage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // The positions before this event are kept, since a pinch is measured as the change
        // between the two sets.
        const QHash<int, QPointF> before = _touches;
        for (const QEventPoint &point : touch->points()) {
            if (point.state() == QEventPoint::Released || event->type() == QEvent::TouchCancel)
                _touches.remove(point.id());
            else
                _touches.insert(point.id(), point.position());
        }
        // Both sets must hold the same two fingers, so the event in which the second finger lands
        // does not zoom. A spread growing from 100 to 150 pixels zooms by 1.5; a spread of zero is
        // skipped, as it would mean dividing by zero.
        if (_touches.size() == 2 && before.size() == 2 && _touches.keys() == before.keys()) {
            // Two fingers pinch: zoom by their spread around their middle.
            const QList<int> ids = _touches.keys();
            const QLineF was(before[ids[0]], before[ids[1]]);
            const QLineF now(_touches[ids[0]], _touches[ids[1]]);
            if (was.length() > 0 && now.length() > 0)
                _transform.zoomAround(now.center(), now.length() / was.length(), kLimits,
                                      QSizeF(size()));
            _transform.panBy(now.center() - was.center(), kLimits, QSizeF(size()));
            update();
        } else if (_touches.size() == 1 && before.size() <= 1) {
            const QPointF position = _touches.begin().value();
            if (before.isEmpty())
                press(position);
            else
                drag(position);
        } else if (_touches.isEmpty()) {
            lift();
        } else {
            // A finger was added to or taken from a group. With the press ended, the finger left
            // after a pinch does not start dragging. A swipe already begun keeps its flag, so
            // lifting the last finger still ends it.
            _longPress.stop();
            _pressed = false;
        }
        // Qt sends the later updates of a touch only to a widget that accepted its beginning.
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace vantrel
