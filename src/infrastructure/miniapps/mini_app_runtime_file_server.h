// The loopback server that makes installed mini apps reachable for a web
// view: each served package is mounted under a random token
// (/miniapps/TOKEN/...), its files are streamed from its install folder, a
// generated runtime page loads the entry script after the bridge script, and
// the page's bridge requests go to the handler given when mounting.
//
// Only 127.0.0.1 is bound; paths are checked segment by segment after
// decoding, and a file is served only when its resolved path (links
// followed) lies inside the package folder. Every answer forbids caching and
// carries the same restrictive content policy.
#pragma once

#include "domain/miniapps/installed_mini_app_package.h"
#include "platform/json_fwd.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class HttpServer;
class HttpRequest;
class HttpReply;

class MiniAppRuntimeFileServer
{
public:
    // The bridge: a request body (text) to the JSON object sent back.
    using BridgeHandler = std::function<QCoro::Task<Json>(QString body)>;

    // Bridge bodies longer than this many characters are refused with 413.
    static constexpr qsizetype maxBridgeCharacters = 65536;
    static constexpr int tokenLength = 32;

    MiniAppRuntimeFileServer();
    ~MiniAppRuntimeFileServer();
    MiniAppRuntimeFileServer(const MiniAppRuntimeFileServer &) = delete;
    MiniAppRuntimeFileServer &operator=(const MiniAppRuntimeFileServer &) = delete;

    // Mounts the package under a new token and gives the runtime page's
    // address. Throws MiniAppRuntimeFileServerException for a disabled
    // package, FileSystemError when its folder does not exist.
    QCoro::Task<QUrl> serve(InstalledMiniAppPackage package, BridgeHandler handler);
    // Binds the server when there is none yet.
    QCoro::Task<void> start();
    // Drops every mount and closes the server with its open connections.
    QCoro::Task<void> stop();

    // 0 when not serving.
    quint16 port() const;

    // The security headers every answer carries, in order.
    static const QList<std::pair<QByteArray, QByteArray>> &securityHeaders();
    static QByteArray contentSecurityPolicy();
    // The content type for a served file's path (by its lower-cased ending).
    static QByteArray contentTypeFor(const QString &path);
    // The script that defines window.vantrel in the runtime page.
    static QString bridgeScript();
    // The runtime page of a mount.
    static QString runtimePage(const QString &token, const QStringList &entrySegments);
    // Whether the relative segments of a request may name a file.
    static bool isSafeRelativeSegments(const QStringList &segments);

    struct Mount
    {
        QString folder;
        QStringList entrySegments;
        BridgeHandler handler;
    };
    using Mounts = QHash<QString, Mount>;

private:
    QString newToken() const;

    std::shared_ptr<Mounts> _mounts = std::make_shared<Mounts>();
    std::unique_ptr<HttpServer> _server;
};

} // namespace vantrel
