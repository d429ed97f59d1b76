// A small HTTPS server on 127.0.0.1 for tests of clients that only speak
// HTTPS: a certificate made by openssl for this run (trusted by this
// process's default TLS configuration), a route that answers each request
// with a status and a body, and the requests it saw.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrl>
#include <functional>
#include <stdexcept>

namespace vantrel::test {

// Answers HTTPS requests through a route function the test supplies. The constructor makes the
// certificate, adds it to the default TLS configuration and only then listens, so clients should
// take their configuration after the server is built. Connections are served by signals, so the
// thread's event loop has to run for an answer to go out. Each connection gets one reply and is
// then closed.
class TlsTestServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
    };
    using Route = std::function<Reply(const QString &pathAndQuery)>;

    TlsTestServer(const QString &workFolder, Route route) : _route(std::move(route))
    {
        const QString key = workFolder + QStringLiteral("/tls-key.pem");
        const QString cert = workFolder + QStringLiteral("/tls-cert.pem");
        QProcess openssl;
        // The key is written without a passphrase so that it can be loaded directly below. The
        // certificate names the IP address because url() addresses the server by it, and a client
        // checks that the two match.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make a test certificate");
        QFile certFile(cert);
        QFile keyFile(key);
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
        // Copied before the certificate is added to the default, so the added trust applies to
        // clients only. Clients are not asked for a certificate of their own.
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificate);
        server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
        server.setPeerVerifyMode(QSslSocket::VerifyNone);
        _server.setSslConfiguration(server);
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QObject::connect(&_server, &QSslServer::pendingConnectionAvailable, &_server,
                         [this] { acceptAll(); });
        if (!_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the test TLS server could not listen");
    }

    quint16 port() const { return _server.serverPort(); }
    QUrl url(const QString &pathAndQuery) const
    {
        // The path is filled in last, so an escape such as %20 in it is not mistaken for a place
        // marker. It must begin with a slash to stay apart from the port.
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
    }
    const QStringList &requests() const { return _requests; }

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            // Owned by the connection and freed when it disconnects, together with the socket.
            auto *buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // A head may arrive in pieces, so nothing is answered before its closing blank
                // line is there.
                if (!buffer->contains("\r\n\r\n") || buffer->isEmpty())
                    return;
                // "GET /a?b=1 HTTP/1.1" splits into three parts, the second being the target; a
                // line with no second part gives an empty target.
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                // Emptied so that bytes arriving later do not find the same head and get it
                // answered again.
                buffer->clear();
                const QString target = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
                // Recorded before the route runs, so the route can already find its own request in
                // the list.
                _requests.append(target);
                const Reply reply = _route(target);
                socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                              " X\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + reply.body);
                socket->disconnectFromHost();
            });
        }
    }

    Route _route;
    QSslServer _server;
    QStringList _requests;
};

} // namespace vantrel::test
