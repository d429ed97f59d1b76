/*
 * Runs one Guandan screen: it owns the session controller, robot, sounds, effects and the optional
 * LAN session, and joins them to the table widget. Clicks go through guarded callbacks into the
 * controller; handleControllerChanged() settles seats, robots and the turn timer before rebuild()
 * pushes a fresh snapshot to the widgets. Fields such as _selectedCardIds, _delegatedPlayerIds and
 * _surface are held here and reach the table through rebuild(), so code that changes them calls it
 * afterwards. Leaving a room clears them, and the destructor leaves a LAN table before it takes
 * the parts down.
 */
#include "presentation/games/guandan/guandan_session_game_screen.h"

#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "presentation/games/guandan/guandan_create_room_sheet.h"
#include "presentation/games/guandan/guandan_effect_items.h"
#include "presentation/games/guandan/guandan_effect_queue.h"
#include "presentation/games/guandan/guandan_effects_preview.h"
#include "presentation/games/guandan/guandan_game_screen.h"
#include "presentation/games/guandan/guandan_lobby_notices.h"
#include "presentation/games/guandan/guandan_robot_ids.h"
#include "presentation/games/guandan/guandan_session_hints.h"
#include "presentation/games/guandan/guandan_sound_mode_sheet.h"
#include "presentation/games/guandan/guandan_table_buttons.h"
#include "presentation/games/guandan/guandan_table_toast.h"
#include "presentation/kit/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QString soundRoot = u"assets/audio/guandan/"_s;

// Builds the asset path from a bare name: "ui_toggle" becomes assets/audio/guandan/ui_toggle.mp3.
QString sound(const char *name)
{
    return soundRoot + QString::fromLatin1(name) + u".mp3"_s;
}

// The position in this list is the index into guandanSeats, so both must keep the same order:
// "player-3" is index 2 and gets guandanSeats[2]. An id outside the four, such as a spectator's,
// has no seat.
std::optional<GuandanSeat> seatForPlayerId(const QString &id)
{
    static const QStringList ids = {u"player-1"_s, u"player-2"_s, u"player-3"_s, u"player-4"_s};
    const qsizetype index = ids.indexOf(id);
    if (index < 0)
        return std::nullopt;
    return guandanSeats[size_t(index)];
}

// The player id, and so the seat (south), of a table's host.
const QString hostPlayerId = u"player-3"_s;

QString defaultNameForPlayerId(const QString &id)
{
    return guandanDefaultPlayerName(id).value_or(id);
}

} // namespace

