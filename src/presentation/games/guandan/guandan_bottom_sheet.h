// A sheet over the Guandan screen: the screen dimmed, a white panel at the
// bottom (at most 520 wide), closed by a tap outside the panel or Escape.
#pragma once

#include <QWidget>

namespace vantrel {

class GuandanBottomSheet : public QWidget
{
    Q_OBJECT

public:
    explicit GuandanBottomSheet(QWidget *parent = nullptr);

    // Where the sheet's content goes.
    QWidget *panel() const { return _panel; }
    // Hides the sheet at once and deletes it later.
    void close();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Places the panel again, after its content changed.
    void placePanel();

private:
    QWidget *_panel;
};

} // namespace vantrel
