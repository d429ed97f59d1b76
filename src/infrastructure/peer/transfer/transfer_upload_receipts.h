// What the receiver remembers of a finished or cancelled upload, with the
// reply forms the status, complete and cancel routes answer with.
#pragma once

#include "platform/json_fwd.h"

#include <QString>

namespace vantrel {

struct CompletedUploadReceipt
{
    QString taskId;
    QString destination;
    qint64 totalBytes = 0;

    Json statusJson() const;
    Json completeJson() const;
};

struct CancelledUploadReceipt
{
    QString taskId;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;

    Json statusJson() const;
    Json completeJson() const;
    Json cancelJson() const;
};

} // namespace vantrel
