// Fetches a VRMA package over HTTP(S) into a file and keeps it only when its
// SHA-256 is the expected one. One client (and its connections) serves the
// application; no proxy, no redirects, a connection time-out and a stall
// time-out, and a size cap when the catalog states the package's size.
#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace vantrel {

struct VrmaDownloadResult
{
    QString file;
    qint64 receivedBytes = 0;
};

class VrmaDownloadClient
{
public:
    // Bytes received so far and the announced total, when there is one.
    using Progress = std::function<void(qint64 received, std::optional<qint64> total)>;

    static constexpr std::chrono::milliseconds connectTimeout{10000};
    // Nothing received for this long ends the download.
    static constexpr std::chrono::milliseconds stallTimeout{30000};

    VrmaDownloadClient();
    ~VrmaDownloadClient();
    VrmaDownloadClient(const VrmaDownloadClient &) = delete;
    VrmaDownloadClient &operator=(const VrmaDownloadClient &) = delete;

    // Throws VrmaDownloadException. The body goes to "<target>.download",
    // which replaces the target only when its digest equals `expectedSha256`
    // exactly; a body longer than `maxBytes` (when given) is cut off. A failed
    // download leaves no ".download" file and never touches the target.
    QCoro::Task<VrmaDownloadResult> download(QUrl uri, QString targetFile, QString expectedSha256,
                                             Progress progress,
                                             std::optional<qint64> maxBytes = std::nullopt);

private:
    std::unique_ptr<QNetworkAccessManager> _manager;
};

} // namespace vantrel
