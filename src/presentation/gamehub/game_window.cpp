/*
 * Hosts one game screen and puts window controls around it to suit the presentation. The
 * constructor makes the screen or its placeholder; present() stores the presentation and actions,
 * then rebuildChrome() replaces the control row and resize handle and ends in place(), which sets
 * the geometry of the window's children. A resize runs place() alone. Drags on a floating window
 * become steps handed to the move or resize action, so the owner of those actions changes the
 * geometry. The minimised chip and the split divider report their drags in the same way.
 */
#include "presentation/gamehub/game_window.h"

#include "presentation/gamehub/game_home_strings.h"
#include "presentation/kit/focus_outline.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Shared by place(), paintEvent() and mousePressEvent(), so the painted bar, the top of the screen
// and the area that starts a move stay the same height.
constexpr int titleBarHeight = 44;
const QColor chromeAccent = QColor::fromRgba(0xFFF2C14E);

// What a game with no screen in this build shows.
QWidget *unavailableScreen(const GameScreenContext &context, const QString &message,
                           QWidget *parent)
{
    const GameHomeStrings strings(context.language);
    auto *screen = new QWidget(parent);
    screen->setObjectName(u"game-unavailable-screen"_s);
    auto *column = new QVBoxLayout(screen);
    column->addStretch(1);
    auto *icon = new QLabel(screen);
    icon->setPixmap(makeIcon(IconKind::gamepad, chromeAccent, 48).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *text = new QLabel(screen);
    // Plain text keeps Qt from reading a caller's message as rich text, so characters such as "<"
    // show as they are.
    text->setTextFormat(Qt::PlainText);
    text->setText(message.isEmpty() ? strings.gameNotAvailableYet() : message);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(u"color:white;font-size:18px;font-weight:600;"_s);
    column->addWidget(text);
    auto *back = new QPushButton(strings.back(), screen);
    back->setObjectName(u"game-unavailable-back"_s);
    back->setIcon(makeIcon(IconKind::arrowBack, QColor::fromRgba(0xFF1B1405), 18));
    back->setMinimumHeight(40);
    back->setStyleSheet(
        u"QPushButton{background:%1;color:#1B1405;border:none;border-radius:12px;"
        u"padding:0 18px;font-weight:600;outline:none;}"
        u"QPushButton[focusOutline=true]{border:2px solid white;}"_s.arg(chromeAccent.name()));
    // Copied out because `context` is a reference that need not outlive this call, while the click
    // comes later.
    const auto close = context.requestClose;
    QObject::connect(back, &QPushButton::clicked, screen, [close] {
        if (close)
            close();
    });
    column->addSpacing(16);
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch(1);
    return screen;
}

// The radius of 18 is half the fixed 36, which makes the button a circle. It shows only an icon,
// so the tooltip doubles as its accessible name.
QToolButton *roundControl(IconKind icon, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(makeIcon(icon, Qt::white, 20));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        u"QToolButton{background:rgba(0,0,0,128);border:none;border-radius:18px;}"
        u"QToolButton:hover{background:rgba(0,0,0,190);}"
        u"QToolButton[focusOutline=true]{border:2px solid %1;}"_s.arg(chromeAccent.name()));
    return button;
}

} // namespace

