/*
 * Accepts TCP connections itself and holds them to the limits. listenAt() binds the ports and
 * gives each listener a read notifier, which runs accept(); that drains the queue and passes each
 * descriptor to serve(). serve() resets the connection or enters it in the counters and lists, and
 * the connection's destroyed signal takes it out again. When accepting fails, pauseAccepting()
 * turns the notifiers off until the retry timer fires or a connection closes. No lock guards this
 * state, so the calls belong on the server's own thread.
 */
#include "infrastructure/http/http_server.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vantrel {

namespace {

// Desktop sessions start programs with a soft limit of 1,024 open files, far
// below what the hard limit allows; every connection costs one.
void raiseOpenFileLimit()
{
#ifndef Q_OS_WIN
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    const rlim_t before = limit.rlim_cur;
    // A process may raise its soft limit as far as the hard one without privileges: soft 1,024
    // with hard 4,096 becomes 4,096. A refusal is only logged, and the server goes on with the old
    // limit.
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        qCInfo(lcVantrel).noquote()
            << "open file limit unchanged soft=" << before << "hard=" << limit.rlim_max;
        return;
    }
    qCInfo(lcVantrel).noquote() << "open file limit raised from=" << before
                                << "to=" << limit.rlim_cur;
#endif
}

// One device, whatever form its address takes on this connection.
QHostAddress remoteKey(QHostAddress address)
{
    // An IPv4-mapped IPv6 address converts too, so it shares the count of the plain IPv4 address.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4);
    // The scope id names a local interface; left in, one link-local address seen on two interfaces
    // would make two keys.
    address.setScopeId(QString());
    return address;
}

// The result of one accept call, sorted by what the loop in accept() does next. With Connection
// the receiver must close or hand on the descriptor; the other outcomes leave it at -1.
struct Accepted
{
    enum class Outcome
    {
        Connection,
        // Nothing is waiting.
        Drained,
        // That one connection failed before we got it; others may wait.
        Skipped,
        // Accepting cannot go on now (no descriptor left, most often).
        Failed
    };
    Outcome outcome;
    qintptr descriptor = -1;
    QHostAddress peer;
    QString reason;
};

