/*
 * Turns the stored facts of a finished or cancelled upload into JSON replies, reading only the
 * receipt's own fields.
 */
#include "infrastructure/peer/transfer/transfer_upload_receipts.h"

#include "infrastructure/peer/transfer/transfer_protocol.h"
#include "platform/json.h"

namespace vantrel {

namespace protocol = transfer_protocol;

// A completed receipt keeps no separate received count, so the total is reported for both: 500 of
// 500 bytes.
Json CompletedUploadReceipt::statusJson() const
{
    return Json{{"status", protocol::status::completed},
                {"receivedBytes", totalBytes},
                {"totalBytes", totalBytes},
                {"path", destination}};
}

Json CompletedUploadReceipt::completeJson() const
{
    return Json{{"status", protocol::status::ok}, {"path", destination}};
}

Json CancelledUploadReceipt::statusJson() const
{
    return Json{{"status", protocol::status::cancelled},
                {"receivedBytes", receivedBytes},
                {"totalBytes", totalBytes}};
}

// Unlike statusJson it also carries an error code, since a complete request for a cancelled upload
// has failed.
Json CancelledUploadReceipt::completeJson() const
{
    return Json{{"status", protocol::status::cancelled},
                {"error", protocol::error::transferCancelled},
                {"receivedBytes", receivedBytes},
                {"totalBytes", totalBytes}};
}

Json CancelledUploadReceipt::cancelJson() const
{
    return Json{{"status", protocol::status::cancelled}, {"receivedBytes", receivedBytes}};
}

} // namespace vantrel
