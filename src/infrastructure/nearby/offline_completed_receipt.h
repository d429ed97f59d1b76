// Written when an offline transfer completes, so that a repeated offer or
// status request of the task is answered from it.
#pragma once

#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct OfflineCompletedReceipt
{
    QString taskId;
    QString deviceId;
    QString fileName;
    qint64 totalBytes = 0;
    QString checksumAlgorithm = QStringLiteral("sha256");
    std::optional<QString> checksum;
    QString destinationPath;
    QDateTime completedAt;

    static OfflineCompletedReceipt fromJson(const Json &json);
    Json toJson() const;

    bool matches(const std::optional<QString> &checksum, const QString &checksumAlgorithm,
                 const QString &deviceId, const QString &fileName, const QString &taskId,
                 qint64 totalBytes) const;
    // A file is at the destination and has the total length.
    bool destinationExists() const;
};

} // namespace vantrel
