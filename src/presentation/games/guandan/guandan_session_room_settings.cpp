// The session screen's table controls: the top-right buttons, the room
// settings sheet with the changes it asks for, the group-call sheet, and the
// lobby's notices, which follow the application controller.
#include "application/guandan/guandan_lan_session.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_lobby_notices.h"
#include "presentation/games/guandan/guandan_phone_player.h"
#include "presentation/games/guandan/guandan_session_game_screen.h"
#include "presentation/games/guandan/guandan_table_buttons.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString toggleSound = u"assets/audio/guandan/ui_toggle.mp3"_s;
// A table's voice call is named after its room.
const QString tableVoiceCallPrefix = u"guandan-voice-"_s;

} // namespace

// Shows the buttons to a player on the phone surface and places them. Called again whenever the
// application controller changes, since the call shown on them may have changed.
void GuandanSessionGameScreen::applyTopRightControl()
{
    // The surface shown, which the person may have switched on the table.
    const bool shown = _table->surface() == GuandanGameSurface::phonePlayer &&
                       _controller->state().role == GuandanParticipantRole::player;
    _topRight->setVisible(shown);
    if (!shown)
        return;
    // Content and size are settled before the move, because the position is worked out from the
    // buttons' width and height.
    _topRight->apply(_soundMuteMode, activeGroupCall());
    _topRight->adjustSize();
    const bool landscape = width() > height();
    // Beside the window's own controls (a 36-pixel button 10 from the corner).
    const int right = landscape && _inputs.windowControlsAtTopRight ? 10 + 36 + 8 : 18;
    int top = landscape ? 12 : 58;
    // Upright, in the band the phone layout keeps under its top bar, clear of
    // the room facts below it.
    const QWidget *band = _table->phonePlayer()->uprightTopBand();
    // Centres the buttons in the band: a band 60 high and buttons 40 high give an offset of 10,
    // mapped to this screen's coordinates. A hidden or flat band leaves the fixed 58.
    if (!landscape && band->isVisibleTo(this) && band->height() > 0)
        top = band->mapTo(this, QPoint(0, (band->height() - _topRight->height()) / 2)).y();
    // In a landscape window 800 wide with window controls, buttons 100 wide start at 800 - 54 -
    // 100 = 646; without the controls the margin is 18 and they start at 682.
    _topRight->move(width() - right - _topRight->width(), top);
    _topRight->raise();
}

// Given functions win over the application's. With neither, the access comes back with its
// functions empty, so callers test each one before calling it.
GuandanGroupCallAccess GuandanSessionGameScreen::groupCallAccess() const
{
    if (_services.groupCall)
        return *_services.groupCall;
    GuandanGroupCallAccess access;
    if (!_inputs.controller)
        return access;
    // The functions may be kept by a sheet longer than the controller lives, so each tests this
    // guarded pointer when called.
    QPointer<TransferAppController> app = _inputs.controller;
    access.call = [app] { return app ? app->activeGroupCall() : std::nullopt; };
    access.setMuted = [app](bool muted) {
        if (app)
            spawn(app->setLanGroupCallMuted(muted), u"guandan call mute"_s);
    };
    access.leave = [app] {
        if (app)
            spawn(app->leaveLanGroupCall(), u"guandan call leave"_s);
    };
    access.start = [app](const QString &callId, const QString &participantId,
                         const std::optional<QString> &participantName, const QString &roomId,
                         const QList<LanGroupCallInviteTarget> &targets) {
        if (app)
            spawn(app->startLanGroupCall(callId, participantId, participantName, roomId, targets),
                  u"Guandan voice room start"_s);
    };
    access.invite = [app](const QList<LanGroupCallInviteTarget> &targets) {
        if (app)
            spawn(app->inviteToLanGroupCall(targets), u"Guandan voice room invite"_s);
    };
    return access;
}

// A call belongs to the room by its room id or by its name: for room r1, guandan-voice-r1 matches
// even with no room id set. An empty room matches nothing, otherwise calls without a room would
// all seem to be its own.
bool GuandanSessionGameScreen::isTableVoiceCall(const LanGroupCallSession &call,
                                                const QString &roomId)
{
    return !roomId.isEmpty() &&
           (call.roomId == roomId || call.callId == tableVoiceCallPrefix + roomId);
}

