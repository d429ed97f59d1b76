// A list whose rows are painted scenes: the delegate builds a row's scene for
// the list's width, the view paints it and turns pointer and keyboard input on
// its hotspots into actions. Tab walks the buttons of the current row, Enter
// or Space presses the focused one, the menu key (or Shift+F10), a secondary
// click and a long press ask for the row's menu.
#pragma once

#include "presentation/kit/painted_scene.h"

#include <QAbstractItemDelegate>
#include <QElapsedTimer>
#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

#include <climits>

namespace vantrel {

class SceneListView;

class SceneItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit SceneItemDelegate(SceneListView *view);

    // The row's scene for a row width.
    virtual std::shared_ptr<const Scene> scene(const QModelIndex &index, int width) const = 0;
    // The row's height for a row width; subclasses may answer without a scene.
    virtual int height(const QModelIndex &index, int width) const;
    // The colour behind a selectable text of the row.
    virtual QColor textBackground(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // Tells the view that rows must be measured again (a row changed height).
    void rowsResized();
    // Same for one row.
    void rowResized(const QModelIndex &index) { Q_EMIT sizeHintChanged(index); }

protected:
    SceneListView *view() const { return _view; }

private:
    SceneListView *_view;
};

class SceneListView : public QListView
{
    Q_OBJECT

public:
    explicit SceneListView(QWidget *parent = nullptr);

    void setSceneDelegate(SceneItemDelegate *delegate);
    SceneItemDelegate *sceneDelegate() const { return _delegate; }
    // The width rows are laid out for.
    int rowWidth() const;
    // The rows' heights at `width` added up, stopping once they reach `limit`.
    int rowsHeight(int width, int limit = INT_MAX) const;
    SceneInteraction interactionFor(const QModelIndex &index) const;
    // The action whose selectable text is being opened.
    int editingAction() const { return _editingAction; }

    // With no current row, focus starts at the last row instead of the first.
    void setStartAtLastRow(bool last) { _startAtLastRow = last; }

    // Focus is drawn once the keyboard is in use, not after a click.
    bool showsRowFocus() const;

    // The focused action of the current row, or -1.
    int focusedAction() const { return _focusedAction; }
    // Presses a row's action as a click would (also for tests and tools).
    void triggerAction(const QModelIndex &index, int action);
    // Where a row's hotspot stands in viewport coordinates.
    QRect actionRect(const QModelIndex &index, int action) const;

    // Called by the delegate while painting a row whose scene animates.
    void noteAnimated(const QModelIndex &index) const;

Q_SIGNALS:
    void actionTriggered(const QModelIndex &index, int action);
    // A slider hotspot was pressed or dragged to `fraction` of its width.
    void sliderMoved(const QModelIndex &index, int action, qreal fraction);
    void menuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Hit
    {
        QModelIndex index;
        const SceneHotspot *spot = nullptr;
        std::shared_ptr<const Scene> scene;
        QPointF local;
    };
    Hit hitAt(const QPoint &viewportPosition) const;
    void setHover(const QModelIndex &index, int action);
    void reportSlider(const Hit &hit);
    bool moveFocus(bool next);
    void animate();

    SceneItemDelegate *_delegate = nullptr;
    QPersistentModelIndex _hoverIndex;
    int _hoverAction = -1;
    QPersistentModelIndex _pressIndex;
    int _pressAction = -1;
    bool _pressIsSlider = false;
    QPoint _pressPosition;
    int _focusedAction = -1;
    int _editingAction = -1;
    int _lastWidth = -1;
    bool _startAtLastRow = false;
    QTimer _longPress;
    QTimer _animation;
    QElapsedTimer _clock;
    mutable QList<QPersistentModelIndex> _animatedRows;
};

} // namespace vantrel
