// The registry's three tabs in one rounded bar: Online, Trusted and Blocked,
// each with its count. The current one is raised; the change slides in
// 200 ms. Left and Right move between them from the keyboard.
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

Q_SIGNALS:
    void tabTapped(DeviceRegistryTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segmentRect(qreal position) const;

    DeviceRegistryTab _tab = DeviceRegistryTab::online;
    std::array<QString, 3> _labels;
    QVariantAnimation _slide;
    qreal _position = 0;
};

} // namespace vantrel
