// The HTTP/1.1 listener: one ephemeral port on every IPv4 address, then the
// same port on IPv6 when the system allows it. Each accepted socket becomes an
// HttpConnection that serves one request with the handler and closes.
#pragma once

#include "infrastructure/http/http_connection.h"

#include <QObject>
#include <chrono>

class QTcpServer;

namespace vantrel {

class HttpServer : public QObject
{
    Q_OBJECT

public:
    // A client that sends nothing (or reads nothing) for this long is dropped.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{30000};

    explicit HttpServer(HttpHandler handler, QObject *parent = nullptr);
    ~HttpServer() override;

    // Binds IPv4 (failure throws VantrelError) and then IPv6 at the same port
    // (failure ignored).
    void listen();
    quint16 port() const;
    bool listensOnIpv6() const;
    void setIdleTimeout(std::chrono::milliseconds timeout) { _idleTimeout = timeout; }

private:
    void accept(QTcpServer *listener);

    HttpHandler _handler;
    std::chrono::milliseconds _idleTimeout = defaultIdleTimeout;
    QTcpServer *_ipv4 = nullptr;
    QTcpServer *_ipv6 = nullptr;
};

} // namespace vantrel
