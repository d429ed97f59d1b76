// Mini apps for runtime tests: an installed package written straight into a
// folder (no archive), and raw HTTP exchanges with the runtime server read
// into status, headers and body.
#pragma once

#include "domain/miniapps/installed_mini_app_package.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "support/http_fixture.h"
#include "support/mini_app_packages.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QTcpSocket>

namespace vantrel::test {

// An installed package in `folder`: the test manifest (with `changes`
// merged over it) and its source files.
inline InstalledMiniAppPackage
writeInstalledTestApp(const QString &folder, const Json &changes = Json::object(),
                      const QString &id = QStringLiteral("com.example.runtime-test"))
{
    QDir().mkpath(folder);
    const Json manifest = testManifestJson(id, QStringLiteral("1.2.3"), changes);
    writeTestAppSource(folder, manifest);
    InstalledMiniAppPackage package;
    package.manifest = MiniAppManifest::fromJson(manifest);
    package.archiveSha256 = QString(64, QLatin1Char('a'));
    package.installPath = folder;
    package.installedAt = QDateTime::currentDateTimeUtc();
    package.status = MiniAppInstallStatus::installed;
    return package;
}

// The sample mini apps' source folders.
inline const QString sampleMiniAppsRoot =
    QStringLiteral(VANTREL_TEST_SOURCE_DIR "/../assets/miniapps");

// A sample's files copied into `target`, as an installed package.
inline InstalledMiniAppPackage installSampleCopy(const QString &sample, const QString &target)
{
    const QDir source(sampleMiniAppsRoot + QLatin1Char('/') + sample);
    QDirIterator walk(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        const QString copy = target + QLatin1Char('/') + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        writeFileAtomically(copy, readFile(file));
    }
    InstalledMiniAppPackage package;
    package.manifest =
        MiniAppManifest::fromJson(parseJson(readFile(target + QStringLiteral("/manifest.json"))));
    package.installPath = target;
    package.status = MiniAppInstallStatus::installed;
    return package;
}

struct HttpAnswer
{
    int status = 0;
    // Names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    bool closed = false;
};

// One request over a fresh connection; `target` is sent exactly as given.
inline HttpAnswer httpExchange(quint16 port, const QByteArray &method, const QByteArray &target,
                               const QByteArray &body = {}, const QByteArray &extraHeaders = {})
{
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders;
    // A kept connection gives no end to a HEAD answer's missing body: ask for the close.
    if (method == "HEAD")
        request += "Connection: close\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += "\r\n" + body;
    const RawExchange exchange = rawHttpExchange(port, request);
    HttpAnswer answer;
    answer.closed = exchange.closedByServer;
    answer.status = rawStatus(exchange.received);
    const qsizetype end = exchange.received.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    const QList<QByteArray> lines = exchange.received.first(end).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            answer.headers.insert(line.first(colon).toLower(), line.mid(colon + 1).trimmed());
    }
    answer.body = exchange.received.mid(end + 4);
    return answer;
}

// Whether connecting to the loopback port is refused (nothing listens there).
inline bool refusesConnections(quint16 port)
{
    QTcpSocket socket;
    bool refused = false;
    QObject::connect(&socket, &QTcpSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
        refused = error == QAbstractSocket::ConnectionRefusedError;
    });
    socket.connectToHost(QHostAddress::LocalHost, port);
    waitUntil([&] { return refused || socket.state() == QAbstractSocket::ConnectedState; });
    return refused;
}

} // namespace vantrel::test
