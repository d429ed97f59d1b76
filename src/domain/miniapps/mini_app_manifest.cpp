/*
 * Reads and writes the manifest and signature documents and computes the manifest's digest.
 * Reading normalizes: texts are trimmed, unknown enumeration names become the fallback member and
 * unknown keys are dropped. The digest is taken over what toJson writes from that normalized
 * record, so any change to its keys, defaults or wire names changes the digest of existing
 * packages.
 */
#include "domain/miniapps/mini_app_manifest.h"

#include "domain/miniapps/mini_app_json.h"
#include "platform/json.h"

using namespace Qt::StringLiterals;

namespace vantrel {

MiniAppManifest MiniAppManifest::fromJson(const Json &object)
{
    using namespace miniappjson;
    MiniAppManifest manifest;
    manifest.id = text(object, "id");
    manifest.name = text(object, "name");
    manifest.version = text(object, "version");
    manifest.runtime = miniAppRuntimeFromWire(text(object, "runtime"));
    manifest.type = miniAppTypeFromWire(text(object, "type"));
    manifest.entry = text(object, "entry");
    manifest.minVantrelVersion = text(object, "minVantrelVersion");
    manifest.developerId = text(object, "developerId");
    manifest.developerName = text(object, "developerName");
    for (const QString &item : stringList(object, "permissions"))
        manifest.permissions.append(miniAppPermissionFromWire(item));
    const Json network = objectOrEmpty(object, "network");
    // The two flags default in opposite directions: internet needs a literal true and lan is lost
    // only by a literal false. An empty object, or "true" and "false" written as texts, gives
    // internet off and lan on.
    manifest.network.internet = isLiteral(network, "internet", true);
    manifest.network.lan = !isLiteral(network, "lan", false);
    manifest.ageRating = miniAppAgeRatingFromWire(text(object, "ageRating"));
    manifest.payment.enabled = isLiteral(objectOrEmpty(object, "payment"), "enabled", true);
    for (const QString &item : stringList(object, "targetPlatforms"))
        manifest.targetPlatforms.append(miniAppTargetPlatformFromWire(item));
    manifest.releaseNotes = optionalText(object, "releaseNotes");
    manifest.iconAsset = optionalText(object, "iconAsset");
    return manifest;
}

Json MiniAppManifest::toJson() const
{
    // Order and repeats are kept, so both count in the digest.
    Json permissionList = Json::array();
    for (const MiniAppPermission permission : permissions)
        permissionList.push_back(toWire(permission));
    Json platformList = Json::array();
    for (const MiniAppTargetPlatform platform : targetPlatforms)
        platformList.push_back(toWire(platform));
    Json object = Json::object();
    object["id"] = id;
    object["name"] = name;
    object["version"] = version;
    object["runtime"] = toWire(runtime);
    object["type"] = toWire(type);
    object["entry"] = entry;
    object["minVantrelVersion"] = minVantrelVersion;
    object["developerId"] = developerId;
    object["developerName"] = developerName;
    object["permissions"] = std::move(permissionList);
    object["network"] = Json{{"internet", network.internet}, {"lan", network.lan}};
    object["ageRating"] = toWire(ageRating);
    object["payment"] = Json{{"enabled", payment.enabled}};
    object["targetPlatforms"] = std::move(platformList);
    // An absent text leaves its key out instead of writing null; a null would alter the digest.
    if (releaseNotes)
        object["releaseNotes"] = *releaseNotes;
    if (iconAsset)
        object["iconAsset"] = *iconAsset;
    return object;
}

// Spacing and key order in the stored file have no effect, since stableJson writes a compact form
// with sorted keys.
QString MiniAppManifest::canonicalSha256() const
{
    return sha256Hex(stableJson(toJson()));
}

MiniAppSignature MiniAppSignature::fromJson(const Json &object)
{
    using namespace miniappjson;
    // Filled by position, and all five fields are QString, so reordering them in the struct would
    // still compile and silently mix up the values.
    return {text(object, "keyId"), text(object, "algorithm"), text(object, "manifestSha256"),
            text(object, "archiveSha256"), text(object, "value")};
}

Json MiniAppSignature::toJson() const
{
    Json object = Json::object();
    object["keyId"] = keyId;
    object["algorithm"] = algorithm;
    object["manifestSha256"] = manifestSha256;
    object["archiveSha256"] = archiveSha256;
    object["value"] = value;
    return object;
}

} // namespace vantrel
