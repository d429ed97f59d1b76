// Written when the receiver's side of an offline transfer is cancelled: the
// task id is refused from then on.
#pragma once

#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct OfflineCancelledReceipt
{
    QString taskId;
    QString deviceId;
    QString fileName;
    qint64 totalBytes = 0;
    QString checksumAlgorithm = QStringLiteral("sha256");
    std::optional<QString> checksum;
    qint64 receivedBytes = 0;
    QDateTime cancelledAt;

    static OfflineCancelledReceipt fromJson(const Json &json);
    Json toJson() const;

    bool matches(const std::optional<QString> &checksum, const QString &checksumAlgorithm,
                 const QString &deviceId, const QString &fileName, const QString &taskId,
                 qint64 totalBytes) const;
};

} // namespace vantrel
