#include "presentation/widgets/registry_segmented_control.h"

#include "presentation/kit/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kHeight = 40;
constexpr qreal kInset = 3;

} // namespace

RegistrySegmentedControl::RegistrySegmentedControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"registrySegments"_s);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    _slide.setDuration(200);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _position = value.toReal();
        update();
    });
}

void RegistrySegmentedControl::apply(DeviceRegistryTab tab, const std::array<QString, 3> &labels)
{
    _labels = labels;
    if (tab != _tab) {
        _tab = tab;
        _slide.stop();
        _slide.setStartValue(_position);
        _slide.setEndValue(qreal(int(tab)));
        if (isVisible())
            _slide.start();
        else
            _position = qreal(int(tab));
    }
    update();
}

void RegistrySegmentedControl::tap(DeviceRegistryTab tab)
{
    Q_EMIT tabTapped(tab);
}

QSize RegistrySegmentedControl::sizeHint() const
{
    return QSize(300, kHeight);
}

QSize RegistrySegmentedControl::minimumSizeHint() const
{
    return QSize(150, kHeight);
}

QRectF RegistrySegmentedControl::segmentRect(qreal position) const
{
    const qreal width = (this->width() - 2 * kInset) / 3;
    return QRectF(kInset + position * width, kInset, width, height() - 2 * kInset);
}

void RegistrySegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::mutedSurface());
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QRectF raised = segmentRect(_position);
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawRoundedRect(raised.translated(0, 1), raised.height() / 2, raised.height() / 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(raised, raised.height() / 2, raised.height() / 2);
    for (int i = 0; i < 3; ++i) {
        const bool current = i == int(_tab);
        QFont font = Theme::font(TextStyle::small, current ? QFont::ExtraBold : QFont::Medium);
        const QRectF area = segmentRect(i).adjusted(6, 0, -6, 0);
        // Scaled down to fit on one line.
        const qreal natural = QFontMetricsF(font).horizontalAdvance(_labels[size_t(i)]);
        if (natural > area.width() && natural > 0)
            font.setPixelSize(std::max(8, int(font.pixelSize() * area.width() / natural)));
        painter.setFont(font);
        painter.setPen(current ? Theme::brand() : Theme::mutedText());
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, _labels[size_t(i)]);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::brand(), 2));
        painter.drawRoundedRect(raised, raised.height() / 2, raised.height() / 2);
    }
}

void RegistrySegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < 3; ++i) {
        if (segmentRect(i).contains(event->position())) {
            tap(DeviceRegistryTab(i));
            return;
        }
    }
}

void RegistrySegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const int current = int(_tab);
    if (event->key() == Qt::Key_Left && current > 0)
        tap(DeviceRegistryTab(current - 1));
    else if (event->key() == Qt::Key_Right && current < 2)
        tap(DeviceRegistryTab(current + 1));
    else if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
             event->key() == Qt::Key_Enter)
        tap(_tab);
    else
        QWidget::keyPressEvent(event);
}

} // namespace vantrel
