#include "infrastructure/peer/transfer/transfer_upload_receipts.h"

#include "platform/json.h"

namespace vantrel {

Json CompletedUploadReceipt::statusJson() const
{
    return Json{{"status", "completed"},
                {"receivedBytes", totalBytes},
                {"totalBytes", totalBytes},
                {"path", destination}};
}

Json CompletedUploadReceipt::completeJson() const
{
    return Json{{"status", "ok"}, {"path", destination}};
}

Json CancelledUploadReceipt::statusJson() const
{
    return Json{
        {"status", "cancelled"}, {"receivedBytes", receivedBytes}, {"totalBytes", totalBytes}};
}

Json CancelledUploadReceipt::completeJson() const
{
    return Json{{"status", "cancelled"},
                {"error", "transfer_cancelled"},
                {"receivedBytes", receivedBytes},
                {"totalBytes", totalBytes}};
}

Json CancelledUploadReceipt::cancelJson() const
{
    return Json{{"status", "cancelled"}, {"receivedBytes", receivedBytes}};
}

} // namespace vantrel
