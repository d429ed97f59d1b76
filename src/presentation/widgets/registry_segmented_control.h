// The registry's three tabs in one rounded bar: Online, Trusted and Blocked,
// each with its count. The current one is raised; the change slides in
// 200 ms. Left and Right move between them from the keyboard. The segments
// are equal while every label fits one; where one does not, each takes its
// label's width and a share of the rest, and where even that is too little
// (Spanish and Japanese in the 336-pixel sidebar) the counts go under their
// names. A label is scaled down only when none of that gives it room.
#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <array>

namespace vantrel {

enum class DeviceRegistryTab
{
    online,
    trusted,
    blocked,
};

class RegistrySegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit RegistrySegmentedControl(QWidget *parent = nullptr);

    // Labels are "<text> <count>".
    void apply(DeviceRegistryTab tab, const std::array<QString, 3> &labels);
    DeviceRegistryTab tab() const { return _tab; }
    const std::array<QString, 3> &labels() const { return _labels; }
    // Taps a segment as the pointer would.
    void tap(DeviceRegistryTab tab);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where a segment stands, its label as drawn (a line break before the
    // count when the counts go under the names) and the label's pixel size.
    QRectF segmentRect(int index) const { return segmentRect(qreal(index)); }
    QString shownLabel(int index) const;
    int labelPixelSize(int index) const;

Q_SIGNALS:
    void tabTapped(DeviceRegistryTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct SegmentLayout
    {
        std::array<qreal, 3> widths{};
        bool twoLines = false;
    };

    QRectF segmentRect(qreal position) const;
    SegmentLayout segmentLayout() const;
    QFont labelFont(int index) const;

    DeviceRegistryTab _tab = DeviceRegistryTab::online;
    std::array<QString, 3> _labels;
    QVariantAnimation _slide;
    qreal _position = 0;
};

} // namespace vantrel
