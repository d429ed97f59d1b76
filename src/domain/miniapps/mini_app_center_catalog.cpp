/*
 * Builds the catalog request URL, reads the answer into a snapshot and merges that snapshot into
 * the hub's own. Parsing passes each item through the installability test, so an unsuitable
 * package is dropped without an error, while a wrong outer shape throws. Merging then applies the
 * revoked ids to the centre's packages before they replace or join the built-in ones. The last two
 * functions translate manifest permissions and platforms into the catalog's enumerations. Nothing
 * here keeps state between calls.
 */
#include "domain/miniapps/mini_app_center_catalog.h"

#include "domain/miniapps/mini_app_semver.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Shared by both platform tests in isInstallableMiniAppPackage, so a new desktop platform added
// here counts in each of them.
bool isDesktop(GamePackagePlatform platform)
{
    return platform == GamePackagePlatform::windows || platform == GamePackagePlatform::macos ||
           platform == GamePackagePlatform::linux;
}

// The minimum binds only when both sides are known: a package without a readable minimum version,
// or a call without an application version, passes. An application version equal to the minimum
// passes too.
bool satisfiesMinimumVersion(const GamePackageManifest &package,
                             const std::optional<QString> &appVersion)
{
    const auto minimum = miniAppSemverPrefix(package.minVantrelVersion);
    if (!minimum || !appVersion)
        return true;
    return compareMiniAppSemver(*appVersion, *minimum) >= 0;
}

} // namespace

// Empty text and any other word, such as "enabled", read as off.
bool miniAppBuildFlagEnabled(const QString &text)
{
    const QString flag = text.trimmed().toLower();
    return flag == u"1"_s || flag == u"true"_s || flag == u"yes"_s || flag == u"on"_s;
}

// Works on a decoded list of the endpoint's parameters and encodes the whole list again at the
// end. With orgId " b " in the context, "?orgId=a&x=1" becomes "?orgId=b&x=1"; a venueId would
// follow after x.
QUrl miniAppCatalogRequestUrl(const QUrl &endpoint, const GameCatalogContext &context)
{
    // Decoded fully here because each name and value is percent-encoded again below; keeping the
    // escapes would encode them twice, turning "%20" into "%2520".
    QList<std::pair<QString, QString>> parameters =
        QUrlQuery(endpoint).queryItems(QUrl::FullyDecoded);
    // Pointers into `context`, so the optionals are not copied; the order of this table is the
    // order in which new parameters are appended.
    const std::pair<QString, const std::optional<QString> *> values[] = {
        {u"catalogId"_s, &context.catalogId},     {u"orgId"_s, &context.orgId},
        {u"venueId"_s, &context.venueId},         {u"eventId"_s, &context.eventId},
        {u"developerId"_s, &context.developerId}, {u"marketRegion"_s, &context.marketRegion}};
    for (const auto &[name, value] : values) {
        if (!*value || (*value)->trimmed().isEmpty())
            continue;
        const QString text = (*value)->trimmed();
        bool replaced = false;
        // The loop does not stop at the first match, so a name the endpoint repeats gets the
        // context value in each place and no old value survives beside it.
        for (auto &parameter : parameters) {
            if (parameter.first == name) {
                parameter.second = text;
                replaced = true;
            }
        }
        if (!replaced)
            parameters.append({name, text});
    }
    QStringList pairs;
    for (const auto &[name, value] : parameters) {
        // Encoding each part separately keeps a "&" or "=" inside a value from being read as a
        // separator.
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                                         QUrl::toPercentEncoding(value)));
    }
    QUrl url = endpoint;
    // A null string removes the query entirely, leaving no bare "?". Strict mode fits because the
    // text is already encoded and needs no tolerant correction.
    url.setQuery(pairs.isEmpty() ? QString() : pairs.join(u'&'), QUrl::StrictMode);
    return url;
}

// Each test rejects on its own, so their order does not affect the answer.
bool isInstallableMiniAppPackage(const GamePackageManifest &package,
                                 const std::optional<QString> &appVersion)
{
    if (package.packageFormat != GamePackageFormat::vrma || !package.hasInstallableArtifact())
        return false;
    if (package.reviewStatus != GamePackageReviewStatus::approved || !package.isSigned())
        return false;
    if (package.runtime != GamePackageRuntime::h5Canvas)
        return false;
    if (!satisfiesMinimumVersion(package, appVersion))
        return false;
    // Android and one desktop are both required, so an empty list fails. iOS is allowed but does
    // not count as the desktop: {android, ios} fails and {android, windows, ios} passes.
    const auto &platforms = package.supportedPlatforms;
    if (!platforms.contains(GamePackagePlatform::android) ||
        std::none_of(platforms.cbegin(), platforms.cend(), isDesktop))
        return false;
    // Rejects the package for a single platform outside the known set: {android, windows, web}
    // fails although its first two would be enough.
    return std::all_of(platforms.cbegin(), platforms.cend(), [](GamePackagePlatform platform) {
        return platform == GamePackagePlatform::android || platform == GamePackagePlatform::ios ||
               isDesktop(platform);
    });
}