// The order of construction matters. The controller comes first because the effects, the replay
// and snapshot() read it, and the replay must exist before the table, whose first snapshot asks it
// for the round and step. The LAN session comes last, so callbacks made earlier test _lan when
// they run.
GuandanSessionGameScreen::GuandanSessionGameScreen(GuandanSessionScreenInputs inputs,
                                                   GuandanSessionScreenServices services,
                                                   QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs)), _services(std::move(services))
{
    setObjectName(u"guandan-session-screen"_s);
    // Both defaults are filled in before the robot is built, because it is handed the clock and
    // the delay at that point.
    if (!_services.clock)
        _services.clock = Clock::system();
    if (!_services.robotTurnDelay)
        _services.robotTurnDelay = GuandanTableRobot::randomDelay;
    _robot = std::make_unique<GuandanTableRobot>(_services.clock, _services.robotTurnDelay);

    _controller = std::make_unique<GuandanSessionController>(_selectedPlayerId,
                                                             GuandanParticipantRole::player);
    _effects = std::make_unique<GuandanEffectQueue>(_services.clock, [this] { rebuild(); });
    attachController();

    // The state is fetched through _controller at each call and not captured once, so the replay
    // follows when replaceController() puts another controller in place.
    _replay = std::make_unique<GuandanRoundReplay>(
        _services.clock, [this]() -> const GuandanSessionState & { return _controller->state(); },
        [this] { rebuild(); });

    // The table shows its bottom accessory whenever it has one, so the panel
    // sits in a holder that measures nothing while the panel is hidden.
    auto *bottomHolder = new QWidget;
    auto *holderLayout = new QHBoxLayout(bottomHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    _delegationPanel = new QWidget;
    _delegationPanel->setObjectName(u"guandan-delegation-panel"_s);
    _delegationPanel->setAttribute(Qt::WA_StyledBackground);
    _delegationPanel->setStyleSheet(
        u"#guandan-delegation-panel { background: rgba(8, 32, 24, 230); border-radius: 12px; }"
        "QLabel { color: white; font-weight: bold; }"
        "QPushButton { background: white; color: #00264A; border-radius: 8px;"
        " padding: 6px 14px; font-weight: bold; }"_s);
    auto *panelLayout = new QHBoxLayout(_delegationPanel);
    panelLayout->setContentsMargins(16, 8, 8, 8);
    panelLayout->setSpacing(12);
    panelLayout->addWidget(new QLabel(u"机器人托管中"_s));
    auto *cancel = new QPushButton(u"取消托管"_s);
    cancel->setObjectName(u"guandan-cancel-delegation-button"_s);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelLocalDelegation(); });
    panelLayout->addWidget(cancel);
    _delegationPanel->setVisible(false);
    holderLayout->addStretch();
    holderLayout->addWidget(_delegationPanel);
    holderLayout->addStretch();

    // A person's action runs from a button's slot: whatever it meets there is
    // told as a refusal and never ends the program.
    const auto guarded = [this](auto action) {
        // The action is copied into the callback, since the local lambda it came from is gone when
        // the button is pressed. The inner reference capture is fine because runAction() calls it
        // before returning.
        return [this, action](const auto &...args) { runAction([&] { action(args...); }); };
    };
    GuandanGameScreenCallbacks callbacks;
    callbacks.onCreateRoom = guarded([this] { showCreateRoomSettings(); });
    callbacks.onLeaveLocalRoom = guarded([this] { leaveLocalRoom(); });
    // Asked at the moment of leaving: _lan does not exist yet here, and whether other devices are
    // hosted changes during play.
    callbacks.leaveClosesTable = [this] { return _lan && _lan->hostsOtherDevices(); };
    callbacks.onJoinLocalSeat =
        guarded([this](const GuandanLobbyRoom &room) { joinLocalSeat(room.id); });
    callbacks.onMarkReady = guarded([this] { markLocalReadyIfJoined(); });
    callbacks.onPlayCards = guarded([this](const QList<GuandanCard> &cards) { playCards(cards); });
    callbacks.onPass = guarded([this] { passLocalTurn(); });
    callbacks.onHint = guarded([this] { showLocalHint(); });
    callbacks.onSelectedCardIdsChanged = [this](const QStringList &ids) {
        setSelectedCardIds(ids);
    };
    callbacks.onCardSelectionSound = [this] {
        if (_sounds)
            spawn(_sounds->playCardSelect(), u"guandan card sound"_s);
    };
    callbacks.onChangeSeat = guarded([this](GuandanSeat seat) { changeLocalSeat(seat); });
    callbacks.onOpenEffectsDebug = guarded([this] { openEffectsPreview(); });
    callbacks.onMinimize = _inputs.onMinimize;
    callbacks.onStartNextRound = guarded([this] { startNextRoundFromSettlement(); });
    callbacks.onEndGame = guarded([this] { endGameFromSettlement(); });
    callbacks.onShowLatestRoundArchive = guarded([this] { showLatestRoundArchive(); });
    callbacks.onClearRoundReplay = [this] { _replay->clear(); };
    GuandanSessionAccessoryActions accessoryActions;
    accessoryActions.toggleDelegation = guarded([this] { toggleLocalDelegation(); });
    accessoryActions.playBanter = guarded([this](const QString &id) { playBanterPhrase(id); });
    accessoryActions.setVoicePack = guarded([this](GuandanVoicePack pack) { setVoicePack(pack); });
    accessoryActions.assignTeammate = guarded([this](const QString &id) { assignTeammate(id); });
    accessoryActions.assignRandomTeammate = guarded([this] { assignRandomTeammate(); });
    _accessory = new GuandanSessionAccessory(std::move(accessoryActions));

    GuandanAccessories accessories;
    _lobbyNotices = new GuandanLobbyNotices;
    accessories.lobby = _lobbyNotices;
    accessories.game = _accessory;
    // Wide in landscape for a player, the only role this screen takes.
    accessories.wideGameLayout = true;
    accessories.bottom = bottomHolder;
    // Upright, the top-right buttons float in a band of their own.
    accessories.uprightTopBand = 42;
    // The window's controls: a 36-pixel button 10 from the corner.
    accessories.topRightCorner = _inputs.windowControlsAtTopRight ? 10 + 36 : 0;
    _table = new GuandanGameScreen(snapshot(), _surface, std::move(callbacks), accessories, this);
    connect(_table, &GuandanGameScreen::surfaceChanged, this, [this] { applyTopRightControl(); });

    if (_services.makeSounds)
        _sounds = _services.makeSounds(_soundMuteMode);
    _toast = new GuandanTableToast(_services.clock, this);
    _toast->hide();
    GuandanSessionFeedbackHooks feedback;
    feedback.clock = _services.clock;
    // A getter and not the object, because setSoundMuteMode() replaces _sounds while the feedback
    // lives on.
    feedback.sounds = [this] { return _sounds; };
    feedback.localVoicePack = [this] { return selectedVoicePack(); };
    feedback.toast = [this](const QString &text) { showTableToast(text); };
    _feedback = std::make_unique<GuandanSessionFeedback>(std::move(feedback));
    _feedback->start(_controller->state());
    _topRight = new GuandanTopRightControls(this);
    connect(_topRight, &GuandanTopRightControls::soundModeRequested, this,
            [this] { showSoundMuteModePicker(); });
    connect(_topRight, &GuandanTopRightControls::roomSettingsRequested, this,
            [this] { showRoomSettings(); });
    connect(_topRight, &GuandanTopRightControls::groupCallRequested, this,
            [this] { showGroupCallStatus(); });
    if (_inputs.controller) {
        connect(_inputs.controller, &TransferAppController::changed, this,
                [this] { handleAppControllerChanged(); });
        _lobbyNotices->apply(_inputs.controller->localNetworkWarning());
    }
    applyTopRightControl();

    syncTurnTimeoutTimer();
    setUpLan();
    if (_inputs.requestedRoomId && !_inputs.requestedRoomId->trimmed().isEmpty()) {
        // Queued so that the room is opened from the event loop, after the constructor has
        // returned. With this screen as the context object, Qt drops the call if the screen is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QString id = _inputs.requestedRoomId->trimmed();
                // By the time the queued call runs the controller may already hold the requested
                // room; creating it again would wipe that table.
                if (_controller->state().roomId != id)
                    createLocalRoom(_inputs.requestedRoomTitle, std::nullopt, std::nullopt, id);
            },
            Qt::QueuedConnection);
    }
}

GuandanSessionGameScreen::~GuandanSessionGameScreen()
{
    // Raised first, so that rebuild(), showMessage() and the other methods that test it return
    // early if a step below reaches them.
    _disposed = true;
    // A copy, because leaving changes the controller's own state while the room and participant
    // ids are still needed below.
    const auto state = _controller->state();
    leaveTableVoiceCall(state.roomId);
    if (_lan && state.roomId && state.role != GuandanParticipantRole::tableDisplay) {
        // A closed screen leaves its table as the leave button does (the
        // host's robot takes the seat mid-round), and a table hosted here
        // closes for everyone: nothing hosts it any more.
        _controller->disconnect(this);
        // A watcher is known by the viewer id and a player by the player id, and the one that
        // applies must still be among the participants to be taken out.
        const auto local = state.role == GuandanParticipantRole::spectator ? state.localViewerId
                                                                           : state.localPlayerId;
        if (local && state.participantById(*local)) {
            _lan->localPlayerLeaving();
            _controller->leaveLocalParticipant(*local);
            // Sends what the leave has queued while the LAN session still exists; it is closed and
            // reset just after.
            _controller->flushOutbound();
        }
        _lan->closeHostedRoom(*state.roomId);
    }
    if (_lan && _inputs.controller)
        _inputs.controller->setGroupCallVoiceRoom(std::nullopt);
    _lan.reset();
    // Needed a second time for the paths that skipped the LAN branch above, so that dispose()
    // cannot signal into a half-destroyed screen.
    _controller->disconnect(this);
    _effects->dispose();
    _turnTimeoutTimer.reset();
    _robot->stop();
    if (_sounds)
        spawn(_sounds->dispose(), u"guandan sounds"_s);
    _controller->dispose();
}

// The app controller's identity wins over the one passed in, and it is read anew at each call, so
// a later change of name or avatar reaches the next snapshot.
std::optional<DeviceIdentity> GuandanSessionGameScreen::identity() const
{
    if (_inputs.controller && _inputs.controller->identity())
        return _inputs.controller->identity();
    return _inputs.identity;
}