GameWindow::GameWindow(const QString &gameId, const GameScreenContext &context, QWidget *parent,
                       const QString &unavailableText)
    : QWidget(parent), _gameId(gameId)
{
    setObjectName(gameId + u"-game-window"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    // A non-empty text skips the registry altogether, even for an id that has a factory.
    if (unavailableText.isEmpty()) {
        if (const GameScreenFactory factory = gameScreenFactory(gameId))
            _screen = factory(context, this);
    }
    // Reached with a custom text, with an unregistered id and also when a factory returns null, so
    // `_screen` is set from here on.
    if (!_screen) {
        _placeholder = true;
        _screen = unavailableScreen(context, unavailableText, this);
    }
    // No actions are set yet, so this makes no controls and only places the screen.
    rebuildChrome();
}

// Needs `_controls` and its layout to exist already, so it is called only while rebuildChrome()
// fills a new row. Buttons stand from left to right in the order of the calls.
QToolButton *GameWindow::controlButton(int icon, const QString &tooltip,
                                       std::function<void()> action)
{
    QToolButton *button = roundControl(IconKind(icon), tooltip, _controls);
    // The connection holds its own copy of the action. An action that calls present() replaces
    // `_actions`, and the function being run must not be destroyed by that.
    connect(button, &QToolButton::clicked, this, [action] { action(); });
    _controls->layout()->addWidget(button);
    return button;
}

void GameWindow::present(Presentation presentation, bool compact, Actions actions,
                         const QString &chromeTitle)
{
    // Compared before the members are overwritten. A repeated call with the same form keeps an
    // opened row open, while a change of form folds it back to the reveal button.
    if (presentation != _presentation || compact != _compact)
        _controlsShown = false;
    _presentation = presentation;
    _compact = compact;
    // The whole set is replaced, not merged: an action left empty in this call loses its control
    // even if an earlier call had set it.
    _actions = std::move(actions);
    _title = chromeTitle;
    // Only this game is renamed by presentation; others keep the name from the constructor.
    // `compact` makes a difference only to the full-window name.
    if (_gameId == u"guandan"_s) {
        setObjectName(presentation == Presentation::floating    ? u"guandan-floating-window"_s
                      : presentation == Presentation::splitPane ? u"guandan-split-pane"_s
                      : compact ? u"guandan-mobile-fullscreen-window"_s
                                : u"guandan-fullscreen"_s);
    }
    rebuildChrome();
}

void GameWindow::setCornerExit(std::function<void()> exitGame)
{
    // The button is made once but its handler reads this member at each click, so a later call
    // changes what the button does without connecting it twice. With an empty function a click
    // does nothing.
    _cornerExitAction = std::move(exitGame);
    if (!_cornerExit) {
        _cornerExit = roundControl(IconKind::close, u"退出游戏"_s, this);
        _cornerExit->setObjectName(_gameId == u"texas_holdem"_s
                                       ? u"texas-holdem-exit-game-button"_s
                                       : QString(_gameId + u"-exit-game-button"_s));
        connect(_cornerExit, &QToolButton::clicked, this, [this] {
            if (_cornerExitAction)
                _cornerExitAction();
        });
    }
    place();
}

void GameWindow::rebuildChrome()
{
    // The row may be replaced from inside one of its own buttons' handlers.
    for (QWidget *old : {_controls, _resizeHandle}) {
        if (old) {
            // deleteLater() waits for the event loop, so without hiding the old row would stay
            // visible together with the new one until then.
            old->hide();
            old->deleteLater();
        }
    }
    // Cleared so that place() and paintEvent() do not use widgets that are waiting for deletion.
    _controls = nullptr;
    _resizeHandle = nullptr;
    const Actions &a = _actions;
    // Only these three actions bring the row into being. With just `split` or `toFullWindow` set
    // there is no row, and those controls do not appear.
    const bool anyControl = a.minimize || a.backToChat || a.exitGame;
    if (anyControl) {
        _controls = new QWidget(this);
        auto *row = new QHBoxLayout(_controls);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Folded, the row holds a single button that sets the flag and builds the row again;
        // unfolded, it ends with the button that undoes this.
        if (!_controlsShown) {
            QToolButton *reveal =
                controlButton(int(IconKind::moreHoriz), u"显示窗口控制"_s, [this] {
                    _controlsShown = true;
                    rebuildChrome();
                });
            reveal->setObjectName(_presentation == Presentation::floating
                                      ? u"guandan-window-controls-reveal"_s
                                      : u"guandan-overlay-controls-reveal"_s);
        } else {
            // "guandan-window-exit" and the like: the game's key before the control's.
            const QString prefix = QString(_gameId).replace(u'_', u'-') + u"-window-"_s;
            const auto key = [&prefix](const QString &control) { return prefix + control; };
            const bool floating = _presentation == Presentation::floating;
            const bool pane = _presentation == Presentation::splitPane;
            // The next four controls are the ways from one presentation to another. A pane offers
            // floating and full window, a floating window offers split and full window, and a full
            // window offers split and leaving. Each also needs its action set.
            if (pane && a.toFloating)
                controlButton(int(IconKind::openInNew), u"浮动游戏窗口"_s, a.toFloating)
                    ->setObjectName(key(u"float"_s));
            if (!pane && a.split)
                controlButton(int(IconKind::screen), u"游戏分屏"_s, a.split)
                    ->setObjectName(key(u"split"_s));
            if ((floating || pane) && a.toFullWindow)
                controlButton(int(IconKind::zoomIn), u"全屏游戏"_s, a.toFullWindow)
                    ->setObjectName(key(u"full-window"_s));
            if (!floating && !pane && a.leaveFullWindow)
                controlButton(int(IconKind::zoomOut), u"退出全屏游戏"_s, a.leaveFullWindow)
                    ->setObjectName(key(u"leave-full-window"_s));
            if (a.minimize) {
                controlButton(int(IconKind::expandMore),
                              _compact && !floating && !pane ? u"缩小游戏页面"_s
                                                             : u"最小化游戏窗口"_s,
                              a.minimize)
                    ->setObjectName(key(u"minimize"_s));
            }
            if (a.backToChat)
                controlButton(int(IconKind::chatBubble), u"返回聊天"_s, a.backToChat)
                    ->setObjectName(key(u"back-to-chat"_s));
            if (a.exitGame)
                controlButton(int(IconKind::close), u"退出游戏"_s, a.exitGame)
                    ->setObjectName(key(u"exit"_s));
            controlButton(int(IconKind::expandLess), u"隐藏窗口控制"_s, [this] {
                _controlsShown = false;
                rebuildChrome();
            })->setObjectName(key(u"hide-controls"_s));
        }
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        _controls->show();
    }
    if (_presentation == Presentation::floating && a.resize) {
        _resizeHandle = new QWidget(this);
        _resizeHandle->setObjectName(u"guandan-floating-resize-handle"_s);
        _resizeHandle->setCursor(Qt::SizeFDiagCursor);
        _resizeHandle->setFixedSize(28, 28);
        // The handle takes no mouse events itself; mousePressEvent() decides by position whether a
        // press starts a resize. Its 28-pixel corner must therefore match the size set here and
        // the offset in place().
        _resizeHandle->setAttribute(Qt::WA_TransparentForMouseEvents);
        _resizeHandle->show();
    }
    // Comes last because it positions the widgets just made. The repaint then brings in the title
    // bar or its absence, and a new title.
    place();
    update();
}

// Gives the screen what the chrome leaves over and stacks the chrome above it. Safe to repeat,
// since everything is derived from the current size, presentation and row.
void GameWindow::place()
{
    const bool floating = _presentation == Presentation::floating;
    int top = floating ? titleBarHeight : 0;
    if (_controls) {
        // The row must have its final size first, because both its right alignment and its
        // vertical place are computed from it.
        _controls->adjustSize();
        // A row 36 high stands at (44 - 36) / 2 = 4 in the floating title bar and at 10 otherwise.
        // Unfolded outside floating, it moves the top of the screen to 10 + 36 + 6 = 52; folded,
        // it overlaps the screen, which keeps its full height.
        const int y = floating ? (titleBarHeight - _controls->height()) / 2 : 10;
        _controls->move(width() - 10 - _controls->width(), y);
        _controls->raise();
        // Revealed over the screen, the row would hide the buttons of its top
        // bar: it takes a band of its own above the screen while it shows.
        if (!floating && _controlsShown)
            top = y + _controls->height() + 6;
    }
    // The height is held at zero or more for a window shorter than the band above the screen.
    if (_screen)
        _screen->setGeometry(0, top, width(), std::max(0, height() - top));
    if (_resizeHandle) {
        _resizeHandle->move(width() - 28, height() - 28);
        _resizeHandle->raise();
    }
    if (_cornerExit) {
        _cornerExit->move(10, 10);
        // Raised last, so it lies above the control row where a narrow window makes them meet.
        _cornerExit->raise();
    }
}

void GameWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void GameWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (_presentation != Presentation::floating)
        return;
    painter.fillRect(QRect(0, 0, width(), titleBarHeight), QColor::fromRgba(0xFF1A1F27));
    paintIcon(painter, IconKind::gamepad, QRectF(12, 11, 22, 22), chromeAccent);
    QFont font = Theme::font(TextStyle::title);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(44, 0, width() / 2, titleBarHeight), Qt::AlignVCenter, _title);
    if (_resizeHandle) {
        painter.setPen(QPen(QColor(255, 255, 255, 120), 2));
        for (int i = 1; i <= 3; ++i)
            painter.drawLine(width() - 6 * i - 4, height() - 4, width() - 4, height() - 6 * i - 4);
    }
}

