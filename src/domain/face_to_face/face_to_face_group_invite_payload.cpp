/*
 * Builds and reads the text of a group invitation. Encoding takes a local connection offer and
 * appends its own query parameters, so decoding can pass the whole text to the offer decoder and
 * read the group fields from the parsed link. The session id, group name, join code and offer are
 * all required, while the hotspot is optional and its absence rejects nothing.
 */
#include "domain/face_to_face/face_to_face_group_invite_payload.h"

#include "domain/connection/connection_payload.h"
#include "platform/link_uri.h"
#include "platform/secure_random.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

QString parameter(const QString &name, const QString &value)
{
    // Nothing here writes a '?', so the text it is appended to must already have a query. Encoding
    // the value keeps an '&' or '=' in a group name from splitting the parameter.
    return QString(u'&' + encodeQueryComponent(name) + u'=' + encodeQueryComponent(value));
}

QString trimmedValue(const LinkUri &uri, const QString &name)
{
    return uri.uniqueQueryValue(name).value_or(QString()).trimmed();
}

std::optional<LocalOnlyHotspotSession> decodeTemporaryHotspot(const LinkUri &uri)
{
    const QString ssid = trimmedValue(uri, u"hotspotSsid"_s);
    // The SSID alone decides whether there is a hotspot; without it the other two values are not
    // looked at.
    if (ssid.isEmpty())
        return std::nullopt;
    LocalOnlyHotspotSession hotspot;
    hotspot.ssid = ssid;
    hotspot.password = trimmedValue(uri, u"hotspotPassword"_s);
    // Assigned only when present, so that a link without it keeps the type's own default.
    if (const QString security = trimmedValue(uri, u"hotspotSecurityType"_s); !security.isEmpty())
        hotspot.securityType = security;
    return hotspot;
}

} // namespace

QString FaceToFaceGroupInvitePayload::encodeLocalInvite(
    const QString &endpoint, const QDateTime &expiresAt, const QString &groupName,
    const DeviceIdentity &identity, const QString &instanceId, const QString &joinCode,
    const QString &sessionId, const std::optional<LocalOnlyHotspotSession> &hotspot)
{
    QString text = ConnectionPayload::encodeLocalOffer(endpoint, identity, instanceId, expiresAt);
    text += parameter(u"purpose"_s, u"group_join"_s);
    text += parameter(u"groupSessionId"_s, sessionId);
    text += parameter(u"groupName"_s, groupName);
    text += parameter(u"groupCode"_s, joinCode);
    text += parameter(u"hostDeviceId"_s, identity.id);
    if (hotspot) {
        text += parameter(u"hotspotSsid"_s, hotspot->ssid);
        text += parameter(u"hotspotPassword"_s, hotspot->password);
        text += parameter(u"hotspotSecurityType"_s, hotspot->securityType);
    }
    return text;
}

std::optional<FaceToFaceGroupInvitePayload>
FaceToFaceGroupInvitePayload::decode(const QString &text)
{
    const auto uri = LinkUri::parse(text.trimmed());
    // An empty optional compares unequal to the text, so a link with no purpose is turned away
    // here too.
    if (!uri || uri->uniqueQueryValue(u"purpose") != u"group_join"_s)
        return std::nullopt;
    FaceToFaceGroupInvitePayload invite;
    invite.sessionId = trimmedValue(*uri, u"groupSessionId"_s);
    invite.groupName = trimmedValue(*uri, u"groupName"_s);
    const auto joinCode =
        normalizeJoinCode(uri->uniqueQueryValue(u"groupCode").value_or(QString()));
    invite.temporaryHotspot = decodeTemporaryHotspot(*uri);
    const auto offer = ConnectionPayload::decodeOffer(text);
    if (invite.sessionId.isEmpty() || invite.groupName.isEmpty() || !joinCode || !offer)
        return std::nullopt;
    invite.joinCode = *joinCode;
    invite.offer = *offer;
    return invite;
}

std::optional<QString> FaceToFaceGroupInvitePayload::normalizeJoinCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() != 4)
        return std::nullopt;
    for (const QChar c : trimmed) {
        // Comparing with the range '0' to '9' refuses the digits of other scripts.
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return trimmed;
}

QString FaceToFaceGroupInvitePayload::joinCodeFromNumber(quint32 number)
{
    // The remainder drops higher digits and the padding restores leading zeros: 42 gives "0042"
    // and 123456 gives "3456".
    return QString::number(number % 10000).rightJustified(4, u'0');
}

QString FaceToFaceGroupInvitePayload::newJoinCode()
{
    return joinCodeFromNumber(secureRandomBelow(10000));
}

} // namespace vantrel