// One accept on a non-blocking listening socket.
Accepted acceptOne(qintptr listener)
{
    // Large enough for an IPv4 or an IPv6 address. peerAddress views the same storage and is read
    // only after accept has filled it.
    sockaddr_storage peer{};
    const auto *peerAddress = reinterpret_cast<sockaddr *>(&peer);
#ifdef Q_OS_WIN
    int length = sizeof peer;
    const SOCKET accepted =
        ::accept(SOCKET(listener), reinterpret_cast<sockaddr *>(&peer), &length);
    if (accepted != INVALID_SOCKET)
        return {Accepted::Outcome::Connection, qintptr(accepted), QHostAddress(peerAddress), {}};
    switch (const int error = ::WSAGetLastError()) {
    case WSAEWOULDBLOCK:
        return {Accepted::Outcome::Drained};
    case WSAEINTR:
    case WSAECONNRESET:
        return {Accepted::Outcome::Skipped};
    default:
        return {Accepted::Outcome::Failed, -1, {}, QStringLiteral("socket error %1").arg(error)};
    }
#else
    socklen_t length = sizeof peer;
    // Both flags are set in the accept call itself, so there is no moment in which a program
    // started by another thread could inherit the descriptor.
    const int accepted = ::accept4(int(listener), reinterpret_cast<sockaddr *>(&peer), &length,
                                   SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (accepted >= 0)
        return {Accepted::Outcome::Connection, accepted, QHostAddress(peerAddress), {}};
    switch (const int error = errno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Left out where both names have the same value, since a duplicate case label does not
    // compile.
    case EWOULDBLOCK:
#endif
        return {Accepted::Outcome::Drained};
    // Errors of the connection taken, not of the listener.
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EOPNOTSUPP:
#ifdef ENONET
    case ENONET:
#endif
        return {Accepted::Outcome::Skipped};
    default:
        return {Accepted::Outcome::Failed, -1, {}, QString::fromLocal8Bit(std::strerror(error))};
    }
#endif
}

// Closes with a reset: nothing lingers on our side.
void closeAtOnce(qintptr descriptor)
{
    // Lingering switched on with a timeout of zero makes close drop unsent data and send a reset,
    // so no TIME_WAIT entry stays behind.
    const linger reset{1, 0};
#ifdef Q_OS_WIN
    ::setsockopt(SOCKET(descriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&reset),
                 sizeof reset);
    ::closesocket(SOCKET(descriptor));
#else
    ::setsockopt(int(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(int(descriptor));
#endif
}

} // namespace

// The first event is due at once. If the caller then resets the count, events 10 and 20 seconds
// later return false, and one at 61 seconds returns true with events at 3.
bool HttpServer::Throttle::note()
{
    ++events;
    if (lastLine.isValid() && !lastLine.hasExpired(floodLogInterval.count()))
        return false;
    lastLine.start();
    return true;
}

HttpServer::HttpServer(HttpHandler handler, QObject *parent)
    : QObject(parent), _handler(std::move(handler))
{
    // Each pause arms the timer once; if accepting fails again after the retry, pauseAccepting()
    // starts it anew.
    _acceptRetry.setSingleShot(true);
    _acceptRetry.setInterval(acceptRetryDelay);
    connect(&_acceptRetry, &QTimer::timeout, this, &HttpServer::resumeAccepting);
}

HttpServer::~HttpServer() = default;

// serve() reads these for each new connection, so lowering them closes nothing by itself.
void HttpServer::setConnectionLimits(int perAddress, int total, int knownReserve)
{
    _perAddressLimit = perAddress;
    _totalLimit = total;
    _knownReserve = knownReserve;
}

void HttpServer::setKnownPeers(std::shared_ptr<const HttpKnownPeers> knownPeers)
{
    // Copied here and moved on the next line, so that connections and body budget judge by the
    // same object; moving first would leave this member null.
    _knownPeers = knownPeers;
    _bodyBudget->setKnownPeers(std::move(knownPeers));
}

HttpServer::Listener HttpServer::startListener(QTcpServer *server, QObject *owner)
{
    // Silences Qt's own notifier; otherwise QTcpServer would also take connections from this
    // socket, past the limits in serve(). The port stays bound.
    server->pauseAccepting();
    return {server, new QSocketNotifier(server->socketDescriptor(), QSocketNotifier::Read, owner)};
}

void HttpServer::listen()
{
    listenAt(QHostAddress::AnyIPv4, true);
}

void HttpServer::listenOnLoopback()
{
    listenAt(QHostAddress::LocalHost, false);
}

void HttpServer::listenAt(const QHostAddress &ipv4Address, bool withIpv6)
{
    // Only the first successful call binds: listen() after listenOnLoopback() does not widen the
    // address.
    if (_ipv4.server)
        return;
    raiseOpenFileLimit();
    auto *ipv4 = new QTcpServer(this);
    // Port 0 lets the system choose a free one, which the IPv6 listener then asks for. On failure
    // _ipv4 is still empty, so a later call can try again.
    if (!ipv4->listen(ipv4Address, 0)) {
        const QString reason = ipv4->errorString();
        delete ipv4;
        throw VantrelError(QStringLiteral("Could not start the local HTTP service: ") + reason);
    }
    _ipv4 = startListener(ipv4, this);
    connect(_ipv4.notifier, &QSocketNotifier::activated, this, [this] { accept(_ipv4); });
    if (!withIpv6)
        return;

    auto *ipv6 = new QTcpServer(this);
    // Qt binds AnyIPv6 for IPv6 alone, so it does not collide with the IPv4 listener on the same
    // port.
    if (ipv6->listen(QHostAddress::AnyIPv6, ipv4->serverPort())) {
        _ipv6 = startListener(ipv6, this);
        connect(_ipv6.notifier, &QSocketNotifier::activated, this, [this] { accept(_ipv6); });
    } else {
        qCInfo(lcVantrel).noquote()
            << "http ipv6 listener unavailable reason=" << ipv6->errorString();
        delete ipv6;
    }
}

quint16 HttpServer::port() const
{
    return _ipv4.server ? _ipv4.server->serverPort() : 0;
}

bool HttpServer::listensOnIpv6() const
{
    return _ipv6.server != nullptr;
}

// Takes everything that is queued in one go. The breaks leave only the switch, so a served or
// skipped connection leads to the next accept; Drained and Failed end the loop.
void HttpServer::accept(const Listener &listener)
{
    while (true) {
        const Accepted accepted = acceptOne(listener.server->socketDescriptor());
        switch (accepted.outcome) {
        case Accepted::Outcome::Connection:
            serve(accepted.descriptor, accepted.peer);
            break;
        case Accepted::Outcome::Skipped:
            break;
        case Accepted::Outcome::Drained:
            return;
        case Accepted::Outcome::Failed:
            pauseAccepting(accepted.reason);
            return;
        }
    }
}

int HttpServer::connectionsWaitingForHead() const
{
    return int(std::count_if(_connections.cbegin(), _connections.cend(),
                             [](const HttpConnection *c) { return c->isWaitingForHead(); }));
}

bool HttpServer::closeLongestWaitingHead(bool unknownOnly)
{
    // The first match is the longest waiter, because serve() appends new connections and moves a
    // kept one to the end when it starts waiting again. With unknownOnly, known devices'
    // connections are passed over.
    const auto oldest =
        std::find_if(_connections.cbegin(), _connections.cend(), [&](const HttpConnection *c) {
            return c->isWaitingForHead() && (!unknownOnly || _unknownConnections.contains(c));
        });
    if (oldest == _connections.cend())
        return false;
    if (_headsClosed.note()) {
        qCInfo(lcVantrel).noquote()
            << "http waiting heads closed for new connections open=" << _open
            << "closed=" << _headsClosed.events;
        _headsClosed.events = 0;
    }
    // Its count is given back once it is gone; until then the total is
    // passed by the connections closed this way.
    (*oldest)->abortConnection();
    return true;
}

void HttpServer::serve(qintptr descriptor, const QHostAddress &peer)
{
    const QHostAddress address = remoteKey(peer);
    const int fromAddress = _openByAddress.value(address);
    const bool known = _knownPeers && _knownPeers->contains(address);
    // Unknown addresses together leave the known devices' part free.
    const int unknownLimit = _totalLimit - (_knownPeers ? _knownReserve : 0);
    // An address at its own limit is refused without pushing anyone out. With a total of 512 and a
    // reserve of 64, unknown addresses share 448 places: at 448 an unknown newcomer must displace
    // an unknown waiting head even if only 468 are open, while a known one simply enters. At 512 a
    // newcomer may displace any waiting head. Without known peers every address is unknown and the
    // limit is the full total.
    bool room = fromAddress < _perAddressLimit;
    if (room && !known && _openUnknown >= unknownLimit)
        room = closeLongestWaitingHead(true);
    else if (room && _open >= _totalLimit)
        room = closeLongestWaitingHead(false);
    if (!room) {
        if (_refusals.note()) {
            qCInfo(lcVantrel).noquote()
                << "http connections refused peer=" << diagnosticFingerprint(address.toString())
                << "open=" << _open << "fromPeer=" << fromAddress << "refused=" << _refusals.events;
            _refusals.events = 0;
        }
        closeAtOnce(descriptor);
        return;
    }
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        closeAtOnce(descriptor);
        return;
    }
    // Counted only from here on, so the early returns above have no count to give back.
    _openByAddress.insert(address, fromAddress + 1);
    ++_open;
    auto *connection =
        new HttpConnection(socket, _handler, _idleTimeout, _keepAliveTimeout, _bodyBudget, this);
    _connections.append(connection);
    if (!known) {
        ++_openUnknown;
        _unknownConnections.insert(connection);
    }
    // Its wait for the next head begins now: it goes behind the others.
    connect(connection, &HttpConnection::waitingForNextRequest, this, [this, connection] {
        _connections.removeOne(connection);
        _connections.append(connection);
    });
    // By the time destroyed is emitted the HttpConnection part is gone, so the pointer serves only
    // as a key and must not be dereferenced.
    connect(connection, &QObject::destroyed, this, [this, address, connection] {
        _connections.removeOne(connection);
        // The set decides, not a new lookup: the device may have become known since it was
        // accepted, and _openUnknown must fall exactly when it once rose.
        if (_unknownConnections.remove(connection))
            --_openUnknown;
        onConnectionClosed(address);
    });
}

void HttpServer::pauseAccepting(const QString &reason)
{
    // The listening socket stays readable while accepting fails: listening
    // on would spin.
    if (_acceptFailures.note()) {
        qCWarning(lcVantrel).noquote() << "http accept paused reason=" << reason << "open=" << _open
                                       << "failures=" << _acceptFailures.events;
        _acceptFailures.events = 0;
    }
    // Both listeners rest, since a lack of descriptors hits the whole process. A listener that was
    // never bound has a null notifier.
    for (const Listener &listener : {_ipv4, _ipv6}) {
        if (listener.notifier)
            listener.notifier->setEnabled(false);
    }
    _acceptRetry.start();
}

void HttpServer::onConnectionClosed(const QHostAddress &address)
{
    --_open;
    // The entry goes with the address's last connection, so the hash does not grow with every
    // address ever seen.
    if (const int left = _openByAddress.value(address) - 1; left > 0)
        _openByAddress.insert(address, left);
    else
        _openByAddress.remove(address);
    // A descriptor is free again.
    if (_acceptRetry.isActive()) {
        // Stopped first, so the timer does not resume a second time.
        _acceptRetry.stop();
        resumeAccepting();
    }
}

// Enabling is enough: clients still queued keep the socket readable, so the notifier fires and
// runs accept().
void HttpServer::resumeAccepting()
{
    for (const Listener &listener : {_ipv4, _ipv6}) {
        if (listener.notifier)
            listener.notifier->setEnabled(true);
    }
}

} // namespace vantrel
