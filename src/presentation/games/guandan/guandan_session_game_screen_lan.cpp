// The session screen's LAN half: the table's link to the other devices, the
// join of another device's table, and the voice room of the table it sits at.
#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/texts/guandan_strings.h"
#include <QLocale>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Both voice hooks below build their targets here, so starting a call and inviting to one describe
// a peer in the same way and in the order given.
QList<LanGroupCallInviteTarget> voiceTargets(const QList<GuandanVoiceRoomPeerPlan> &peers)
{
    QList<LanGroupCallInviteTarget> targets;
    for (const auto &peer : peers)
        targets.append({peer.device, peer.participant.id, peer.participant.displayName});
    return targets;
}

} // namespace

// Ties the controller now held in _controller to the seeds, the clock, the robot and the LAN
// session. A controller lacks all of these until this has run, so replaceController calls it for
// each new one. During first set-up _lan may still be null; setUpLan then hands the controller
// over itself.
void GuandanSessionGameScreen::attachController()
{
    _controller->setDealSeedSource(_services.dealSeeds);
    _controller->setClock([clock = _services.clock] { return clock->now(); });
    connect(_controller.get(), &GuandanSessionController::changed, this, [this] {
        if (_refreshQueued)
            return;
        // Folds nest and publish at every level: the screen reacts once the
        // outermost command has returned.
        _refreshQueued = true;
        // The queued call runs from the event loop, after the command has unwound. A command that
        // emits changed three times queues one call, because the flag drops the second and third.
        QMetaObject::invokeMethod(
            this, [this] { handleControllerChanged(); }, Qt::QueuedConnection);
    });
    _robot->setController(_controller.get());
    if (_lan)
        _lan->setController(_controller.get());
    // What happened before this controller came is never animated.
    if (_effects)
        _effects->markSeen(_controller->state().events);
}

// Does nothing for a device that already watches under this id, since a replacement would throw
// away the table state it holds.
void GuandanSessionGameScreen::becomeLocalSpectator(const QString &viewerId)
{
    const auto &state = _controller->state();
    if (state.role == GuandanParticipantRole::spectator && state.localViewerId == viewerId)
        return;
    replaceController(std::nullopt, GuandanParticipantRole::spectator, viewerId);
}

// A role and its ids are given to a controller at construction, so changing them means a new
// controller. The old one is disconnected before dispose, so that a signal raised while it shuts
// down does not reach the screen. References taken from its state() are dead once this returns.
void GuandanSessionGameScreen::replaceController(const std::optional<QString> &playerId,
                                                 GuandanParticipantRole role,
                                                 const std::optional<QString> &viewerId)
{
    _selectedCardIds.clear();
    _controller->disconnect(this);
    _controller->dispose();
    _controller = std::make_unique<GuandanSessionController>(playerId, role, viewerId);
    attachController();
}

