// One-time upload links for browsers on the LAN ("/web/upload/<token>").
// A link lives 900 seconds, copies the receive-PIN digest and salt in force
// when it is made (five wrong PINs lock it), binds itself to the first batch
// (or single file) an offer names, admits each file of that batch once, and is
// used up when the whole batch has completed, when a claim conflicts, or when
// one of its uploads is cancelled.
//
// The transfer-offer steps drive a link through this interface, in this
// order, without waiting in between:
//   1. a cancelled-upload receipt for the task id: markUsed(token), answer the
//      receipt;
//   2. admit(token, receivePin, batchId, batchSize, taskId): a refusal is the
//      offer's answer (status and {"error": code}); it already marked the
//      link used where a conflicting claim does that;
//   3. an accepted upload of the task that came through another link or
//      none: release(token, taskId), then 403 "upload_token_required" (409
//      "task_conflict" for a mismatch); a rejected offer: release(...);
//   4. an upload that completed: finish(token, taskId); a cancelled upload or
//      pending offer: markUsed(token).
// An offer that names a link skips the receive-PIN check for untrusted
// senders: admit() has checked the link's own PIN.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class WebUploadLinks
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 linkLifetimeSeconds = 900;
    static constexpr int maxPinAttempts = 5;

    struct Link
    {
        QDateTime expiresAt;
        QString pinHash;
        QString pinSalt;
        QSet<QString> claimedTaskIds;
        QSet<QString> finishedTaskIds;
        std::optional<QString> batchId;
        std::optional<qint64> batchSize;
        bool used = false;
        int failedPinAttempts = 0;

        bool requiresPin() const { return !pinHash.isEmpty(); }
    };

    // A link that cannot be used (or a refused PIN or claim): the status and
    // error code of the JSON answer, and the text of the unavailable page.
    struct Refusal
    {
        int statusCode = 0;
        QString error;
        QString message;
    };

    // `clock` gives the current local time (QDateTime::currentDateTime when empty).
    explicit WebUploadLinks(Clock clock = {});

    // A new link carrying the (already normalised) PIN digest and salt.
    QString create(const QString &pinHash, const QString &pinSalt);

    // The usable link under the token, or why not. An expired link is
    // removed by the lookup that finds it so; used links are kept.
    std::optional<Refusal> lookup(const QString &token, const Link **link = nullptr);
    // The PIN check of a link that demands one (nothing when it does not).
    std::optional<Refusal> validatePin(const QString &token, const QString &pin);
    // Binds the link to the offer's batch and admits the task once; an error
    // code ("upload_batch_required", "upload_used") when it cannot.
    std::optional<QString> claim(const QString &token, const std::optional<QString> &batchId,
                                 std::optional<qint64> batchSize, const QString &taskId);
    // Lookup, PIN check and claim of one offer; a conflicting claim marks the
    // link used and answers 410 with the claim's code.
    std::optional<Refusal> admit(const QString &token, const QString &pin,
                                 const std::optional<QString> &batchId,
                                 std::optional<qint64> batchSize, const QString &taskId);

    // Each does nothing for an empty or unknown token.
    void finish(const QString &token, const QString &taskId);
    void release(const QString &token, const QString &taskId);
    void markUsed(const QString &token);

    const Link *find(const QString &token) const;

private:
    QDateTime now() const;

    Clock _clock;
    QHash<QString, std::shared_ptr<Link>> _links;
};

} // namespace vantrel
