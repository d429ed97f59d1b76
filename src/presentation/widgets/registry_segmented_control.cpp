/*
 * Draws a three-segment tab bar by hand and reports taps on it. A click or key press only emits
 * tabTapped; the bar itself changes when its owner answers with apply. Painting and hit testing
 * both go back to segmentLayout, which works from the current labels and width on each call, so
 * there is no cached geometry to invalidate. _position is the raised pill's place in segment
 * units, from 0 to 2, and is kept apart from _tab: the label colours switch at once while the pill
 * catches up.
 */
#include "presentation/widgets/registry_segmented_control.h"

#include "presentation/kit/focus_outline.h"
#include "presentation/kit/theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

constexpr int kHeight = 40;
constexpr qreal kInset = 3;
// Room kept on each side of a label inside its segment.
constexpr qreal kLabelPadding = 3;

QFont segmentFont(bool current)
{
    return Theme::font(TextStyle::small, current ? QFont::ExtraBold : QFont::Medium);
}

// "<text> <count>" as its text and its count.
std::pair<QString, QString> splitLabel(const QString &label)
{
    // Cut at the last blank, so a name may hold blanks itself: "Not seen 3" gives "Not seen" and
    // "3". Without a blank the count stays empty.
    const qsizetype blank = label.lastIndexOf(u' ');
    if (blank < 0)
        return {label, QString()};
    return {label.left(blank), label.mid(blank + 1)};
}

} // namespace

RegistrySegmentedControl::RegistrySegmentedControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"registrySegments"_s);
    setFocusPolicy(Qt::StrongFocus);
    followFocusInput();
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
    // Only a real change of tab touches the slide. New counts under the same tab leave a running
    // one alone.
    if (tab != _tab) {
        _tab = tab;
        _slide.stop();
        // Starts from where the pill stands now, not from the old tab, so a change in mid-slide
        // goes on without a jump.
        _slide.setStartValue(_position);
        _slide.setEndValue(qreal(int(tab)));
        // A hidden bar has nobody to show the slide to, so its pill goes straight to the new
        // place.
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

RegistrySegmentedControl::SegmentLayout RegistrySegmentedControl::segmentLayout() const
{
    // Held at zero, so a widget narrower than its two insets gets no negative widths.
    const qreal total = std::max<qreal>(width() - 2 * kInset, 0);
    // Measured in the raised weight, so the widths stay put as the tab changes.
    const QFontMetricsF metrics(segmentFont(true));
    // Equal segments when every label fits one, else widths by label when
    // they all fit that way; false when even that leaves a label too little.
    const auto share = [total](const std::array<qreal, 3> &natural, std::array<qreal, 3> &widths) {
        const qreal sum = natural[0] + natural[1] + natural[2];
        if (std::all_of(natural.begin(), natural.end(),
                        [total](qreal width) { return width <= total / 3; })) {
            widths = {total / 3, total / 3, total / 3};
            return true;
        }
        // With a total of 300, labels of 120, 80 and 70 leave 30 over, 10 for each: 130, 90 and
        // 80. When the sum is too large the widths shrink in proportion, so they still add up to
        // the total.
        for (std::size_t i = 0; i < 3; ++i)
            widths[i] = sum <= total ? natural[i] + (total - sum) / 3 : natural[i] * total / sum;
        return sum <= total;
    };
    std::array<qreal, 3> oneLine{};
    std::array<qreal, 3> twoLines{};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto [name, count] = splitLabel(_labels[i]);
        oneLine[i] = metrics.horizontalAdvance(_labels[i]) + 2 * kLabelPadding;
        // On two lines a segment needs only the wider of its name and its count.
        twoLines[i] = std::max(metrics.horizontalAdvance(name), metrics.horizontalAdvance(count)) +
                      2 * kLabelPadding;
    }
    SegmentLayout layout;
    if (share(oneLine, layout.widths))
        return layout;
    // The count goes under its name rather than the text shrinking.
    layout.twoLines = true;
    // The answer is ignored on purpose: there is no third arrangement, and labelFont shrinks what
    // still does not fit.
    share(twoLines, layout.widths);
    return layout;
}

