// How incoming batches of files are accepted.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class BatchReceivePolicy
{
    askOnce,
    askEach,
    acceptTrusted,
    acceptAll,
};

QString toWire(BatchReceivePolicy policy);
// Exact value names; any other text gives askOnce.
BatchReceivePolicy batchReceivePolicyFromWire(QStringView text);

} // namespace vantrel
