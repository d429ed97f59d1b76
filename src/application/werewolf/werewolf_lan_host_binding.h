// The host side of one opened Werewolf room: seats joining devices in seat
// order, frees seats on leave, checks and applies the action intents of seated
// devices to the engine, and builds the room and per-viewer frames. The host
// is the moderator and holds no seat. No input or output of its own.
#pragma once

#include "application/werewolf/werewolf_session_controller.h"
#include "domain/gamehub/lan_handled_keys.h"
#include "domain/gamehub/lan_seat_map.h"
#include "domain/werewolf/werewolf_lan_frame.h"
#include "platform/insertion_ordered_map.h"
#include "platform/json_fwd.h"

#include <QString>
#include <optional>

namespace vantrel {

struct WerewolfActionIntent;

class WerewolfLanHostBinding
{
public:
    // Blank or missing values: room id "local-werewolf", a new room token, no
    // join secret. The controller must outlive the binding.
    WerewolfLanHostBinding(WerewolfSessionController &controller,
                           const std::optional<QString> &joinSecret = std::nullopt,
                           const std::optional<QString> &roomId = std::nullopt,
                           const std::optional<QString> &roomToken = std::nullopt);

    const QString &roomId() const { return _roomId; }
    const QString &roomToken() const { return _roomToken; }
    const std::optional<QString> &joinSecret() const { return _joinSecret; }

    Json roomFrame(const QString &hostDeviceId, const QString &hostName,
                   const QString &title) const;
    // The seat's view when the key is the one the device joined with, else the
    // view that shows nothing private.
    Json snapshotFrame(const QString &deviceId, const QString &publicKey) const;
    // join-accepted (binding a seat) or join-rejected for the sender.
    // Raises only for a "requestId" that is present but not text.
    Json joinResponseFrameFor(const WerewolfLanFrame &envelope);
    // The refusal the join answers before looking for a seat (the room, the
    // sender's key, the secret, a seat held under another key), nothing when
    // it passes; binds nothing.
    std::optional<QString> joinRefusalFor(const WerewolfLanFrame &envelope) const;
    // Handles "action-intent" and "leave-request": true when accepted. Raises
    // for malformed or unauthorised intents (answered action-rejected).
    bool handleFrame(const WerewolfLanFrame &envelope);

    // The device's seat (kept when it has one), else the first free seat;
    // nothing when the table is full or the device holds a seat under another
    // key (its seat is never handed to a new key).
    std::optional<QString> bindDeviceToOpenSeat(const QString &deviceId, const QString &publicKey);
    std::optional<QString> unbindDevice(const QString &deviceId);

    Json joinAcceptedFrame(const QString &deviceId, const QString &playerId,
                           const QString &publicKey, const std::optional<QString> &requestId) const;
    Json joinRejectedFrame(const QString &reason, const std::optional<QString> &requestId,
                           const std::optional<QString> &deviceId) const;
    Json actionAcceptedFrame(const std::optional<QString> &actionId, const QString &deviceId,
                             const QString &publicKey) const;
    Json actionRejectedFrame(const std::optional<QString> &actionId) const;
    // Sent by the host when the room ends.
    Json roomClosedFrame() const;

    // A current frame naming this room id and token.
    bool isFrameForRoom(const Json &frame) const;
    std::optional<QString> playerIdForDevice(const QString &deviceId) const;
    std::optional<QString> publicKeyForDevice(const QString &deviceId) const;
    const LanSeatMap &playerIdsByDeviceId() const { return _seats; }

private:
    Json header(QStringView type) const;
    std::optional<QString> viewerPlayerIdFor(const QString &deviceId,
                                             const QString &publicKey) const;
    bool isAuthorizedDevice(const WerewolfLanFrame &envelope, const QString &playerId) const;
    bool handleActionIntent(const WerewolfLanFrame &envelope);
    bool applyIntent(const WerewolfActionIntent &intent);

    WerewolfSessionController &_controller;
    QString _roomId;
    QString _roomToken;
    std::optional<QString> _joinSecret;
    LanSeatMap _seats;
    InsertionOrderedMap<QString> _publicKeysByDeviceId;
    LanHandledKeys _handledActionKeys;
};

} // namespace vantrel
