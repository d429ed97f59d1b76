/*
 * Draws one Hold'em session as a stack of pages under a client bar and hands what the user does
 * back to the session state. Controls call the state or its room host; the state answers with
 * changed(), and scheduleRebuild folds a burst of those into one rebuildNow, which re-reads the
 * state and picks the page. The lobby, waiting and snapshot pages are built up front, the host
 * table page only once the state has a table to show. The client bar is a single widget that moves
 * between the screen's own layout and the snapshot table's top bar.
 */
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

#include "platform/async.h"
#include "presentation/games/holdem/holdem_table_view.h"
#include "presentation/games/holdem/texas_holdem_host_lobby_screen.h"
#include "presentation/games/holdem/texas_holdem_lobby_parts.h"
#include "presentation/games/holdem/texas_holdem_phone_player_screen.h"
#include "presentation/games/holdem/texas_holdem_snapshot_player_screen.h"
#include "presentation/games/holdem/texas_holdem_strings.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/elided_label.h"
#include "presentation/kit/icons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The room password dialog: confirms only with text in the field.
class HoldemPasswordDialog : public QDialog
{
public:
    HoldemPasswordDialog(const QString &title, const QString &filled, QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(u"输入 "_s + title + u" 密码"_s);
        auto *column = new QVBoxLayout(this);
        column->addWidget(new QLabel(windowTitle(), this));
        column->addWidget(new QLabel(u"房间密码"_s, this));
        _field = new QLineEdit(filled, this);
        _field->setObjectName(u"texas-holdem-join-password-field"_s);
        _field->setEchoMode(QLineEdit::Password);
        _field->setStyleSheet(u"lineedit-password-character: 8226;"_s);
        column->addWidget(_field);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(u"取消"_s, this);
        auto *join = new QPushButton(u"加入"_s, this);
        join->setObjectName(u"texas-holdem-join-password-confirm"_s);
        join->setDefault(true);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(join);
        column->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(join, &QPushButton::clicked, this, &HoldemPasswordDialog::confirm);
        connect(_field, &QLineEdit::returnPressed, this, &HoldemPasswordDialog::confirm);
        _field->setFocus();
    }

    // Trimmed, so " ab " is handed on as "ab" and a field of spaces counts as empty.
    QString password() const { return _field->text().trimmed(); }

private:
    // With a blank field the click does nothing and the dialog stays open, so an accepted dialog
    // carries a password that is not empty.
    void confirm()
    {
        if (!password().isEmpty())
            accept();
    }

    QLineEdit *_field;
};

QString clientBarStyle()
{
    return u"#texas-holdem-client-bar { background: #101513; }"_s;
}

} // namespace

