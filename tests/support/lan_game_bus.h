// An in-memory frame relay for room-game tests: every peer is a LanGameLink
// whose pushes reach the target peer's frame handler on a later turn of the
// event loop, wrapped in the envelope the local HTTP service would make (with
// the seal of the sending run, its counter taken as the push is made), and
// whose pulls call the target's snapshot provider with the asker's id and key.
// Every frame, pushed or pulled, is written as JSON text and read back on the
// way, as the network does.
#pragma once

#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/async.h"
#include "platform/json.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vantrel::test {

class LanGameBus
{
public:
    class Peer : public LanGameLink
    {
    public:
        Peer(LanGameBus &bus, QString deviceId, QString name, QString publicKey);

        const QString &deviceId() const { return _deviceId; }
        const QString &name() const { return _name; }
        const QString &publicKey() const { return _publicKey; }
        // A new identity key: later frames carry it and other peers list it.
        void setPublicKey(const QString &publicKey) { _publicKey = publicKey; }
        // The running instance later frames come from (none by default).
        void setInstanceId(const QString &instanceId) { _instanceId = instanceId; }
        RemoteDevice asDevice() const;

        // Where pushed frames go; unset drops them.
        std::function<void(const LanGameFrame &)> onFrame;

        QList<RemoteDevice> devices() const override;
        // The devices this peer's user knows (trusted, or in a conversation).
        QSet<QString> knownDeviceIds;
        bool isKnownDevice(const QString &deviceId, const QString &publicKey) const override;
        QCoro::Task<void> sendFrame(RemoteDevice device, Json frame) override;
        QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice device) override;
        void setSnapshotProvider(SnapshotProvider provider) override;
        bool hasSnapshotProvider() const { return bool(_provider); }
        std::optional<Json> answerPull(const QString &viewerDeviceId,
                                       const QString &viewerPublicKey) const;

    private:
        friend class LanGameBus;

        LanGameBus &_bus;
        QString _deviceId;
        QString _instanceId;
        QString _name;
        QString _publicKey;
        SnapshotProvider _provider;
        qint64 _sequence = 0;
    };

    struct Delivery
    {
        QString from;
        QString to;
        Json frame;
    };

    Peer &addPeer(const QString &deviceId, const QString &name);
    Peer *peer(const QString &deviceId) const;
    // A second running copy of a listed device (the same identity): it sends
    // as that device; frames and pulls to the device reach it only while
    // routed to it, as they reach whichever copy the device list points at.
    Peer &addCopy(const QString &deviceId);
    void routeTo(const QString &deviceId, Peer *copy);
    // The peer now answers to another device id (its identity was rebuilt);
    // a copy becomes a device of its own.
    void renamePeer(const QString &deviceId, const QString &newDeviceId);
    void renamePeer(Peer &peer, const QString &newDeviceId);
    // An unreachable peer makes pushes and pulls to it fail.
    void setReachable(const QString &deviceId, bool reachable);
    // An unlisted peer drops out of the other peers' device lists (it went
    // away from the network as far as they know); it can still be reached.
    void setListed(const QString &deviceId, bool listed);
    // A peer that is down neither sends nor answers (its program was killed);
    // it stays listed, as a device does for a while after it went.
    void setDown(const QString &deviceId, bool down);

    // Pushes wait (their frames taken) until released: a slow network.
    void holdSends();
    void releaseSends();
    int heldSends() const { return int(_held.size()); }
    // The pushes held so far, oldest first; released in the order of their
    // indexes (those left out follow in their own order): separate requests
    // that a busy network delivers out of order.
    QList<Delivery> heldDeliveries() const;
    void releaseSends(const QList<int> &order);
    // Pulls wait until released, then ask the target as it is then.
    void holdPulls();
    void releasePulls();
    int heldPulls() const { return _heldPulls; }
    // Pulls are answered at once and their answers wait until released: a
    // busy network bringing back what the target was.
    void holdPullAnswers();
    void releasePullAnswers();
    int heldPullAnswers() const { return _heldAnswers; }
    // The peer goes, as its controller does; its pushes already under way go on.
    void removePeer(const QString &deviceId);

    // Hands an envelope to a peer as if it had arrived (forged senders too).
    void deliver(const QString &toDeviceId, const LanGameFrame &envelope);
    // Runs the event loop until no delivery is under way.
    void settle();

    // Every frame delivered, in order; every pull made (its answer, if any).
    const QList<Delivery> &deliveries() const { return _deliveries; }
    const QList<Delivery> &pulls() const { return _pulls; }
    QList<Json> framesTo(const QString &deviceId, const QString &type = QString()) const;

private:
    // Deliveries still queued when the bus goes (a screen's farewell frames)
    // are dropped with it.
    QObject _context;
    std::map<QString, std::unique_ptr<Peer>> _peers;
    QList<QString> _order;
    QSet<QString> _unreachable;
    QSet<QString> _unlisted;
    QSet<QString> _down;
    std::vector<std::unique_ptr<Peer>> _copies;
    std::map<QString, Peer *> _routes;
    // The copy frames to the device reach.
    Peer *target(const QString &deviceId) const;
    QList<Delivery> _deliveries;
    QList<Delivery> _pulls;
    std::optional<Completer<void>> _pullGate;
    int _heldPulls = 0;
    std::optional<Completer<void>> _answerGate;
    int _heldAnswers = 0;
    struct HeldSend
    {
        Delivery delivery;
        Completer<void> gate;
    };

    int _inFlight = 0;
    bool _holding = false;
    QList<HeldSend> _held;
};

} // namespace vantrel::test