// Chooses the link, fills in what the session needs from the screen, starts it, and then lets the
// application's signals feed it. With neither a given link nor an application controller, _lan
// stays null, which is why the other methods test it.
void GuandanSessionGameScreen::setUpLan()
{
    // A given link wins over the application's own. The same choice decides further down whether
    // the application's frames are connected.
    LanGameLink *link = _inputs.link;
    TransferAppController *app = _inputs.controller;
    if (!link && app)
        link = &app->gameLink(LanGame::guandan);
    if (!link)
        return;
    // The callbacks below can run after the application controller is gone, so they hold a guarded
    // pointer and test it at each call.
    const QPointer<TransferAppController> guardedApp(app);
    GuandanLanSession::Environment environment;
    environment.link = link;
    environment.identity = [this] { return identity(); };
    environment.instanceId =
        _inputs.instanceId.isEmpty() && app ? app->instanceId() : _inputs.instanceId;
    environment.clock = _services.clock;
    environment.robotDelay = _services.robotTurnDelay;
    if (app) {
        environment.refreshNearbyDevices = [guardedApp] {
            // The pointer is passed as a parameter and not captured: a coroutine keeps its
            // parameters in its own frame, while the captures would die with this temporary lambda
            // at the first suspension.
            return [](QPointer<TransferAppController> app) -> QCoro::Task<void> {
                if (app)
                    co_await app->refreshNearbyDevices();
            }(guardedApp);
        };
        // A controller that is still starting counts as ready too.
        environment.discoveryReady = [guardedApp] {
            return guardedApp && (guardedApp->isStarted() || guardedApp->isStarting());
        };
    }

    GuandanLanSession::Hooks hooks;
    // The lobby, the hosts or the places changed: a repaint, not the
    // feedback of a table change (an advert answering every advert heard
    // would have two hosts sending each other theirs without end).
    hooks.changed = [this] {
        // One repaint is queued for a burst of changes; handleLanChanged clears the flag.
        if (_lanRefreshQueued || _disposed)
            return;
        _lanRefreshQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { handleLanChanged(); }, Qt::QueuedConnection);
    };
    hooks.joinAccepted = [this](const GuandanParticipant &participant, const QString &roomId) {
        takeJoinedParticipant(participant, roomId);
    };
    hooks.notice = [this](const GuandanTableNotice &notice) { showNotice(notice); };
    // True while robots are switched on, and also while seats are still held by robots after the
    // switch is off.
    hooks.hasRobots = [this] { return _robotsEnabled || !_robotPlayerIds.isEmpty(); };
    hooks.startVoiceRoom = [this](const GuandanVoiceRoomPlan &plan) {
        const GuandanGroupCallAccess access = groupCallAccess();
        const auto active = access.call ? access.call() : std::nullopt;
        // A plan for the call already running is ignored, so a repeated plan does not start the
        // same call twice. An access without a start function also ends here.
        if ((active && active->callId == plan.callId) || !access.start)
            return;
        access.start(plan.callId, plan.localParticipant.id, plan.localParticipant.displayName,
                     plan.roomId, voiceTargets(plan.peers));
    };
    hooks.activeVoiceCall = [this] {
        const GuandanGroupCallAccess access = groupCallAccess();
        return access.call ? access.call() : std::nullopt;
    };
    hooks.inviteToVoiceRoom = [this](const QList<GuandanVoiceRoomPeerPlan> &peers) {
        if (const GuandanGroupCallAccess access = groupCallAccess(); access.invite)
            access.invite(voiceTargets(peers));
    };
    // The room id is passed on so that a call belonging to another room keeps running.
    hooks.leaveVoiceRoom = [this](const QString &roomId) {
        if (!_disposed)
            leaveTableVoiceCall(roomId);
    };
    hooks.tableClosed = [this](const QString &) {
        if (!_disposed)
            returnToLobby();
    };
    _lan = std::make_unique<GuandanLanSession>(std::move(environment), std::move(hooks));
    // The session gets its controller before it starts. Later replacements reach it through
    // attachController.
    _lan->setController(_controller.get());
    _lan->start();
    // With a given link the application's frames and device changes are not connected; whoever
    // gave the link has to feed the session.
    if (app && !_inputs.link) {
        connect(app, &TransferAppController::guandanFrames, this, [this](const auto &frame) {
            if (_lan)
                _lan->handleFrame(frame);
        });
        connect(app, &TransferAppController::changed, this, [this] {
            if (_lan)
                _lan->devicesChanged();
        });
    }
    // Asks all devices first, then by name the host this screen was opened for, if there is one.
    _lan->pullAll();
    if (_inputs.joinRoomHostDeviceId)
        _lan->pullDevice(*_inputs.joinRoomHostDeviceId);
}

// Shows a notice either as a plain message or, when it names a room to rebuild for, as a snack bar
// whose button makes a new identity and asks for that room again.
void GuandanSessionGameScreen::showNotice(const GuandanTableNotice &notice)
{
    if (_disposed)
        return;
    // A seat asked for that will not come is not taken later.
    if (notice.code == GuandanTableNotice::Code::joinRefused ||
        notice.code == GuandanTableNotice::Code::joinUnanswered ||
        notice.code == GuandanTableNotice::Code::hostUnreachable)
        forgetSeatAsked();
    const GuandanStrings strings(language());
    if (!notice.rebuildRoomId || notice.rebuildRoomId->isEmpty()) {
        showMessage(strings.notice(notice));
        return;
    }
    // The notice belongs to the window and may outlive this screen.
    SnackBarHost::of(this)->show(strings.notice(notice), strings.rebuildIdentity(),
                                 [self = QPointer(this), roomId = *notice.rebuildRoomId] {
                                     if (self)
                                         spawn(self->regenerateIdentityAndRetryJoin(roomId),
                                               u"Guandan identity rebuild"_s);
                                 });
}

// A given language wins. A settings code of blanks counts as unset because it is trimmed first,
// and then the system's name, such as zh_CN, is converted.
TransferLanguage GuandanSessionGameScreen::language() const
{
    if (_inputs.language)
        return *_inputs.language;
    // The settings' language, else the system's, as every other screen.
    if (_inputs.controller && !_inputs.controller->settings().languageCode.trimmed().isEmpty())
        return TransferLanguageCode::fromCode(_inputs.controller->settings().languageCode);
    return TransferLanguageCode::fromCode(QLocale::system().name());
}

