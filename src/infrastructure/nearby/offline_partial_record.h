// The description of an offline transfer being received, kept beside its
// partial file so that a later offer of the task continues where it stopped.
#pragma once

#include "domain/core/file_transfer_enums.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct OfflinePartialRecord
{
    QString taskId;
    QString deviceId;
    QString fileName;
    qint64 totalBytes = 0;
    QString checksumAlgorithm = QStringLiteral("sha256");
    std::optional<QString> checksum;
    QDateTime createdAt;
    QString destinationPath;
    FileTransferItemKind itemKind = FileTransferItemKind::file;
    std::optional<QString> batchId;
    std::optional<int> batchIndex;
    std::optional<int> batchSize;
    std::optional<QString> relativePath;
    std::optional<QString> rootName;

    // Throws FormatError for a value of the wrong type.
    static OfflinePartialRecord fromJson(const Json &json);
    Json toJson() const;

    bool matches(const std::optional<QString> &checksum, const QString &checksumAlgorithm,
                 const QString &deviceId, const QString &fileName, const QString &taskId,
                 qint64 totalBytes) const;
};

} // namespace vantrel
