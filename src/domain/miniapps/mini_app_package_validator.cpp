/*
 * Checks a package's manifest, signature document and archive listing against a policy and
 * collects the findings. The three passes append to one list and do not stop at the first problem,
 * so a caller sees all findings together. A finding is either blocked or attention, and only
 * blocked ones keep the package from being accepted. The validator reads no files: the entries and
 * the payload digest are supplied by the caller, and the policy is fixed at construction.
 */
#include "domain/miniapps/mini_app_package_validator.h"

#include "domain/miniapps/mini_app_json.h"
#include "domain/miniapps/mini_app_paths.h"
#include "domain/miniapps/mini_app_semver.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Compared exactly, including case. The message in validateSignature spells the name out again, so
// both must change together.
const QString signatureAlgorithm = u"vantrel-ed25519-v1"_s;

void block(QList<MiniAppValidationIssue> &issues, const QString &field, const QString &message)
{
    issues.append({field, MiniAppValidationSeverity::blocked, message});
}

} // namespace

// Judges by path alone, ignoring case: "lib/A.SO" counts, and so does any file below a folder
// whose name ends in ".framework". The content of the entry is not looked at.
bool MiniAppArchiveEntry::isNativeExecutable() const
{
    static const QStringList suffixes{u".so"_s,  u".dll"_s, u".dylib"_s, u".exe"_s,
                                      u".apk"_s, u".aab"_s, u".ipa"_s};
    const QString lower = path.toLower();
    for (const QString &suffix : suffixes) {
        if (lower.endsWith(suffix))
            return true;
    }
    return lower.contains(u".framework/"_s);
}

// Filters afresh at each call and keeps the order in which the findings were added.
QList<MiniAppValidationIssue> MiniAppValidationResult::blockers() const
{
    QList<MiniAppValidationIssue> blocked;
    for (const MiniAppValidationIssue &issue : issues) {
        if (issue.severity == MiniAppValidationSeverity::blocked)
            blocked.append(issue);
    }
    return blocked;
}

// A result holding only attention findings, such as duplicate permissions, is still accepted.
bool MiniAppValidationResult::accepted() const
{
    return blockers().isEmpty();
}

// The allowlist of developers is the only part the caller chooses; an empty one blocks each
// package at the developer check.
MiniAppValidationPolicy miniAppSystemValidationPolicy(QSet<QString> developerAllowlist)
{
    MiniAppValidationPolicy policy;
    policy.developerAllowlist = std::move(developerAllowlist);
    // Leaves out web and unknown, so a platform name that was not recognised when the manifest was
    // read is blocked by validateManifest.
    policy.allowedTargetPlatforms = {MiniAppTargetPlatform::android, MiniAppTargetPlatform::ios,
                                     MiniAppTargetPlatform::windows, MiniAppTargetPlatform::macos,
                                     MiniAppTargetPlatform::linux};
    // The `unsupported` fallback is left out on purpose of the same rule: an unrecognised
    // permission name turns into it and is then blocked.
    policy.allowedPermissions = {
        MiniAppPermission::roomCreate,    MiniAppPermission::roomJoin,
        MiniAppPermission::roomMessage,   MiniAppPermission::nearbyDiscoverPeers,
        MiniAppPermission::storageLocal,  MiniAppPermission::uiToast,
        MiniAppPermission::uiKeepScreenOn};
    // 20 × 1024 × 1024 bytes, compared with the sum of the entries' stated sizes.
    policy.maxArchiveBytes = 20971520;
    return policy;
}

// iOS does not stand in for a desktop: android with ios gives false, android with linux gives
// true.
bool targetsAndroidAndDesktop(const QList<MiniAppTargetPlatform> &platforms)
{
    return platforms.contains(MiniAppTargetPlatform::android) &&
           (platforms.contains(MiniAppTargetPlatform::windows) ||
            platforms.contains(MiniAppTargetPlatform::macos) ||
            platforms.contains(MiniAppTargetPlatform::linux));
}

MiniAppPackageValidator::MiniAppPackageValidator(MiniAppValidationPolicy policy)
    : _policy(std::move(policy))
{
}

