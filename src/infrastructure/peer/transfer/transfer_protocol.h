// The names of the HTTP file-transfer protocol, shared by the sender
// (FileSender) and the receiver (TransferReceiver): paths, chunk headers,
// reply statuses and error codes.
#pragma once

#include <QString>
#include <QUrl>

namespace vantrel::transfer_protocol {

inline constexpr char offerPath[] = "/transfer/offer";

// "/transfer/<action>/<task id>" for the task's follow-up requests.
namespace action {
inline constexpr char upload[] = "upload";
inline constexpr char status[] = "status";
inline constexpr char complete[] = "complete";
inline constexpr char pause[] = "pause";
inline constexpr char resume[] = "resume";
inline constexpr char cancel[] = "cancel";
} // namespace action

// The path of a task's follow-up request, the task id percent-encoded.
inline QString taskPath(const char *actionName, const QString &taskId)
{
    return QStringLiteral("/transfer/") + QLatin1String(actionName) + u'/' +
           QString::fromLatin1(QUrl::toPercentEncoding(taskId));
}

// Headers of a chunk upload.
namespace header {
inline constexpr char offset[] = "X-Vantrel-Offset";
inline constexpr char totalBytes[] = "X-Vantrel-Total-Bytes";
inline constexpr char plainLength[] = "X-Vantrel-Plain-Length";
inline constexpr char checksumSha256[] = "X-Vantrel-Checksum-SHA256";
inline constexpr char encrypted[] = "X-Vantrel-Encrypted";
inline constexpr char algorithm[] = "X-Vantrel-Algorithm";
inline constexpr char nonce[] = "X-Vantrel-Nonce";
inline constexpr char mac[] = "X-Vantrel-Mac";
} // namespace header

// Values of a reply's "status".
namespace status {
inline constexpr char accepted[] = "accepted";
inline constexpr char rejected[] = "rejected";
inline constexpr char partial[] = "partial";
inline constexpr char ready[] = "ready";
inline constexpr char paused[] = "paused";
inline constexpr char completed[] = "completed";
inline constexpr char cancelled[] = "cancelled";
inline constexpr char ok[] = "ok";
} // namespace status

// Values of a refusal's "error".
namespace error {
inline constexpr char invalidTransferOffer[] = "invalid_transfer_offer";
inline constexpr char checksumRequired[] = "checksum_required";
inline constexpr char receivePinRequired[] = "receive_pin_required";
inline constexpr char receivePinInvalid[] = "receive_pin_invalid";
inline constexpr char receivePinLocked[] = "receive_pin_locked";
inline constexpr char uploadTokenRequired[] = "upload_token_required";
inline constexpr char taskConflict[] = "task_conflict";
inline constexpr char unknownTransfer[] = "unknown_transfer";
inline constexpr char offsetMismatch[] = "offset_mismatch";
inline constexpr char chunkExceedsTotal[] = "chunk_exceeds_total";
inline constexpr char plainLengthMismatch[] = "plain_length_mismatch";
inline constexpr char encryptionRequired[] = "encryption_required";
inline constexpr char encryptedUploadHeadersRequired[] = "encrypted_upload_headers_required";
inline constexpr char incompleteTransfer[] = "incomplete_transfer";
inline constexpr char transferCancelled[] = "transfer_cancelled";
inline constexpr char tooManyPendingUploads[] = "too_many_pending_uploads";

inline bool isReceivePin(const QString &code)
{
    return code == QLatin1String(receivePinRequired) || code == QLatin1String(receivePinInvalid) ||
           code == QLatin1String(receivePinLocked);
}
} // namespace error

} // namespace vantrel::transfer_protocol