// The call as this table may show it, or nothing while the device is in another table's call.
std::optional<LanGroupCallSession> GuandanSessionGameScreen::activeGroupCall() const
{
    const GuandanGroupCallAccess access = groupCallAccess();
    auto call = access.call ? access.call() : std::nullopt;
    if (!call)
        return std::nullopt;
    // Another table's call is not shown over this one: its peers never sat here.
    const QString room = _controller->state().roomId.value_or(QString());
    // A room id on the call decides by itself. Without one, the name does: at r1, guandan-voice-r2
    // is hidden, while a call without the table prefix is shown. With no table open, a call with
    // the prefix is hidden too.
    const bool otherTable =
        call->roomId.isEmpty()
            ? call->callId.startsWith(tableVoiceCallPrefix) && !isTableVoiceCall(*call, room)
            : call->roomId != room;
    if (otherTable)
        return std::nullopt;
    return call;
}

// Leaves the call if it belongs to the given room, and does nothing for no room or another room's
// call.
void GuandanSessionGameScreen::leaveTableVoiceCall(const std::optional<QString> &roomId)
{
    if (!roomId)
        return;
    // Reads the call directly and not through activeGroupCall, which would hide it when the room
    // to leave is no longer the current one.
    const GuandanGroupCallAccess access = groupCallAccess();
    const auto call = access.call ? access.call() : std::nullopt;
    if (call && isTableVoiceCall(*call, *roomId) && access.leave)
        access.leave();
}

// Brings the parts that mirror the application controller up to date. It needs _inputs.controller,
// which is used here without a check.
void GuandanSessionGameScreen::handleAppControllerChanged()
{
    if (_disposed)
        return;
    applyTopRightControl();
    if (_groupCallSheet)
        _groupCallSheet->refresh();
    _lobbyNotices->apply(_inputs.controller->localNetworkWarning());
}

void GuandanSessionGameScreen::showGroupCallStatus()
{
    // Without a call to show, or with the sheet already open, there is nothing to do.
    if (!activeGroupCall() || _groupCallSheet)
        return;
    GuandanGroupCallAccess access = groupCallAccess();
    // The sheet follows this table's call only.
    access.call = [self = QPointer(this)] { return self ? self->activeGroupCall() : std::nullopt; };
    _groupCallSheet = new GuandanGroupCallSheet(std::move(access), this);
    _groupCallSheet->setGeometry(rect());
    _groupCallSheet->show();
    _groupCallSheet->raise();
    _groupCallSheet->setFocus();
}

// Room settings ---------------------------------------------------------------

bool GuandanSessionGameScreen::canManageCurrentRoom() const
{
    const auto &state = _controller->state();
    if (!state.roomId)
        return false;
    // Before the device has an identity there is nothing to compare with a host, so an open table
    // counts as its own.
    const auto current = identity();
    if (!current)
        return true;
    // A recorded host settles the question either way; the seat rule below is not tried after it.
    if (const auto host = _hostDeviceIdsByRoomId.constFind(*state.roomId);
        host != _hostDeviceIdsByRoomId.constEnd())
        return *host == current->id;
    // No host recorded: only a table this device sits at counts as its own.
    return state.localPlayerId && state.participantById(*state.localPlayerId).has_value();
}

// Built anew from the controller at each call. The sheet gets it through a function, so it can ask
// again after a change.
GuandanRoomSettingsView GuandanSessionGameScreen::roomSettingsView() const
{
    const auto &state = _controller->state();
    GuandanRoomSettingsView view;
    view.canManage = canManageCurrentRoom();
    view.title = guandanRoomTitleForState(state);
    view.settings = state.assistSettings;
    for (const auto &participant : state.participants) {
        if (participant.role == GuandanParticipantRole::spectator)
            view.spectators.append({participant.id, guandanDisplayName(participant)});
    }
    if (state.localPlayerId) {
        // The map goes from viewer to the owners whose hands they see, and is read backwards here:
        // with v1 seeing p1 and p2, and v2 seeing p2, local player p1 gets just v1.
        for (const auto &[viewer, owners] : state.handVisibilityByViewerId) {
            if (owners.contains(*state.localPlayerId))
                view.viewersSeeingLocalHand.insert(viewer);
        }
    }
    return view;
}