// signedPayloadSha256 must be lowercase hex, because it is compared as text with a digest that has
// to be lowercase. The order of the passes sets only the order of the findings.
MiniAppValidationResult MiniAppPackageValidator::validate(const MiniAppManifest &manifest,
                                                          const MiniAppSignature &signature,
                                                          const QList<MiniAppArchiveEntry> &entries,
                                                          const QString &signedPayloadSha256) const
{
    MiniAppValidationResult result;
    validateManifest(manifest, result.issues);
    validateSignature(manifest, signature, signedPayloadSha256, result.issues);
    validateArchiveEntries(manifest, entries, result.issues);
    return result;
}

// Each rule is tested independently, so one manifest can collect several findings, even several
// for one field. The minimum version is checked for its form only; it is not compared with a
// running application here.
void MiniAppPackageValidator::validateManifest(const MiniAppManifest &manifest,
                                               QList<MiniAppValidationIssue> &issues) const
{
    if (!isMiniAppId(manifest.id))
        block(issues, u"manifest.id"_s, u"Mini app id must use reverse-DNS lowercase form."_s);
    if (manifest.name.trimmed().isEmpty())
        block(issues, u"manifest.name"_s, u"Mini app name is required."_s);
    if (!isMiniAppSemver(manifest.version))
        block(issues, u"manifest.version"_s, u"Version must be semver."_s);
    if (manifest.runtime != MiniAppRuntime::vantrelMiniappV1)
        block(issues, u"manifest.runtime"_s,
              u"Free beta accepts only vantrel-miniapp-v1 runtime."_s);
    if (manifest.type != MiniAppType::game)
        block(issues, u"manifest.type"_s, u"Free beta accepts game packages only."_s);
    if (!isSafeRelativePath(manifest.entry))
        block(issues, u"manifest.entry"_s,
              u"Entry must be a safe relative path inside the package."_s);
    if (!isMiniAppSemver(manifest.minVantrelVersion))
        block(issues, u"manifest.minVantrelVersion"_s,
              u"Minimum Vantrel version must be semver."_s);
    // An exact, case-sensitive match on the id; developerName plays no part.
    if (!_policy.developerAllowlist.contains(manifest.developerId))
        block(issues, u"manifest.developerId"_s, u"Developer is not in the beta whitelist."_s);
    if (manifest.payment.enabled)
        block(issues, u"manifest.payment"_s, u"Free beta packages cannot enable payment."_s);
    if (manifest.network.internet)
        block(issues, u"manifest.network.internet"_s,
              u"Free beta packages cannot request internet access."_s);
    if (manifest.ageRating != MiniAppAgeRating::everyone)
        block(issues, u"manifest.ageRating"_s,
              u"Free beta packages must use the everyone age rating."_s);
    // An empty list also fails the next test, so it yields two findings for the same field.
    if (manifest.targetPlatforms.isEmpty())
        block(issues, u"manifest.targetPlatforms"_s,
              u"Android and at least one desktop target platform are required."_s);
    if (!targetsAndroidAndDesktop(manifest.targetPlatforms))
        block(issues, u"manifest.targetPlatforms"_s,
              u"Free beta packages must target Android and at least one desktop platform."_s);
    // Reports once per offending element, so a platform listed twice gives two findings.
    for (const MiniAppTargetPlatform platform : manifest.targetPlatforms) {
        if (!_policy.allowedTargetPlatforms.contains(platform))
            block(issues, u"manifest.targetPlatforms"_s,
                  u"Free beta currently targets Android, iOS, and desktop only."_s);
    }
    for (const MiniAppPermission permission : manifest.permissions) {
        // The message shows the wire name after reading, so an unrecognised permission appears as
        // "unsupported" and not as the text the manifest held.
        if (!_policy.allowedPermissions.contains(permission))
            block(issues, u"manifest.permissions"_s,
                  u"Permission "_s + toWire(permission) + u" is not in the V1 beta allowlist."_s);
    }
    // A set drops repeats, so a smaller size reveals them: roomJoin, roomJoin, uiToast gives 2
    // against 3. Two different unrecognised names also count as a repeat, since both were read as
    // `unsupported`.
    const QSet<MiniAppPermission> distinct(manifest.permissions.cbegin(),
                                           manifest.permissions.cend());
    if (distinct.size() < manifest.permissions.size())
        issues.append({u"manifest.permissions.duplicates"_s, MiniAppValidationSeverity::attention,
                       u"Duplicate permissions should be removed before release."_s});
}

