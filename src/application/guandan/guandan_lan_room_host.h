// A Guandan table hosted on this device: the shared room host (adverts,
// joins, seats held for their key, presence, pulls, closing) over the table's
// session controller, whose event log is the game. Each device at the table
// gets the log cut for the place it holds: in its join's answer, in the
// table's frame every advert round and on a pull, and event by event as the
// table changes. A seated device's event is taken only when it acts for that
// device's own participant and is not one of the types only the host makes;
// the host echoes it to the table.
//
// Admission is the table's own (GuandanLanSeats): a signed join over the
// advertised challenge, the room's settings and password, a player's seat or
// a watcher's place. A second running copy of a seated device is refused
// while the copy holding the seat still answers.
//
// The fill-in: the seat of a device that went away (silent, or it left
// during a round) is played by the host's robot until the device is back;
// the room frame names those players away. A turn a present device lets
// stand is played by the robot alone, and the seat stays the device's. A table
// whose last player's device left is empty: its owner closes it.
#pragma once

#include "application/gamehub/lan_room_host.h"
#include "application/guandan/guandan_lan_seats.h"
#include "application/guandan/guandan_table_robot.h"

#include <QHash>
#include <QPointer>

namespace vantrel {

class GuandanSessionController;

class GuandanLanRoomHost : public LanRoomHost
{
    Q_OBJECT

public:
    struct Options : LanRoomHost::Options
    {
        // The hosted room's password, when it asks for one.
        QString password;
        // The wait of the fill-in before each turn it plays.
        GuandanTableRobot::Delay robotDelay;
    };

    // The controller holds the table this device created (with its room id).
    GuandanLanRoomHost(LanGameLink &link, Options options, GuandanSessionController *controller,
                       QObject *parent = nullptr);
    ~GuandanLanRoomHost() override;

    // The screen made another controller for the same table.
    void setController(GuandanSessionController *controller);
    void setPassword(const QString &password);
    const QString &roomId() const { return _roomId; }
    const QString &sessionNonce() const { return _sessionNonce; }
    const GuandanLanSeats &seats() const { return _seats; }
    // The players the fill-in plays, sorted.
    QStringList awayPlayerIds() const;
    const GuandanTableRobot &fillIn() const { return _fillIn; }

    // A frame of the table's own (the voice room) to every seat.
    void tellTable(const Json &frame) { replyToSeats(frame); }

    Json roomFrame() const override;

Q_SIGNALS:
    // The challenge changed (seats and away players: seatsChanged).
    void changed();
    // A device was taken in (or back) at the table.
    void joined(const QString &deviceId, const vantrel::GuandanParticipant &participant);
    // Someone keeps guessing the room's password.
    void passwordGuessed();
    // The last player's device left: nobody plays here any more.
    void emptied();

protected:
    Json roomClosedFrame() const override;
    Json snapshotFrameFor(const QString &deviceId) const override;
    QStringList seatedDeviceIds() const override;
    Json joinResponseFrameFor(const LanGameFrame &envelope) override;
    void handleSeatFrame(const LanGameFrame &envelope) override;
    bool isCurrentFrame(const Json &frame) const override;
    Json advertFor(const RemoteDevice &device, const Json &roomFrame) const override;
    bool takesSeatFromLiveCopy(const LanGameFrame &join) const override;
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override;
    void seatWentAway(const QString &deviceId) override;
    void seatCameBack(const QString &deviceId) override;
    std::optional<AwaitedTurn> awaitedTurn() const override;
    bool playStoodTurn(const QString &deviceId) override;

private:
    // The room frame with the log cut for the device's place.
    Json tableFrameFor(const QString &deviceId) const;
    Json logFor(const std::optional<QString> &viewerParticipantId) const;
    // The event, cut for each seat, to every device at the table.
    void sendToTable(const GuandanEventPtr &event);
    void handleEvent(const LanGameFrame &envelope);
    Json joinReply(const LanGameFrame &request, QStringView type) const;
    void followTable();
    void syncFillIn();

    QPointer<GuandanSessionController> _controller;
    QMetaObject::Connection _outbound;
    QMetaObject::Connection _changed;
    QString _roomId;
    QString _password;
    QString _sessionNonce;
    GuandanLanSeats _seats;
    // Events relayed through this host as their maker sent them, so every
    // copy it passes on is cut from the whole event (a client's deal).
    QHash<QString, GuandanEventPtr> _relayed;
    GuandanTableRobot _fillIn;
    // The room frame last announced on a change of the table.
    Json _lastAnnouncedRoom;
    bool _followQueued = false;
};

} // namespace vantrel