TexasHoldemSessionGameScreen::TexasHoldemSessionGameScreen(LanGameLink *link,
                                                           TexasHoldemSessionState::Inputs inputs,
                                                           std::function<void()> onClose,
                                                           QWidget *parent)
    : QWidget(parent), _onClose(std::move(onClose))
{
    setObjectName(u"texas-holdem-session-game-screen"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#texas-holdem-session-game-screen { background: black; }"_s);
    // A caller's own askPassword is kept; this default is filled in only when there is none. It
    // holds a guarded pointer to the screen and answers as if cancelled once the screen is gone.
    // The guard is read before the await, and title and filled are taken by value, so they last
    // while the dialog is open.
    if (!inputs.askPassword) {
        QPointer<TexasHoldemSessionGameScreen> self(this);
        inputs.askPassword = [self](QString title,
                                    QString filled) -> QCoro::Task<std::optional<QString>> {
            if (!self)
                co_return std::nullopt;
            auto asking = self->askPassword(title, filled);
            co_return co_await asking;
        };
    }
    // Must come after askPassword is settled, because inputs is moved away here.
    _state = new TexasHoldemSessionState(link, std::move(inputs), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _clientBar = new QWidget(this);
    _clientBar->setObjectName(u"texas-holdem-client-bar"_s);
    _clientBar->setAttribute(Qt::WA_StyledBackground);
    _clientBar->setStyleSheet(clientBarStyle());
    auto *bar = new QHBoxLayout(_clientBar);
    // The right margin keeps the leave button clear of the close button, which resizeEvent places
    // 12 from the edge at 40 wide: that takes 52, and 64 leaves a gap of 12. placeClientBar
    // restores the same numbers, so change both together.
    bar->setContentsMargins(60, 8, 64, 8);
    auto *network = new QLabel(_clientBar);
    network->setPixmap(makeIcon(IconKind::wifiFind, holdemlobby::lobbyGold(), 18).pixmap(18, 18));
    bar->addWidget(network);
    // One line, cut with an ellipsis where the bar is narrow.
    _clientStatus = new ElidedLabel(_clientBar);
    _clientStatus->setObjectName(u"texas-holdem-client-status"_s);
    QFont statusFont = _clientStatus->font();
    statusFont.setPixelSize(13);
    statusFont.setBold(true);
    _clientStatus->setFont(statusFont);
    _clientStatus->setStyleSheet(u"color: white; background: transparent;"_s);
    bar->addWidget(_clientStatus, 1);
    const TexasHoldemStrings strings = TexasHoldemStrings::of(this);
    _leave = new QPushButton(strings.leave(), _clientBar);
    _leave->setObjectName(u"texas-holdem-leave-room-button"_s);
    _leave->setIcon(makeIcon(IconKind::arrowBack, Qt::white, 16));
    _leave->setStyleSheet(u"QPushButton { color: white; background: rgba(255,255,255,24);"
                          " border-radius: 8px; padding: 4px 12px; }"
                          " QPushButton:focus { border: 2px solid #e2b95b; }"_s);
    // The status gives way; the button keeps its words whole.
    _leave->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only gives up the seat. The screen stays open, and its page changes when the state reports
    // the change.
    connect(_leave, &QPushButton::clicked, this, [this] { _state->leaveClientTable(); });
    bar->addWidget(_leave);
    layout->addWidget(_clientBar);

    _views = new QStackedWidget(this);
    layout->addWidget(_views, 1);
    // The setting callbacks write straight into the room host, and rebuildNow reads the same
    // values back through settings(), so the screen keeps no copy of them.
    TexasHoldemHostLobbyScreen::Callbacks lobby;
    lobby.onTableNameChanged = [this](const QString &text) { _state->host().setTableName(text); };
    lobby.onSeatCountChanged = [this](int count) { _state->host().setSeatCount(count); };
    lobby.onStartingStackChanged = [this](qint64 stack) { _state->host().setStartingStack(stack); };
    lobby.onSmallBlindChanged = [this](qint64 blind) { _state->host().setSmallBlind(blind); };
    lobby.onBigBlindChanged = [this](qint64 blind) { _state->host().setBigBlind(blind); };
    lobby.onFillEmptySeatsWithBotsChanged = [this](bool on) {
        _state->host().setFillEmptySeatsWithBots(on);
    };
    lobby.onRequirePasswordChanged = [this](bool on) { _state->host().setRequirePassword(on); };
    lobby.onPasswordChanged = [this](const QString &text) { _state->host().setRoomPassword(text); };
    // The callbacks return nothing, so refreshing and joining are handed to spawn instead of being
    // awaited; their outcome reaches the screen through the state's changed().
    lobby.onRefreshRooms = [this] { spawn(_state->refreshRoomFrames(), u"holdem refresh"_s); };
    lobby.onJoinRoom = [this](const TexasHoldemLanRoomAnnouncement &room) {
        spawn(_state->joinRoom(room), u"holdem join"_s);
    };
    lobby.onStart = [this] { _state->startHostTable(); };
    _lobby = new TexasHoldemHostLobbyScreen(std::move(lobby), _views);
    _views->addWidget(_lobby);
    _waiting = new TexasHoldemWaitingForStartScreen(_views);
    _views->addWidget(_waiting);
    TexasHoldemSnapshotPlayerScreen::Callbacks snapshot;
    snapshot.onAction = [this](const TexasHoldemAction &action) {
        _state->sendClientAction(action);
    };
    snapshot.onRequestNextHand = [this] { _state->sendNextHandRequest(); };
    snapshot.onBack = [this] { requestClose(); };
    _snapshot = new TexasHoldemSnapshotPlayerScreen(std::move(snapshot), _views);
    _views->addWidget(_snapshot);

    // Belongs to no layout: resizeEvent places it by hand so that it can float over the pages.
    _close = new QToolButton(this);
    _close->setObjectName(u"texas-holdem-close-button"_s);
    _close->setToolTip(u"返回聊天"_s);
    // It hides the window and keeps the table: the chat icon tells it from
    // the window's exit.
    _close->setIcon(makeIcon(IconKind::chatBubble, Qt::white, 20));
    _close->setFixedSize(40, 40);
    _close->setStyleSheet(u"QToolButton { background: rgba(0,0,0,130); border-radius: 20px; }"
                          " QToolButton:focus { border: 2px solid #e2b95b; }"_s);
    connect(_close, &QToolButton::clicked, this, [this] { requestClose(); });
    connect(_state, &TexasHoldemSessionState::changed, this,
            &TexasHoldemSessionGameScreen::scheduleRebuild);
    // Runs at once rather than queued, so the screen has its page before it is first shown. It
    // touches the bar, the pages and the close button, so it has to stay after all of them are
    // built.
    rebuildNow();
}

// The flag is kept as well as applied, because the host table page may not exist yet; rebuildNow
// reads it when it builds that page. An empty function stands for no back button.
void TexasHoldemSessionGameScreen::setWindowExitAtTopLeft(bool on)
{
    _windowExitAtTopLeft = on;
    const std::function<void()> back = on ? std::function<void()>() : [this] { requestClose(); };
    _snapshot->tableView()->topBar()->setOnBack(back);
    if (_hostTable)
        _hostTable->tableView()->topBar()->setOnBack(back);
}

void TexasHoldemSessionGameScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_started)
        return;
    // Set before the timer is queued, so that hiding and showing the screen again does not start a
    // second join.
    _started = true;
    // The room to join is joined once the screen is up.
    QPointer<TexasHoldemSessionGameScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->_state->start();
    });
}

void TexasHoldemSessionGameScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // For a screen 400 wide the button lands at x = 400 - 40 - 12 = 348.
    _close->move(width() - _close->width() - 12, 10);
    _close->raise();
}

// Leaves the session state alone, so a running table or a seat goes on; without a handler it does
// nothing.
void TexasHoldemSessionGameScreen::requestClose()
{
    if (_onClose)
        _onClose();
}

// Waits for the next turn of the event loop, so three changed() signals in a row cost one rebuild,
// which sees the state after the last of them.
void TexasHoldemSessionGameScreen::scheduleRebuild()
{
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call to rebuildNow clears the flag in the meantime, and the timer then has
        // nothing left to do.
        if (_rebuildQueued)
            rebuildNow();
    });
}

void TexasHoldemSessionGameScreen::rebuildNow()
{
    // Cleared first, so that a change raised while rebuilding queues another rebuild instead of
    // being lost.
    _rebuildQueued = false;
    const TexasHoldemSessionState &state = *_state;
    const auto view = state.view();
    const TexasHoldemStrings strings = TexasHoldemStrings::of(this);
    // Without a status each page falls back in its own way: the bar to the joined-table text, the
    // waiting screen to a notice chosen by view, and the lobby is given none.
    const std::optional<QString> status =
        state.status() ? std::optional(strings.status(*state.status())) : std::nullopt;
    _clientStatus->setFullText(status.value_or(strings.joinedNearbyTable()));
    _leave->setText(strings.leave());
    placeClientBar(view == TexasHoldemSessionState::View::snapshotTable);
    // Being seated covers both the waiting screen and the snapshot table. In the lobby and at the
    // host's own table there is no seat to leave, so the bar is hidden.
    _clientBar->setVisible(state.isSeated() || view == TexasHoldemSessionState::View::joining);
    switch (view) {
    case TexasHoldemSessionState::View::snapshotTable:
        // The snapshot can be dereferenced because view() answers snapshotTable only while the
        // client is seated and holds one.
        _snapshot->apply(*state.clientBinding().snapshot(), *state.clientBinding().ownPlayerId(),
                         state.awayPlayerIds());
        _snapshot->tableView()->topBar()->setRoom(state.tableRoom());
        _views->setCurrentWidget(_snapshot);
        break;
    case TexasHoldemSessionState::View::waitingForStart:
    case TexasHoldemSessionState::View::joining:
        _waiting->apply(status.value_or(strings.status(
            {view == TexasHoldemSessionState::View::joining ? TexasHoldemNotice::joining
                                                            : TexasHoldemNotice::seatedWaiting,
             {}})));
        _views->setCurrentWidget(_waiting);
        break;
    case TexasHoldemSessionState::View::hostTable:
        // The view follows the room host's started flag, but this page needs the table state,
        // which startHostTable creates only after the host has started. Until it exists the
        // current page stays. Later rebuilds reuse the page and only refresh its away players and
        // room.
        if (!_hostTable && state.hostTable()) {
            _hostTable = new TexasHoldemPhonePlayerScreen(
                *state.hostTable(),
                _windowExitAtTopLeft ? std::function<void()>() : [this] { requestClose(); },
                _views);
            _views->addWidget(_hostTable);
        }
        if (_hostTable) {
            _hostTable->setAwayPlayerIds(state.awayPlayerIds());
            _hostTable->tableView()->topBar()->setRoom(state.tableRoom());
            _views->setCurrentWidget(_hostTable);
        }
        break;
    case TexasHoldemSessionState::View::lobby: {
        // Filled from scratch on each rebuild. The title is the effective table name, while
        // tableName carries the setting as it stands.
        TexasHoldemHostLobbyScreen::Model model;
        model.title = state.effectiveTableName();
        model.hostName = state.hostName();
        model.statusMessage = status;
        model.nearbyRooms = state.visibleRooms();
        model.hasRemoteDevices = state.hasRemoteDevices();
        model.isRefreshingRooms = state.isRefreshingRooms();
        model.joiningHostDeviceId = state.pendingJoinHostDeviceId();
        model.joinedPlayerCount = state.joinedPlayerCount();
        const TexasHoldemLanRoomHost::Settings &settings = state.settings();
        model.tableName = settings.tableName;
        model.seatCount = settings.seatCount;
        model.startingStack = settings.startingStack;
        model.smallBlind = settings.smallBlind;
        model.bigBlind = settings.bigBlind;
        model.fillEmptySeatsWithBots = settings.fillEmptySeatsWithBots;
        model.requirePassword = settings.requirePassword;
        model.password = settings.roomPassword;
        _lobby->apply(model);
        _views->setCurrentWidget(_lobby);
        break;
    }
    }
    // A table has its own back button in its top bar, where this one would sit.
    _close->setVisible(_views->currentWidget() == _lobby || _views->currentWidget() == _waiting);
    // Putting the bar back into the screen's layout can reparent it, which stacks it above its
    // siblings, so the button is raised again.
    _close->raise();
}

