/*
 * Reads the game catalog from JSON, writes it back, and decides which packages may run. Small
 * helpers carry the parsing rules: a null field counts as absent, a bad text falls back quietly,
 * and an enumeration or list of the wrong type throws. One table per enumeration serves both
 * directions, so reading and writing share their names. The run rules build on each other: the
 * manifest judges its signature and region, the catalog adds the approval, and the home snapshot
 * supplies the market region and removes revoked ids.
 */
#include "domain/gamehub/game_catalog.h"

#include "platform/errors.h"
#include "platform/json.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// An enumeration's members paired with their JSON names. A new member needs a row here and a
// higher count, otherwise nameOf writes it under the first row's name.
template<typename Enum, size_t N> using Names = std::array<std::pair<Enum, const char16_t *>, N>;

constexpr Names<GameCatalogScope, 5> scopes{{{GameCatalogScope::publicScope, u"public"},
                                             {GameCatalogScope::privateScope, u"private"},
                                             {GameCatalogScope::organization, u"organization"},
                                             {GameCatalogScope::venueEvent, u"venueEvent"},
                                             {GameCatalogScope::sponsored, u"sponsored"}}};
constexpr Names<GamePackageRuntime, 2> runtimes{
    {{GamePackageRuntime::h5Canvas, u"h5Canvas"},
     {GamePackageRuntime::nativeBuiltIn, u"nativeBuiltIn"}}};
constexpr Names<GamePackagePlatform, 7> platforms{{{GamePackagePlatform::android, u"android"},
                                                   {GamePackagePlatform::windows, u"windows"},
                                                   {GamePackagePlatform::macos, u"macos"},
                                                   {GamePackagePlatform::linux, u"linux"},
                                                   {GamePackagePlatform::ios, u"ios"},
                                                   {GamePackagePlatform::web, u"web"},
                                                   {GamePackagePlatform::unknown, u"unknown"}}};
constexpr Names<GamePackagePermission, 5> permissionNames{
    {{GamePackagePermission::localRoom, u"localRoom"},
     {GamePackagePermission::nearbyDiscovery, u"nearbyDiscovery"},
     {GamePackagePermission::leaderboard, u"leaderboard"},
     {GamePackagePermission::localStorage, u"localStorage"},
     {GamePackagePermission::audio, u"audio"}}};
constexpr Names<GamePackageReviewStatus, 4> reviewStatuses{
    {{GamePackageReviewStatus::draft, u"draft"},
     {GamePackageReviewStatus::beta, u"beta"},
     {GamePackageReviewStatus::approved, u"approved"},
     {GamePackageReviewStatus::suspended, u"suspended"}}};

template<typename Enum, size_t N> QString nameOf(const Names<Enum, N> &names, Enum value)
{
    for (const auto &[member, name] : names) {
        if (member == value)
            return QString::fromUtf16(name);
    }
    // Reached only for a value that has no row. The tables must not be empty, as the first row is
    // the answer then.
    return QString::fromUtf16(names.front().second);
}

template<typename Enum, size_t N>
std::optional<Enum> memberNamed(const Names<Enum, N> &names, const QString &text)
{
    for (const auto &[member, name] : names) {
        if (text == QStringView(name))
            return member;
    }
    // Left to the caller, because the callers treat an unknown name differently: permissions drop
    // it, platforms keep a placeholder and enumeration() uses its fallback.
    return std::nullopt;
}