// Collects what the controller's state does not hold: the selection, delegation, replay position,
// LAN rooms and this device's identity. guandanSnapshotFromState() combines it with the state, so
// a new piece of screen state that the table should show has to be added here.
GuandanSnapshotInputs GuandanSessionGameScreen::snapshotInputs() const
{
    GuandanSnapshotInputs inputs;
    inputs.surface = _surface;
    inputs.selectedCardIds = _selectedCardIds;
    inputs.delegatedPlayerIds = _delegatedPlayerIds;
    inputs.robotPlayerIds = _robotPlayerIds;
    inputs.hostDeviceIdsByRoomId = _hostDeviceIdsByRoomId;
    inputs.replayRoundNumber = _replay->roundNumber();
    inputs.replayStepIndex = _replay->stepIndex();
    inputs.replayAutoPlaying = _replay->isAutoPlaying();
    inputs.historySheetOpen = _replay->isSheetOpen();
    if (_lan) {
        for (const QString &id : _lan->awayPlayerIds())
            inputs.awayPlayerIds.insert(id);
        // The host's robot plays the seats of devices that went away.
        if (const auto *host = _lan->host())
            inputs.robotPlayerIds.unite(host->fillIn().robots());
        // Inserted over the hosts noted locally: for a room id known to both, the LAN session's
        // entry replaces the one from createLocalRoom().
        const auto hosts = _lan->hostDeviceIdsByRoomId();
        for (auto at = hosts.cbegin(); at != hosts.cend(); ++at)
            inputs.hostDeviceIdsByRoomId.insert(at.key(), at.value());
        for (const auto &[id, room] : _lan->nearbyRooms()) {
            GuandanLobbyRoom lobby;
            lobby.id = room.id;
            lobby.title = room.title;
            lobby.hostName = room.hostName;
            lobby.levelLabel = room.levelLabel;
            lobby.statusLabel = room.statusLabel;
            lobby.playerCount = room.playerCount;
            lobby.capacity = room.capacity;
            lobby.allowHints = room.assistSettings.allowHints;
            lobby.allowCardCounting = room.assistSettings.allowCardCounting;
            lobby.allowStrangers = room.assistSettings.allowStrangers;
            lobby.requiresPassword = room.assistSettings.requiresPassword;
            lobby.robotCount = room.assistSettings.robotCount;
            lobby.joinChallengeNonce = room.joinChallengeNonce;
            inputs.nearbyRoomsById.insert(id, lobby);
        }
    }
    // The invited table shows while this device waits for its host.
    if (const auto &fallback = _inputs.joinRoomFallback;
        fallback && _inputs.joinRoomId == fallback->id &&
        !inputs.nearbyRoomsById.contains(fallback->id))
        inputs.nearbyRoomsById.insert(fallback->id, *fallback);
    if (const auto id = identity()) {
        inputs.localDeviceId = id->id;
        inputs.localDeviceName = id->name;
        inputs.localAvatarPath = id->avatarImagePath;
    }
    return inputs;
}

GuandanGameSnapshot GuandanSessionGameScreen::snapshot() const
{
    return guandanSnapshotFromState(_controller->state(), snapshotInputs());
}

QString GuandanSessionGameScreen::message() const
{
    return SnackBarHost::of(const_cast<GuandanSessionGameScreen *>(this))->currentText();
}

void GuandanSessionGameScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The table lays its accessory out at its own resize: the accessory
    // takes its new shape first.
    applyAccessory();
    _table->setGeometry(rect());
    applyTopRightControl();
    // The sheets cover the whole screen.
    _toast->cover();
    for (auto *sheet : findChildren<GuandanBottomSheet *>(Qt::FindDirectChildrenOnly)) {
        sheet->setGeometry(rect());
        sheet->raise();
    }
    if (_effectsPreview)
        _effectsPreview->setGeometry(rect());
}

GuandanEffectsPreview *GuandanSessionGameScreen::effectsPreview() const
{
    return _effectsPreview;
}

void GuandanSessionGameScreen::openEffectsPreview()
{
    // Only one preview at a time. Once the page is gone the pointer has to read as null, or it
    // could not be opened again.
    if (_effectsPreview)
        return;
    // A page of its own over the table: its own sounds and staged table,
    // nothing shared with the running game.
    _effectsPreview = new GuandanEffectsPreview(
        [this] {
            // The page asks to be closed from within its own code, so it is deleted later, once
            // that call has returned.
            if (_effectsPreview)
                _effectsPreview->deleteLater();
        },
        {}, this);
    _effectsPreview->setTopRightCorner(_inputs.windowControlsAtTopRight ? 10 + 36 : 0);
    _effectsPreview->setGeometry(rect());
    _effectsPreview->show();
    _effectsPreview->raise();
}

// Pushes the complete current state to the widgets and keeps no record of what changed, so it can
// be called after any change and more than once. It reads the controller and the fields and never
// issues a game command, which is why handleControllerChanged() can end with it.
void GuandanSessionGameScreen::rebuild()
{
    if (_disposed)
        return;
    const auto state = _controller->state();
    _delegationPanel->setVisible(state.localPlayerId &&
                                 _delegatedPlayerIds.contains(*state.localPlayerId));
    // Comes before the table's apply(), as in resizeEvent(), so the table lays out an accessory
    // that already has its new shape.
    applyAccessory();
    // The saved choice holds from the next frame on.
    if (_inputs.controller)
        guandan_effects::setReducedMotion(_inputs.controller->settings().guandanReducedMotion);
    _table->apply(snapshot(), _surface);
    _table->setEffectCues(_effects->visualCue(), _effects->interactionCue());
    applyTopRightControl();
    if (_roomSettingsSheet)
        _roomSettingsSheet->refresh();
    // The preview is a page over the table and has to stay in front after the widgets beneath were
    // refreshed.
    if (_effectsPreview)
        _effectsPreview->raise();
}

void GuandanSessionGameScreen::showSoundMuteModePicker()
{
    auto *sheet = new GuandanSoundModeSheet(_soundMuteMode, this);
    sheet->setGeometry(rect());
    connect(sheet, &GuandanSoundModeSheet::chosen, this,
            [this](GuandanSoundMuteMode mode) { setSoundMuteMode(mode); });
    sheet->show();
    sheet->raise();
    sheet->setFocus();
}

