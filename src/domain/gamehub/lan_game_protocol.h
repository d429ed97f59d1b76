// The LAN game-room protocol that Color Clash, Werewolf, Texas Hold'em and
// Drawing Telephone share: the frame skeleton, room tokens, the join checks,
// the reply matching, the dedupe key and the trust rules. Each game keeps its
// own frame types beyond these and its own records; what is here is the part
// whose rules are the same for all of them.
//
// A room token names one opening of a room; it travels in every room frame to
// every known device, so it is not a secret. The join secret is the only gate
// of an invitation room.
#pragma once

#include "domain/core/remote_device.h"
#include "domain/gamehub/lan_game_frame.h"
#include "platform/json.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace vantrel {

// "type" values that mean the same in every room game.
namespace LanFrameType {
inline constexpr char16_t room[] = u"room";
inline constexpr char16_t joinRequest[] = u"join-request";
inline constexpr char16_t joinAccepted[] = u"join-accepted";
inline constexpr char16_t joinRejected[] = u"join-rejected";
inline constexpr char16_t snapshot[] = u"snapshot";
inline constexpr char16_t actionIntent[] = u"action-intent";
inline constexpr char16_t actionAccepted[] = u"action-accepted";
inline constexpr char16_t actionRejected[] = u"action-rejected";
inline constexpr char16_t leaveRequest[] = u"leave-request";
inline constexpr char16_t rematchRequest[] = u"rematch-request";
inline constexpr char16_t rematchAccepted[] = u"rematch-accepted";
inline constexpr char16_t rematchRejected[] = u"rematch-rejected";
inline constexpr char16_t quickReaction[] = u"quick-reaction";
inline constexpr char16_t roomClosed[] = u"room-closed";
// A seated device tells its host it is still there.
inline constexpr char16_t presence[] = u"presence";
} // namespace LanFrameType

// "reason" values of the rejections.
namespace LanRejectionReason {
// Another protocol version, type, room id or room token than the room's.
inline constexpr char16_t invalidRoom[] = u"invalid_room";
// The room has a join secret and the request's is missing or differs.
inline constexpr char16_t inviteRequired[] = u"invite_required";
// Every seat is bound to a device.
inline constexpr char16_t tableFull[] = u"table_full";
// What a client records when a join-rejected names no reason.
inline constexpr char16_t joinRejected[] = u"join_rejected";
inline constexpr char16_t invalidAction[] = u"invalid_action";
inline constexpr char16_t rematchUnavailable[] = u"rematch_unavailable";
// Another running copy of the same device holds its seat and still answers.
inline constexpr char16_t duplicateDeviceIdentity[] = u"duplicate_device_identity";
} // namespace LanRejectionReason

class LanGameProtocol
{
public:
    static constexpr int protocolVersion = 1;

    // A new frame: "type", "protocolVersion" 1, the keys of `beforeRoom` in
    // their order (a game's "packageId", ...), "roomId", "roomToken".
    static Json frameHeader(QStringView type, const QString &roomId, const QString &roomToken,
                            const Json &beforeRoom = Json());

    // "protocolVersion" is the integer 1. Never throws.
    static bool isCurrentProtocolFrame(const Json &frame);
    static bool isCurrentProtocolFrame(const LanGameFrame &envelope);
    // A current frame whose "roomId" and "roomToken" are exactly these.
    static bool isFrameForRoom(const Json &frame, const QString &roomId, const QString &roomToken);
    // The frame's "type" is exactly `type`.
    static bool hasType(const Json &frame, QStringView type);

    // The sender is the active host and the frame names the active room id and
    // token (plain equality); false without an active table.
    static bool isFromActiveHost(const LanGameFrame &envelope,
                                 const std::optional<QString> &activeHostDeviceId,
                                 const std::optional<QString> &activeRoomId,
                                 const std::optional<QString> &activeRoomToken);
    // A join answer is addressed to this request: its trimmed "targetDeviceId"
    // and "requestId" agree with ours, each compared only when both have one.
    static bool repliesTo(const Json &frame, const std::optional<QString> &localDeviceId,
                          const std::optional<QString> &requestId);

    // "<roomId>-<base 36 of a random integer in [0, 2^31 - 1)>".
    static QString newRoomToken(const QString &roomId);
    // "<device>|<room>|<token>|<round>|<actionId>"; without a round the round
    // part is left out (games whose key has none).
    static QString actionDedupeKey(const QString &deviceId, const QString &roomId,
                                   const QString &roomToken, std::optional<qint64> roundNumber,
                                   const QString &actionId);
    // "<roomId>-<local device id, or "device">-join-<n>".
    static QString joinRequestId(const QString &roomId, const std::optional<QString> &localDeviceId,
                                 qint64 number);

    // The join frames every game builds on its header (type, version, its
    // package, room id and token). Texts given as optional are trimmed and
    // written only when not blank.
    // join-request: "joinSecret", "requestId".
    static Json joinRequestFrame(Json header, const std::optional<QString> &joinSecret,
                                 const std::optional<QString> &requestId);
    // join-accepted: "targetDeviceId" (as given, when given), "requestId",
    // "playerId", "snapshot" (when given), "playerDeviceIds".
    static Json joinAcceptedFrame(Json header, const std::optional<QString> &targetDeviceId,
                                  const std::optional<QString> &requestId, const QString &playerId,
                                  const Json *snapshot, const Json &playerDeviceIds);
    // join-rejected: "reason", "targetDeviceId", "requestId".
    static Json joinRejectedFrame(Json header, const QString &reason,
                                  const std::optional<QString> &requestId,
                                  const std::optional<QString> &targetDeviceId);

    // The first two join checks, in order: "invalid_room" for a frame that is
    // not a current join-request for this room, "invite_required" when the
    // room has a secret and the request's "joinSecret" is not exactly it (no
    // trimming). Nothing when both pass; the seat check is the game's.
    static std::optional<QString> joinRefusal(const Json &frame, const QString &roomId,
                                              const QString &roomToken,
                                              const std::optional<QString> &joinSecret);

    // The device of the list with this id, if any.
    static std::optional<RemoteDevice> knownDevice(const QList<RemoteDevice> &devices,
                                                   const QString &deviceId);
    // A frame pulled from the device, in the envelope a pushed frame arrives in.
    static LanGameFrame pulledFrame(const RemoteDevice &device, Json frame);
    // A received frame counts only when its sender is another device, listed
    // (`listed` is the device list's record of the sender id), and the sender
    // key (trimmed) equals the key held for it; a device whose held key is
    // blank is never trusted.
    static bool isTrustedSender(const LanGameFrame &envelope,
                                const std::optional<RemoteDevice> &listed,
                                const QString &localDeviceId);
    // A frame pull gets a seat's view only when the presented key equals both
    // the key held in the device list (`listed`, its record of the viewer)
    // and the key the device joined with.
    static bool mayPullSeatView(const QString &viewerDeviceId, const QString &viewerPublicKey,
                                const std::optional<RemoteDevice> &listed,
                                const std::optional<QString> &joinedKey);
};

} // namespace vantrel
