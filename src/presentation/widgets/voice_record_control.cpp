/*
 * Turns a mouse hold or a held Space key into start, stop and cancel signals, and paints the
 * matching face. Both inputs share _pressed and _started: the mouse sets the second through the
 * long-press timer, the keyboard at once, and end() settles the press for either. The control
 * doesn't switch its own face when it asks for a recording; the owner answers the signals by
 * calling setRecording(), which starts the cross-fade.
 */
#include "presentation/widgets/voice_record_control.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Compared with the sum of horizontal and vertical movement: 6 and 6 still holds, 7 and 6 gives
// the press up.
constexpr int kSlop = 12;

} // namespace

VoiceRecordControl::VoiceRecordControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"voiceControl"_s);
    setMinimumHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    _longPress.setSingleShot(true);
    _longPress.setInterval(kLongPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        // The press must still be down and not yet started, so one hold asks for a start at most
        // once.
        if (_pressed && !_started) {
            _started = true;
            Q_EMIT startRequested();
        }
    });
    _fade.setDuration(120);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _recordingOpacity = value.toReal();
        update();
    });
}

void VoiceRecordControl::setTexts(const QString &holdToTalk, const QString &releaseToSend)
{
    _holdToTalk = holdToTalk;
    _releaseToSend = releaseToSend;
    update();
}

void VoiceRecordControl::setActive(bool active)
{
    _active = active;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Drops the press without a signal. With _pressed cleared, the release that follows finds
    // nothing to end.
    if (!active && _pressed) {
        _pressed = false;
        _started = false;
        _longPress.stop();
    }
    update();
}

void VoiceRecordControl::setRecording(bool recording)
{
    if (_recording == recording)
        return;
    _recording = recording;
    _fade.stop();
    // Starts from the opacity now on screen, so a change in mid-fade turns back smoothly: reversed
    // at 0.4, it runs from 0.4 to 0.
    _fade.setStartValue(_recordingOpacity);
    _fade.setEndValue(recording ? 1.0 : 0.0);
    // A hidden control skips the animation and takes the end value, so it shows the right face
    // when it next appears.
    if (isVisible())
        _fade.start();
    else
        _recordingOpacity = recording ? 1.0 : 0.0;
    update();
}

QString VoiceRecordControl::shownText() const
{
    return _recording ? _releaseToSend : _holdToTalk;
}

VoiceRecordControl::Face VoiceRecordControl::faceFor(const QString &text) const
{
    // The 20 wide icon plus a gap of 8 before the text.
    constexpr qreal iconSpan = 20 + 8;
    // Kept at 1 or more, so a very narrow control still gives the wrapping below a positive width.
    const qreal room = std::max<qreal>(width() - 2 * Theme::spaceS - iconSpan, 1);
    Face face;
    face.font = Theme::font(TextStyle::body, QFont::Medium);
    face.flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    qreal textWidth = QFontMetricsF(face.font).horizontalAdvance(text);
    if (textWidth > room) {
        face.font = Theme::font(TextStyle::small, QFont::Medium);
        textWidth = QFontMetricsF(face.font).horizontalAdvance(text);
    }
    // Tested after the small font has been measured, so wrapping is the last resort; the width
    // then becomes that of the wrapped block.
    if (textWidth > room) {
        face.flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        textWidth = QFontMetricsF(face.font)
                        .boundingRect(QRectF(0, 0, room, height()), face.flags, text)
                        .width();
    }
    // Centres icon and text as one group. At 200 by 44 with a text width of 100, x is 36, the icon
    // starts at (36, 12) and the text at 64, with 2 spare pixels of width.
    const qreal x = (width() - iconSpan - textWidth) / 2;
    face.icon = QRectF(x, (height() - 20) / 2.0, 20, 20);
    face.text = QRectF(x + iconSpan, 0, textWidth + 2, height());
    return face;
}

QSize VoiceRecordControl::sizeHint() const
{
    return QSize(200, 44);
}

void VoiceRecordControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = _active ? Theme::brand() : Theme::disabledText();
    // Lays out each face for its own text, so the two can differ in font and position while they
    // cross-fade.
    const auto face = [&](IconKind icon, const QString &text, qreal opacity) {
        if (opacity <= 0)
            return;
        painter.setOpacity(opacity);
        const Face place = faceFor(text);
        paintIcon(painter, icon, place.icon, ink);
        painter.setPen(ink);
        painter.setFont(place.font);
        painter.drawText(place.text, place.flags, text);
    };
    // The opacities add up to 1: at 0.25 the microphone face is drawn at 0.75 and the wave at
    // 0.25.
    face(IconKind::mic, _holdToTalk, 1 - _recordingOpacity);
    face(IconKind::soundWave, _releaseToSend, _recordingOpacity);
    // Restores full opacity, or the focus outline would take on that of the last face drawn.
    painter.setOpacity(1);
    if (showsFocusOutline(this)) {
        painter.setPen(QPen(Theme::brand(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
}

void VoiceRecordControl::begin()
{
    _pressed = true;
    _started = false;
    _longPress.start();
}

// Ends a press exactly once: later calls return early because _pressed is cleared first. Even with
// send true, a press that hasn't started is cancelled, which is how a short click ends.
void VoiceRecordControl::end(bool send)
{
    if (!_pressed)
        return;
    _pressed = false;
    _longPress.stop();
    if (_started && send)
        Q_EMIT stopRequested();
    else
        Q_EMIT cancelRequested();
    _started = false;
}

void VoiceRecordControl::mousePressEvent(QMouseEvent *event)
{
    if (!_active || event->button() != Qt::LeftButton)
        return;
    // Reference point for the slop test in mouseMoveEvent().
    _pressPosition = event->position().toPoint();
    begin();
}

void VoiceRecordControl::mouseMoveEvent(QMouseEvent *event)
{
    // Moving away before the press became a long one gives it up.
    if (_pressed && !_started &&
        (event->position().toPoint() - _pressPosition).manhattanLength() > kSlop) {
        end(false);
    }
}

void VoiceRecordControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        end(true);
}

void VoiceRecordControl::keyPressEvent(QKeyEvent *event)
{
    if (!_active) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && !_pressed) {
        // The key itself is the long press: it starts at once.
        _pressed = true;
        _started = true;
        Q_EMIT startRequested();
        return;
    }
    // Also gives up a press made with the mouse, as both share _pressed.
    if (event->key() == Qt::Key_Escape && _pressed) {
        end(false);
        return;
    }
    // Swallows auto-repeats while Space is held, so they neither restart the recording nor reach
    // the parent.
    if (event->key() == Qt::Key_Space)
        return;
    QWidget::keyPressEvent(event);
}

void VoiceRecordControl::keyReleaseEvent(QKeyEvent *event)
{
    // Auto-repeat can deliver releases while the key is still down; only the real one ends the
    // press.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        end(true);
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void VoiceRecordControl::focusOutEvent(QFocusEvent *event)
{
    // A key held while focus leaves never comes up here: give the press up.
    if (_pressed && !(QApplication::mouseButtons() & Qt::LeftButton))
        end(false);
    QWidget::focusOutEvent(event);
}

} // namespace vantrel