void GuandanSessionGameScreen::setSoundMuteMode(GuandanSoundMuteMode mode)
{
    if (mode == _soundMuteMode)
        return;
    _soundMuteMode = mode;
    rebuild();
    // Every later sound obeys the new mode: the sounds are made anew for it.
    if (_sounds)
        spawn(_sounds->dispose(), u"guandan sounds"_s);
    // The toggle sound below goes to the new object, so it already obeys the chosen mode. Without
    // a makeSounds service _sounds becomes null and playUiSound() does nothing.
    _sounds = _services.makeSounds ? _services.makeSounds(mode) : nullptr;
    playUiSound(sound("ui_toggle"));
}

// Derives the accessory's model afresh from the controller's state, the delegation set and this
// widget's size. It runs on every resize as well as every rebuild, because both layout flags
// depend on the size.
void GuandanSessionGameScreen::applyAccessory()
{
    const auto &state = _controller->state();
    GuandanSessionAccessoryModel model;
    model.hasLocalPlayer =
        state.role == GuandanParticipantRole::player && state.localPlayerId.has_value();
    // Measured on this widget and not on the display: 900 by 600 is landscape, while an exact
    // square of 600 by 600 counts as portrait.
    model.landscape = width() > height();
    model.narrow = width() < 520;
    model.delegated = state.localPlayerId && _delegatedPlayerIds.contains(*state.localPlayerId);
    model.voicePack = selectedVoicePack();
    // The list stays empty unless a team choice is open, and that hides the panel. The local
    // player is left out, so four players give three candidates.
    if (guandanNeedsTeamChoice(state)) {
        for (const auto &player : state.players()) {
            if (player.id != state.localPlayerId)
                model.teammateCandidates.append({player.id, guandanDisplayName(player)});
        }
    }
    _accessory->apply(model);
}

// The success sound depends on attempt() returning true; a refusal has already made its own sound
// and message there.
void GuandanSessionGameScreen::assignTeammate(const QString &playerId)
{
    if (attempt([&] { _controller->assignLocalTeammate(playerId); }, sound("invalid_play"),
                u"暂时不能选择队友"_s))
        playUiSound(sound("team_assigned"));
}

void GuandanSessionGameScreen::assignRandomTeammate()
{
    if (attempt([this] { _controller->assignRandomLocalTeammate(); }, sound("invalid_play"),
                u"暂时不能随机分队"_s))
        playUiSound(sound("team_assigned"));
}

// The first answer wins: the pack picked on this screen, then the saved setting if its id is still
// recognised, then the pack the sound context gives this player among the participants. Without a
// local player there is nothing to look up, so vivi stands.
GuandanVoicePack GuandanSessionGameScreen::selectedVoicePack() const
{
    if (_voicePack)
        return *_voicePack;
    if (_inputs.controller) {
        if (const auto saved =
                guandanVoicePackFromId(_inputs.controller->settings().guandanVoicePackId))
            return *saved;
    }
    const auto &state = _controller->state();
    if (!state.localPlayerId)
        return GuandanVoicePack::vivi;
    GuandanSoundContext context;
    context.participants = state.participants;
    return context.voicePackForPlayer(*state.localPlayerId);
}

void GuandanSessionGameScreen::showTableToast(const QString &text)
{
    if (!_disposed)
        _toast->show(text);
}

void GuandanSessionGameScreen::setVoicePack(GuandanVoicePack pack)
{
    // Kept on the screen because the setting below is saved by a spawned task; until that
    // finishes, selectedVoicePack() would still read the old value.
    _voicePack = pack;
    playUiSound(GuandanAudioAssets::voicePhraseAsset(pack, u"rank_ace"_s));
    if (_inputs.controller)
        spawn(_inputs.controller->updateGuandanVoicePackId(guandanVoicePackId(pack)),
              u"guandan voice pack"_s);
    rebuild();
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(true);
}

// A refused phrase gets only a sound. Catching StateError here keeps it from runAction(), which
// would add a message and a log entry.
void GuandanSessionGameScreen::playBanterPhrase(const QString &phraseId)
{
    try {
        _controller->playLocalBanterPhrase(phraseId);
    } catch (const StateError &) {
        playUiSound(sound("cannot_beat"));
    }
}

// Everything that may change the controller or the fields comes before rebuild(), so one pass
// shows the combined result. Seats and robots are settled first, because the timer and the robot's
// play depend on who sits where and whose turn it is.
void GuandanSessionGameScreen::handleControllerChanged()
{
    // Lowered before the steps below, since several of them send commands to the controller and
    // may bring about a further change.
    _refreshQueued = false;
    if (_disposed)
        return;
    maybeJoinHubRoom();
    takeSeatAsked();
    syncVoiceRoomSeat();
    notifyRoomActivity();
    if (_robotsEnabled)
        maybeAutoSeedSinglePlayerRoom();
    syncTurnTimeoutTimer();
    maybeAutoPlayTurn();
    _effects->queueNew(_controller->state().events);
    _feedback->handle(_controller->state());
    rebuild();
}

// A room id and a player id are not enough to count as active: the player must also be among the
// participants, so an id kept from an earlier table reports false.
void GuandanSessionGameScreen::notifyRoomActivity()
{
    if (!_inputs.onRoomActivityChanged)
        return;
    const auto &state = _controller->state();
    _inputs.onRoomActivityChanged(state.roomId && state.localPlayerId &&
                                  state.participantById(*state.localPlayerId).has_value());
}

void GuandanSessionGameScreen::playUiSound(const QString &assetPath)
{
    if (_sounds)
        spawn(_sounds->playAsset(assetPath), u"guandan sound"_s);
}

void GuandanSessionGameScreen::showMessage(const QString &text)
{
    if (_disposed)
        return;
    showSnackBar(this, text);
}

// The outer net for button actions. It takes any standard exception, logs it and shows one general
// message, while attempt() deals with the expected StateError closer to the command and with a
// fitting text.
void GuandanSessionGameScreen::runAction(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "Guandan action failed:" << errorText(error);
        playUiSound(sound("invalid_play"));
        showMessage(u"暂时不能完成这个操作"_s);
    }
}

// Returns whether the command went through, so callers clear the selection or play a success sound
// only then. Exceptions other than StateError pass on to the caller, for guarded callbacks up to
// runAction().
bool GuandanSessionGameScreen::attempt(const std::function<void()> &command,
                                       const QString &soundPath, const QString &text)
{
    try {
        command();
        return true;
    } catch (const StateError &) {
        playUiSound(soundPath);
        showMessage(text);
        return false;
    }
}

// Participants ---------------------------------------------------------------

QString GuandanSessionGameScreen::spectatorParticipantId(const QString &deviceId)
{
    return GuandanLanSeats::spectatorIdFor(deviceId);
}

