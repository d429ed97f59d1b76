// A Color Clash room hosted on this device, over one engine: the shared room
// host (opening, announcing, joins, pulls, snapshot pushes, closing, trust
// rules, seat presence) with Color Clash's host binding for its frames, and
// the seat frames of the game: intents, leaves, rematches and reactions. The
// engine's robot plays the seat of a device that is away, as it plays a seat
// left, until the device is back; the seat and its hand stay the device's.
// The room frame names the seats of other devices after their people, so a
// guest names an away seat whose device it never had on its list.
#pragma once

#include "application/colorclash/color_clash_lan_host_binding.h"
#include "application/colorclash/color_clash_reaction_limiter.h"
#include "application/gamehub/lan_room_host.h"

#include <QElapsedTimer>
#include <memory>

namespace vantrel {

class ColorClashSessionController;

class ColorClashLanRoomHost : public LanRoomHost
{
    Q_OBJECT

public:
    struct Options : LanRoomHost::Options
    {
        QString roomTitle = QStringLiteral("Color Clash");
        std::optional<QString> joinSecret;
        std::optional<QString> roomToken;
    };

    ColorClashLanRoomHost(ColorClashSessionController &engine, LanGameLink &link, Options options,
                          QObject *parent = nullptr);
    ~ColorClashLanRoomHost() override;

    const ColorClashLanHostBinding &binding() const { return *_binding; }
    // The host's own reaction on its seat, relayed to every seated device.
    // False when the binding refuses to build it.
    bool relayOwnReaction(const QString &reactionEventId, const QString &reactionId);
    Json roomFrame() const override;

Q_SIGNALS:
    // A seated device or the host reacted; the relay went to every seat.
    void reactionRelayed(const QString &playerId, const QString &reactionId);
    // A seated device's action intent or rematch request was answered.
    void actionAnswered(bool accepted);
    void rematchAnswered(bool accepted);

protected:
    Json roomClosedFrame() const override;
    Json snapshotFrameFor(const QString &deviceId) const override;
    QStringList seatedDeviceIds() const override;
    Json joinResponseFrameFor(const LanGameFrame &envelope) override;
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override;
    void handleSeatFrame(const LanGameFrame &envelope) override;
    void seatWentAway(const QString &deviceId) override;
    void seatCameBack(const QString &deviceId) override;
    std::optional<AwaitedTurn> awaitedTurn() const override;
    bool playStoodTurn(const QString &deviceId) override;

private:
    // The binding's answer, false when it refused or raised (logged).
    bool taken(const LanGameFrame &envelope);
    // Notes the name the seated device is listed under now, so its seat
    // keeps it once the device has left the list.
    void noteSeatName(const QString &deviceId);

    ColorClashSessionController &_engine;
    QString _roomTitle;
    std::unique_ptr<ColorClashLanHostBinding> _binding;
    ColorClashReactionLimiter _reactionLimiter;
    // The table the seats were last pushed, so that a refusal pushes nothing.
    QString _lastPushedTable;
    // The names the seated devices were last listed under, by device id.
    QHash<QString, QString> _seatNames;
    QElapsedTimer _clock;
};

} // namespace vantrel
