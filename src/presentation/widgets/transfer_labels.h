// The words a transfer is shown with: its status (fixed English, the same in
// every language), its channel and its security mode.
#pragma once

#include "domain/core/file_transfer_task.h"
#include "presentation/texts/transfer_strings.h"

namespace vantrel {

// "Queued", "Waiting", "Needs approval", "Transferring", "Paused",
// "Cancelled", "Completed", "Rejected", "Failed".
QString transferStatusLabel(FileTransferStatus status);

// Nearby for the nearby link, Web for a browser, else LAN.
QString transferChannelLabel(const FileTransferTask &task, const TransferStrings &strings);

// "Fast LAN" or "Secure encrypted" in the language.
QString transferSecurityModeLabel(FileTransferSecurityMode mode, const TransferStrings &strings);

} // namespace vantrel