GuandanParticipant GuandanSessionGameScreen::participantForPlayerId(const QString &id, bool isRobot)
{
    GuandanParticipant participant;
    participant.id = id;
    participant.displayName = defaultNameForPlayerId(id);
    participant.seat = seatForPlayerId(id);
    participant.isRobot = isRobot;
    return participant;
}

// The seat follows from the player id and not from the seat held now, so someone who moved is
// described at the id's own seat. Without an identity the default name for the id stays.
GuandanParticipant GuandanSessionGameScreen::localParticipant() const
{
    const QString id = _controller->state().localPlayerId.value_or(_selectedPlayerId);
    const auto current = identity();
    if (!current)
        return participantForPlayerId(id, false);
    GuandanParticipant participant =
        participantForPlayerId(id, false).withSeat(seatForPlayerId(id));
    participant.displayName = current->name;
    return participant;
}

void GuandanSessionGameScreen::selectLocalPlayerId(const QString &id)
{
    // Both ids have to match before the work is skipped: askForPlayersPlace() changes
    // _selectedPlayerId without telling the controller, so the two can differ.
    if (id == _selectedPlayerId && _controller->state().localPlayerId == id)
        return;
    // The selected cards belonged to the former player's hand.
    _selectedCardIds.clear();
    _selectedPlayerId = id;
    _controller->setLocalPlayerId(id);
}

// A blank title becomes the default one, and a longer one is cut: 30 characters keep the first 24.
// The trim comes first, so leading spaces do not use up the limit.
QString GuandanSessionGameScreen::normalizeRoomTitle(const QString &text)
{
    const QString title = text.trimmed();
    return title.isEmpty() ? u"附近掼蛋"_s : title.left(24);
}

QString GuandanSessionGameScreen::normalizeRoomPassword(const QString &text)
{
    return text.trimmed().left(32);
}

// Room -----------------------------------------------------------------------

void GuandanSessionGameScreen::createLocalRoom(
    const std::optional<QString> &title, const std::optional<GuandanRoomAssistSettings> &given,
    const std::optional<QString> &password, const std::optional<QString> &requestedRoomId)
{
    if (_controller->state().role == GuandanParticipantRole::tableDisplay)
        return;
    // A missing title or password is taken from the draft even when the caller supplies settings;
    // the three fall back independently.
    const QString roomTitle = normalizeRoomTitle(title.value_or(_draft.title));
    GuandanRoomAssistSettings settings;
    if (given) {
        settings = *given;
    } else {
        // The one switch for strangers decides three settings. When it is off, strangers and
        // spectators are both refused and the room is locked.
        settings.allowHints = _draft.allowHints;
        settings.allowCardCounting = _draft.allowCardCounting;
        settings.allowStrangers = _draft.allowStrangers;
        settings.allowSpectators = _draft.allowStrangers;
        settings.isLocked = !_draft.allowStrangers;
        settings.requiresPassword = _draft.requiresPassword;
        settings.robotCount = _draft.robotCount;
    }
    // The host takes one of four seats, so three robots are the most that fit: 5 becomes 3 and -1
    // becomes 0.
    settings.robotCount = std::clamp(settings.robotCount, 0, 3);
    const QString roomPassword = normalizeRoomPassword(password.value_or(_draft.password));
    // Checked before anything is torn down, so a refusal leaves the present table as it was.
    if (settings.requiresPassword && roomPassword.isEmpty()) {
        showMessage(u"请先设置房间密码"_s);
        return;
    }
    // Opening a table ends watching another.
    leaveWatchedTable();
    // Copied after leaveWatchedTable(), which may have replaced the controller, and before the
    // reset below, which would lose the old room and player ids.
    const auto state = _controller->state();
    const bool seated =
        state.localPlayerId && state.participantById(*state.localPlayerId).has_value();
    if (seated)
        leaveTableVoiceCall(state.roomId);

    _robotsEnabled = settings.robotCount > 0;
    _draft.robotCount = settings.robotCount;
    _draft.requiresPassword = settings.requiresPassword;
    // A password typed for a room that does not require one is dropped here, so it neither stays
    // in the draft nor reaches roomCreated().
    _draft.password = settings.requiresPassword ? roomPassword : QString();
    _roomPassword = _draft.password;
    _robotPlayerIds.clear();
    _robot->forgetActions();
    _selectedCardIds.clear();
    _delegatedPlayerIds.clear();
    // Both marks belong to a single table. Left standing, they would keep the new one from getting
    // its robots and its teams.
    _autofillDone = false;
    _singlePlayerLineupSettled = false;

    // Nothing of the table before stays, and the new table's host sits at
    // south under the host's player id, whatever place it held there.
    if (seated)
        _controller->leaveLocalParticipant(*state.localPlayerId);
    // The reset follows the leave, since leaving needs the old room and participants in the state.
    _controller->reset();
    if (_controller->state().localPlayerId != hostPlayerId)
        selectLocalPlayerId(hostPlayerId);
    _controller->createLocalRoom(settings, localParticipant(), requestedRoomId, roomTitle);
    if (const auto current = identity(); current && _controller->state().roomId)
        _hostDeviceIdsByRoomId.insert(*_controller->state().roomId, current->id);
    // The LAN session is told once the controller holds the new room, and before the robots are
    // seated.
    if (_lan)
        _lan->roomCreated(_roomPassword);
    maybeAutoSeedSinglePlayerRoom();
    // Set before rebuild(), which hands _surface to the table.
    _surface = GuandanGameSurface::phonePlayer;
    rebuild();
}

void GuandanSessionGameScreen::showCreateRoomSettings()
{
    if (_controller->state().role == GuandanParticipantRole::tableDisplay)
        return;
    // A second press while the sheet is open must not stack another on top.
    if (_createSheet)
        return;
    _createSheet = new GuandanCreateRoomSheet(_draft, this);
    _createSheet->setGeometry(rect());
    connect(
        _createSheet, &GuandanCreateRoomSheet::confirmed, this,
        [this](const GuandanRoomDraft &draft) { runAction([&] { confirmCreateRoom(draft); }); });
    _createSheet->show();
    _createSheet->raise();
}

