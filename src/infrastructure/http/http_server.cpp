#include "infrastructure/http/http_server.h"

#include "platform/errors.h"
#include "platform/logging.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace vantrel {

HttpServer::HttpServer(HttpHandler handler, QObject *parent)
    : QObject(parent), _handler(std::move(handler))
{
}

HttpServer::~HttpServer() = default;

void HttpServer::listen()
{
    if (_ipv4)
        return;
    auto *ipv4 = new QTcpServer(this);
    if (!ipv4->listen(QHostAddress::AnyIPv4, 0)) {
        const QString reason = ipv4->errorString();
        delete ipv4;
        throw VantrelError(QStringLiteral("Could not start the local HTTP service: ") + reason);
    }
    _ipv4 = ipv4;
    connect(_ipv4, &QTcpServer::newConnection, this, [this] { accept(_ipv4); });

    auto *ipv6 = new QTcpServer(this);
    if (ipv6->listen(QHostAddress::AnyIPv6, _ipv4->serverPort())) {
        _ipv6 = ipv6;
        connect(_ipv6, &QTcpServer::newConnection, this, [this] { accept(_ipv6); });
    } else {
        qCInfo(lcVantrel).noquote()
            << "http ipv6 listener unavailable reason=" << ipv6->errorString();
        delete ipv6;
    }
}

quint16 HttpServer::port() const
{
    return _ipv4 ? _ipv4->serverPort() : 0;
}

bool HttpServer::listensOnIpv6() const
{
    return _ipv6 != nullptr;
}

void HttpServer::accept(QTcpServer *listener)
{
    while (QTcpSocket *socket = listener->nextPendingConnection())
        new HttpConnection(socket, _handler, _idleTimeout, this);
}

} // namespace vantrel