void GameWindow::mousePressEvent(QMouseEvent *event)
{
    if (_presentation != Presentation::floating || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    const bool onBar = at.y() < titleBarHeight;
    // Where a very small window makes bar and corner overlap, the corner wins, since this value
    // alone chooses between resizing and moving.
    const bool onHandle = at.x() >= width() - 28 && at.y() >= height() - 28;
    if (onBar || onHandle) {
        // Global coordinates, because the window may move under the pointer during the drag and
        // its local positions would shift with it.
        _dragFrom = event->globalPosition();
        setProperty("resizing", onHandle);
    }
}

void GameWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragFrom)
        return QWidget::mouseMoveEvent(event);
    // Each step runs from the previous event, not from the press, so the receiver adds them up:
    // moves to 5 and then 12 pixels give steps of 5 and 7.
    const QPointF step = event->globalPosition() - *_dragFrom;
    _dragFrom = event->globalPosition();
    const auto &action = property("resizing").toBool() ? _actions.resize : _actions.move;
    if (action)
        action(step);
}

void GameWindow::mouseReleaseEvent(QMouseEvent *event)
{
    _dragFrom.reset();
    QWidget::mouseReleaseEvent(event);
}

MinimizedGameChip::MinimizedGameChip(const QString &title, bool compact,
                                     std::function<void()> restore,
                                     std::function<void(QPointF)> drag, QWidget *parent)
    : QWidget(parent), _title(title), _compact(compact), _restore(std::move(restore)),
      _drag(std::move(drag))
{
    setObjectName(u"guandan-minimized-window"_s);
    // Lets Tab as well as a click give the chip focus, which keyPressEvent() depends on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    if (!compact)
        setToolTip(u"打开游戏窗口"_s);
}

void MinimizedGameChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel because the 2-wide focus pen is centred on the edge and its outer half
    // would otherwise be cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(showsFocusOutline(this) ? QPen(Theme::brand(), 2)
                                           : QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(_compact ? QColor::fromRgba(0xFF1A1F27) : chromeAccent);
    // Half the height gives the button fully rounded ends: a chip 56 high has a box of 54 and a
    // radius of 27.
    const qreal radius = _compact ? 16 : box.height() / 2;
    painter.drawRoundedRect(box, radius, radius);
    const QColor ink = _compact ? Qt::white : QColor::fromRgba(0xFF1B1405);
    if (_compact) {
        paintIcon(painter, IconKind::gamepad, QRectF(14, 14, 24, 24), chromeAccent);
        painter.setPen(ink);
        painter.setFont(Theme::font(TextStyle::title));
        painter.drawText(QRectF(44, 10, width() - 52, 32), Qt::AlignVCenter, _title);
        painter.setFont(Theme::font(TextStyle::small));
        painter.setPen(QColor(255, 255, 255, 170));
        painter.drawText(QRectF(14, 46, width() - 24, 30), Qt::AlignVCenter, u"点按回到全屏"_s);
        return;
    }
    paintIcon(painter, IconKind::gamepad, QRectF(18, (height() - 24) / 2.0, 24, 24), ink);
    painter.setPen(ink);
    painter.setFont(Theme::font(TextStyle::title));
    painter.drawText(QRectF(50, 0, width() - 58, height()), Qt::AlignVCenter, _title);
}

void MinimizedGameChip::mousePressEvent(QMouseEvent *event)
{
    _last = event->globalPosition();
    _dragged = false;
}

void MinimizedGameChip::mouseMoveEvent(QMouseEvent *event)
{
    if (!_last)
        return;
    const QPointF step = event->globalPosition() - *_last;
    _last = event->globalPosition();
    // Any movement at all turns the press into a drag, and moving back does not undo it. A press
    // that goes 3 pixels right and 3 back restores nothing.
    if (step.manhattanLength() > 0)
        _dragged = true;
    if (_drag)
        _drag(step);
}

void MinimizedGameChip::mouseReleaseEvent(QMouseEvent *)
{
    // Judged before `_last` is cleared, since a release without a press must not count as a tap.
    // The press is over by the time the callback runs.
    const bool tapped = _last && !_dragged;
    _last.reset();
    if (tapped && _restore)
        _restore();
}

void MinimizedGameChip::keyPressEvent(QKeyEvent *event)
{
    // The keyboard's counterpart of a tap. Other keys, and these when there is no restore action,
    // go on to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space) &&
        _restore) {
        _restore();
        return;
    }
    QWidget::keyPressEvent(event);
}

SplitDivider::SplitDivider(std::function<void(qreal)> drag, QWidget *parent)
    : QWidget(parent), _drag(std::move(drag))
{
    setObjectName(u"guandan-split-divider"_s);
    setCursor(Qt::SplitHCursor);
    // Must equal splitDividerWidth in game_window_geometry.h, which the split calculations
    // subtract from the row.
    setFixedWidth(12);
}

void SplitDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0xFF111418));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    // The grip is 2 wide at 5, which centres it in the 12-wide strip (5 + 2 + 5).
    painter.drawRoundedRect(QRectF(5, height() / 2.0 - 24, 2, 48), 1, 1);
}

void SplitDivider::mousePressEvent(QMouseEvent *event)
{
    // Kept in global coordinates because the divider itself may move as the split changes. Only
    // the horizontal part matters.
    _last = event->globalPosition().x();
}

void SplitDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!_last)
        return;
    const qreal step = event->globalPosition().x() - *_last;
    _last = event->globalPosition().x();
    if (_drag)
        _drag(step);
}

void SplitDivider::mouseReleaseEvent(QMouseEvent *)
{
    _last.reset();
}

} // namespace vantrel