void GuandanSessionGameScreen::confirmCreateRoom(const GuandanRoomDraft &given)
{
    GuandanRoomDraft draft = given;
    draft.password = normalizeRoomPassword(draft.password);
    // Tested before the sheet is closed, so the person can correct the password without entering
    // everything again.
    if (draft.requiresPassword && draft.password.isEmpty()) {
        showMessage(u"请先设置房间密码"_s);
        return;
    }
    draft.title = normalizeRoomTitle(draft.title);
    if (!draft.requiresPassword)
        draft.password.clear();
    draft.robotCount = std::clamp(draft.robotCount, 0, 3);
    // Stored before createLocalRoom(), which is called without settings and so reads them from
    // _draft. The next sheet also starts from these values.
    _draft = draft;
    if (_createSheet)
        _createSheet->close();
    // Emptied at once, so the sheet can be opened again without waiting for the closed one to be
    // destroyed.
    _createSheet.clear();
    createLocalRoom(draft.title, std::nullopt, draft.password);
}

void GuandanSessionGameScreen::leaveLocalRoom()
{
    if (_controller->state().role == GuandanParticipantRole::tableDisplay)
        return;
    // Runs while the state still holds the room id; the steps below give the room up.
    leaveTableVoiceCall(_controller->state().roomId);
    forgetSeatAsked();
    // The screen's own state is cleared before the role is looked at, so all three ways out below
    // end in the lobby with no robots, selection or delegation left over.
    _surface = GuandanGameSurface::lobby;
    _robotsEnabled = false;
    _robotPlayerIds.clear();
    _selectedCardIds.clear();
    _delegatedPlayerIds.clear();
    _robot->stop();
    const auto state = _controller->state();
    if (state.role == GuandanParticipantRole::spectator) {
        leaveWatchedTable();
        rebuild();
        return;
    }
    if (!state.localPlayerId || !state.participantById(*state.localPlayerId)) {
        rebuild();
        return;
    }
    // The LAN session hears of the departure before the controller carries it out, the same order
    // as in the destructor and leaveWatchedTable().
    if (_lan)
        _lan->localPlayerLeaving();
    _controller->leaveLocalParticipant(*state.localPlayerId);
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(false);
    rebuild();
}

// Does nothing unless this device is watching, so createLocalRoom() can call it without a check.
// The role is given when a controller is made, which is why a watcher becomes a player again
// through a new controller and not a reset.
void GuandanSessionGameScreen::leaveWatchedTable()
{
    const auto state = _controller->state();
    if (state.role != GuandanParticipantRole::spectator)
        return;
    if (const auto &viewer = state.localViewerId; viewer && state.participantById(*viewer)) {
        if (_lan)
            _lan->localPlayerLeaving();
        _controller->leaveLocalParticipant(*viewer);
        // Out before the watcher's controller goes.
        _controller->flushOutbound();
    }
    replaceController(_selectedPlayerId, GuandanParticipantRole::player);
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(false);
}

// Drops the table without announcing a departure: unlike leaveLocalRoom() it calls neither
// localPlayerLeaving() nor leaveLocalParticipant().
void GuandanSessionGameScreen::returnToLobby()
{
    forgetSeatAsked();
    _surface = GuandanGameSurface::lobby;
    _robotsEnabled = false;
    _robotPlayerIds.clear();
    _selectedCardIds.clear();
    _delegatedPlayerIds.clear();
    _robot->stop();
    // A watcher goes back to the lobby as a player who may sit anywhere.
    if (_controller->state().role == GuandanParticipantRole::player)
        _controller->reset();
    else
        replaceController(_selectedPlayerId, GuandanParticipantRole::player);
    if (_inputs.onRoomActivityChanged)
        _inputs.onRoomActivityChanged(false);
    rebuild();
}

void GuandanSessionGameScreen::endGameFromSettlement()
{
    leaveLocalRoom();
    // Looks doubled but is not: leaveLocalRoom() returns before it sets the surface when the role
    // is tableDisplay.
    _surface = GuandanGameSurface::lobby;
    playUiSound(sound("ui_toggle"));
    rebuild();
}

void GuandanSessionGameScreen::startNextRoundFromSettlement()
{
    // The ids selected so far belong to the hand that has just ended.
    _selectedCardIds.clear();
    attempt([this] { _controller->startNextRound(); }, sound("invalid_play"),
            u"暂时不能开始下一局"_s);
    playUiSound(sound("ui_toggle"));
    rebuild();
}

// The player's own actions ---------------------------------------------------

void GuandanSessionGameScreen::playCards(const QList<GuandanCard> &cards)
{
    if (cards.isEmpty()) {
        playUiSound(sound("empty_selection"));
        return;
    }
    // The copy fixes which kind of move this is before the command runs and changes the state.
    const auto state = _controller->state();
    const bool done = attempt(
        [&] {
            // The order decides what the same button means: a card owed in return goes first, then
            // a tribute owed, and only the first selected card is used for either. If the tribute
            // phase waits on somebody else, the throw takes the ordinary refusal path through
            // attempt(). Otherwise all the cards are played.
            if (state.localPendingReturnTargetId)
                _controller->returnLocalCard(cards.first());
            else if (state.localPendingTributeTargetId)
                _controller->tributeLocalCard(cards.first());
            else if (state.phase == GuandanGamePhase::tribute)
                throw StateError(u"Waiting for another player tribute action."_s);
            else
                _controller->playLocalCards(cards);
        },
        sound("invalid_play"), u"这组牌暂时不能出"_s);
    // After a refusal the selection stays, so the player can change it instead of starting over.
    if (!done)
        return;
    _selectedCardIds.clear();
    rebuild();
}

void GuandanSessionGameScreen::passLocalTurn()
{
    if (!attempt([this] { _controller->passLocalTurn(); }, sound("cannot_beat"), u"暂时不能过牌"_s))
        return;
    _selectedCardIds.clear();
    rebuild();
}

// Readiness needs a seat, so a player without one is given one first: the seat that belongs to the
// player id if it is free, otherwise the first free one in guandanSeats. For player-1 with the own
// seat taken, the search tries each entry in turn.
void GuandanSessionGameScreen::markLocalReadyIfJoined()
{
    const auto state = _controller->state();
    // A watcher ready to play asks the host for a free seat first.
    if (state.role == GuandanParticipantRole::spectator && askForPlayersPlace(std::nullopt, true))
        return;
    const auto local =
        state.localPlayerId ? state.participantById(*state.localPlayerId) : std::nullopt;
    if (state.localPlayerId && !(local && local->seat)) {
        QSet<GuandanSeat> occupied;
        for (const auto &player : state.players()) {
            if (player.seat)
                occupied.insert(*player.seat);
        }
        std::optional<GuandanSeat> seat;
        const auto own = seatForPlayerId(*state.localPlayerId);
        if (own && !occupied.contains(*own))
            seat = own;
        // The !seat in the condition skips the search when the own seat was free and ends it at
        // the first hit. If no seat is free, none is taken and markLocalReady() below has the
        // decision.
        for (size_t i = 0; !seat && i < guandanSeats.size(); ++i) {
            if (!occupied.contains(guandanSeats[i]))
                seat = guandanSeats[i];
        }
        if (seat) {
            if (!attempt([&] { _controller->changeLocalSeat(*seat); }, sound("invalid_play"),
                         u"请先选择一个空座位"_s))
                return;
            playUiSound(sound("seat_change"));
        }
    }
    attempt([this] { _controller->markLocalReady(); }, sound("invalid_play"),
            u"请先选择一个空座位"_s);
}

