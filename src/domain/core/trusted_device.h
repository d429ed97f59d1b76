// A peer the user trusts; the settings keep the list of them.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vantrel {

struct TrustedDevice
{
    QString id;
    QString name = QStringLiteral("Device");
    QString platform = QStringLiteral("unknown");
    QString publicKey;
    QDateTime firstTrustedAt;
    QDateTime lastSeenAt;
    QString avatarEmoji = QString::fromUtf16(defaultAvatarEmoji);
    QString host;
    int port = 0;
    QString scheme = QString::fromUtf16(httpScheme);

    // Texts and the port must be of their kind when present (FormatError); a
    // date that is not a readable text counts as missing.
    static TrustedDevice fromJson(const Json &json);
    Json toJson() const;

    // `firstTrustedAt` is the given first-trusted time, else `trustedAt`, else now.
    static TrustedDevice fromRemoteDevice(const RemoteDevice &device,
                                          std::optional<QDateTime> firstTrustedAt = std::nullopt,
                                          std::optional<QDateTime> trustedAt = std::nullopt);
    // Everything but the first-trusted time refreshed from the device.
    TrustedDevice updateFromRemoteDevice(const RemoteDevice &device) const;

    bool operator==(const TrustedDevice &) const = default;
};

} // namespace vantrel
