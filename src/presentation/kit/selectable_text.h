// A painted text block the user can select with the pointer or the keyboard
// and copy; laid out exactly like the block it stands over, so opening it in
// place of a painted text changes nothing on screen.
#pragma once

#include "presentation/kit/painted_scene.h"

#include <QWidget>

namespace vantrel {

class SelectableText : public QWidget
{
    Q_OBJECT

public:
    SelectableText(const TextBlock &block, const QColor &color, const QColor &background,
                   QWidget *parent = nullptr);

    QString selectedText() const;
    void selectAll();
    // Copies the selection, or everything when nothing is selected.
    void copy() const;

Q_SIGNALS:
    // Focus went elsewhere or Escape was pressed.
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int cursorAt(const QPointF &point) const;

    std::shared_ptr<const QTextLayout> _layout;
    QString _text;
    QColor _color;
    QColor _background;
    int _anchor = 0;
    int _cursor = 0;
    bool _selecting = false;
};

} // namespace vantrel
