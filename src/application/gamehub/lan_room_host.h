// A room hosted on this device, the part every room game shares: it opens the
// room (the snapshot provider installed, the room frame pushed now and then
// periodically to the seats and, a few each round, the other known devices
// with a key), answers frame pulls, takes
// join requests and seat frames under the room's trust rules, pushes every
// seat its view after each change, sends answers to the device registry's
// record of the device, and closes the room. The game derives from it and
// supplies its frames and the handling of its seat frames; handlers that
// throw drop the frame with one fingerprinted log line.
//
// Trust rules: a frame counts only from another known device with the key
// held for it; a join is taken from a device without a seat or with the key
// its seat is held for; seat frames only with that key, from the running copy
// that holds the seat.
//
// Seat presence: a seated device is heard by its frames (a guest says it is
// there every advert period). One silent past the seat bound, or whose turn
// stands past the turn bound, is away: the game's fill-in plays its seat
// (seatWentAway) until the device is heard again or, started again, joins
// again under the same key (seatCameBack). A game whose fill-in can play one
// turn alone plays just the turn that stood (playStoodTurn), and the device,
// still there, keeps its seat. A second copy's join waits until the copy
// holding the seat has gone quiet, and is refused as soon as that copy is
// heard instead (it still plays there). All of it runs on the clock.
#pragma once

#include "application/gamehub/lan_frame_outbox.h"
#include "application/gamehub/lan_seat_presence.h"
#include "application/gamehub/lan_table_timing.h"
#include "domain/core/remote_device.h"
#include "domain/gamehub/lan_game_frame.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class LanGameLink;

class LanRoomHost : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The local identity; without one the host's seat stays unbound.
        std::optional<QString> hostDeviceId;
        QString hostName = QStringLiteral("Vantrel");
        QString hostPublicKey;
        std::shared_ptr<Clock> clock = Clock::system();
        LanTableTiming timing;
    };

    ~LanRoomHost() override;

    // Installs the snapshot provider, pushes the room frame now and then
    // periodically.
    void open();
    // Pushes room-closed to every known device with a key, stops announcing
    // and removes the provider. Answers once the pushes are done.
    QCoro::Task<void> close();
    bool isOpen() const { return _open; }

    // The frame a pull returns: the asker's seat view when it joined with the
    // key it presents and the device list holds, else the room frame. A game
    // may note what it answered.
    virtual std::optional<Json> answerPull(const QString &viewerDeviceId,
                                           const QString &viewerPublicKey) const;
    // The key the device's seat is held for (the host's own included).
    std::optional<QString> joinedKeyOf(const QString &deviceId) const;
    // Whether closing the room would send another device away: one holds a
    // seat and is not away.
    bool hostsOtherDevices() const;
    bool isAway(const QString &deviceId) const { return _presence.isAway(deviceId); }
    // The seated devices the fill-in plays for, in seat order.
    QStringList awayDeviceIds() const { return _presence.awayDeviceIds(); }

    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);
    // One round of the room's timing: adverts, then who is away. It runs
    // every advert period while the room is open.
    void tick();
    // Whether the room is still offered to devices that hold no seat in it;
    // a finished table is not: the others are told once that it closed, and
    // only its seats hear of it and get an answer to a pull.
    virtual bool offeredToOthers() const { return true; }

    virtual Json roomFrame() const = 0;
    // The room's frames and pushes under way, for the room's owner to show.
    const LanFrameOutbox &outbox() const { return _outbox; }

Q_SIGNALS:
    // Seats changed (a join, a leave, a device away or back).
    void seatsChanged();

