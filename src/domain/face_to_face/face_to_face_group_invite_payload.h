// A face-to-face group invitation: the host's connection link with the
// session's id, name and four-digit code added (and, from devices that opened
// one, a temporary hotspot to join first). Every reader of connection links
// also takes an invitation as a plain offer.
#pragma once

#include "domain/connection/connection_offer.h"
#include "domain/core/device_identity.h"
#include "domain/core/local_only_hotspot_session.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct FaceToFaceGroupInvitePayload
{
    QString sessionId;
    QString groupName;
    QString joinCode;
    ConnectionOffer offer;
    std::optional<LocalOnlyHotspotSession> temporaryHotspot;

    static QString encodeLocalInvite(const QString &endpoint, const QDateTime &expiresAt,
                                     const QString &groupName, const DeviceIdentity &identity,
                                     const QString &instanceId, const QString &joinCode,
                                     const QString &sessionId,
                                     const std::optional<LocalOnlyHotspotSession> &hotspot);
    // Nothing for any text that is not a complete invitation.
    static std::optional<FaceToFaceGroupInvitePayload> decode(const QString &text);

    // The text trimmed, when it is exactly four ASCII digits.
    static std::optional<QString> normalizeJoinCode(const QString &text);
    // A secure-random code from "0000" to "9999".
    static QString newJoinCode();
    static QString joinCodeFromNumber(quint32 number);

    bool operator==(const FaceToFaceGroupInvitePayload &) const = default;
};

} // namespace vantrel
