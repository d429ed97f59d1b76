// The screen the game hub opens for Guandan on one device: it owns the table's
// session controller, shows the table through GuandanGameScreen with a fresh
// view model at every change, turns the table's callbacks into controller
// commands, fills free player ids with robots, plays the robots' turns after
// a short random delay, and hands the local player's turn to a robot after a
// 20-second timeout or when asked.
#pragma once

#include "application/guandan/guandan_session_controller.h"
#include "application/guandan/guandan_sound_effects.h"
#include "application/guandan/guandan_table_notice.h"
#include "application/guandan/guandan_table_robot.h"
#include "domain/core/device_identity.h"
#include "platform/clock.h"
#include "presentation/games/guandan/guandan_create_room_sheet.h"
#include "presentation/games/guandan/guandan_group_call_sheet.h"
#include "presentation/games/guandan/guandan_history_sheet.h"
#include "presentation/games/guandan/guandan_join_password_sheet.h"
#include "presentation/games/guandan/guandan_room_settings_sheet.h"
#include "presentation/games/guandan/guandan_session_accessory.h"
#include "presentation/games/guandan/guandan_session_snapshot.h"
#include "presentation/games/guandan/guandan_session_sounds.h"
#include "presentation/texts/transfer_language.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QPushButton;

namespace vantrel {

class GuandanEffectQueue;
class GuandanEffectsPreview;
class GuandanGameScreen;
class GuandanLobbyNotices;
class GuandanTableToast;
class GuandanTopRightControls;
class GuandanLanSession;
class LanGameLink;
class TransferAppController;

struct GuandanSessionScreenInputs
{
    // The identity to use while the application controller has none.
    std::optional<DeviceIdentity> identity;
    TransferAppController *controller = nullptr;
    // A room this screen creates for itself once it is up.
    std::optional<QString> requestedRoomId;
    std::optional<QString> requestedRoomTitle;
    // Whether the local player sits in an active room.
    std::function<void(bool)> onRoomActivityChanged;
    std::function<void()> onMinimize;
    // The LAN relay; by default the application controller's. Without one the
    // table stays on this device.
    LanGameLink *link = nullptr;
    // This device's runtime instance as peers see it; by default the
    // application controller's.
    QString instanceId;
    // The language of what the table tells the person; by default the
    // settings', else Chinese as the table's own words.
    std::optional<TransferLanguage> language;
    // A room picked from the hub's list: joined once its host's frame is here.
    std::optional<QString> joinRoomId;
    std::optional<QString> joinRoomHostDeviceId;
    // That room as an invitation describes it, listed until its host's own
    // frame takes its place.
    std::optional<GuandanLobbyRoom> joinRoomFallback;
    // The window draws its own controls over the screen's top right corner:
    // the table's buttons there keep clear of them.
    bool windowControlsAtTopRight = false;
};

struct GuandanSessionScreenServices
{
    std::shared_ptr<Clock> clock = Clock::system();
    // Makes the table's sounds for a mute mode, again whenever the mode
    // changes; none plays nothing.
    std::function<std::shared_ptr<GuandanSoundEffects>(GuandanSoundMuteMode)> makeSounds;
    GuandanSessionController::DealSeedSource dealSeeds =
        GuandanSessionController::secureDealSeeds();
    // The wait before a robot acts; by default 1000 to 3000 ms at random.
    std::function<std::chrono::milliseconds()> robotTurnDelay;
    // The table's voice call; by default the application controller's group call.
    std::optional<GuandanGroupCallAccess> groupCall;
    // Makes, saves and publishes a new identity for this device (same name
    // and avatar); by default the application controller's.
    std::function<QCoro::Task<DeviceIdentity>()> regenerateIdentity;
};

class GuandanSessionGameScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds turnTimeout{20};

    GuandanSessionGameScreen(GuandanSessionScreenInputs inputs,
                             GuandanSessionScreenServices services = {}, QWidget *parent = nullptr);
    ~GuandanSessionGameScreen() override;

    GuandanSessionController &controller() const { return *_controller; }
    GuandanGameScreen *table() const { return _table; }
    GuandanGameSurface surface() const { return _surface; }
    // The view model of the current state.
    GuandanGameSnapshot snapshot() const;
    const QStringList &selectedCardIds() const { return _selectedCardIds; }
    const QSet<QString> &delegatedPlayerIds() const { return _delegatedPlayerIds; }
    const QSet<QString> &robotPlayerIds() const { return _robotPlayerIds; }
    bool robotsEnabled() const { return _robotsEnabled; }
    // The message at the bottom of the screen; empty once it has gone.
    QString message() const;
    // What the table shows, in a few fields, for scenario tests: the room,
    // phase, this device's role, seats, watchers, readiness, the turn, the
    // local hand's size, delegation, the players shown away and the rounds
    // played.
    Q_INVOKABLE QJsonObject scenarioSummary() const;
    GuandanCreateRoomSheet *createRoomSheet() const { return _createSheet; }

