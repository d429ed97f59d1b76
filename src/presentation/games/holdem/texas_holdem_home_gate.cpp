/*
 * Keeps one window on either the start page or a table session, as TexasHoldemHomeGateState
 * decides. Start page actions go to that state, whose changed signal queues a rebuild; rebuildNow
 * then compares the state with the widgets it holds and creates, keeps or deletes the session.
 * Frames and device changes reach the state first and the live session second. A session that
 * ends, or closes without an exit callback, gets back through returnHome, queued on the event loop
 * so that the session is not deleted while its own code is still running.
 */
#include "presentation/games/holdem/texas_holdem_home_gate.h"

#include "platform/async.h"
#include "presentation/gamehub/game_invite_dialogs.h"
#include "presentation/games/holdem/texas_holdem_home_screen.h"
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"
#include "presentation/games/holdem/texas_holdem_strings.h"

#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

TexasHoldemHomeGate::TexasHoldemHomeGate(
    Dependencies dependencies, std::optional<TexasHoldemLanRoomAnnouncement> initialJoinRoom,
    std::function<void(bool)> onRoomActivityChanged, std::function<void()> onExit, QWidget *parent)
    : QWidget(parent), _dependencies(std::move(dependencies)), _onExit(std::move(onExit))
{
    setObjectName(u"texas-holdem-home-gate"_s);
    TexasHoldemHomeGateState::Inputs inputs;
    inputs.initialJoinRoom = std::move(initialJoinRoom);
    inputs.onRoomActivityChanged = std::move(onRoomActivityChanged);
    auto identity = _dependencies.identity;
    // The identity function is called again at each query, so an identity that loads later is
    // picked up; an unset function or a missing identity gives nullopt.
    inputs.localDeviceId = [identity]() -> std::optional<QString> {
        const auto current = identity ? identity() : std::nullopt;
        return current ? std::optional<QString>(current->id) : std::nullopt;
    };
    _state = new TexasHoldemHomeGateState(_dependencies.link, std::move(inputs), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TexasHoldemHomeScreen::Callbacks callbacks;
    callbacks.onCreateRoom = [this] { _state->createRoom(); };
    callbacks.onRefreshRooms = [this] { spawn(_state->refreshRoomFrames(), u"holdem rooms"_s); };
    callbacks.onJoinRoom = [this](const TexasHoldemLanRoomAnnouncement &room) {
        _state->joinRoom(room);
    };
    // May be empty: the start page then draws no close button.
    callbacks.onClose = _onExit;
    _home = new TexasHoldemHomeScreen(std::move(callbacks), this);
    layout->addWidget(_home);
    connect(_state, &TexasHoldemHomeGateState::changed, this,
            &TexasHoldemHomeGate::scheduleRebuild);
    // Runs directly, so the right page exists when the constructor returns. It needs _state and
    // _home, and with an initial room it already creates the session.
    rebuildNow();
}

void TexasHoldemHomeGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_started)
        return;
    _started = true;
    QPointer<TexasHoldemHomeGate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            self->_state->start();
    });
}

bool TexasHoldemHomeGate::hostsOtherDevices() const
{
    return _session && _session->state().hostsOtherDevices();
}

QCoro::Task<bool> TexasHoldemHomeGate::confirmClosingRoom()
{
    return confirmGameExit(this, GameExitConfirmation::texasHoldem);
}

QJsonObject TexasHoldemHomeGate::scenarioSummary() const
{
    QJsonObject summary;
    // Read from the widget, not from the state, so until a queued rebuild has run this still names
    // the page before it.
    summary[u"page"_s] = _session ? u"session"_s : u"home"_s;
    summary[u"rooms"_s] = int(_state->visibleRooms().size());
    if (const auto &notice = _state->notice())
        summary[u"notice"_s] = texasHoldemNoticeName(notice->notice);
    return summary;
}

void TexasHoldemHomeGate::handleFrame(const TexasHoldemLanFrame &envelope)
{
    // The state gets frames during a session too, which keeps its room list current for the way
    // back.
    _state->handleFrame(envelope);
    if (_session)
        _session->state().handleFrame(envelope);
}

