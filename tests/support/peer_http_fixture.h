// A LocalHttpServer on loopback with recorders for everything it publishes,
// and a way to post hand-made JSON bodies to it.
#pragma once

#include "infrastructure/peer/local_http_server.h"
#include "infrastructure/peer/peer_http_client.h"
#include "platform/json.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QList>
#include <QUrl>
#include <memory>

namespace vantrel::test {

// Runs a LocalHttpServer inside the test process and keeps what it publishes for later checks.
// PeerService builds the server, connects its signals to a shared recorder and starts it, all in
// the constructor. Requests go in through postJsonTo and getJsonFrom, which wait for the reply.
// The signals are recorded over queued connections, so a reply can be back before its message is
// in the recorder; call settle before reading the lists. Snapshot requests are different: the
// provider records them directly and answers from the recorder.
struct PeerServiceRecorder
{
    QList<IncomingMessage> messages;
    QList<RemoteDevice> seenDevices;
    QList<LanCallSignal> callSignals;
    QList<LanGroupCallSignal> groupCallSignals;
    QList<AnnotationEvent> annotationEvents;
    QList<LanGameFrame> frames;
    QList<LanGame> frameGames;
    // What the snapshot providers were asked: game, viewer id, viewer key.
    struct SnapshotCall
    {
        LanGame game;
        std::optional<QString> viewerDeviceId;
        std::optional<QString> viewerPublicKey;
    };
    QList<SnapshotCall> snapshotCalls;
    // What every provider answers (nothing while unset).
    std::optional<Json> snapshot;

    qsizetype published() const
    {
        return messages.size() + callSignals.size() + groupCallSignals.size() +
               annotationEvents.size() + frames.size();
    }
};

// The recorder is shared with the server's callbacks, which capture it rather than this object, so
// they never reach back into the fixture itself.
struct PeerService
{
    DeviceIdentity identity;
    std::shared_ptr<PeerServiceRecorder> recorder = std::make_shared<PeerServiceRecorder>();
    std::unique_ptr<LocalHttpServer> server;

    explicit PeerService(DeviceIdentity localIdentity, QList<TrustedDevice> trusted = {})
        : identity(std::move(localIdentity))
    {
        LocalHttpServer::Arguments arguments;
        // Copied, not moved: asRemoteDevice reads `identity` later.
        arguments.identity = identity;
        arguments.instanceId = identity.instanceId;
        arguments.trustedDevices = std::move(trusted);
        // Takes a game and returns the provider bound to it, so one recorder can tell which game
        // was asked for. The answer is read at each request, so a test may set or change
        // `snapshot` after the server has started.
        const auto provider = [recorder = recorder](LanGame game) {
            return [recorder, game](const std::optional<QString> &id,
                                    const std::optional<QString> &key) {
                recorder->snapshotCalls.append({game, id, key});
                return recorder->snapshot;
            };
        };
        for (const LanGameRoute &route : lanGameRoutes())
            arguments.snapshotProviders[route.game] = provider(route.game);
        server = std::make_unique<LocalHttpServer>(std::move(arguments));
        auto *s = server.get();
        auto r = recorder;
        // Queued, as the controller listens: items arrive after the handler went on.
        const auto queued = Qt::QueuedConnection;
        QObject::connect(
            s, &LocalHttpServer::incomingMessage, s,
            [r](const IncomingMessage &m) { r->messages.append(m); }, queued);
        QObject::connect(
            s, &LocalHttpServer::deviceSeen, s,
            [r](const RemoteDevice &d) { r->seenDevices.append(d); }, queued);
        QObject::connect(
            s, &LocalHttpServer::callSignalReceived, s,
            [r](const LanCallSignal &x) { r->callSignals.append(x); }, queued);
        QObject::connect(
            s, &LocalHttpServer::groupCallSignalReceived, s,
            [r](const LanGroupCallSignal &x) { r->groupCallSignals.append(x); }, queued);
        QObject::connect(
            s, &LocalHttpServer::annotationEventReceived, s,
            [r](const AnnotationEvent &x) { r->annotationEvents.append(x); }, queued);
        QObject::connect(
            s, &LocalHttpServer::gameFrameReceived, s,
            [r](LanGame game, const LanGameFrame &f) {
                // Both lists grow in the same slot, so frames[i] belongs to frameGames[i].
                // published() counts `frames` alone, so two frames add 2, not 4.
                r->frames.append(f);
                r->frameGames.append(game);
            },
            queued);
        // The signals are connected before the start, so even the earliest request is recorded.
        await(server->start());
    }

    quint16 port() const { return server->port(); }
    QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    QUrl url(const QString &pathAndQuery) const
    {
        // The path goes in last, so a percent escape in it, such as "%20", is not taken for a
        // place marker by a later arg().
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
    }

    // The device as another copy would address it.
    RemoteDevice asRemoteDevice() const
    {
        RemoteDevice device;
        device.id = identity.id;
        device.name = identity.name;
        device.platform = identity.platform;
        device.host = QStringLiteral("127.0.0.1");
        device.port = port();
        device.publicKey = identity.publicKey;
        device.version = 2;
        // An identity without a signing key gives an empty string here.
        device.signingPublicKey = identity.signingPublicKey.value_or(QString());
        return device;
    }
};

struct JsonReply
{
    int status = 0;
    Json body;
};

// Sends the bytes exactly as given, so a test can post a body that is not valid JSON.
inline JsonReply postJsonTo(const QUrl &url, const QByteArray &body)
{
    PeerHttpClient client;
    const auto response = await(client.postJson(url, body));
    JsonReply reply{response.status, Json()};
    try {
        reply.body = parseJson(response.body);
    } catch (...) {
        // A reply that does not parse is kept as a JSON string, so a plain text body can still be
        // compared and the status is not lost.
        reply.body = Json(response.body.toStdString());
    }
    return reply;
}

inline JsonReply postJsonTo(const QUrl &url, const Json &body)
{
    return postJsonTo(url, compactJson(body));
}

inline JsonReply getJsonFrom(const QUrl &url)
{
    PeerHttpClient client;
    const auto response = await(client.get(url));
    JsonReply reply{response.status, Json()};
    try {
        reply.body = parseJson(response.body);
    } catch (...) {
        reply.body = Json(response.body.toStdString());
    }
    return reply;
}

// Lets publications queued so far arrive: a marker queued behind them.
inline void settle()
{
    bool done = false;
    // Qt runs queued calls for one thread in the order they were posted, so the recorder slots
    // queued earlier have run by the time `done` is true. Signals emitted later are not covered.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { done = true; }, Qt::QueuedConnection);
    waitUntil([&] { return done; });
}

} // namespace vantrel::test