void GuandanSessionGameScreen::handleLanChanged()
{
    // Cleared before the work, so that a change raised by the steps below queues another pass and
    // is not lost.
    _lanRefreshQueued = false;
    if (_disposed)
        return;
    // The join comes first because it can change the role and the table that the voice seat and
    // the repaint are then worked out from.
    maybeJoinHubRoom();
    syncVoiceRoomSeat();
    rebuild();
}

// Runs on each LAN change until the room the screen was opened for has been heard nearby, then
// asks for a seat there.
void GuandanSessionGameScreen::maybeJoinHubRoom()
{
    if (!_lan || !_inputs.joinRoomId)
        return;
    const QString roomId = *_inputs.joinRoomId;
    if (!_lan->nearbyRooms().contains(roomId))
        return;
    // Cleared before joining, so the request goes out once even though further changes follow. The
    // id was copied above because reset destroys the stored string.
    _inputs.joinRoomId.reset();
    joinLocalSeat(roomId);
}

// Ends in one of three ways: a seat already held is shown again, a missing password is asked for,
// or a request goes out. A table display takes no seat.
void GuandanSessionGameScreen::joinLocalSeat(const QString &roomId,
                                             const std::optional<QString> &password)
{
    if (!_lan || _controller->state().role == GuandanParticipantRole::tableDisplay)
        return;
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(true);
    // No new request is needed here. The host is asked for what this device may have missed, and
    // the phone surface is shown.
    if (_lan->hasLocalSeatInRoom(roomId)) {
        _lan->pullFromHost(roomId);
        _surface = GuandanGameSurface::phonePlayer;
        rebuild();
        return;
    }
    const GuandanOfflineRoom *room = _lan->nearbyRooms().find(roomId);
    // The test is whether a password was passed at all, so an empty one also skips the sheet. A
    // room not heard nearby has no known settings and goes straight to the request.
    if (!password && room && room->assistSettings.requiresPassword) {
        showJoinPasswordSheet(roomId, room->title);
        return;
    }
    requestLocalSeat(roomId, password);
}

void GuandanSessionGameScreen::showJoinPasswordSheet(const QString &roomId, const QString &title)
{
    if (_joinPasswordSheet)
        _joinPasswordSheet->close();
    _joinPasswordSheet = new GuandanJoinPasswordSheet(title, this);
    _joinPasswordSheet->setGeometry(rect());
    // Nothing goes out until a password is given; closing the sheet leaves
    // the table as it was.
    connect(_joinPasswordSheet, &GuandanJoinPasswordSheet::entered, this,
            [this, roomId](const QString &password) {
                // The seat may have come by another way while the sheet was open, and asking again
                // would clear the robots and the selection for nothing.
                if (!_disposed && _lan && !_lan->hasLocalSeatInRoom(roomId))
                    requestLocalSeat(roomId, password);
            });
    _joinPasswordSheet->show();
    _joinPasswordSheet->raise();
}

// Drops what belonged to the previous table and asks the host for a place. _lan must be set, as it
// is used here without a check. The role chosen is a proposal: the place counts once
// takeJoinedParticipant receives the accepted participant.
void GuandanSessionGameScreen::requestLocalSeat(const QString &roomId,
                                                const std::optional<QString> &password)
{
    // Moving to another room ends the old table's voice call; asking again for the same room keeps
    // it.
    if (const auto &state = _controller->state(); state.roomId != roomId)
        leaveTableVoiceCall(state.roomId);
    forgetSeatAsked();
    _robotsEnabled = false;
    _robotPlayerIds.clear();
    _selectedCardIds.clear();
    GuandanParticipant participant;
    // A free player id makes the request one for a seat. With none left, the device asks to watch,
    // under an id derived from its device id.
    if (const auto id = guandan_lan::availablePlayerId(_controller->state())) {
        selectLocalPlayerId(*id);
        participant = localParticipant();
    } else {
        const QString deviceId = identity() ? identity()->id : QString();
        participant.id = spectatorParticipantId(deviceId);
        participant.displayName = identity() ? identity()->name : u"游客"_s;
        participant.role = GuandanParticipantRole::spectator;
        becomeLocalSpectator(participant.id);
    }
    // A host that can't be reached is told as a notice.
    _lan->requestJoin(roomId, participant, password);
    rebuild();
}

