// URIs as the system reads links, connection texts and server addresses.
//
// Scheme and host are held in lower case, an IPv6 host without its brackets.
// The port is the one the text writes (a default port written out stays), so
// callers can tell "http://h:80" from "http://h". Query parameters are read
// with form decoding: "+" is a blank and %XX escapes are UTF-8. A text with a
// malformed escape, escapes that are not UTF-8, a control character, a bad
// port (not digits, or above 65535) or a malformed host does not parse.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace vantrel {

struct LinkUri
{
    struct QueryParameter
    {
        QString name;
        QString value;
    };

    QString scheme;
    bool hasAuthority = false;
    QString userInfo;
    QString host;
    std::optional<int> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    static std::optional<LinkUri> parse(QStringView text);

    // 80 for http, 443 for https, 0 for any other scheme.
    static int defaultPort(const QString &scheme);
    // The written port, else the scheme's default port.
    int effectivePort() const;
    bool hasIpv6Host() const { return host.contains(u':'); }
    // The host as an authority writes it: IPv6 addresses in brackets.
    QString authorityHost() const;
    // "host:port" with the host as an authority writes it.
    QString hostAndPort() const;

    // Path segments, percent-decoded; "/a/b" gives a and b, "" gives none.
    QStringList pathSegments() const;
    // Every parameter of the query in order, form-decoded. "name" without "="
    // has an empty value; a piece with an empty name is skipped.
    QList<QueryParameter> queryParameters() const;
    // The values of one parameter, in order.
    QStringList queryValues(QStringView name) const;
    // The value of a parameter that occurs once; nothing when it is absent or
    // occurs more than once.
    std::optional<QString> uniqueQueryValue(QStringView name) const;
    // The last value of a parameter; nothing when absent.
    std::optional<QString> lastQueryValue(QStringView name) const;

    // The URI as text again.
    QString toString() const;
    // A copy whose path is replaced.
    LinkUri withPath(const QString &newPath) const;
};

// Form encoding of a query name or value: UTF-8; letters, digits, "-", ".",
// "_" and "~" unchanged; a blank as "+"; every other byte as %XX (upper case).
QString encodeQueryComponent(const QString &text);
// The reverse ("+" is a blank); nothing for a malformed escape or bytes that
// are not UTF-8.
std::optional<QString> decodeQueryComponent(QStringView text);
// Encoding of one path segment: like the query form, but a blank is %20.
QString encodePathComponent(const QString &text);
// Percent-decoding of a path segment (a "+" stays); nothing when malformed.
std::optional<QString> decodePathComponent(QStringView text);

} // namespace vantrel
