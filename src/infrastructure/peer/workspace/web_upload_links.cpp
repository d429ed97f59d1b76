/*
 * Keeps upload links in memory, keyed by token, and decides whether an offer may use one. admit()
 * chains lookup(), validatePin() and claim() and stops at the first refusal, so a wrong PIN never
 * binds a batch. finish() and release() then act only on task ids that a claim has recorded.
 * Nothing here locks the shared table, so callers must keep to one thread at a time.
 */
#include "infrastructure/peer/workspace/web_upload_links.h"

#include "infrastructure/peer/workspace/web_link_token.h"
#include "platform/crypto.h"
#include "platform/text_format.h"

namespace vantrel {

namespace {

const QString newQr = QStringLiteral(" Ask Vantrel for a new browser upload QR.");

WebUploadLinks::Refusal unknownLink()
{
    return {404, QStringLiteral("unknown_upload"),
            QStringLiteral("This upload link is not available.") + newQr};
}

WebUploadLinks::Refusal usedLink()
{
    return {410, QStringLiteral("upload_used"),
            QStringLiteral("This upload link has already been used.") + newQr};
}

WebUploadLinks::Refusal lockedLink()
{
    return {410, QStringLiteral("upload_pin_locked"),
            QStringLiteral("This upload link was locked after too many incorrect PIN attempts.") +
                newQr};
}

} // namespace

WebUploadLinks::WebUploadLinks(Clock clock) : _clock(std::move(clock)) {}

QDateTime WebUploadLinks::now() const
{
    return _clock ? _clock() : QDateTime::currentDateTime();
}

QString WebUploadLinks::create(const QString &pinHash, const QString &pinSalt)
{
    auto link = std::make_shared<Link>();
    link->expiresAt = now().addSecs(linkLifetimeSeconds);
    link->pinHash = pinHash;
    link->pinSalt = pinSalt;
    const QString token = newWebLinkToken();
    _links.insert(token, std::move(link));
    return token;
}

const WebUploadLinks::Link *WebUploadLinks::find(const QString &token) const
{
    // The table keeps the link alive, not the returned pointer, so the pointer must not be held
    // past a lookup() that may remove an expired link.
    return _links.value(token).get();
}

std::optional<WebUploadLinks::Refusal> WebUploadLinks::lookup(const QString &token,
                                                              const Link **found)
{
    const auto link = _links.value(token);
    if (!link)
        return unknownLink();
    // Used and locked are tested before expiry, so a used link still answers "upload_used" after
    // its time has run out.
    if (link->used)
        return usedLink();
    if (link->failedPinAttempts >= maxPinAttempts)
        return lockedLink();
    // The comparison is strict: a link is still usable at exactly 900 seconds and expires just
    // after.
    if (now() > link->expiresAt) {
        _links.remove(token);
        return Refusal{410, QStringLiteral("upload_expired"),
                       QStringLiteral("This upload link has expired.") + newQr};
    }
    if (found)
        *found = link.get();
    return std::nullopt;
}

std::optional<WebUploadLinks::Refusal> WebUploadLinks::validatePin(const QString &token,
                                                                   const QString &pin)
{
    const auto link = _links.value(token);
    if (!link || !link->requiresPin())
        return std::nullopt;
    if (link->failedPinAttempts >= maxPinAttempts)
        return lockedLink();
    const QString given = pin.trimmed();
    // A blank PIN only asks for one and does not count as a failed attempt.
    if (given.isEmpty())
        return Refusal{403, QStringLiteral("upload_pin_required"), QString()};
    if (!crypto::constantTimeEquals(pinDigest(given, link->pinSalt).toLatin1(),
                                    link->pinHash.toLatin1())) {
        // The fifth wrong PIN in a row raises the count from 4 to 5 and gets the locked answer at
        // once, not "upload_pin_invalid".
        ++link->failedPinAttempts;
        if (link->failedPinAttempts >= maxPinAttempts)
            return lockedLink();
        return Refusal{403, QStringLiteral("upload_pin_invalid"), QString()};
    }
    // Only an unbroken run of wrong PINs locks the link: four wrong, one right and four wrong
    // again leave it open.
    link->failedPinAttempts = 0;
    return std::nullopt;
}

std::optional<QString> WebUploadLinks::claim(const QString &token,
                                             const std::optional<QString> &batchId,
                                             std::optional<qint64> batchSize, const QString &taskId)
{
    const auto link = _links.value(token);
    if (!link)
        return QStringLiteral("unknown_upload");
    // Repeating an offer for a task already admitted succeeds and takes no second place in the
    // batch.
    if (link->claimedTaskIds.contains(taskId))
        return std::nullopt;
    // A missing size, or one below 2, means a single file, and any batch id sent with it is
    // dropped. A size of 3 needs a batch id that is not empty.
    const qint64 expected = batchSize && *batchSize >= 2 ? *batchSize : 1;
    const std::optional<QString> batch = expected == 1 ? std::nullopt : batchId;
    if (expected > 1 && (!batch || batch->isEmpty()))
        return QStringLiteral("upload_batch_required");
    // The first claim fixes batch id and size for those that follow. With size 3, tasks A, B and C
    // are admitted; D is refused because three are already claimed. Finished tasks stay in the
    // claimed set, so completing one frees no place.
    if (link->claimedTaskIds.isEmpty() && link->finishedTaskIds.isEmpty()) {
        link->batchId = batch;
        link->batchSize = expected;
    } else if (!link->batchSize || *link->batchSize == 1 || batch != link->batchId ||
               expected != *link->batchSize || link->claimedTaskIds.size() >= expected) {
        return QStringLiteral("upload_used");
    }
    link->claimedTaskIds.insert(taskId);
    return std::nullopt;
}

std::optional<WebUploadLinks::Refusal> WebUploadLinks::admit(const QString &token,
                                                             const QString &pin,
                                                             const std::optional<QString> &batchId,
                                                             std::optional<qint64> batchSize,
                                                             const QString &taskId)
{
    if (auto refusal = lookup(token))
        return refusal;
    if (auto refusal = validatePin(token, pin))
        return refusal;
    // Whatever code the claim returns, the link is used up here, and later offers stop at
    // lookup().
    if (const auto code = claim(token, batchId, batchSize, taskId)) {
        markUsed(token);
        return Refusal{410, *code, QString()};
    }
    return std::nullopt;
}

void WebUploadLinks::finish(const QString &token, const QString &taskId)
{
    const auto link = _links.value(token);
    if (!link || !link->claimedTaskIds.contains(taskId))
        return;
    link->finishedTaskIds.insert(taskId);
    // The ids form a set, so finishing the same task twice counts once and cannot use up a batch
    // early.
    if (link->finishedTaskIds.size() >= link->batchSize.value_or(1))
        link->used = true;
}

void WebUploadLinks::release(const QString &token, const QString &taskId)
{
    const auto link = _links.value(token);
    if (!link || link->used || !link->claimedTaskIds.contains(taskId))
        return;
    link->claimedTaskIds.remove(taskId);
    link->finishedTaskIds.remove(taskId);
    // Once the last claim is given back the binding goes too, so the next offer may bind a
    // different batch or a single file.
    if (link->claimedTaskIds.isEmpty() && link->finishedTaskIds.isEmpty()) {
        link->batchId.reset();
        link->batchSize.reset();
    }
}

void WebUploadLinks::markUsed(const QString &token)
{
    // The entry stays in the table, so later visitors are told the link was used and not that it
    // is unknown.
    if (const auto link = _links.value(token))
        link->used = true;
}

} // namespace vantrel
