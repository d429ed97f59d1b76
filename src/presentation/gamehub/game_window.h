// The window a game runs in over the dashboard: the game's screen from the
// screen registry (or a screen saying the game is not available yet), in one
// of three presentations — full-window, floating with a title bar, or the
// right pane of a split row — with the window controls the game offers. The
// screen is made once and stays the same through every presentation, so its
// running state survives a change. Also the minimised chip and the split
// divider.
#pragma once

#include "presentation/gamehub/game_screen_registry.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class QToolButton;

namespace vantrel {

class GameWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Presentation
    {
        fullWindow,
        floating,
        splitPane,
    };

    // A control is offered only when its action is set.
    struct Actions
    {
        std::function<void()> minimize;
        std::function<void()> backToChat;
        std::function<void()> exitGame;
        std::function<void()> leaveFullWindow;
        std::function<void()> split;
        std::function<void()> toFloating;
        std::function<void()> toFullWindow;
        std::function<void(QPointF)> move;
        std::function<void(QPointF)> resize;
    };

    // `unavailableText` replaces the placeholder's text where the window runs
    // something other than a registered game (the mini-app runtime).
    GameWindow(const QString &gameId, const GameScreenContext &context, QWidget *parent = nullptr,
               const QString &unavailableText = {});

    const QString &gameId() const { return _gameId; }
    QWidget *screen() const { return _screen; }
    // Whether the registry had no screen for the game.
    bool isPlaceholder() const { return _placeholder; }

    // Sets the chrome: `compact` picks the compact full-window form;
    // `chromeTitle` is the floating title bar's title.
    void present(Presentation presentation, bool compact, Actions actions,
                 const QString &chromeTitle = {});
    Presentation presentation() const { return _presentation; }
    // A corner exit button over the screen (the Texas Hold'em window's).
    void setCornerExit(std::function<void()> exitGame);
    bool controlsShown() const { return _controlsShown; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuildChrome();
    void place();
    QToolButton *controlButton(int icon, const QString &tooltip, std::function<void()> action);

    QString _gameId;
    QString _title;
    QWidget *_screen = nullptr;
    bool _placeholder = false;
    Presentation _presentation = Presentation::fullWindow;
    bool _compact = false;
    bool _controlsShown = false;
    Actions _actions;
    std::function<void()> _cornerExitAction;
    QWidget *_controls = nullptr;
    QToolButton *_cornerExit = nullptr;
    QWidget *_resizeHandle = nullptr;
    std::optional<QPointF> _dragFrom;
};

// The minimised game: a card (compact) or a floating button; tap restores,
// dragging moves it.
class MinimizedGameChip : public QWidget
{
    Q_OBJECT

public:
    MinimizedGameChip(const QString &title, bool compact, std::function<void()> restore,
                      std::function<void(QPointF)> drag, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString _title;
    bool _compact;
    std::function<void()> _restore;
    std::function<void(QPointF)> _drag;
    std::optional<QPointF> _last;
    bool _dragged = false;
};

// The 12-wide strip between the dashboard and the game in a split row.
class SplitDivider : public QWidget
{
    Q_OBJECT

public:
    SplitDivider(std::function<void(qreal)> drag, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void(qreal)> _drag;
    std::optional<qreal> _last;
};

} // namespace vantrel
