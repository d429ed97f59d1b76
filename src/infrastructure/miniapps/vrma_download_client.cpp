/*
 * Streams an HTTP(S) body into a ".download" file beside the target, hashing the same bytes as
 * they are written, and renames it once the digest matches. The reply's signal handlers do the
 * writing while the coroutine waits, and both sides share one State object. A handler that must
 * give up records its text there and aborts the reply. After the wait the coroutine turns that
 * text, the HTTP status or the network error into an exception, and the catch block removes the
 * partial file.
 */
#include "infrastructure/miniapps/vrma_download_client.h"

#include "domain/miniapps/mini_app_errors.h"
#include "infrastructure/http/network_reply.h"
#include "platform/async.h"
#include "platform/file_system.h"
#include "platform/sha256_hasher.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

[[noreturn]] void failDownload(const QString &message)
{
    throw VrmaDownloadException(message);
}

} // namespace

VrmaDownloadClient::VrmaDownloadClient() : _manager(std::make_unique<QNetworkAccessManager>())
{
    // An application or system proxy setting has no effect on this manager.
    _manager->setProxy(QNetworkProxy::NoProxy);
    // A redirect is not followed: a 302 arrives as an ordinary reply and fails the status check in
    // download() as HTTP 302.
    _manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
VrmaDownloadClient::~VrmaDownloadClient() = default;

// Call it on the thread that built the client, since a QNetworkAccessManager belongs to its
// thread. `progress` may be empty. `expectedSha256` must be lowercase hex without spaces, as it is
// compared as text with toHex() output.
QCoro::Task<VrmaDownloadResult> VrmaDownloadClient::download(QUrl uri, QString targetFile,
                                                             QString expectedSha256,
                                                             Progress progress,
                                                             std::optional<qint64> maxBytes)
{
    const QString scheme = uri.scheme().toLower();
    if (scheme != u"https"_s && scheme != u"http"_s)
        failDownload(u"VRMA downloads require HTTP(S)."_s);
    if (expectedSha256.trimmed().isEmpty())
        failDownload(u"Expected VRMA digest is required."_s);
    ensureDirectory(QFileInfo(targetFile).absolutePath());
    // The name depends on the target alone, so downloads running at the same time need different
    // targets.
    const QString temporary = targetFile + u".download"_s;
    QFile::remove(temporary);

    // Held by shared_ptr because the handlers below capture it and must not outlive it.
    struct State
    {
        QFile file;
        crypto::Sha256Hasher hasher;
        qint64 received = 0;
        std::optional<QString> failure;
        Completer<void> finished;
    };
    auto state = std::make_shared<State>();
    state->file.setFileName(temporary);
    try {
        if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileSystemError(u"Cannot write the file: "_s + state->file.errorString(),
                                  temporary);
        QNetworkRequest request(uri);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(int(stallTimeout.count()));
        const std::unique_ptr<QNetworkReply, ReplyRelease> reply(_manager->get(request));
        QNetworkReply *raw = reply.get();
        // The first reason wins. It is stored before the abort, so whatever the abort sets off
        // already finds it, and the coroutine reports it instead of the reply's own cancellation
        // error.
        const auto stop = [state, raw](const QString &text) {
            if (!state->failure)
                state->failure = text;
            abortReply(raw);
        };
        QTimer connectTimer;
        connectTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, raw,
                         [stop] { stop(u"VRMA download could not connect in time."_s); });
        // Arriving headers prove that the server was reached; from then on the transfer time-out
        // guards the download.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [state, raw, stop, maxBytes] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Refuses early on the announced length: with a cap of 1000, a Content-Length of 1001
            // stops here and 1000 passes. A reply without a length is left to the count in the
            // readyRead handler.
            if (status == 200 && maxBytes && length.isValid() && length.toLongLong() > *maxBytes)
                stop(u"VRMA download is larger than its catalog size."_s);
        });
        QObject::connect(
            raw, &QNetworkReply::readyRead, raw, [state, raw, stop, progress, maxBytes] {
                const QByteArray piece = raw->readAll();
                // Other statuses' bodies are read and dropped.
                if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 ||
                    state->failure)
                    return;
                // Counted before writing, so a piece that crosses the cap never reaches the file:
                // with 900 received and a cap of 1000, a piece of 200 gives 1100 and stops.
                state->received += piece.size();
                if (maxBytes && state->received > *maxBytes) {
                    stop(u"VRMA download is larger than its catalog size."_s);
                    return;
                }
                if (state->file.write(piece) != piece.size()) {
                    stop(u"Cannot write the file: "_s + state->file.errorString());
                    return;
                }
                // Hashed after the write succeeded, so the digest covers the bytes handed to the
                // file, in their order.
                state->hasher.add(piece);
                // The total is nullopt when the server sends no Content-Length.
                if (progress) {
                    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
                    progress(state->received, length.isValid()
                                                  ? std::optional<qint64>(length.toLongLong())
                                                  : std::nullopt);
                }
            });
        QObject::connect(raw, &QNetworkReply::finished, raw,
                         [state] { state->finished.complete(); });
        connectTimer.start(connectTimeout);
        co_await state->finished;
        // The order of these checks picks the clearest message. Our own reason comes first, then a
        // reply without any HTTP status, then a status other than 200, and last a 200 reply whose
        // body broke off.
        if (state->failure)
            failDownload(*state->failure);
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            failDownload(u"VRMA download failed: "_s + raw->errorString());
        if (status.toInt() != 200)
            failDownload(u"VRMA download failed with HTTP %1."_s.arg(status.toInt()));
        if (raw->error() != QNetworkReply::NoError)
            failDownload(u"VRMA download failed: "_s + raw->errorString());
        // QFile buffers writes, so a full disk may show up here and not in write().
        if (!state->file.flush())
            throw FileSystemError(u"Cannot write the file: "_s + state->file.errorString(),
                                  temporary);
        state->file.close();
        const QString actual = QString::fromLatin1(state->hasher.finish().toHex());
        if (actual != expectedSha256)
            failDownload(u"VRMA download digest mismatch: expected "_s + expectedSha256 +
                         u", got "_s + actual + u"."_s);
        // QFile::rename does not overwrite, so an existing target has to go first. This is reached
        // only after the digest matched.
        if (QFile::exists(targetFile) && !QFile::remove(targetFile))
            throw FileSystemError(u"Cannot replace the file."_s, targetFile);
        if (!QFile::rename(temporary, targetFile))
            throw FileSystemError(u"Cannot replace the file."_s, targetFile);
        co_return VrmaDownloadResult{targetFile, state->received};
    } catch (...) {
        // Closed before removal, because some platforms refuse to delete an open file.
        state->file.close();
        QFile::remove(temporary);
        throw;
    }
}

} // namespace vantrel
