// A small panel painted from a scene, for the places where a painted row also
// stands on its own (a recovery panel under a transfer tile). Its buttons work
// with the pointer and with Tab, Enter and Space. The focus outline shows only
// while the keyboard leads (focus_outline.h): a click moves focus to the
// button it pressed without drawing the outline, so a selected button never
// sits beside an outlined one that the user did not choose.
#pragma once

#include "presentation/kit/painted_scene.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace vantrel {

class SceneWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SceneWidget(QWidget *parent = nullptr);

    // Builds the scene again for the current width; call after the inputs change.
    void refresh();
    const Scene &scene() const { return _scene; }
    // Presses an action as a click would.
    void triggerAction(int action);
    // The action whose focus outline is drawn now, -1 for none.
    int visibleFocusAction() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void actionTriggered(int action);

protected:
    virtual Scene buildScene(int width) const = 0;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    Scene _scene;
    int _hovered = -1;
    int _pressed = -1;
    int _focused = -1;
    QTimer _animation;
    QElapsedTimer _clock;
};

} // namespace vantrel