MiniAppCenterCatalogSnapshot parseMiniAppCenterCatalog(const QByteArray &body,
                                                       const std::optional<QString> &appVersion)
{
    // parseJson refuses malformed UTF-8 as well as malformed JSON.
    const Json document = parseJson(body);
    if (!document.is_object())
        throw FormatError(u"Mini App Center catalog must be an object."_s);
    // A missing list is an error, while an empty one is a valid catalog with no packages.
    const Json *items = findKey(document, "items");
    if (!items || !items->is_array())
        throw FormatError(u"Mini App Center catalog items are missing."_s);
    MiniAppCenterCatalogSnapshot snapshot;
    for (const Json &item : *items) {
        if (!item.is_object())
            continue;
        GamePackageManifest package = GamePackageManifest::fromJson(item);
        if (isInstallableMiniAppPackage(package, appVersion))
            snapshot.packages.append(std::move(package));
    }
    const Json *revoked = findKey(document, "revokedPackageIds");
    if (revoked && revoked->is_array()) {
        for (const Json &item : *revoked) {
            if (!item.is_string())
                continue;
            // Trimmed before the duplicate test, so "a" and " a " count as one id.
            const QString id = item.get<QString>().trimmed();
            if (!id.isEmpty() && !snapshot.revokedPackageIds.contains(id))
                snapshot.revokedPackageIds.append(id);
        }
    }
    return snapshot;
}

// Built-in packages keep their positions. With built-ins a and b and candidates b' and c, the
// result is a, b', c. Revocation filters only the incoming packages here; a built-in with a
// revoked id stays in the list, and its id is carried in revokedPackageIds.
GameHomeSnapshot mergeMiniAppCenterPackages(const GameHomeSnapshot &snapshot,
                                            const QList<GamePackageManifest> &packages,
                                            const QStringList &revokedPackageIds)
{
    QStringList revoked = snapshot.revokedPackageIds;
    revoked.removeDuplicates();
    for (const QString &id : revokedPackageIds) {
        if (!revoked.contains(id))
            revoked.append(id);
    }
    QList<GamePackageManifest> candidates;
    for (const GamePackageManifest &package : packages) {
        if (!revoked.contains(package.id))
            candidates.append(package);
    }
    if (candidates.isEmpty() && revoked.size() <= snapshot.revokedPackageIds.size())
        return snapshot;
    // Searches from the back, so when the centre lists an id twice the later entry replaces the
    // built-in one. The pointer refers into `candidates`, which must not change while it is in
    // use.
    const auto lastCandidate = [&](const QString &id) -> const GamePackageManifest * {
        for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
            if (it->id == id)
                return &*it;
        }
        return nullptr;
    };
    // Remembers which ids the first loop handled, so a candidate that replaced a built-in package
    // is not appended a second time.
    QSet<QString> builtInIds;
    QList<GamePackageManifest> merged;
    for (const GamePackageManifest &package : snapshot.catalog.packages) {
        builtInIds.insert(package.id);
        const GamePackageManifest *replacement = lastCandidate(package.id);
        merged.append(replacement ? *replacement : package);
    }
    for (const GamePackageManifest &candidate : candidates) {
        if (!builtInIds.contains(candidate.id))
            merged.append(candidate);
    }
    // Starts from a full copy so that the snapshot's other fields carry over unchanged.
    GameHomeSnapshot result = snapshot;
    result.catalog.packages = std::move(merged);
    result.revokedPackageIds = std::move(revoked);
    return result;
}

// The result follows the order of the checks, not of the input: storageLocal, roomJoin, roomCreate
// gives localRoom, localStorage. The three room permissions collapse into one, and permissions
// without a check here, such as uiToast, are left out.
QList<GamePackagePermission> gamePermissionsFor(const QList<MiniAppPermission> &permissions)
{
    QList<GamePackagePermission> result;
    const auto has = [&](MiniAppPermission permission) { return permissions.contains(permission); };
    if (has(MiniAppPermission::roomCreate) || has(MiniAppPermission::roomJoin) ||
        has(MiniAppPermission::roomMessage))
        result.append(GamePackagePermission::localRoom);
    if (has(MiniAppPermission::nearbyDiscoverPeers))
        result.append(GamePackagePermission::nearbyDiscovery);
    if (has(MiniAppPermission::storageLocal))
        result.append(GamePackagePermission::localStorage);
    return result;
}

QList<GamePackagePlatform> gamePlatformsFor(const QList<MiniAppTargetPlatform> &platforms)
{
    QList<GamePackagePlatform> result;
    for (const MiniAppTargetPlatform platform : platforms) {
        // There is no default case, so a compiler that warns about unhandled members can point
        // here when the enumeration grows.
        switch (platform) {
        case MiniAppTargetPlatform::android:
            result.append(GamePackagePlatform::android);
            break;
        case MiniAppTargetPlatform::windows:
            result.append(GamePackagePlatform::windows);
            break;
        case MiniAppTargetPlatform::macos:
            result.append(GamePackagePlatform::macos);
            break;
        case MiniAppTargetPlatform::linux:
            result.append(GamePackagePlatform::linux);
            break;
        case MiniAppTargetPlatform::ios:
            result.append(GamePackagePlatform::ios);
            break;
        case MiniAppTargetPlatform::web:
            result.append(GamePackagePlatform::web);
            break;
        case MiniAppTargetPlatform::unknown:
            result.append(GamePackagePlatform::unknown);
            break;
        }
    }
    return result;
}

} // namespace vantrel