    // The new-table draft the sheet starts from.
    const GuandanRoomDraft &roomDraft() const { return _draft; }

    // The table's actions.
    void createLocalRoom(const std::optional<QString> &title = std::nullopt,
                         const std::optional<GuandanRoomAssistSettings> &settings = std::nullopt,
                         const std::optional<QString> &password = std::nullopt,
                         const std::optional<QString> &requestedRoomId = std::nullopt);
    // Opens the new-table sheet; its confirmation creates the table.
    void showCreateRoomSettings();
    void confirmCreateRoom(const GuandanRoomDraft &draft);
    void leaveLocalRoom();
    void playCards(const QList<GuandanCard> &cards);
    void passLocalTurn();
    void markLocalReadyIfJoined();
    void changeLocalSeat(GuandanSeat seat);
    void setSelectedCardIds(const QStringList &ids);
    void startNextRoundFromSettlement();
    void endGameFromSettlement();
    void toggleLocalDelegation();
    void cancelLocalDelegation();
    void showLocalHint();
    void assignTeammate(const QString &playerId);
    void assignRandomTeammate();
    void setVoicePack(GuandanVoicePack pack);
    void playBanterPhrase(const QString &phraseId);
    GuandanVoicePack selectedVoicePack() const;
    GuandanSoundMuteMode soundMuteMode() const { return _soundMuteMode; }
    void showSoundMuteModePicker();
    void setSoundMuteMode(GuandanSoundMuteMode mode);
    GuandanSessionAccessory *gameAccessory() const { return _accessory; }
    // The play and card-flight cues the table shows; received batches are
    // marked seen here before they are applied.
    GuandanEffectQueue &effectQueue() const { return *_effects; }
    // The developer page of the table's effects, laid over the screen.
    void openEffectsPreview();
    GuandanEffectsPreview *effectsPreview() const;
    // A short notice over the table, for 1100 ms.
    void showTableToast(const QString &text);
    GuandanTableToast *tableToast() const { return _toast; }
    // The newest round's history sheet, the replay restarted at its first action.
    void showLatestRoundArchive();
    GuandanHistorySheet *historySheet() const { return _historySheet; }
    GuandanRoundReplay &roundReplay() const { return *_replay; }

    // Room settings: the sheet, and the changes it asks for.
    void showRoomSettings();
    GuandanRoomSettingsSheet *roomSettingsSheet() const { return _roomSettingsSheet; }
    bool canManageCurrentRoom() const;
    void saveRoomOptions(const QString &title, const GuandanRoomAssistSettings &settings,
                         const QString &password);
    void setRoomLocked(bool value);
    void setRoomAllowSpectators(bool value);
    void setSpectatorHandVisibility(const QString &viewerId, bool visible);
    const QString &roomPassword() const { return _roomPassword; }
    // The table's voice call and its status sheet.
    void showGroupCallStatus();
    GuandanGroupCallSheet *groupCallSheet() const { return _groupCallSheet; }
    GuandanTopRightControls *topRightControls() const { return _topRight; }

    // The table on the LAN; none without a link.
    GuandanLanSession *lan() const { return _lan.get(); }
    // Asks the room's host for a place (a player's, else a watcher's); a
    // room that needs a password asks for it first when none is given.
    void joinLocalSeat(const QString &roomId, const std::optional<QString> &password = {});
    GuandanJoinPasswordSheet *joinPasswordSheet() const { return _joinPasswordSheet; }