void GuandanSessionGameScreen::showRoomSettings()
{
    if (_roomSettingsSheet)
        return;
    GuandanRoomSettingsActions actions;
    actions.view = [this] { return roomSettingsView(); };
    actions.save = [this](const QString &title, const GuandanRoomAssistSettings &settings,
                          const QString &password) { saveRoomOptions(title, settings, password); };
    actions.setLocked = [this](bool on) { setRoomLocked(on); };
    actions.setAllowSpectators = [this](bool on) { setRoomAllowSpectators(on); };
    actions.setHandVisible = [this](const QString &viewer, bool on) {
        setSpectatorHandVisibility(viewer, on);
    };
    _roomSettingsSheet = new GuandanRoomSettingsSheet(_roomPassword, std::move(actions), this);
    _roomSettingsSheet->setGeometry(rect());
    _roomSettingsSheet->show();
    _roomSettingsSheet->raise();
    _roomSettingsSheet->setFocus();
}

// Applies everything the sheet can save. The right to manage is checked again because it may have
// gone while the sheet was open.
void GuandanSessionGameScreen::saveRoomOptions(const QString &title,
                                               const GuandanRoomAssistSettings &settings,
                                               const QString &password)
{
    if (!canManageCurrentRoom())
        return;
    const QString roomPassword = normalizeRoomPassword(password);
    // The normalised password is what counts, so input that normalises to nothing is refused here,
    // before any setting has changed.
    if (settings.requiresPassword && roomPassword.isEmpty()) {
        showMessage(u"请先设置房间密码"_s);
        return;
    }
    // The password is not among the settings handed over here; the screen keeps it and passes it
    // to the LAN session separately.
    _controller->changeLocalRoomSettings(settings, normalizeRoomTitle(title));
    _roomPassword = settings.requiresPassword ? roomPassword : QString();
    // The host checks joins against the password the room has now.
    if (_lan)
        _lan->setRoomPassword(_roomPassword);
    // The draft follows the saved values. A robot count of 5 becomes 3, and 0 switches robots off.
    _draft.password = _roomPassword;
    _draft.requiresPassword = settings.requiresPassword;
    _draft.robotCount = std::clamp(settings.robotCount, 0, 3);
    _robotsEnabled = _draft.robotCount > 0;
    playUiSound(toggleSound);
    // Comes last, once the settings and the robot switch it may depend on are in place.
    maybeAutoSeedSinglePlayerRoom();
}

// Names the lock alone, leaving the other settings to copyWith.
void GuandanSessionGameScreen::setRoomLocked(bool value)
{
    changeRoomAdmission({.isLocked = value});
}

void GuandanSessionGameScreen::setRoomAllowSpectators(bool value)
{
    changeRoomAdmission({.allowSpectators = value});
}

// Shared path of the two switches. Locking a table that is already locked returns without a new
// settings change and without a sound.
void GuandanSessionGameScreen::changeRoomAdmission(const GuandanRoomAssistSettings::Changes &change)
{
    const auto &settings = _controller->state().assistSettings;
    const auto changed = settings.copyWith(change);
    // The robot count is clamped on the way, which alone is no change.
    if (!canManageCurrentRoom() || (changed.isLocked == settings.isLocked &&
                                    changed.allowSpectators == settings.allowSpectators))
        return;
    // No title: the table keeps its own.
    _controller->changeLocalRoomSettings(changed);
    playUiSound(toggleSound);
}

void GuandanSessionGameScreen::setSpectatorHandVisibility(const QString &viewerId, bool visible)
{
    // A refusal by the controller becomes a message. Errors of other types pass through to the
    // caller.
    try {
        _controller->setLocalHandVisibleToViewer(visible, viewerId);
    } catch (const StateError &) {
        showMessage(u"暂时不能设置游客看牌"_s);
    }
}

} // namespace vantrel
