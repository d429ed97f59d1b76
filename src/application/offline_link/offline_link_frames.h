// The frames of the offline peer link: one UTF-8 JSON object per transport
// payload, named by "type", and the readers every frame handler shares.
#pragma once

#include "domain/core/device_identity.h"
#include "platform/json_fwd.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

namespace vantrel::offline_link {

inline constexpr char serviceId[] = "com.quorlin.vantrel.offline_v1";

namespace frame_type {
inline constexpr std::string_view hello = "vantrel_offline_v1_hello";
inline constexpr std::string_view message = "vantrel_offline_v1_message";
inline constexpr std::string_view fileMeta = "vantrel_offline_v1_file_meta";
inline constexpr std::string_view fileOffer = "vantrel_offline_v2_file_offer";
inline constexpr std::string_view fileOfferAck = "vantrel_offline_v2_file_offer_ack";
inline constexpr std::string_view fileChunk = "vantrel_offline_v2_file_chunk";
inline constexpr std::string_view fileChunkAck = "vantrel_offline_v2_file_chunk_ack";
inline constexpr std::string_view fileComplete = "vantrel_offline_v2_file_complete";
inline constexpr std::string_view fileCompleteAck = "vantrel_offline_v2_file_complete_ack";
inline constexpr std::string_view fileCancel = "vantrel_offline_v2_file_cancel";
inline constexpr std::string_view filePause = "vantrel_offline_v2_file_pause";
inline constexpr std::string_view fileResume = "vantrel_offline_v2_file_resume";
inline constexpr std::string_view fileStatusRequest = "vantrel_offline_v2_file_status_request";
inline constexpr std::string_view fileStatus = "vantrel_offline_v2_file_status";
} // namespace frame_type

// The sender of a frame as its "sender" object names it.
struct PeerIdentity
{
    QString id;
    QString name;
    QString platform = QStringLiteral("unknown");
    QString publicKey;
    QString signingPublicKey;
    QString avatarEmoji = QString::fromUtf16(defaultAvatarEmoji);
    std::optional<QString> instanceId;
    std::optional<QString> localEndpoint;
};

// The sender object of this device's frames, advertising and requests.
Json identityMetadata(const DeviceIdentity &identity, const std::optional<QString> &localEndpoint);

QByteArray encodeFrame(const Json &frame);
// Nothing unless the bytes are strict UTF-8 holding a JSON object.
std::optional<Json> decodeFrame(const QByteArray &bytes);

// "sender" as an object with non-empty "id" and "name"; nothing otherwise.
// Throws FormatError when a present field has the wrong type.
std::optional<PeerIdentity> senderFromFrame(const Json &frame);

// A number cut toward zero; anything else gives nothing.
std::optional<qint64> optionalFrameInt(const Json &frame, std::string_view key);
qint64 frameInt(const Json &frame, std::string_view key, qint64 fallback = 0);
std::optional<qint64> optionalPositiveFrameInt(const Json &frame, std::string_view key);
// A frame of `type` about one task: "type" and "taskId".
Json taskFrame(std::string_view type, const QString &taskId);
// The frame that tells a peer a transfer is cancelled.
Json cancelFrame(const QString &taskId);
// The frame's "taskId": the empty text when missing; throws for another type.
QString frameTaskId(const Json &frame);

// Control characters removed and trimmed; nothing for an empty result.
std::optional<QString> cleanFrameString(const std::optional<QString> &value);
// As cleanFrameString, with "\" turned into "/"; "." and ".." give nothing.
std::optional<QString> cleanFramePath(const std::optional<QString> &value);

// The name a received file is shown and stored under: the last part of the
// offered name (either slash), trimmed, without control characters; "Nearby
// file" for nothing, "." or ".."; names of the receiver's own state folders
// (".vantrel-...") get a leading "_".
QString displayFileName(const std::optional<QString> &name);

// The last part of a local path (either separator).
QString localFileName(const QString &path);

// A free path for `name` in `folder`: the name itself, else "base (2).ext",
// "base (3).ext" ... Any existing entry, or a path `isTaken` names, is taken.
QString uniqueDestination(const QString &folder, const QString &name,
                          const std::function<bool(const QString &)> &isTaken = {});

} // namespace vantrel::offline_link
