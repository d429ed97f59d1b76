// What the Werewolf screen holds and does apart from drawing: the setup form,
// the moderated game, the hosted LAN room (answers, seat snapshots, room
// closing), the joined LAN seat (join, actions, refresh, leave), the room scan
// and the frame record for the diagnostics report. Every change ends with
// changed(); asynchronous steps change nothing once the state is gone.
#pragma once

#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_diagnostics.h"
#include "application/werewolf/werewolf_lan_host_binding.h"
#include "application/werewolf/werewolf_session_controller.h"
#include "domain/werewolf/werewolf_lan_room.h"
#include "presentation/games/werewolf/werewolf_strings.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <tuple>

namespace vantrel {

class LanFrameOutbox;

class LanGameLink;
struct RemoteDevice;

class WerewolfScreenState : public QObject
{
    Q_OBJECT

public:
    enum class Face
    {
        setup,
        moderator,
        lanSeat
    };

    struct Inputs
    {
        TransferLanguage language = TransferLanguage::english;
        std::optional<WerewolfLanRoomAnnouncement> initialJoinRoom;
        std::optional<QString> initialHostRoomId;
        std::optional<QString> initialHostRoomToken;
        std::optional<QString> initialHostJoinSecret;
        std::optional<QString> initialHostRoomTitle;
        std::optional<WerewolfGameVariant> initialVariant;
        // The local identity; absent parts as before the identity is loaded.
        WerewolfLanDiagnostics::LocalSender identity;
        // Seeds the deals; empty draws from the secure source.
        WerewolfSessionController::SeedSource seedSource;
        // Asks discovery for a fresh device list before a room scan; may be empty.
        std::function<QCoro::Task<void>()> refreshNearbyDevices;
        // How long a sent join waits for the host's answer before the seat
        // says it got none.
        std::chrono::milliseconds joinAnswerWait{8000};
        // How often a hosted room is announced to every known device.
        std::chrono::milliseconds roomFramePeriod{2000};
    };

    static constexpr int minPlayers = 5;
    static constexpr int maxPlayers = 10;

    // Without a link the screen plays only locally. Joins initialJoinRoom.
    WerewolfScreenState(LanGameLink *link, Inputs inputs, QObject *parent = nullptr);
    // Closes the hosted room and leaves the joined one (best effort).
    ~WerewolfScreenState() override;

    WerewolfStrings strings() const { return WerewolfStrings(_inputs.language); }
    TransferLanguage language() const { return _inputs.language; }
    Face face() const;

    // --- Setup form ---
    WerewolfGameVariant variant() const { return _variant; }
    int playerCount() const { return _playerCount; }
    bool includeSeer() const { return _includeSeer; }
    bool includeDoctor() const { return _includeDoctor; }
    const QString &name(int index) const { return _names[std::size_t(index)]; }
    bool canRemoveSeat() const { return _playerCount > minPlayers; }
    bool canAddSeat() const { return _playerCount < maxPlayers; }
    void setVariant(WerewolfGameVariant variant);
    void removeSeat();
    void addSeat();
    void setIncludeSeer(bool on);
    void setIncludeDoctor(bool on);
    // Keeps the text as typed; a blank one deals the seat's default name.
    void setName(int index, const QString &text);

    // --- Moderated game ---
    // Null while the form shows.
    WerewolfSessionController *session() const { return _session.get(); }
    void startGame();
    void restartGame();
    void resetToSetup();
    // Living seats in seat order (the pickers' options).
    WerewolfPlayers livingSeats() const;

    // --- LAN ---
    const WerewolfLanHostBinding *hostBinding() const { return _host.get(); }
    const WerewolfLanClientBinding *clientBinding() const { return _client.get(); }
    // Whether this device hosts a room that other devices sit in: closing it
    // would send them all away.
    bool hostsOtherDevices() const;
    std::optional<WerewolfLanRoomAnnouncement> activeJoinRoom() const;
    // The snapshot the seat view shows.
    std::optional<WerewolfTableSnapshot> shownSnapshot() const;
    const std::optional<QString> &lanStatus() const { return _lanStatus; }
    const QList<WerewolfLanRoomAnnouncement> &nearbyRooms() const { return _nearbyRooms; }
    const std::optional<QString> &roomScanStatus() const { return _roomScanStatus; }
    bool scanningRooms() const { return _scanningRooms; }

