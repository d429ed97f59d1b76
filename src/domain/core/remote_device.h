// A peer as the application currently sees it: learnt from discovery, a
// request's sender, an identity answer, a connection offer, the room server, a
// nearby link, a group member or a transfer task. Never stored.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/local_only_hotspot_session.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace vantrel {

inline constexpr char16_t httpScheme[] = u"http";
inline constexpr char16_t offlineNearbyScheme[] = u"offline-nearby";

struct RemoteDevice
{
    QString id;
    QString name;
    QString platform = QStringLiteral("unknown");
    QString host;
    // 0 for a device reachable only over a nearby link.
    int port = 0;
    QString publicKey;
    int version = 1;
    QDateTime lastSeenAt = QDateTime::currentDateTime();
    QString avatarEmoji = QString::fromUtf16(defaultAvatarEmoji);
    QString signingPublicKey;
    std::optional<QString> avatarImageVersion;
    std::optional<QString> avatarImageCachePath;
    QString scheme = QString::fromUtf16(httpScheme);
    // Known only from announcements: dropped once it is no longer heard.
    bool expiresWhenStale = false;
    // "lan", "nearby", "bluetooth" or "bluetooth-hotspot".
    QString discoverySource = QStringLiteral("lan");
    std::optional<QString> instanceId;
    std::optional<QString> faceToFaceGroupCode;
    std::optional<QString> faceToFaceGroupSessionId;
    std::optional<QString> faceToFaceGroupName;
    std::optional<QDateTime> faceToFaceGroupExpiresAt;
    std::optional<LocalOnlyHotspotSession> temporaryHotspot;

    // The peer's address joined with `path` ("/transfer/offer"); an IPv6
    // host is written in brackets.
    QUrl uri(const QString &path) const;

    struct Changes
    {
        std::optional<QString> avatarImageCachePath;
        std::optional<QString> discoverySource;
        std::optional<bool> expiresWhenStale;
        std::optional<QString> faceToFaceGroupCode;
        std::optional<QDateTime> faceToFaceGroupExpiresAt;
        std::optional<QString> faceToFaceGroupName;
        std::optional<QString> faceToFaceGroupSessionId;
        std::optional<LocalOnlyHotspotSession> temporaryHotspot;
        // Drops the avatar version and its cached copy.
        bool clearAvatarImage = false;
        // Drops the cached copy only.
        bool clearAvatarImageCache = false;
        // Drops the four face-to-face fields and the hotspot, whatever is given.
        bool clearFaceToFaceGroup = false;
    };
    // The avatar version can be kept or cleared by a copy, never set.
    RemoteDevice copyWith(const Changes &changes) const;

    bool operator==(const RemoteDevice &) const = default;
};

} // namespace vantrel
