// The Guandan LAN protocol in one place: its own frame types, the room advert a
// hosting table sends, the signed payload of a join, and the source keys that
// tell one running copy of a device from another.
#pragma once

#include "application/guandan/guandan_session_state.h"
#include "domain/guandan/guandan_offline_room.h"
#include "platform/json.h"

#include <QString>
#include <optional>

namespace vantrel {

namespace guandan_lan {

// Guandan's own frame types; the others are the shared LanFrameType words
// ("room", "room-closed", "join-request", "join-accepted", "join-rejected",
// "presence").
inline constexpr char eventFrame[] = "event";
inline constexpr char voiceRoomFrame[] = "voice-room";

inline constexpr char authAlgorithm[] = "ed25519-canonical-json-v1";
inline constexpr int capacity = 4;
// Watchers a hosted table seats beside its players; a join past them is
// refused before any work.
inline constexpr int maxSpectators = 8;

// Why a host refused a join, in the order it checks.
inline constexpr char invalidDeviceIdentity[] = "invalid_device_identity";
inline constexpr char roomLocked[] = "room_locked";
inline constexpr char strangersNotAllowed[] = "strangers_not_allowed";
inline constexpr char passwordIncorrect[] = "password_incorrect";
inline constexpr char duplicateDeviceIdentity[] = "duplicate_device_identity";
inline constexpr char joinUnavailable[] = "join_unavailable";

// A text field as it stands, trimmed; empty when absent or not a text.
QString frameText(const Json &frame, std::string_view key);
// The room a frame speaks of: its "roomId", else its room's or its event's
// id; empty when it names none.
QString frameRoomId(const Json &frame);
// The phases of a dealt round.
bool isRoundPhase(GuandanGamePhase phase);
bool logContains(const GuandanSessionState &state, const QString &eventId);

// 16 secure random bytes as 32 lowercase hex digits.
QString newNonce();

// The label the lobby shows for a hosted table ("需密码", "可加入", ...).
QString statusLabel(const GuandanSessionState &state);

// The advert of the table while it has a room id and at least one player.
std::optional<GuandanOfflineRoom> advert(const GuandanSessionState &state, const QString &hostName,
                                         const QString &hostDeviceId, const QString &nonce);

// "lan:<endpoint>|instance:<id>", "lan:<endpoint>", "instance:<id>", or none
// when both are blank.
std::optional<QString> sourceKey(const std::optional<QString> &endpoint,
                                 const std::optional<QString> &instanceId);
// Which running copy of a device sent a frame: its instance id, else its
// endpoint ("lan:<endpoint>"); none when both are blank. The same instance
// stays the same copy from a new address.
std::optional<QString> runningCopy(const std::optional<QString> &endpoint,
                                   const std::optional<QString> &instanceId);

// The map a joining device signs and the host verifies.
Json joinAuthPayload(const QString &roomId, const QString &deviceId, const QString &publicKey,
                     const QString &signingPublicKey, const QString &sessionNonce,
                     const GuandanParticipant &participant);

// The player ids a host hands out, in order, and their default names.
inline const QStringList playerIds = {QStringLiteral("player-1"), QStringLiteral("player-2"),
                                      QStringLiteral("player-3"), QStringLiteral("player-4")};
QString defaultPlayerName(const QString &playerId);
// The first of the four player ids no participant of the table has.
std::optional<QString> availablePlayerId(const GuandanSessionState &state);

} // namespace guandan_lan

} // namespace vantrel
