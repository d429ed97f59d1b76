/*
 * Turns a transfer's status, route and security mode into display text; the status words are fixed
 * here, while the other two come from the TransferStrings passed in.
 */
#include "presentation/widgets/transfer_labels.h"

#include "domain/core/remote_device.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString transferStatusLabel(FileTransferStatus status)
{
    // Without a default branch, a compiler that checks enum switches can point out a status added
    // later; a value outside the list falls through to "Queued".
    switch (status) {
    case FileTransferStatus::queued:
        return u"Queued"_s;
    case FileTransferStatus::waitingForReceiver:
        return u"Waiting"_s;
    case FileTransferStatus::awaitingDecision:
        return u"Needs approval"_s;
    case FileTransferStatus::transferring:
        return u"Transferring"_s;
    case FileTransferStatus::paused:
        return u"Paused"_s;
    case FileTransferStatus::cancelled:
        return u"Cancelled"_s;
    case FileTransferStatus::completed:
        return u"Completed"_s;
    case FileTransferStatus::rejected:
        return u"Rejected"_s;
    case FileTransferStatus::failed:
        return u"Failed"_s;
    }
    return u"Queued"_s;
}

QString transferChannelLabel(const FileTransferTask &task, const TransferStrings &strings)
{
    // The nearby scheme is tested first, so it wins even when the platform is "web".
    if (task.remoteScheme == QString::fromUtf16(offlineNearbyScheme))
        return strings.nearbyChannel();
    // Lower-casing makes "Web" match too; a missing platform becomes an empty string and ends up
    // as LAN.
    if (task.devicePlatform.value_or(QString()).toLower() == u"web"_s)
        return strings.webChannel();
    return strings.lanChannel();
}

QString transferSecurityModeLabel(FileTransferSecurityMode mode, const TransferStrings &strings)
{
    return mode == FileTransferSecurityMode::fastLan ? strings.fastLanTransferMode()
                                                     : strings.secureTransferMode();
}

} // namespace vantrel
