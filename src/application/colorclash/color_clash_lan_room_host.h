// A Color Clash room hosted on this device, over one engine: it opens the room
// with the host's own seat bound, announces it every 2 seconds to every known
// device with a key, answers joins, applies the intents, leaves, rematches and
// reactions of seated devices through the host binding, keeps every seat's
// snapshot current after each change of the engine, answers frame pulls, and
// closes the room. It applies the room's trust rules before the binding sees a
// frame: only another known device with its held key, and for a seat only the
// key that joined it.
#pragma once

#include "application/colorclash/color_clash_lan_host_binding.h"
#include "domain/core/remote_device.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

class ColorClashSessionController;
class LanGameLink;

class ColorClashLanRoomHost : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The local identity; without one the host's seat stays unbound.
        std::optional<QString> hostDeviceId;
        QString hostName = QStringLiteral("Vantrel");
        QString hostPublicKey;
        QString roomTitle = QStringLiteral("Color Clash");
        std::optional<QString> joinSecret;
        std::optional<QString> roomToken;
        std::chrono::milliseconds roomFramePeriod = std::chrono::seconds(2);
    };

    ColorClashLanRoomHost(ColorClashSessionController &engine, LanGameLink &link, Options options,
                          QObject *parent = nullptr);
    ~ColorClashLanRoomHost() override;

    // Installs the snapshot provider, pushes the room frame now and then
    // periodically.
    void open();
    // Pushes room-closed to every known device with a key, stops announcing
    // and removes the provider. Answers once the pushes are done.
    QCoro::Task<void> close();
    bool isOpen() const { return _open; }

    const ColorClashLanHostBinding &binding() const { return *_binding; }
    Json roomFrame() const;
    // The frame a pull returns: the asker's seat view when it joined with the
    // key it presents and the device list holds, else the room frame.
    std::optional<Json> answerPull(const QString &viewerDeviceId,
                                   const QString &viewerPublicKey) const;
    std::optional<QString> joinedKeyOf(const QString &deviceId) const;

    // Takes one frame from the controller's frame stream. Never throws.
    void handleFrame(const LanGameFrame &envelope);

Q_SIGNALS:
    // Seats changed (a join or a leave).
    void seatsChanged();
    // A seated device or the host reacted; the relay went to every seat.
    void reactionRelayed(const QString &playerId, const QString &reactionId);

private:
    void handleTrusted(const LanGameFrame &envelope);
    void handleJoin(const LanGameFrame &envelope);
    void handleSeatFrame(const LanGameFrame &envelope);
    void reply(const QString &deviceId, Json frame);
    void scheduleSnapshotPush();
    QCoro::Task<void> pushSnapshots();
    QCoro::Task<void> pushRoomFrames();
    QList<RemoteDevice> keyedDevices() const;

    ColorClashSessionController &_engine;
    LanGameLink &_link;
    Options _options;
    std::unique_ptr<ColorClashLanHostBinding> _binding;
    QHash<QString, QString> _joinedKeys;
    QTimer _roomTimer;
    bool _open = false;
    bool _snapshotPushQueued = false;
    bool _snapshotWalkRunning = false;
    bool _snapshotWalkAgain = false;
    bool _roomWalkRunning = false;
};

} // namespace vantrel