    static QString normalizeRoomTitle(const QString &text);
    static QString normalizeRoomPassword(const QString &text);
    static QString spectatorParticipantId(const QString &deviceId);
    // The participant record of a player id: default name, its seat, no team.
    static GuandanParticipant participantForPlayerId(const QString &id, bool isRobot);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::optional<DeviceIdentity> identity() const;
    GuandanParticipant localParticipant() const;
    void selectLocalPlayerId(const QString &id);
    void attachController();
    void becomeLocalSpectator(const QString &viewerId);
    // The watcher leaves the table it watches: the host is told, and this
    // device is back in the lobby as a person who may sit anywhere.
    void leaveWatchedTable();
    void replaceController(const std::optional<QString> &playerId, GuandanParticipantRole role,
                           const std::optional<QString> &viewerId = std::nullopt);
    void setUpLan();
    void showJoinPasswordSheet(const QString &roomId, const QString &title);
    void requestLocalSeat(const QString &roomId, const std::optional<QString> &password);
    // A watcher asks the host of its table for a player's place, to sit at
    // `seat` (which must be free) and be ready once it holds it; false when
    // there is no such place to ask for.
    bool askForPlayersPlace(std::optional<GuandanSeat> seat, bool ready);
    // The seat and readiness a watcher asked for, once it is a player.
    void takeSeatAsked();
    void forgetSeatAsked();
    // The host refused this device's identity: a new one, then the same join.
    QCoro::Task<void> regenerateIdentityAndRetryJoin(QString roomId);
    void takeJoinedParticipant(const GuandanParticipant &participant, const QString &roomId);
    // The host's log is the table from now on: nothing of the one before stays.
    void startTableAfresh();
    // The table this device sat at is gone (its host closed it) or was
    // never its (another copy of the device holds the place).
    void returnToLobby();
    // What the table tells the person, in their words.
    void showNotice(const GuandanTableNotice &notice);
    TransferLanguage language() const;
    void syncVoiceRoomSeat();
    void maybeJoinHubRoom();
    void handleControllerChanged();
    void handleLanChanged();
    void rebuild();
    void refresh();
    void playUiSound(const QString &assetPath);
    void showMessage(const QString &text);
    // Runs a person's action; a failure it meets is logged and told as a
    // refusal, never thrown on into the event loop.
    void runAction(const std::function<void()> &action);
    // Runs a command; a controller refusal plays the sound and shows the text.
    bool attempt(const std::function<void()> &command, const QString &sound,
                 const QString &message);
    GuandanSnapshotInputs snapshotInputs() const;
    void applyAccessory();
    void applyTopRightControl();
    GuandanRoomSettingsView roomSettingsView() const;
    // Locks or opens the room to spectators, the password rule aside.
    void changeRoomAdmission(const GuandanRoomAssistSettings::Changes &change);
    GuandanGroupCallAccess groupCallAccess() const;
    // The running group call when it is this table's, or no table's.
    std::optional<LanGroupCallSession> activeGroupCall() const;
    static bool isTableVoiceCall(const LanGroupCallSession &call, const QString &roomId);
    // The local player is no longer at the table in `roomId`: its voice call ends.
    void leaveTableVoiceCall(const std::optional<QString> &roomId);
    // The application controller changed: the call and its sheet follow.
    void handleAppControllerChanged();
    void notifyRoomActivity();

    // Robots, the line-up, the turn timeout and delegation.
    QStringList autofillPlayerIds() const;
    void maybeAutoSeedSinglePlayerRoom();
    void maybeAutofillLocalRoom();
    void ensureSinglePlayerLineup();
    std::optional<QString> turnTimeoutKey(const GuandanSessionState &state) const;
    void syncTurnTimeoutTimer();
    void handleLocalTurnTimeout(const QString &key);
    // The robot plays the robots' turns and the delegated local player's.
    void maybeAutoPlayTurn();

    GuandanSessionScreenInputs _inputs;
    GuandanSessionScreenServices _services;
    std::unique_ptr<GuandanSessionController> _controller;
    std::unique_ptr<GuandanTableRobot> _robot;
    // Goes before the controller it listens to.
    std::unique_ptr<GuandanLanSession> _lan;
    GuandanGameScreen *_table = nullptr;
    QWidget *_delegationPanel = nullptr;
    GuandanSessionAccessory *_accessory = nullptr;
    GuandanTopRightControls *_topRight = nullptr;
    GuandanTableToast *_toast = nullptr;
    GuandanLobbyNotices *_lobbyNotices = nullptr;
    std::unique_ptr<GuandanSessionFeedback> _feedback;
    std::unique_ptr<GuandanRoundReplay> _replay;
    QPointer<GuandanHistorySheet> _historySheet;
    QPointer<GuandanRoomSettingsSheet> _roomSettingsSheet;
    QPointer<GuandanGroupCallSheet> _groupCallSheet;
    std::shared_ptr<GuandanSoundEffects> _sounds;
    GuandanSoundMuteMode _soundMuteMode = GuandanSoundMuteMode::none;
    std::optional<GuandanVoicePack> _voicePack;
    QPointer<GuandanCreateRoomSheet> _createSheet;
    QPointer<GuandanJoinPasswordSheet> _joinPasswordSheet;
    std::unique_ptr<GuandanEffectQueue> _effects;
    QPointer<GuandanEffectsPreview> _effectsPreview;
    bool _refreshQueued = false;
    bool _lanRefreshQueued = false;

    QHash<QString, QString> _hostDeviceIdsByRoomId;
    QStringList _selectedCardIds;
    QSet<QString> _delegatedPlayerIds;
    std::unique_ptr<ClockTimer> _turnTimeoutTimer;
    std::optional<QString> _turnTimeoutKey;
    bool _autofillDone = false;
    bool _robotsEnabled = false;
    GuandanRoomDraft _draft;
    QString _roomPassword;
    QSet<QString> _robotPlayerIds;
    bool _singlePlayerLineupSettled = false;
    std::optional<GuandanSeat> _seatWhenSeated;
    bool _readyWhenSeated = false;
    QString _selectedPlayerId = QStringLiteral("player-3");
    GuandanGameSurface _surface = GuandanGameSurface::lobby;
    bool _disposed = false;
};

// Makes the screen known to the game hub under the catalog's "guandan".
void registerGuandanGameScreen();

} // namespace vantrel