// Each digest is tested for its form first and compared only if that holds, so a malformed digest
// gives one finding and not a mismatch as well.
void MiniAppPackageValidator::validateSignature(const MiniAppManifest &manifest,
                                                const MiniAppSignature &signature,
                                                const QString &signedPayloadSha256,
                                                QList<MiniAppValidationIssue> &issues) const
{
    if (signature.keyId.trimmed().isEmpty())
        block(issues, u"signature.keyId"_s, u"Signature key id is required."_s);
    if (signature.algorithm != signatureAlgorithm)
        block(issues, u"signature.algorithm"_s,
              u"Signature algorithm must be vantrel-ed25519-v1."_s);
    // The expected digest is recomputed from the parsed manifest, so it does not depend on how the
    // stored file was formatted.
    if (!isSha256Digest(signature.manifestSha256))
        block(issues, u"signature.manifestSha256"_s,
              u"Manifest signature digest must be a sha256 hex value."_s);
    else if (signature.manifestSha256 != manifest.canonicalSha256())
        block(issues, u"signature.manifestSha256"_s,
              u"Manifest digest does not match canonical manifest metadata."_s);
    if (!isSha256Digest(signature.archiveSha256))
        block(issues, u"signature.archiveSha256"_s,
              u"Archive digest must be a sha256 hex value."_s);
    else if (signature.archiveSha256 != signedPayloadSha256)
        block(issues, u"signature.archiveSha256"_s,
              u"Archive digest does not match the VRMA file bytes."_s);
    if (signature.value.trimmed().isEmpty())
        block(issues, u"signature.value"_s, u"Signature value is required."_s);
}

void MiniAppPackageValidator::validateArchiveEntries(const MiniAppManifest &manifest,
                                                     const QList<MiniAppArchiveEntry> &entries,
                                                     QList<MiniAppValidationIssue> &issues) const
{
    // An empty listing adds no archive findings, not even for the required files; the result then
    // rests on the manifest and signature passes.
    if (entries.isEmpty())
        return;
    // Spellings of one path ("./index.js", "index.js") name the same file, as
    // they do when the package is extracted and run.
    const auto canonical = [](const QString &path) {
        // A path without a canonical form is compared as written; the path check further down
        // judges its spelling separately.
        return canonicalEntryPath(path).value_or(path);
    };
    // Canonicalizes both sides, so an entry named "./manifest.json" satisfies the search for
    // "manifest.json".
    const auto hasPath = [&](const QString &path) {
        const QString wanted = canonical(path);
        for (const MiniAppArchiveEntry &entry : entries) {
            if (canonical(entry.path) == wanted)
                return true;
        }
        return false;
    };
    if (!hasPath(u"manifest.json"_s))
        block(issues, u"archive.manifest"_s, u"Archive must contain manifest.json."_s);
    if (!hasPath(u"signature.json"_s))
        block(issues, u"archive.signature"_s, u"Archive must contain signature.json."_s);
    // An unsafe entry path was already reported by validateManifest, so it is not searched for and
    // reported again as missing.
    if (isSafeRelativePath(manifest.entry) && !hasPath(manifest.entry))
        block(issues, u"archive.entry"_s, u"Archive must contain the manifest entry file."_s);
    qint64 total = 0;
    // Checks each entry in full, so a single entry can be reported for its path, size, digest and
    // type at once.
    for (const MiniAppArchiveEntry &entry : entries) {
        const QString prefix = u"Archive entry "_s + entry.path;
        if (!isSafeRelativePath(entry.path))
            block(issues, u"archive.path"_s, prefix + u" is not a safe relative path."_s);
        // Zero is a valid size, as for an empty file.
        if (entry.sizeBytes < 0)
            block(issues, u"archive.size"_s, prefix + u" has invalid size."_s);
        if (!isSha256Digest(entry.sha256))
            block(issues, u"archive.sha256"_s, prefix + u" has invalid sha256 metadata."_s);
        if (entry.isNativeExecutable())
            block(issues, u"archive.native"_s,
                  u"Native executable payloads are not allowed in VRMA packages."_s);
        // Saturates instead of overflowing on absurd stated sizes; a negative
        // size is blocked above.
        if (entry.sizeBytes > 0)
            total = entry.sizeBytes > std::numeric_limits<qint64>::max() - total
                        ? std::numeric_limits<qint64>::max()
                        : total + entry.sizeBytes;
    }
    // A total exactly at the limit passes. The finding shares its field name with the
    // negative-size one, so only the message tells them apart.
    if (total > _policy.maxArchiveBytes)
        block(issues, u"archive.size"_s, u"Archive exceeds the free beta package size limit."_s);
}

} // namespace vantrel
