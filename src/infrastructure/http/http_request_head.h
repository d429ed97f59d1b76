// The head of one HTTP request: method, target split into path, decoded path
// segments and query, headers, and what the head says about the body.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

struct HttpRequestHead
{
    QString method;                       // exactly as sent: "GET", "POST", ...
    QByteArray target;                    // the raw request target
    QString path;                         // the target without its query, not decoded
    QStringList segments;                 // the path split at "/", each segment percent-decoded
    QList<QPair<QString, QString>> query; // decoded, "+" read as a blank
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<quint64> contentLength;
    bool chunked = false;
    bool expectsContinue = false;
    // HTTP/1.1 without "connection: close" (or 1.0 with "keep-alive"): the
    // client would send its next request on the same connection.
    bool keepAlive = false;

    // The first header of that name (case-insensitive), or nothing.
    std::optional<QByteArray> header(QByteArrayView name) const;
    // The last value of a query parameter, or nothing.
    std::optional<QString> queryValue(const QString &key) const;

    // Splits a target into path, segments and query. False when a segment or
    // the query does not decode.
    bool setTarget(const QByteArray &rawTarget);
};

} // namespace vantrel