void TexasHoldemHomeGate::handleDevicesChanged()
{
    _state->handleDevicesChanged();
    if (_session)
        _session->state().handleDevicesChanged();
}

void TexasHoldemHomeGate::scheduleRebuild()
{
    // Several changed signals before the timer fires, such as those of returnHome and of the pull
    // it starts, end in one rebuild.
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct rebuildNow call clears the flag, and the pass queued here then has nothing left
        // to do.
        if (_rebuildQueued)
            rebuildNow();
    });
}

void TexasHoldemHomeGate::closeSession()
{
    // Gone at once: its room closes before another session installs its own.
    delete _session.data();
    _session = nullptr;
    _sessionRoom.reset();
    // A deleted session can no longer signal that it left its table, so that is reported here.
    reportSeated(false);
}

void TexasHoldemHomeGate::endSession(std::optional<TexasHoldemStatus> notice)
{
    // The table this session was opened for is over for it: back to the
    // start page, which says why. The session asking goes once it returns.
    QPointer<TexasHoldemHomeGate> self(this);
    QTimer::singleShot(0, this, [self, notice] {
        // Checked again when the timer fires: by then the session may be gone, or replaced by one
        // that has not ended.
        if (self && self->_session && self->_session->state().hasEnded())
            self->_state->returnHome(notice);
    });
}

void TexasHoldemHomeGate::reportSeated(bool seated)
{
    // Only changes are passed on. The flag starts false, so closeSession on a plain start page
    // rebuild reports nothing.
    if (seated == _reportedSeated)
        return;
    _reportedSeated = seated;
    if (_dependencies.onSeatedAtOtherTable)
        _dependencies.onSeatedAtOtherTable(seated);
}

void TexasHoldemHomeGate::rebuildNow()
{
    _rebuildQueued = false;
    if (_state->showingSession()) {
        // An open session survives rebuilds as long as its room is the same, two empty rooms
        // included. A change from no room to an announced one replaces it.
        if (_session && _sessionRoom != _state->sessionRoom())
            closeSession();
        if (!_session) {
            // A copy, so the stored inputs stay free of this session's identity and room and can
            // serve the next one.
            TexasHoldemSessionState::Inputs inputs = _dependencies.sessionInputs;
            inputs.identity = _dependencies.identity ? _dependencies.identity() : std::nullopt;
            inputs.roomToJoin = _state->sessionRoom();
            _sessionRoom = _state->sessionRoom();
            QPointer<TexasHoldemHomeGate> self(this);
            std::function<void()> onClose = _onExit;
            // Without an exit callback, closing the table leads back to the start page; with one,
            // the table's close runs it instead.
            if (!onClose) {
                onClose = [self] {
                    // The session asking is removed by what it asks for.
                    QTimer::singleShot(0, self, [self] {
                        if (self)
                            self->_state->returnHome();
                    });
                };
            }
            _session = new TexasHoldemSessionGameScreen(_dependencies.link, std::move(inputs),
                                                        std::move(onClose), this);
            _session->setWindowExitAtTopLeft(_dependencies.windowExitAtTopLeft);
            TexasHoldemSessionState *sessionState = &_session->state();
            // The connection ends with its sender, so the captured pointer is valid whenever this
            // runs.
            connect(sessionState, &TexasHoldemSessionState::changed, this, [this, sessionState] {
                reportSeated(sessionState->isSeated());
                if (sessionState->hasEnded())
                    endSession(sessionState->status());
            });
            layout()->addWidget(_session);
        }
        _home->hide();
        _session->show();
        return;
    }
    closeSession();
    TexasHoldemHomeScreen::Model model;
    model.rooms = _state->visibleRooms();
    model.hasRemoteDevices = _state->hasRemoteDevices();
    model.refreshing = _state->refreshing();
    if (const auto &notice = _state->notice())
        model.notice = TexasHoldemStrings::of(this).status(*notice);
    _home->apply(model);
    _home->show();
}

} // namespace vantrel