// Returns true when a request went to the host, and the caller then stops. False means the request
// does not apply, for instance without a LAN session, without a free player id or on the hosting
// device, and the caller carries on with the local command.
bool GuandanSessionGameScreen::askForPlayersPlace(std::optional<GuandanSeat> seat, bool ready)
{
    const auto &state = _controller->state();
    const auto id = guandan_lan::availablePlayerId(state);
    if (!_lan || !state.roomId || !id || _lan->isHostForRoom(*state.roomId))
        return false;
    if (seat) {
        // A seat somebody holds is not asked for. The caller then tries the local change, where a
        // refusal gets its usual message.
        for (const auto &player : state.players()) {
            if (player.seat == seat)
                return false;
        }
    }
    // The watcher's place is given up for the player's the host hands out;
    // the seat and readiness follow once this device holds it.
    _selectedPlayerId = *id;
    _seatWhenSeated = seat;
    _readyWhenSeated = ready;
    const QString roomId = *state.roomId;
    _lan->requestJoin(roomId, localParticipant(), _lan->recentJoinPassword(roomId));
    rebuild();
    return true;
}

void GuandanSessionGameScreen::forgetSeatAsked()
{
    _seatWhenSeated.reset();
    _readyWhenSeated = false;
}

// Completes what askForPlayersPlace() began. It is called on every controller change and waits
// until this device is a player among the participants; until then the wishes stay stored.
void GuandanSessionGameScreen::takeSeatAsked()
{
    const auto &state = _controller->state();
    if ((!_seatWhenSeated && !_readyWhenSeated) || state.role != GuandanParticipantRole::player ||
        !state.localPlayerId || !state.participantById(*state.localPlayerId))
        return;
    // Both wishes are taken out before they are acted on, because changing seat or readiness
    // alters the controller and could lead back here; each is therefore carried out once.
    const auto seat = std::exchange(_seatWhenSeated, std::nullopt);
    const bool ready = std::exchange(_readyWhenSeated, false);
    // The seat goes before readiness, so the player is marked ready at the place that was asked
    // for.
    if (seat)
        changeLocalSeat(*seat);
    if (ready)
        markLocalReadyIfJoined();
}

void GuandanSessionGameScreen::changeLocalSeat(GuandanSeat seat)
{
    // A watcher taking a free seat asks the host for a player's place.
    if (_controller->state().role == GuandanParticipantRole::spectator &&
        askForPlayersPlace(seat, false))
        return;
    if (attempt([&] { _controller->changeLocalSeat(seat); }, sound("invalid_play"),
                u"暂时不能选择这个座位"_s))
        playUiSound(sound("seat_change"));
}

void GuandanSessionGameScreen::setSelectedCardIds(const QStringList &ids)
{
    // Only stored, with no rebuild: the table reported this selection itself and already shows it.
    _selectedCardIds = ids;
}

// Hints ----------------------------------------------------------------------

void GuandanSessionGameScreen::showLocalHint()
{
    const auto state = _controller->state();
    // Hints need the room's permission and the player's own turn. Outside those the button does
    // nothing, not even a sound.
    if (!state.assistSettings.allowHints || !state.localPlayerId ||
        state.currentTurnPlayerId != state.localPlayerId)
        return;
    const auto candidates = guandanHintCandidates(state, *state.localPlayerId);
    if (candidates.isEmpty()) {
        playUiSound(sound("cannot_beat"));
        showTableToast(u"要不起"_s);
        return;
    }
    const auto hand = state.localHand();
    QSet<QString> handIds;
    for (const auto &card : hand)
        handIds.insert(card.id());
    // Ids of cards no longer in the hand are left out; otherwise a stale id would keep the
    // selection from matching any candidate.
    QSet<QString> selected;
    for (const auto &id : _selectedCardIds) {
        if (handIds.contains(id))
            selected.insert(id);
    }
    // Repeated presses walk through the candidates. With three of them and the second selected, i
    // is 1 and next becomes 2; from the third, (2 + 1) % 3 goes back to 0. A selection that
    // matches none starts at the first. Sets are compared, so the order of picking cards does not
    // matter.
    qsizetype next = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        QSet<QString> ids;
        for (const auto &card : candidates[i])
            ids.insert(card.id());
        if (!selected.isEmpty() && ids == selected) {
            next = (i + 1) % candidates.size();
            break;
        }
    }
    QStringList ids;
    for (const auto &card : candidates[next])
        ids.append(card.id());
    _selectedCardIds = ids;
    playUiSound(sound("hint_show"));
    rebuild();
}

// Robots, line-up, timeout, delegation ---------------------------------------

QStringList GuandanSessionGameScreen::autofillPlayerIds() const
{
    return guandanAutofillPlayerIds(guandanBuildRobotPlayerIds(), _robotsEnabled,
                                    _controller->state().localPlayerId.value_or(_selectedPlayerId),
                                    _draft.robotCount);
}

// Filling comes before the line-up, because teams are only formed once four players are there.
void GuandanSessionGameScreen::maybeAutoSeedSinglePlayerRoom()
{
    if (!_robotsEnabled || _controller->state().role == GuandanParticipantRole::tableDisplay)
        return;
    maybeAutofillLocalRoom();
    ensureSinglePlayerLineup();
}

