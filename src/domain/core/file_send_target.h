// A file send as it goes from the dashboard to the controller that makes its
// transfers: where it goes and who answers a receiver's demand for a PIN.
#pragma once

#include "domain/core/group_conversation.h"
#include "domain/core/remote_device.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// The receiving device, whether a PIN sent for this file was refused, whether
// the receiver locked this sender out; answers the PIN, or nothing to give up.
using ReceivePinResolver = std::function<QCoro::Task<std::optional<QString>>(
    RemoteDevice device, bool invalidPreviousPin, bool locked)>;

// Exactly one of device, devices and group.
struct FileSendTarget
{
    std::optional<RemoteDevice> device;
    QList<RemoteDevice> devices;
    std::optional<GroupConversation> group;
    // The folder the files were collected from; they keep their paths inside it.
    std::optional<QString> rootDirectory;
};

} // namespace vantrel
