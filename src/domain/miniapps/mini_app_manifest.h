// The manifest every mini-app package carries as "manifest.json". Reading is
// lenient (texts trimmed, defaults for missing or mistyped values) except for
// the two lists, which fail with FormatError when present and not lists.
#pragma once

#include "domain/miniapps/mini_app_enums.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct MiniAppNetworkPolicy
{
    bool internet = false;
    bool lan = true;

    bool operator==(const MiniAppNetworkPolicy &) const = default;
};

struct MiniAppPaymentPolicy
{
    bool enabled = false;

    bool operator==(const MiniAppPaymentPolicy &) const = default;
};

struct MiniAppManifest
{
    QString id;
    QString name;
    QString version;
    MiniAppRuntime runtime = MiniAppRuntime::unsupported;
    MiniAppType type = MiniAppType::unsupported;
    QString entry;
    QString minVantrelVersion;
    QString developerId;
    QString developerName;
    QList<MiniAppPermission> permissions;
    MiniAppNetworkPolicy network;
    MiniAppAgeRating ageRating = MiniAppAgeRating::unknown;
    MiniAppPaymentPolicy payment;
    QList<MiniAppTargetPlatform> targetPlatforms;
    std::optional<QString> releaseNotes;
    std::optional<QString> iconAsset;

    static MiniAppManifest fromJson(const Json &object);
    Json toJson() const;
    // SHA-256 hex of the stable JSON of toJson(): the normalized manifest,
    // never the stored bytes.
    QString canonicalSha256() const;

    bool operator==(const MiniAppManifest &) const = default;
};

// The signature document a package carries as "signature.json". Nothing in
// the format defines signed bytes: `value` is required to be present and is
// never verified.
struct MiniAppSignature
{
    QString keyId;
    QString algorithm;
    QString manifestSha256;
    QString archiveSha256;
    QString value;

    // Never fails.
    static MiniAppSignature fromJson(const Json &object);
    Json toJson() const;

    bool operator==(const MiniAppSignature &) const = default;
};

} // namespace vantrel