void GuandanSessionGameScreen::maybeAutofillLocalRoom()
{
    // Runs once for each table. Without a room the mark stays unset, so a later controller change
    // tries again.
    if (_autofillDone || !_controller->state().roomId)
        return;
    const QStringList ids = autofillPlayerIds();
    if (ids.isEmpty())
        return;
    // Set before the loop, since each robot added below changes the controller and must not start
    // a second filling.
    _autofillDone = true;
    for (const auto &id : ids) {
        // Read again for each robot, as the one before has just changed the number of players. The
        // loop stops at four even if ids are left.
        const auto state = _controller->state();
        // Spectators take no seat: only players fill the table.
        if (state.players().size() >= 4)
            break;
        if (id == state.localPlayerId || state.participantById(id))
            continue;
        _controller->applyDiscoveredParticipant(participantForPlayerId(id, true));
        _robotPlayerIds.insert(id);
        const auto now = _services.clock->now();
        auto ready = std::make_shared<GuandanPlayerReadyEvent>();
        // The player id is part of the event id, so robots made ready within the same millisecond
        // still get different ones.
        ready->eventId =
            u"auto-ready-"_s + id + u'-' + QString::number(now.toMSecsSinceEpoch() * 1000);
        ready->roomId = *_controller->state().roomId;
        ready->senderId = id;
        ready->playerId = id;
        ready->isReady = true;
        // Read after the robot was added, so the event carries the number following the latest one
        // in the state.
        ready->sequence = _controller->state().lastSequence + 1;
        ready->createdAt = now;
        _controller->applyPublicEvent(ready);
    }
}

void GuandanSessionGameScreen::ensureSinglePlayerLineup()
{
    const auto state = _controller->state();
    if (_singlePlayerLineupSettled || !state.roomId)
        return;
    const auto players = state.playersBySeat();
    if (players.size() != 4 || !state.localPlayerId || !state.participantById(*state.localPlayerId))
        return;
    // Counts players for each team. The line-up is complete only with exactly two teams of two: a
    // split of three and one fails, and so does a player without a seat or team.
    QHash<QString, int> teams;
    bool complete = true;
    for (const auto &player : players) {
        if (!player.seat || !player.teamId)
            complete = false;
        else
            ++teams[*player.teamId];
    }
    complete = complete && teams.size() == 2 &&
               std::all_of(teams.begin(), teams.end(), [](int n) { return n == 2; });
    if (complete) {
        _singlePlayerLineupSettled = true;
        return;
    }
    for (const auto &player : players) {
        if (player.id == *state.localPlayerId)
            continue;
        // Tries only the first player in seat order who is not the local one, then returns. After
        // success the mark stays unset and a later pass confirms the teams; after a refusal it is
        // set, so the same request is not repeated on every change.
        try {
            _controller->assignLocalTeammate(player.id);
        } catch (const StateError &) {
            _singlePlayerLineupSettled = true;
        }
        return;
    }
}

// Names one waiting moment of the local player, for example "room:57:player-3" for sequence 57. It
// is empty when no clock should run: for a watcher, outside the playing phase, on another player's
// turn or with no cards left. A new sequence number gives a new key.
std::optional<QString>
GuandanSessionGameScreen::turnTimeoutKey(const GuandanSessionState &state) const
{
    if (state.role != GuandanParticipantRole::player || !state.localPlayerId ||
        state.phase != GuandanGamePhase::playing ||
        state.currentTurnPlayerId != state.localPlayerId || state.localHand().isEmpty())
        return std::nullopt;
    return state.roomId.value_or(QString()) + u':' + QString::number(state.lastSequence) + u':' +
           *state.localPlayerId;
}

void GuandanSessionGameScreen::syncTurnTimeoutTimer()
{
    const auto &state = _controller->state();
    const auto key = turnTimeoutKey(state);
    if (key && !_delegatedPlayerIds.contains(*state.localPlayerId)) {
        // The same moment is already being timed. Starting again would give the player the full
        // time after every unrelated refresh.
        if (key == _turnTimeoutKey)
            return;
        _turnTimeoutKey = key;
        // The callback carries a copy of its key, so the handler can tell whether it still belongs
        // to the moment it was started for.
        _turnTimeoutTimer = _services.clock->startTimer(
            turnTimeout, false, [this, key = *key] { handleLocalTurnTimeout(key); });
        return;
    }
    // Forgetting the key along with the timer matters: a kept key would look like a running timer
    // once the delegation ends within the same turn.
    _turnTimeoutTimer.reset();
    _turnTimeoutKey.reset();
}

// A turn that runs out switches the local player to delegation, and this lasts beyond the turn
// until it is cancelled or the table is given up. The key is checked against both the stored one
// and the present state, so a late timer cannot delegate a turn that has already been played.
void GuandanSessionGameScreen::handleLocalTurnTimeout(const QString &key)
{
    const auto &state = _controller->state();
    if (_disposed || _turnTimeoutKey != key || !state.localPlayerId ||
        turnTimeoutKey(state) != key || _delegatedPlayerIds.contains(*state.localPlayerId))
        return;
    _delegatedPlayerIds.insert(*state.localPlayerId);
    _turnTimeoutTimer.reset();
    _turnTimeoutKey.reset();
    _selectedCardIds.clear();
    playUiSound(sound("timer_timeout"));
    playUiSound(sound("auto_play_on"));
    maybeAutoPlayTurn();
    rebuild();
}

void GuandanSessionGameScreen::toggleLocalDelegation()
{
    const auto &state = _controller->state();
    if (!state.localPlayerId) {
        playUiSound(sound("invalid_play"));
        return;
    }
    // remove() returns true only if the player was delegated, so this one call both tests the
    // state and switches it off. The timer then starts with its full time if it is the player's
    // turn.
    if (_delegatedPlayerIds.remove(*state.localPlayerId)) {
        playUiSound(sound("auto_play_off"));
        syncTurnTimeoutTimer();
        rebuild();
        return;
    }
    _delegatedPlayerIds.insert(*state.localPlayerId);
    // The timer stops before the robot may play, so the turn cannot also run out on the player.
    // The selection goes too, as the robot now chooses the cards.
    _turnTimeoutTimer.reset();
    _turnTimeoutKey.reset();
    _selectedCardIds.clear();
    playUiSound(sound("auto_play_on"));
    maybeAutoPlayTurn();
    rebuild();
}

// Unlike the toggle this can only switch off, so a press that comes after delegation has already
// ended does not turn it on again.
void GuandanSessionGameScreen::cancelLocalDelegation()
{
    const auto &state = _controller->state();
    if (!state.localPlayerId || !_delegatedPlayerIds.remove(*state.localPlayerId))
        return;
    playUiSound(sound("auto_play_off"));
    syncTurnTimeoutTimer();
    rebuild();
}

void GuandanSessionGameScreen::maybeAutoPlayTurn()
{
    if (_disposed)
        return;
    // Robots are played while they are on; the local player while delegated.
    _robot->setRobots(_robotsEnabled ? _robotPlayerIds : QSet<QString>());
    QSet<QString> delegated;
    if (const auto &local = _controller->state().localPlayerId;
        local && _delegatedPlayerIds.contains(*local))
        delegated.insert(*local);
    _robot->setStandIns(delegated);
    _robot->play();
}

} // namespace vantrel