protected:
    // `game` names the game in log lines.
    LanRoomHost(LanGameLink &link, Options options, const char *game, QObject *parent);

    virtual Json roomClosedFrame() const = 0;
    // The device's seat view as a frame.
    virtual Json snapshotFrameFor(const QString &deviceId) const = 0;
    // The devices bound to seats, the host's own included, in seat order.
    virtual QStringList seatedDeviceIds() const = 0;
    // join-accepted (with the seat bound) or join-rejected; null drops the
    // join without an answer.
    virtual Json joinResponseFrameFor(const LanGameFrame &envelope) = 0;
    // The game's join-rejected for a second running copy of a seated device
    // whose first copy still answers, with the reason
    // LanRejectionReason::duplicateDeviceIdentity; null leaves it unanswered.
    virtual Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope)
    {
        Q_UNUSED(envelope);
        return Json();
    }
    // A current frame of a seated device whose key is its joined key.
    virtual void handleSeatFrame(const LanGameFrame &envelope) = 0;
    // Whether a seat frame is one of the game's current wire (a game whose
    // frames carry no protocol version says so for every frame).
    virtual bool isCurrentFrame(const Json &frame) const
    {
        return LanGameProtocol::isCurrentProtocolFrame(frame);
    }
    // What a round of adverts sends the device: the room frame, or in its
    // place what the game tells a seat of its own every round.
    virtual Json advertFor(const RemoteDevice &device, const Json &roomFrame) const
    {
        Q_UNUSED(device);
        return roomFrame;
    }
    // A second copy's join while the copy holding the seat still answers:
    // whether it takes the seat over at once all the same (else it waits
    // until that copy goes quiet, or is refused once that copy is heard).
    virtual bool takesSeatFromLiveCopy(const LanGameFrame &join) const
    {
        Q_UNUSED(join);
        return false;
    }
    // The game's fill-in takes the seat of a device that went away, and
    // gives it back when the device returns. The game's frames then show
    // who is away (awayDeviceIds()).
    virtual void seatWentAway(const QString &deviceId) { Q_UNUSED(deviceId); }
    virtual void seatCameBack(const QString &deviceId) { Q_UNUSED(deviceId); }
    // The seat whose move the table waits for: its device, and a marker that
    // changes with every move (a device that lets one turn stand too long is
    // away). Nothing while the table waits on no device's move.
    struct AwaitedTurn
    {
        QString deviceId;
        QString marker;
    };
    virtual std::optional<AwaitedTurn> awaitedTurn() const { return std::nullopt; }
    // The fill-in plays the awaited turn of a device that let it stand and
    // leaves the seat to it; false when the game cannot, and the seat is
    // then away until the device is heard past that turn.
    virtual bool playStoodTurn(const QString &deviceId)
    {
        Q_UNUSED(deviceId);
        return false;
    }

    const Options &options() const { return _options; }
    LanGameLink &link() const { return _link; }
    // Pushes the frame to the registry's record of the device; nothing when
    // the device is unknown. Failures are logged.
    void reply(const QString &deviceId, Json frame);
    // Pushes to every seated device but the host, each only under the key
    // its seat is held for.
    void replyToSeats(const Json &frame);
    void replyToSeat(const QString &deviceId, Json frame);
    // The device gave its seat up: its key goes, the room and the seats hear it.
    void seatLeft(const QString &deviceId);
    // The device left its seat while the game still needs it: the seat stays
    // held for its key and the fill-in plays it until the device joins again.
    void seatAbandoned(const QString &deviceId);
    Clock &clock() const { return *_options.clock; }
    const LanTableTiming &timing() const { return _options.timing; }
    // Every change of one event-loop turn goes out as one round of pushes.
    void scheduleSnapshotPush();
    // The room frame to the table and, in turn, the others now (a changed
    // room need not wait for the next round).
    void announce();
    // Logs the dropped frame and the reason.
    void logDropped(const LanGameFrame &envelope, const std::exception &error) const;

private:
    void handleTrusted(const LanGameFrame &envelope);
    void handleJoin(const LanGameFrame &envelope);
    void answerJoin(const LanGameFrame &envelope, LanSeatPresence::Claim claim);
    // The copy holding the device's seat was heard: a join of another copy
    // waiting for it to go quiet is refused.
    void refuseContestedJoin(const QString &deviceId);
    // Marks away the devices gone quiet or sitting on their turn; true when
    // one went away.
    bool checkSeats();
    void settleContestedJoins();
    static QString awaitedTurnMarker(const AwaitedTurn &turn);
    // The table still waits on the turn this marker names.
    bool isAwaitedTurn(const QString &marker) const;
    void presenceChanged();
    QCoro::Task<void> pushSnapshots();
    QList<RemoteDevice> keyedDevices() const;
    // The listed device of a seat, when the list holds the seat's key for it.
    std::optional<RemoteDevice> seatDevice(const QString &deviceId) const;

    LanGameLink &_link;
    // The link goes with its controller, which may go before the room.
    std::weak_ptr<const void> _linkLifetime;
    Options _options;
    const char *_game;
    LanSeatPresence _presence;
    // Joins of a second copy of a seated device, waiting for the copy that
    // holds the seat to go quiet (the newest per device).
    QHash<QString, LanGameFrame> _contestedJoins;
    QString _awaitedTurnMarker;
    // The turn each device was marked away for letting stand.
    QHash<QString, QString> _idleTurns;
    QDateTime _awaitedTurnSince;
    std::unique_ptr<ClockTimer> _tick;
    bool _open = false;
    bool _snapshotPushQueued = false;
    bool _snapshotWalkRunning = false;
    bool _snapshotWalkAgain = false;
    bool _offeredToOthers = true;
    // Answers and room frames, per device in order; the room frame reaches
    // the seats every round and the others a few at a time.
    LanFrameOutbox _outbox;
};

} // namespace vantrel
