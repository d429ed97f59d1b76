// What a hosting device keeps beside its Hold'em session: the room token, the
// devices bound to seats (with the key each joined with), the host's frames,
// and the intents and next-hand requests of seated devices, applied once each
// with an audit entry. No input or output of its own.
#pragma once

#include "application/holdem/texas_holdem_session_controller.h"
#include "domain/gamehub/lan_handled_keys.h"
#include "domain/gamehub/lan_seat_map.h"
#include "domain/holdem/texas_holdem_lan_frame.h"
#include "platform/insertion_ordered_map.h"

#include <QString>
#include <optional>

namespace vantrel {

class TexasHoldemLanHostBinding
{
public:
    // Seats and keys carry over when the screen rebuilds its controller; a
    // blank token makes a new one. The controller must outlive the binding.
    explicit TexasHoldemLanHostBinding(TexasHoldemSessionController &controller,
                                       LanSeatMap seats = {},
                                       const std::optional<QString> &roomToken = std::nullopt,
                                       InsertionOrderedMap<QString> publicKeys = {});

    // "phone-demo-holdem-" and 32 lowercase hex digits from the secure source.
    static QString newRoomToken();

    const QString &roomToken() const { return _roomToken; }
    const LanSeatMap &playerIdsByDeviceId() const { return _seats; }
    const InsertionOrderedMap<QString> &publicKeysByDeviceId() const { return _publicKeys; }
    std::optional<QString> publicKeyForDevice(const QString &deviceId) const;

    // Binds a device to a chosen seat (the host's own device to "player-1").
    // With a key, the seat answers only to that key from then on.
    void bindDeviceToPlayer(const QString &deviceId, const QString &playerId,
                            const std::optional<QString> &publicKey = std::nullopt);
    // The device's seat (only under the key it was taken with, when it was
    // taken with one), else the first seat with chips that no device holds;
    // nothing when every such seat is held.
    std::optional<QString>
    bindDeviceToOpenSeat(const QString &deviceId,
                         const std::optional<QString> &publicKey = std::nullopt);
    std::optional<QString> unbindDevice(const QString &deviceId);

    // Protocol 1, the room id and this binding's token.
    bool isFrameForRoom(const Json &frame) const;

    Json roomFrame(const QString &hostDeviceId, const QString &hostName, bool requiresPassword,
                   const QString &title) const;
    // The seat's view of the device (public view without a seat).
    Json snapshotFrame(const QString &deviceId) const;
    // For a pull: the seat's view only when the presented key is the one the
    // device joined with.
    Json snapshotFrameForViewer(const QString &deviceId, const QString &publicKey) const;
    Json joinAcceptedFrame(const QString &deviceId, const QString &playerId) const;
    Json joinRejectedFrame(const QString &reason) const;
    Json actionAcceptedFrame(const std::optional<QString> &actionId) const;
    Json actionRejectedFrame(const std::optional<QString> &actionId) const;
    Json roomClosedFrame() const;

    // Applies an "action-intent" or "next-hand-request": true when applied,
    // false when ignored or refused (with an audit entry). Raises for a
    // malformed or unauthorised intent and for a refused action.
    bool handleFrame(const TexasHoldemLanFrame &envelope);

private:
    Json header(QStringView type) const;
    bool holdsSeat(const TexasHoldemLanFrame &envelope,
                   const std::optional<QString> &playerId) const;
    bool handleActionIntent(const TexasHoldemLanFrame &envelope);
    bool handleNextHandRequest(const TexasHoldemLanFrame &envelope);
    QString dedupeKey(const QString &deviceId, const QString &id) const;

    TexasHoldemSessionController &_controller;
    QString _roomToken;
    LanSeatMap _seats;
    InsertionOrderedMap<QString> _publicKeys;
    LanHandledKeys _handledActions;
    LanHandledKeys _handledNextHands;
};

} // namespace vantrel
