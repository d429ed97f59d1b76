// The host side of one Color Clash room: the room token, the join secret,
// which device sits on which seat and which of them are away, and which
// requests were already applied.
// It builds every frame the host sends, decides joins and applies the frames
// of seated devices to the engine. It sends nothing and checks no keys: its
// owner checks the sender first and pushes what it returns.
#pragma once

#include "domain/gamehub/lan_game_frame.h"
#include "domain/gamehub/lan_handled_keys.h"
#include "domain/gamehub/lan_seat_map.h"
#include "platform/json.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

class ColorClashSessionController;

class ColorClashLanHostBinding
{
public:
    // The token is the given one trimmed, else a new one; a blank secret is
    // none. The seat map's seats become the engine's remote-controlled seats.
    ColorClashLanHostBinding(ColorClashSessionController &controller,
                             const std::optional<QString> &joinSecret, LanSeatMap seats,
                             const std::optional<QString> &roomToken);

    ColorClashSessionController &controller() const { return _controller; }
    const QString &roomToken() const { return _roomToken; }
    const std::optional<QString> &joinSecret() const { return _joinSecret; }
    // The engine's room id: every frame and check uses it.
    QString roomId() const;
    const LanSeatMap &playerIdsByDeviceId() const { return _seats; }
    // A seated device away: its seat plays as a robot (a robot on turn moves
    // at once) until the device is back, and the room's frames name it away.
    void setDeviceAway(const QString &deviceId, bool away);
    bool isDeviceAway(const QString &deviceId) const { return _awayDevices.contains(deviceId); }
    // The seats of away devices, in seat order.
    QStringList awayPlayerIds() const;
    // The robot plays the turn the device, still there, let stand on its
    // seat; the next turn is the device's again. False when it is not the
    // device's seat's turn.
    bool playStoodTurn(const QString &deviceId);

    Json roomFrame(const std::optional<QString> &hostDeviceId, const QString &hostName,
                   const QString &roomTitle) const;
    // The view of the device's seat; the public view for none or an unbound device.
    Json snapshotFrame(const std::optional<QString> &deviceId) const;
    Json viewerSnapshotJson(const std::optional<QString> &deviceId) const;

    // Join-rejected "invalid_room", "invite_required" or "table_full", in this
    // order of checks, else join-accepted with the seat bound.
    Json joinResponseFrameFor(const LanGameFrame &envelope);
    // The room's own refusal of the request ("invalid_room" or
    // "invite_required"), nothing when it passes; binds nothing.
    std::optional<QString> joinRefusalFor(const Json &request) const;
    // The seat the device holds, else the first free seat in seat order (never
    // the host's own seat), else nothing. ArgumentError for a blank id.
    std::optional<QString> bindDeviceToOpenSeat(const QString &deviceId);
    Json joinAcceptedFrame(const QString &deviceId, const QString &playerId,
                           const std::optional<QString> &requestId) const;
    Json joinRejectedFrame(const QString &reason, const std::optional<QString> &requestId,
                           const std::optional<QString> &deviceId) const;

    // True when the frame was taken (applied now, or already before). Raises
    // for a malformed action intent and for an intent for another seat.
    bool handleFrame(const LanGameFrame &envelope);
    bool isFrameForRoom(const LanGameFrame &envelope) const;
    // Frees the device's seat and forgets its action keys; a robot on turn on
    // the freed seat moves at once. ArgumentError for a blank id.
    std::optional<QString> unbindDevice(const QString &deviceId);

    Json actionAcceptedFrame(const std::optional<QString> &actionId, const QString &deviceId) const;
    Json actionRejectedFrame(const std::optional<QString> &actionId) const;
    Json rematchAcceptedFrame(const QString &requestId) const;
    Json rematchRejectedFrame(const std::optional<QString> &requestId) const;
    // The relay of a seated device's reaction, or nothing when not taken.
    std::optional<Json> quickReactionFrameFor(const LanGameFrame &envelope) const;
    // ArgumentError for an unknown seat, reaction id or a blank event id.
    Json quickReactionFrame(const QString &playerId, const QString &reactionEventId,
                            const QString &reactionId) const;
    Json roomClosedFrame() const;

    qsizetype handledActionKeyCount() const { return _handledActionKeys.size(); }

private:
    Json header(const char16_t *type) const;
    // The frame with the seats that are away, when any is.
    Json withAway(Json frame) const;
    bool handleActionIntent(const LanGameFrame &envelope);
    bool handleLeave(const LanGameFrame &envelope);
    bool handleRematch(const LanGameFrame &envelope);
    void syncRemoteControlledSeats();

    ColorClashSessionController &_controller;
    QString _roomToken;
    std::optional<QString> _joinSecret;
    LanSeatMap _seats;
    QSet<QString> _awayDevices;
    LanHandledKeys _handledActionKeys;
    LanHandledKeys _handledRematchKeys;
};

} // namespace vantrel