QRectF RegistrySegmentedControl::segmentRect(qreal position) const
{
    const std::array<qreal, 3> widths = segmentLayout().widths;
    const auto rectAt = [&](int index) {
        qreal left = kInset;
        for (int i = 0; i < index; ++i)
            left += widths[std::size_t(i)];
        return QRectF(left, kInset, widths[std::size_t(index)], height() - 2 * kInset);
    };
    // A position between two segments blends their left edges and widths. 1.25 gives segments 1
    // and 2 with t = 0.25, a quarter of the way across. At 2 both ends are segment 2, so nothing
    // past the last one is read.
    const int first = std::clamp(int(std::floor(position)), 0, 2);
    const int second = std::min(first + 1, 2);
    const qreal t = std::clamp(position - first, 0.0, 1.0);
    const QRectF a = rectAt(first);
    const QRectF b = rectAt(second);
    return QRectF(a.left() + (b.left() - a.left()) * t, a.top(),
                  a.width() + (b.width() - a.width()) * t, a.height());
}

QString RegistrySegmentedControl::shownLabel(int index) const
{
    const QString &label = _labels[std::size_t(index)];
    if (!segmentLayout().twoLines)
        return label;
    const auto [name, count] = splitLabel(label);
    return count.isEmpty() ? name : name + u'\n' + count;
}

QFont RegistrySegmentedControl::labelFont(int index) const
{
    QFont font = segmentFont(index == int(_tab));
    const qreal room = segmentRect(index).width() - 2 * kLabelPadding;
    // Scaled down to fit, the last resort.
    qreal natural = 0;
    // The widest line decides, since the lines of a two-line label share one font.
    for (const QString &line : shownLabel(index).split(u'\n'))
        natural = std::max(natural, QFontMetricsF(font).horizontalAdvance(line));
    // A 12-pixel label 60 wide in a room of 45 becomes 9 pixels. It stops at 8, where the text may
    // still be too wide. The test for zero keeps an empty label from dividing by zero when the
    // room is negative.
    if (natural > room && natural > 0)
        font.setPixelSize(std::max(8, int(font.pixelSize() * room / natural)));
    return font;
}

int RegistrySegmentedControl::labelPixelSize(int index) const
{
    return labelFont(index).pixelSize();
}

void RegistrySegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::mutedSurface());
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const QRectF raised = segmentRect(_position);
    // A faint shadow one pixel lower; it has to come before the white pill, which covers all but
    // its edge.
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawRoundedRect(raised.translated(0, 1), raised.height() / 2, raised.height() / 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(raised, raised.height() / 2, raised.height() / 2);
    // Labels go on top of the pill and stay at their whole-number segments; only the pill slides.
    for (int i = 0; i < 3; ++i) {
        const bool current = i == int(_tab);
        const QRectF area = segmentRect(i).adjusted(kLabelPadding, 0, -kLabelPadding, 0);
        painter.setFont(labelFont(i));
        painter.setPen(current ? Theme::brand() : Theme::mutedText());
        painter.drawText(area, Qt::AlignCenter, shownLabel(i));
    }
    if (showsFocusOutline(this)) {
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
        // QRectF counts its edges as inside, so a press exactly on a shared border goes to the
        // left segment. One in the inset around the segments hits none.
        if (segmentRect(i).contains(event->position())) {
            tap(DeviceRegistryTab(i));
            return;
        }
    }
}

void RegistrySegmentedControl::keyPressEvent(QKeyEvent *event)
{
    const int current = int(_tab);
    // There is no wrapping: Left on the first tab and Right on the last fall through to QWidget,
    // which leaves the key to the parent.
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
