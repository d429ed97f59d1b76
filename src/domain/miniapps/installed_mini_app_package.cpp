/*
 * Converts the record of an installed mini app to and from JSON, and copies it with a new status.
 * Reading is lenient: a missing or unknown status becomes disabled, and an absent or unreadable
 * install time becomes the epoch. Writing leaves out optional values that are not set.
 */
#include "domain/miniapps/installed_mini_app_package.h"

#include "domain/miniapps/mini_app_json.h"
#include "platform/iso_time.h"
#include "platform/json.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString toWire(MiniAppInstallStatus status)
{
    switch (status) {
    case MiniAppInstallStatus::installed:
        return u"installed"_s;
    case MiniAppInstallStatus::disabled:
        return u"disabled"_s;
    case MiniAppInstallStatus::updateAvailable:
        return u"updateAvailable"_s;
    case MiniAppInstallStatus::removed:
        return u"removed"_s;
    }
    // Reached only by a value outside the cases above; with no default case the compiler can warn
    // when a new status lacks a name.
    return u"disabled"_s;
}

// Searches through toWire, so both directions share one spelling. A new status must also join this
// list, or its text reads back as disabled.
MiniAppInstallStatus miniAppInstallStatusFromWire(const QString &text)
{
    for (const auto status :
         {MiniAppInstallStatus::installed, MiniAppInstallStatus::disabled,
          MiniAppInstallStatus::updateAvailable, MiniAppInstallStatus::removed}) {
        if (toWire(status) == text)
            return status;
    }
    return MiniAppInstallStatus::disabled;
}

InstalledMiniAppPackage InstalledMiniAppPackage::fromJson(const Json &object)
{
    using namespace miniappjson;
    InstalledMiniAppPackage package;
    package.manifest = MiniAppManifest::fromJson(objectOrEmpty(object, "manifest"));
    package.archiveSha256 = text(object, "archiveSha256");
    package.installPath = text(object, "installPath");
    const auto installedAt = optionalText(object, "installedAt");
    // Empty both when the key is absent and when the text does not parse, so one fallback serves
    // both.
    const std::optional<QDateTime> parsed = installedAt ? parseIso8601(*installedAt) : std::nullopt;
    package.installedAt = parsed ? *parsed : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const Json *status = findKey(object, "status");
    package.status = status && status->is_string()
                         ? miniAppInstallStatusFromWire(status->get<QString>())
                         : MiniAppInstallStatus::disabled;
    package.disabledReason = optionalText(object, "disabledReason");
    package.availableUpdateVersion = optionalText(object, "availableUpdateVersion");
    package.availableUpdateArtifactSha256 = optionalText(object, "availableUpdateArtifactSha256");
    package.availableUpdateArtifactUrl = optionalText(object, "availableUpdateArtifactUrl");
    return package;
}

Json InstalledMiniAppPackage::toJson() const
{
    Json object = Json::object();
    object["manifest"] = manifest.toJson();
    object["archiveSha256"] = archiveSha256;
    object["installPath"] = installPath;
    object["installedAt"] = installedAt;
    object["status"] = toWire(status);
    const std::pair<const char *, const std::optional<QString> *> optionals[] = {
        {"disabledReason", &disabledReason},
        {"availableUpdateVersion", &availableUpdateVersion},
        {"availableUpdateArtifactSha256", &availableUpdateArtifactSha256},
        {"availableUpdateArtifactUrl", &availableUpdateArtifactUrl}};
    for (const auto &[key, value] : optionals) {
        // Here *value is the optional itself and **value its text; an empty one leaves no key.
        if (*value)
            object[key] = **value;
    }
    return object;
}

// The reason and the update fields are cleared rather than carried over, so a caller that wants
// them sets them on the result. The list is positional and must follow the order in which the
// fields are declared.
InstalledMiniAppPackage InstalledMiniAppPackage::withStatus(MiniAppInstallStatus newStatus) const
{
    return {manifest, archiveSha256, installPath, installedAt, newStatus, {}, {}, {}, {}};
}

} // namespace vantrel
