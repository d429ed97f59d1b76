// The HTTP/1.1 listener: one ephemeral port on every IPv4 address, then the
// same port on IPv6 when the system allows it. Each accepted socket becomes an
// HttpConnection that serves requests with the handler: one, or several in
// turn for a client that keeps its connection.
// QTcpServer binds the ports; accepting is our own, because QTcpServer keeps
// polling a listener whose accept fails (no descriptor left): a busy loop.
//
// Anyone on the LAN can connect, so open connections are bounded per remote
// address and in total: one device cannot take the service from the others,
// and a flood cannot use up the process's file descriptors. Loopback counts
// like any other address. At the total, the connection that has waited
// longest for its request head makes room for the new one: slow heads from
// many addresses cannot keep everyone else out until they time out, and a
// request whose head has arrived is never cut. A kept connection waiting for
// its next request counts as one waiting for its head, from the end of its
// last reply. Request bodies that routes
// hold in memory share one budget across all connections, in which each
// remote address has a share and small bodies a reserve.
//
// Addresses cost nothing on a LAN, so a bound per address alone stops
// nobody: devices the user knows (their proven addresses, see
// HttpKnownPeers) keep a part of the connections and of the body budget that
// all other addresses together never take.
#pragma once

#include "infrastructure/http/http_body_budget.h"
#include "infrastructure/http/http_connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <chrono>

class QSocketNotifier;
class QTcpServer;

namespace vantrel {

class HttpServer : public QObject
{
    Q_OBJECT

public:
    // A client that sends nothing (or reads nothing) for this long is dropped.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{30000};
    // A kept connection without a new request for this long is closed. Short:
    // it serves requests that follow one another (the files of a folder), and
    // an idle one holds a place in the connection limits.
    static constexpr std::chrono::milliseconds defaultKeepAliveTimeout{5000};
    // Connections one remote address may hold open; a browser needs a handful,
    // a peer's transfer one or two.
    static constexpr int maxConnectionsPerAddress = 64;
    // Connections of all remote addresses together.
    static constexpr int maxConnections = 512;
    // Of those, the ones only devices the user knows may hold.
    static constexpr int knownConnectionReserve = 64;
    // Body bytes all routes together may hold in memory, with the values
    // read from them; a body that would pass it is refused with 503 before
    // it is buffered, or read. Eight game frames or sealed chunks of the
    // largest size fit at once.
    static constexpr qint64 maxHeldBodyBytes = 128 * 1024 * 1024;
    // What one remote address may hold of it: two bodies of the largest
    // size (a chunk in flight beside a frame) and small ones beside them.
    static constexpr qint64 maxHeldBodyBytesPerAddress = 40 * 1024 * 1024;
    // Kept for small bodies (JSON bodies stop at 196,608 bytes): large
    // bodies from every address together leave it free, and one address
    // holds at most a quarter of it.
    static constexpr qint64 smallBodyBytes = 256 * 1024;
    static constexpr qint64 smallBodyReserve = 16 * 1024 * 1024;
    // Kept for the bodies of devices the user knows: a frame of the largest
    // size and a chunk beside it, however many addresses hold the rest.
    static constexpr qint64 knownBodyReserve = 32 * 1024 * 1024;
    static constexpr HttpBodyBudget::Limits defaultBodyBudget{
        maxHeldBodyBytes, maxHeldBodyBytesPerAddress,
        smallBodyReserve, smallBodyReserve / 4,
        smallBodyBytes,   knownBodyReserve};
    // After accepting failed (most often: no file descriptor left), the
    // listeners rest this long, or until one of our connections closes.
    static constexpr std::chrono::milliseconds acceptRetryDelay{250};
    // Repeated refusals and accept failures are logged at most once per interval.
    static constexpr std::chrono::milliseconds floodLogInterval{60000};

    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    // Raises the process's soft limit of open files to its hard limit, binds
    // IPv4 (failure throws VantrelError) and then IPv6 at the same port
    // (failure ignored).
    void listen();
    // Binds 127.0.0.1 only (servers for this device's own use).
    void listenOnLoopback();
    quint16 port() const;
    bool listensOnIpv6() const;
    void setIdleTimeout(std::chrono::milliseconds timeout) { _idleTimeout = timeout; }
    // Zero closes every connection after its reply.
    void setKeepAliveTimeout(std::chrono::milliseconds timeout) { _keepAliveTimeout = timeout; }
    // `knownReserve` of the `total` are kept for known devices' connections
    // once known peers are set.
    void setConnectionLimits(int perAddress, int total, int knownReserve = 0);
    void setBodyBudget(HttpBodyBudget::Limits limits) { _bodyBudget->setLimits(limits); }
    // The devices the user knows, which keep their share of every budget;
    // none keeps no share for anyone.
    void setKnownPeers(std::shared_ptr<const HttpKnownPeers> knownPeers);
    // Connections open now, of all remote addresses.
    int openConnections() const { return _open; }
    // Open connections whose request head has not arrived whole yet.
    int connectionsWaitingForHead() const;
    // Body bytes that routes hold in memory now, in all and from one address.
    qint64 heldBodyBytes() const { return _bodyBudget->held(); }
    qint64 heldBodyBytes(const QHostAddress &address) const { return _bodyBudget->heldBy(address); }

private:
    // Counts repeated events so that a flood writes one line per interval.
    struct Throttle
    {
        QElapsedTimer lastLine;
        qint64 events = 0;
        // Counts one event; true when a line is due (then `events` holds the
        // count since the previous line and is reset by the caller).
        bool note();
    };

    struct Listener
    {
        QTcpServer *server = nullptr;
        QSocketNotifier *notifier = nullptr;
    };

    static Listener startListener(QTcpServer *server, QObject *owner);
    void listenAt(const QHostAddress &ipv4Address, bool withIpv6);
    void accept(const Listener &listener);
    void serve(qintptr descriptor, const QHostAddress &peer);
    // Closes the connection that has waited longest for its head (of an
    // unknown address only, when told so); false when every such open
    // connection has its head.
    bool closeLongestWaitingHead(bool unknownOnly);
    void pauseAccepting(const QString &reason);
    void onConnectionClosed(const QHostAddress &address);
    void resumeAccepting();

    HttpHandler _handler;
    std::chrono::milliseconds _idleTimeout = defaultIdleTimeout;
    std::chrono::milliseconds _keepAliveTimeout = defaultKeepAliveTimeout;
    int _perAddressLimit = maxConnectionsPerAddress;
    int _totalLimit = maxConnections;
    int _knownReserve = knownConnectionReserve;
    std::shared_ptr<const HttpKnownPeers> _knownPeers;
    Listener _ipv4;
    Listener _ipv6;
    QHash<QHostAddress, int> _openByAddress;
    int _open = 0;
    // Open connections of addresses that were not known when they came.
    int _openUnknown = 0;
    QSet<const HttpConnection *> _unknownConnections;
    // Open connections, oldest first: the order in which they began to
    // wait for their heads.
    QList<HttpConnection *> _connections;
    std::shared_ptr<HttpBodyBudget> _bodyBudget =
        std::make_shared<HttpBodyBudget>(defaultBodyBudget);
    QTimer _acceptRetry;
    Throttle _refusals;
    Throttle _headsClosed;
    Throttle _acceptFailures;
};

} // namespace vantrel
