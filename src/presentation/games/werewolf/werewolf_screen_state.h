// What the Werewolf screen holds and does apart from drawing: the setup form,
// the moderated game, the one LAN session it owns (the room it hosts or the
// seat it holds at another device's table), the LAN status line in words, the
// room scan and the frame record for the diagnostics report. A table that is
// over for the seat (closed, its host gone, the join refused or unanswered)
// leaves it back at the form, its nearby rooms and the reason. Every change
// ends with changed(); asynchronous steps change nothing once the state is gone.
#pragma once

#include "application/gamehub/lan_table_timing.h"
#include "application/werewolf/werewolf_lan_diagnostics.h"
#include "application/werewolf/werewolf_lan_room_host.h"
#include "application/werewolf/werewolf_lan_table_client.h"
#include "application/werewolf/werewolf_session_controller.h"
#include "domain/werewolf/werewolf_lan_room.h"
#include "platform/clock.h"
#include "presentation/games/werewolf/werewolf_strings.h"

#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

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
        // The table's time and bounds (tests shorten them).
        std::shared_ptr<Clock> clock = Clock::system();
        LanTableTiming timing;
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
    const WerewolfLanRoomHost *roomHost() const { return _host.get(); }
    const WerewolfLanTableClient *tableClient() const { return _client.get(); }
    const WerewolfLanHostBinding *hostBinding() const;
    const WerewolfLanClientBinding *clientBinding() const;
    // Whether this device hosts a room that other devices sit in: closing it
    // would send them away.
    bool hostsOtherDevices() const;
    // The seats of the table shown that its host's fill-in plays, their
    // devices gone quiet, in seat order.
    QStringList awayPlayerIds() const;
    std::optional<WerewolfLanRoomAnnouncement> activeJoinRoom() const;
    // The snapshot the seat view shows.
    std::optional<WerewolfTableSnapshot> shownSnapshot() const;
    const std::optional<QString> &lanStatus() const { return _lanStatus; }
    const QList<WerewolfLanRoomAnnouncement> &nearbyRooms() const { return _nearbyRooms; }
    const std::optional<QString> &roomScanStatus() const { return _roomScanStatus; }
    bool scanningRooms() const { return _scanningRooms; }

    // One frame of the controller's Werewolf frame stream. Never throws.
    void handleLanFrame(const WerewolfLanFrame &envelope);
    void joinNearbyRoom(const WerewolfLanRoomAnnouncement &announcement);
    QCoro::Task<void> scanNearbyRooms();
    QCoro::Task<void> refreshLanSnapshot();
    void sendLanAction(WerewolfActionIntentType type, const std::optional<QString> &targetPlayerId);
    // The action this seat chose in the phase its table shows now (sent, or
    // taken by the host); none before a choice or once the phase moved on.
    using ChosenAction = WerewolfLanTableClient::ChosenAction;
    std::optional<ChosenAction> chosenAction() const;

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
    // What the seat view shows: a change of it is a change of the screen.
    struct SeatView
    {
        std::optional<WerewolfTableSnapshot> snapshot;
        std::optional<QString> pendingActionId;
        std::optional<ChosenAction> chosen;
        QStringList away;
        std::optional<WerewolfLanTableClient::Outcome> outcome;

        bool operator==(const SeatView &) const = default;
    };

    QStringList dealtNames(int count) const;
    void configureHost();
    void clearHost();
    void configureClient();
    // Leaves the seat's table (the host hears it) and drops the client.
    void clearClient();
    void setStatus(std::optional<QString> text, QStringList names = {});
    QString roomTitle() const;
    WerewolfLanDiagnostics::LocalSender sender() const;
    void hostNoticed(WerewolfLanRoomHost::Notice notice, const QString &detail);
    void clientChanged();
    SeatView seatView() const;

    LanGameLink *_link;
    Inputs _inputs;
    std::array<QString, maxPlayers> _names;
    WerewolfGameVariant _variant = WerewolfGameVariant::werewolf;
    int _playerCount = 6;
    bool _includeSeer = true;
    bool _includeDoctor = true;
    // The frame record outlives the session that writes to it.
    WerewolfLanDiagnostics _diagnostics;
    std::unique_ptr<WerewolfSessionController> _session;
    std::unique_ptr<WerewolfLanRoomHost> _host;
    std::unique_ptr<WerewolfLanTableClient> _client;
    // The room to join, until its table is over for this seat.
    std::optional<WerewolfLanRoomAnnouncement> _joinedRoom;
    SeatView _shownSeat;
    std::optional<QString> _lanStatus;
    QStringList _lanStatusNames;
    QList<WerewolfLanRoomAnnouncement> _nearbyRooms;
    std::optional<QString> _roomScanStatus;
    bool _scanningRooms = false;
};

} // namespace vantrel