// The room id is taken by value because the caller's string may be gone when the coroutine
// resumes. A failure at any step before the new identity arrives ends in one notice.
QCoro::Task<void> GuandanSessionGameScreen::regenerateIdentityAndRetryJoin(QString roomId)
{
    if (roomId.isEmpty())
        co_return;
    // This local copy lives in the coroutine frame, which keeps the lambda below and its captured
    // pointer alive while its own coroutine is awaited.
    auto regenerate = _services.regenerateIdentity;
    if (!regenerate && _inputs.controller) {
        regenerate = [app = QPointer(_inputs.controller)]() -> QCoro::Task<DeviceIdentity> {
            if (!app)
                throw StateError(u"Local identity is not ready yet."_s);
            co_return co_await app->regenerateIdentity();
        };
    }
    // The screen can be closed during the wait, so no member is touched after the await until this
    // pointer has been tested.
    QPointer self(this);
    std::optional<DeviceIdentity> fresh;
    try {
        if (!regenerate)
            throw StateError(u"Local identity is not ready yet."_s);
        fresh = co_await regenerate();
    } catch (const std::exception &error) {
        // The person is told in their words; the detail is for the log.
        qCWarning(lcVantrel).noquote() << "Guandan identity rebuild failed:" << errorText(error);
    }
    if (!self || _disposed)
        co_return;
    if (!fresh) {
        showNotice({.code = GuandanTableNotice::Code::identityRebuildFailed});
        co_return;
    }
    // Used while the application controller has none.
    _inputs.identity = *fresh;
    // The session learns of the new identity before the request, so that the join is made with it.
    // The password used lately for the room is passed along, which spares the person the password
    // sheet.
    if (_lan) {
        _lan->localIdentityReplaced();
        if (_lan->nearbyRooms().contains(roomId))
            requestLocalSeat(roomId, _lan->recentJoinPassword(roomId));
    }
    showNotice({.code = GuandanTableNotice::Code::identityRebuilt});
    rebuild();
}

// Receives the place the host accepted, which may differ from the one asked for. Robots are
// switched off first, since this device no longer fills the seats.
void GuandanSessionGameScreen::takeJoinedParticipant(const GuandanParticipant &participant,
                                                     const QString &roomId)
{
    _robotsEnabled = false;
    _robotPlayerIds.clear();
    if (participant.isPlayer()) {
        const auto &state = _controller->state();
        // Only the same place at the same table is kept; anything else, such
        // as a table left earlier with robots in the same player ids, starts
        // afresh from the host's log.
        const bool keep = state.roomId == roomId && state.localPlayerId == participant.id &&
                          state.participantById(participant.id).has_value();
        // What is kept has to be decided before this point, because replacing the controller
        // destroys the state referred to above.
        if (state.role != GuandanParticipantRole::player)
            replaceController(participant.id, GuandanParticipantRole::player);
        selectLocalPlayerId(participant.id);
        if (!keep)
            startTableAfresh();
    } else {
        // A device already watching under this id keeps its controller, so the room has to be
        // compared separately below.
        becomeLocalSpectator(participant.id);
        // A watcher of another table before keeps nothing of it.
        if (const auto &state = _controller->state(); state.roomId && state.roomId != roomId)
            startTableAfresh();
    }
    _surface = GuandanGameSurface::phonePlayer;
    rebuild();
}

// Empties the controller and everything outside it that is tied to the old table. Resetting the
// log alone would leave actions, delegations and pending events behind.
void GuandanSessionGameScreen::startTableAfresh()
{
    _controller->reset();
    // Automatic actions and delegation are keyed by player id (and sequence):
    // those of the old table would stand for turns and people at this one.
    _robot->forgetActions();
    _delegatedPlayerIds.clear();
    if (_lan)
        _lan->dropPendingEvents();
}

// Tells the application which room, host and devices belong to the voice room. Runs on each LAN
// change, so the answer follows the seats as people come and go.
void GuandanSessionGameScreen::syncVoiceRoomSeat()
{
    if (!_inputs.controller || !_lan)
        return;
    const auto &state = _controller->state();
    const bool seated = state.roomId && state.localPlayerId &&
                        state.participantById(*state.localPlayerId).has_value();
    // A room without a recorded host yields an empty string, which is treated like having no seat:
    // the voice room is withdrawn.
    const auto host = seated ? _lan->hostDeviceIdsByRoomId().value(*state.roomId) : QString();
    if (!seated || host.isEmpty()) {
        _inputs.controller->setGroupCallVoiceRoom(std::nullopt);
        return;
    }
    // The table's other players may connect to this device within its call.
    QStringList members;
    const auto local = identity() ? identity()->id : QString();
    // The host is passed separately and this device needs no entry for itself. With four devices
    // seated, say this one, the host, a player and a spectator, members holds just the player's.
    for (const auto &[device, participant] : _lan->seats().assignments()) {
        const auto player = state.participantById(participant);
        if (device != local && device != host && player && player->isPlayer())
            members.append(device);
    }
    _inputs.controller->setGroupCallVoiceRoom(
        TransferAppController::GroupCallVoiceRoom{*state.roomId, host, members});
}

} // namespace vantrel