    // One frame of the controller's Werewolf frame stream. Never throws.
    void handleLanFrame(const WerewolfLanFrame &envelope);
    // What a pull by another device gets while this device hosts.
    std::optional<Json> answerPull(const QString &viewerDeviceId, const QString &viewerPublicKey);
    void joinNearbyRoom(const WerewolfLanRoomAnnouncement &announcement);
    QCoro::Task<void> scanNearbyRooms();
    QCoro::Task<void> refreshLanSnapshot();
    QCoro::Task<void> sendLanAction(WerewolfActionIntentType type,
                                    std::optional<QString> targetPlayerId);
    // The action this seat chose in the phase its table shows now (sent, or
    // taken by the host); none before a choice or once the phase moved on.
    struct ChosenAction
    {
        WerewolfActionIntentType type;
        std::optional<QString> targetPlayerId;
        bool taken = false;
    };
    std::optional<ChosenAction> chosenAction() const;
    // Seated devices whose listed key is no longer the one they joined with
    // lose their seat; a seat's view never goes to another key.
    void unbindChangedKeys();

    // The seat view's action for the snapshot's phase and own role, if any.
    static std::optional<WerewolfActionIntentType>
    actionTypeFor(const WerewolfTableSnapshot &snapshot);
    static QList<WerewolfPublicPlayer> targetsFor(const WerewolfTableSnapshot &snapshot,
                                                  WerewolfActionIntentType type);
    static std::optional<QString> snapshotPlayerName(const WerewolfTableSnapshot &snapshot,
                                                     const std::optional<QString> &playerId);

    // --- Diagnostics ---
    Json diagnosticsReport(const QDateTime &copiedAt) const;
    const WerewolfLanDiagnostics &diagnostics() const { return _diagnostics; }

Q_SIGNALS:
    void changed();

private:
    QStringList dealtNames(int count) const;
    void onSessionChanged();
    void configureHost();
    void clearHost();
    void configureClient();
    void clearClient(const std::optional<WerewolfLanRoomAnnouncement> &room);
    void setStatus(std::optional<QString> text, QStringList names = {});
    void clearActiveTable();
    std::optional<RemoteDevice> deviceById(const QString &id) const;
    QString roomTitle() const;
    void handleHostFrame(const WerewolfLanFrame &envelope);
    std::optional<Json> hostAnswerFor(const WerewolfLanFrame &envelope);
    void handleClientFrame(const WerewolfLanFrame &envelope);
    QCoro::Task<void> sendHostAnswer(RemoteDevice device, Json answer, QString requestType);
    QCoro::Task<void> broadcastSnapshots();
    // The hosted room as a pull or an announcement tells it.
    Json hostedRoomFrame() const;
    // Devices with a key hear of the hosted room (its seats and players now):
    // the seats every round, the others in turn.
    void announceRoom();
    QList<RemoteDevice> keyedDevices() const;
    bool isSeatedHere(const QString &deviceId) const;
    QCoro::Task<void> sendJoinRequest();
    void setClientStatusAfter(bool took, bool roomClosed);
    void handleJoinUnanswered();

    LanGameLink *_link;
    Inputs _inputs;
    std::array<QString, maxPlayers> _names;
    WerewolfGameVariant _variant = WerewolfGameVariant::werewolf;
    int _playerCount = 6;
    bool _includeSeer = true;
    bool _includeDoctor = true;
    std::unique_ptr<WerewolfSessionController> _session;
    std::unique_ptr<WerewolfLanHostBinding> _host;
    std::unique_ptr<WerewolfLanClientBinding> _client;
    std::optional<WerewolfLanRoomAnnouncement> _joinedRoom;
    std::optional<WerewolfTableSnapshot> _lanSnapshot;
    std::optional<QString> _lanStatus;
    QStringList _lanStatusNames;
    QList<WerewolfLanRoomAnnouncement> _nearbyRooms;
    std::optional<QString> _roomScanStatus;
    bool _scanningRooms = false;
    // The join request in flight: a leave waits for it, even past this state.
    std::shared_ptr<struct WerewolfJoinFlight> _joinFlight;
    QTimer _joinAnswerTimer;
    QTimer _roomTimer;
    std::unique_ptr<LanFrameOutbox> _outbox;
    qint64 _lastActionMicros = 0;
    // The chosen action with the round and phase it was chosen in.
    std::optional<std::tuple<int, WerewolfPhase, ChosenAction>> _chosen;
    WerewolfLanDiagnostics _diagnostics;
};

} // namespace vantrel
