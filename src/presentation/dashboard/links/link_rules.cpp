/*
 * Turns links, paths and errors into the short texts and decisions the dashboard needs, as free
 * functions that keep no state. The copied notice reads the expiry out of the link itself. A
 * failed connection goes in two steps: the exception becomes a kind, then the kind becomes a
 * sentence. The trust check applies one matching rule to a device or to the members of a group.
 */
#include "presentation/dashboard/links/link_rules.h"

#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "infrastructure/peer/peer_http_client.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace vantrel {

QString formatInviteExpiry(const QDateTime &time)
{
    return time.toLocalTime().toString(u"HH:mm"_s);
}

std::optional<QDateTime> connectionLinkExpiry(const QString &link)
{
    const std::optional<ConnectionOffer> offer = ConnectionPayload::decodeOffer(link);
    if (!offer)
        return std::nullopt;
    return offer->expiresAt;
}

QString connectionLinkCopiedMessage(const QString &link, const TransferStrings &strings)
{
    if (const auto expiry = connectionLinkExpiry(link))
        return strings.connectionLinkCopiedUntil(formatInviteExpiry(*expiry));
    return strings.connectionLinkCopied();
}

QString webLinkForLanguage(const QString &link, TransferLanguage language)
{
    if (language != TransferLanguage::chinese)
        return link;
    QUrl url(link);
    if (!url.isValid())
        return link;
    QUrlQuery query(url);
    // An existing lang item goes first, because addQueryItem appends and would leave two:
    // "?lang=en&a=1" becomes "?a=1&lang=zh".
    query.removeAllQueryItems(u"lang"_s);
    query.addQueryItem(u"lang"_s, u"zh"_s);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString displayPathName(const QString &path)
{
    QString normalized = path;
    normalized.replace(u'\\', u'/');
    // Empty segments are dropped, so a trailing or doubled separator does not matter:
    // "C:\photos\trip\" gives "trip", while "/" leaves no segment and takes the fallback.
    const QStringList segments = normalized.split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? u"Vantrel files"_s : segments.last();
}

QString newShareLinkPassword()
{
    // The array's size counts the literal's closing zero, 33 with it, so one is taken off; else a
    // draw could land on that zero. That leaves 32 symbols, indexes 0 to 31.
    constexpr quint32 alphabetSize = std::size(kShareLinkPasswordAlphabet) - 1;
    QString password;
    password.reserve(kShareLinkPasswordLength);
    for (int i = 0; i < kShareLinkPasswordLength; ++i)
        password.append(QChar(kShareLinkPasswordAlphabet[secureRandomBelow(alphabetSize)]));
    return password;
}

namespace {

bool matchesTrusted(const QString &id, const QString &publicKey,
                    const QList<TrustedDevice> &trusted)
{
    for (const TrustedDevice &entry : trusted) {
        // Without the empty checks a device with no id would match an entry that has none either,
        // and the same goes for keys.
        if (!id.isEmpty() && entry.id == id)
            return true;
        if (!publicKey.isEmpty() && entry.publicKey == publicKey)
            return true;
    }
    return false;
}

} // namespace

bool isShareTargetTrusted(const std::optional<RemoteDevice> &device,
                          const std::optional<GroupConversation> &group,
                          const QList<TrustedDevice> &trusted)
{
    if (device)
        return matchesTrusted(device->id, device->publicKey, trusted);
    // The loop below would end in true for a group without members, so that case is settled first.
    if (!group || group->members.isEmpty())
        return false;
    for (const GroupMember &member : group->members) {
        if (!matchesTrusted(member.id, member.publicKey, trusted))
            return false;
    }
    return true;
}

ManualConnectFailure manualConnectFailureKind(const std::exception &error)
{
    // The first matching type wins, so if one of these types derives from another, the derived one
    // has to be tested first.
    if (dynamic_cast<const ExpiredConnectionOfferError *>(&error))
        return ManualConnectFailure::expired;
    if (const auto *socket = dynamic_cast<const PeerConnectionError *>(&error)) {
        // Refused, unreachable or not connected within the connect time-out;
        // a reply that stalls or grows too large is another failure.
        const auto reason = socket->reason();
        return reason == PeerConnectionError::Reason::failed ||
                       reason == PeerConnectionError::Reason::connectTimeout
                   ? ManualConnectFailure::unreachable
                   : ManualConnectFailure::other;
    }
    if (dynamic_cast<const HttpStatusError *>(&error))
        return ManualConnectFailure::identityUnreadable;
    if (dynamic_cast<const FormatError *>(&error))
        return ManualConnectFailure::invalid;
    return ManualConnectFailure::other;
}

QString manualConnectErrorText(ManualConnectFailure kind, const TransferStrings &strings)
{
    // No default case, so a compiler that warns about unhandled enumerators points at a new kind
    // added without its text. `other` leaves the switch for the general sentence.
    switch (kind) {
    case ManualConnectFailure::expired:
        return strings.connectionLinkExpired();
    case ManualConnectFailure::unreachable:
        return strings.endpointUnreachable();
    case ManualConnectFailure::identityUnreadable:
        return strings.identityReadFailed();
    case ManualConnectFailure::invalid:
        return strings.invalidEndpoint();
    case ManualConnectFailure::other:
        break;
    }
    return strings.connectionFailed();
}

} // namespace vantrel