void TexasHoldemSessionGameScreen::placeClientBar(bool inTableBar)
{
    // At a table the bar's status and leave button ride in the table's own
    // top bar, so the screen shows one bar; elsewhere the bar heads the screen.
    auto *screen = static_cast<QVBoxLayout *>(layout());
    if (inTableBar) {
        // The top bar brings its own spacing and background, so the margins that made room for the
        // close button and the bar's own style are dropped.
        _clientBar->layout()->setContentsMargins(0, 0, 0, 0);
        _clientBar->setStyleSheet(QString());
        // The callback gives the width the bar would like, measured on the full status text and
        // not on the shortened one. With an icon of 18, text of 200, a button of 90 and spacing of
        // 6 it asks for 18 + 200 + 90 + 2 * 6 + 4 = 324; three items have two gaps.
        _snapshot->tableView()->topBar()->setAccessory(_clientBar, [this] {
            // The whole status line, the icon and the leave button.
            const auto *bar = static_cast<QHBoxLayout *>(_clientBar->layout());
            return bar->itemAt(0)->sizeHint().width() +
                   _clientStatus->fontMetrics().horizontalAdvance(_clientStatus->fullText()) +
                   _leave->sizeHint().width() + 2 * bar->spacing() + 4;
        });
    } else if (screen->indexOf(_clientBar) < 0) {
        // Reached only when the bar is away from the screen's layout, so ordinary rebuilds skip
        // it. Index 0 puts the bar back above the pages.
        _clientBar->layout()->setContentsMargins(60, 8, 64, 8);
        _clientBar->setStyleSheet(clientBarStyle());
        screen->insertWidget(0, _clientBar);
    }
}

// Gives the trimmed password, or none when the dialog was cancelled or destroyed. Past the await
// it uses only locals and the guard, no member of the screen, because the screen may have gone by
// then.
QCoro::Task<std::optional<QString>> TexasHoldemSessionGameScreen::askPassword(QString title,
                                                                              QString filled)
{
    auto *dialog = new HoldemPasswordDialog(title, filled, this);
    // The dialog is a child of the screen and is deleted with it, even while it is being awaited;
    // the guard then reads null.
    QPointer<HoldemPasswordDialog> guard(dialog);
    const int result = co_await runDialog(dialog);
    if (!guard)
        co_return std::nullopt;
    // Copied out before the dialog is scheduled for deletion.
    const QString password = guard->password();
    guard->deleteLater();
    if (result != QDialog::Accepted || password.isEmpty())
        co_return std::nullopt;
    co_return password;
}

} // namespace vantrel