QString keyName(std::string_view key)
{
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

const Json *present(const Json &object, std::string_view key)
{
    const Json *value = findKey(object, key);
    // Folding null into absent here gives the readers below a single case to test, so {"title":
    // null} reads like an object without a title.
    return value && !value->is_null() ? value : nullptr;
}

std::optional<QString> optionalText(const Json &object, std::string_view key)
{
    const Json *value = present(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = value->get<QString>();
    // Trimming only decides whether the text is blank; the value is returned with its outer spaces
    // intact.
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString text(const Json &object, std::string_view key, const QString &fallback)
{
    return optionalText(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Json &object, std::string_view key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    // Any other value counts through its text form ("2" gives 2, 2.5 nothing).
    const QString textForm =
        value->is_string() ? value->get<QString>() : QString::fromStdString(value->dump());
    bool ok = false;
    const qint64 parsed = textForm.toLongLong(&ok);
    // Text that is no whole number, such as "abc" or the dumped form of true, gives nothing
    // instead of an error, so bridgeApiVersion then falls back to 1.
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// There are three outcomes: an absent field gives the fallback, a value that is not a string
// throws, and a string without a row gives the fallback again. A "scope" of 3 therefore fails the
// read, while a "scope" of "galaxy" keeps the default.
template<typename Enum, size_t N>
Enum enumeration(const Json &object, std::string_view key, const Names<Enum, N> &names,
                 Enum fallback)
{
    const Json *value = present(object, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        throw FormatError(u"Expected \"%1\" to be a string."_s.arg(keyName(key)));
    return memberNamed(names, value->get<QString>()).value_or(fallback);
}

// A null result means the field is absent, which callers treat as an empty list; the pointer
// refers into the object and is not a copy.
const Json *list(const Json &object, std::string_view key)
{
    const Json *value = present(object, key);
    if (value && !value->is_array())
        throw FormatError(u"Expected \"%1\" to be a list."_s.arg(keyName(key)));
    return value;
}

QStringList textList(const Json &object, std::string_view key)
{
    QStringList texts;
    if (const Json *items = list(object, key)) {
        for (const Json &item : *items) {
            // Items that are not strings or are blank are skipped one by one. The rest keep their
            // order, spelling and repeats, since regions are normalised only when they are
            // compared.
            if (item.is_string() && !item.get<QString>().trimmed().isEmpty())
                texts.append(item.get<QString>());
        }
    }
    return texts;
}

template<typename Enum, size_t N>
Json namesOf(const QList<Enum> &values, const Names<Enum, N> &names)
{
    Json array = Json::array();
    for (const Enum value : values)
        array.push_back(nameOf(names, value));
    return array;
}

} // namespace

QString toWire(GamePackagePlatform value)
{
    return nameOf(platforms, value);
}

QString toWire(GamePackagePermission value)
{
    return nameOf(permissionNames, value);
}

GamePackageManifest GamePackageManifest::fromJson(const Json &object)
{
    requireObject(object, "package");
    // The fresh manifest supplies the fallbacks for the texts and enumerations below, so their
    // defaults are changed in the struct's initialisers.
    GamePackageManifest package;
    package.id = text(object, "id", package.id);
    package.publisherId = text(object, "publisherId", package.publisherId);
    package.title = text(object, "title", package.title);
    package.version = text(object, "version", package.version);
    package.runtime = enumeration(object, "runtime", runtimes, package.runtime);
    package.entrypoint = text(object, "entrypoint", QString());
    package.bridgeApiVersion = optionalInteger(object, "bridgeApiVersion").value_or(1);
    if (const Json *items = list(object, "permissions")) {
        for (const Json &item : *items) {
            if (!item.is_string())
                continue;
            // An unknown permission is left out of the manifest, so toJson does not write it back
            // either.
            if (const auto member = memberNamed(permissionNames, item.get<QString>()))
                package.permissions.append(*member);
        }
    }
    package.reviewStatus =
        enumeration(object, "reviewStatus", reviewStatuses, package.reviewStatus);
    package.availableRegions = textList(object, "availableRegions");
    package.withdrawnRegions = textList(object, "withdrawnRegions");
    // The format's names are not in the tables above, so enumeration() cannot read it and its type
    // check is repeated here. An absent or null format means bundled.
    const Json *format = present(object, "packageFormat");
    if (format && !format->is_string())
        throw FormatError(u"Expected \"packageFormat\" to be a string."_s);
    package.packageFormat =
        format ? gamePackageFormatFromWire(format->get<QString>()) : GamePackageFormat::bundled;
    if (const Json *items = list(object, "supportedPlatforms")) {
        // Unlike a permission, an unrecognised platform keeps its place as `unknown`. A list
        // naming only such platforms thus stays non-empty and differs from a manifest that names
        // none.
        for (const Json &item : *items) {
            if (item.is_string())
                package.supportedPlatforms.append(memberNamed(platforms, item.get<QString>())
                                                      .value_or(GamePackagePlatform::unknown));
        }
    }
    package.artifactUrl = optionalText(object, "artifactUrl");
    package.artifactSha256 = optionalText(object, "artifactSha256");
    package.artifactSizeBytes = optionalInteger(object, "artifactSizeBytes");
    package.minVantrelVersion = optionalText(object, "minVantrelVersion");
    package.releaseNotes = optionalText(object, "releaseNotes");
    package.signature = optionalText(object, "signature");
    package.contentHash = optionalText(object, "contentHash");
    package.coverAsset = optionalText(object, "coverAsset");
    return package;
}

Json GamePackageManifest::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["publisherId"] = publisherId;
    object["title"] = title;
    object["version"] = version;
    object["runtime"] = nameOf(runtimes, runtime);
    object["entrypoint"] = entrypoint;
    object["bridgeApiVersion"] = bridgeApiVersion;
    object["permissions"] = namesOf(permissions, permissionNames);
    object["reviewStatus"] = nameOf(reviewStatuses, reviewStatus);
    // Empty lists, the bundled format and unset optionals are left out from here on. fromJson
    // gives those same values for absent keys, so omitting them loses nothing.
    if (!availableRegions.isEmpty())
        object["availableRegions"] = availableRegions;
    if (!withdrawnRegions.isEmpty())
        object["withdrawnRegions"] = withdrawnRegions;
    if (packageFormat != GamePackageFormat::bundled)
        object["packageFormat"] = vantrel::toWire(packageFormat);
    if (!supportedPlatforms.isEmpty())
        object["supportedPlatforms"] = namesOf(supportedPlatforms, platforms);
    // The two tables leave artifactSizeBytes its place between the digest and the remaining texts,
    // the order in which fromJson reads them.
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"artifactUrl", &artifactUrl}, {"artifactSha256", &artifactSha256}};
    for (const auto &[key, value] : texts) {
        if (*value)
            object[key] = **value;
    }
    if (artifactSizeBytes)
        object["artifactSizeBytes"] = *artifactSizeBytes;
    const std::pair<const char *, const std::optional<QString> *> rest[] = {
        {"minVantrelVersion", &minVantrelVersion},
        {"releaseNotes", &releaseNotes},
        {"signature", &signature},
        {"contentHash", &contentHash},
        {"coverAsset", &coverAsset}};
    for (const auto &[key, value] : rest) {
        if (*value)
            object[key] = **value;
    }
    return object;
}

bool GamePackageManifest::isSigned() const
{
    // fromJson already turns a blank signature into none; the trim covers manifests filled in
    // directly.
    return signature && !signature->trimmed().isEmpty();
}

bool GamePackageManifest::hasInstallableArtifact() const
{
    // Each optional is tested before it is dereferenced, so this order within the condition has to
    // stay. A size of 0 fails like a missing one.
    return packageFormat == GamePackageFormat::vrma && artifactUrl &&
           !artifactUrl->trimmed().isEmpty() && artifactSha256 &&
           !artifactSha256->trimmed().isEmpty() && artifactSizeBytes && *artifactSizeBytes > 0;
}

bool GamePackageManifest::isAvailableIn(const std::optional<QString> &region) const
{
    // Applied to both sides of the comparison, so that " de " in a list matches a wanted "DE".
    const auto code = [](const QString &value) { return value.trimmed().toUpper(); };
    const QString wanted = code(region.value_or(QString()));
    // This comes before both lists are looked at, so with a blank region even a package that is
    // withdrawn somewhere counts as available.
    if (wanted.isEmpty())
        return true;
    const auto holds = [&](const QStringList &regions) {
        return std::any_of(regions.cbegin(), regions.cend(),
                           [&](const QString &entry) { return code(entry) == wanted; });
    };
    // Must precede the test of the available list: with "DE" in both lists the answer for "DE" is
    // false.
    if (holds(withdrawnRegions))
        return false;
    // An empty list sets no limit, whereas a list holding only "FR" shuts out "DE".
    return availableRegions.isEmpty() || holds(availableRegions);
}

QList<GamePackageManifest>
GameCatalog::runnablePackagesFor(const std::optional<QString> &region) const
{
    QList<GamePackageManifest> runnable;
    for (const GamePackageManifest &package : packages) {
        // Revocation is not known at this level; GameHomeSnapshot takes the revoked ids out of
        // this result.
        if (package.reviewStatus == GamePackageReviewStatus::approved && package.isSigned() &&
            package.isAvailableIn(region))
            runnable.append(package);
    }
    return runnable;
}

std::optional<GamePackageManifest> GameCatalog::packageWithId(const QString &id) const
{
    // Walking backwards lets a later entry replace an earlier one with the same id; the list
    // itself may hold both, as fromJson does not remove repeats.
    for (auto it = packages.crbegin(); it != packages.crend(); ++it) {
        if (it->id == id)
            return *it;
    }
    return std::nullopt;
}

bool GameHomeSnapshot::isRevoked(const GamePackageManifest &package) const
{
    return revokedPackageIds.contains(package.id);
}

bool GameHomeSnapshot::isRunnable(const GamePackageManifest &package) const
{
    // Repeats the conditions of runnablePackagesFor for a single package and adds the revocation,
    // so a change to one must be made in the other. It does not check that the package is in the
    // catalog.
    return package.reviewStatus == GamePackageReviewStatus::approved && package.isSigned() &&
           package.isAvailableIn(marketRegion) && !isRevoked(package);
}

QList<GamePackageManifest> GameHomeSnapshot::runnablePackages() const
{
    QList<GamePackageManifest> runnable;
    // The catalog filters by review state, signature and region first, and the loop then only
    // drops revoked ids, which keeps the catalog order.
    for (const GamePackageManifest &package : catalog.runnablePackagesFor(marketRegion)) {
        if (!isRevoked(package))
            runnable.append(package);
    }
    return runnable;
}

GameCatalog GameCatalog::fromJson(const Json &object)
{
    requireObject(object, "catalog");
    GameCatalog catalog;
    catalog.id = text(object, "id", catalog.id);
    catalog.title = text(object, "title", catalog.title);
    catalog.scope = enumeration(object, "scope", scopes, catalog.scope);
    if (const Json *items = list(object, "packages")) {
        for (const Json &item : *items) {
            // Entries that are not objects are skipped, but an object whose own fields throw ends
            // the read of the whole catalog.
            if (item.is_object())
                catalog.packages.append(GamePackageManifest::fromJson(item));
        }
    }
    return catalog;
}

Json GameCatalog::toJson() const
{
    Json packageList = Json::array();
    for (const GamePackageManifest &package : packages)
        packageList.push_back(package.toJson());
    Json object = Json::object();
    object["id"] = id;
    object["title"] = title;
    object["scope"] = nameOf(scopes, scope);
    object["packages"] = std::move(packageList);
    return object;
}

} // namespace vantrel
