// One-time download links for browsers on the LAN: a file, or an archive of
// several items, offered at "/web/download/<token>" (the page) and
// "/transfer/download/<token>" (the bytes, with single byte ranges). A link
// lives 900 seconds, can demand a password (five tries) and is consumed by
// one complete whole-file download. Temporary archives are removed once
// downloaded, when their link lapses or its file is gone, and when the links
// go away with the service.
#pragma once

#include "infrastructure/http/http_connection.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel {

class HttpRequest;
class HttpReply;

class WebDownloadLinks : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 linkLifetimeSeconds = 900;
    static constexpr int maxPasswordAttempts = 5;

    // `clock` gives the current local time (QDateTime::currentDateTime when empty).
    explicit WebDownloadLinks(Clock clock = {}, QObject *parent = nullptr);
    ~WebDownloadLinks() override;

    // A link to one file. Throws StateError "Download file is no longer
    // available." when it does not exist. A blank password means none.
    QCoro::Task<QString> createToken(QString filePath, QString password);
    // A link to a new archive of the items that still exist, in their order.
    // Throws StateError "Download files are no longer available." when none
    // does, and the archive writer's errors.
    QCoro::Task<QString> createArchiveToken(QStringList items, QString archiveName,
                                            QString password);

    // GET "/web/download/<token>".
    QCoro::Task<void> handlePage(std::shared_ptr<HttpRequest> request,
                                 std::shared_ptr<HttpReply> reply);
    // GET (password in the query) or POST (password in a form body)
    // "/transfer/download/<token>".
    QCoro::Task<void> handleFile(std::shared_ptr<HttpRequest> request,
                                 std::shared_ptr<HttpReply> reply);

    // "attachment; filename="<ASCII fallback>"; filename*=UTF-8''<RFC 5987>".
    static QByteArray contentDisposition(const QString &fileName);

private:
    struct Link
    {
        QString file;
        QString fileName;
        qint64 size = 0;
        QDateTime expiresAt;
        bool temporary = false;
        QString passwordHash;
        QString passwordSalt;
        bool used = false;
        int failedPasswordAttempts = 0;
        bool temporaryFileDeleted = false;

        bool requiresPassword() const { return !passwordHash.isEmpty(); }
        void deleteTemporaryFile();
    };
    using LinkPtr = std::shared_ptr<Link>;

    struct Lookup
    {
        LinkPtr link;
        int statusCode = 200;
        const char *error = "";
        QString message;
    };
    struct Refusal
    {
        int statusCode;
        const char *error;
    };

    QDateTime now() const;
    QString store(LinkPtr link);
    Lookup lookup(const QString &token);
    void removeLink(const QString &token);
    std::optional<Refusal> checkPassword(Link &link, const QString &password);
    QString pageHtml(const QString &token, const Link &link) const;
    static QString unavailablePageHtml(const QString &message);

    Clock _clock;
    QHash<QString, LinkPtr> _links;
};

} // namespace vantrel
