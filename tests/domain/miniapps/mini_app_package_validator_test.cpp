/*
 * Checks which mini app packages the validator blocks and how the path helpers read file names.
 * The validator tests start from a package that passes, change part of it and compare the blocking
 * issues as "field: message" texts in order, so a missing, extra or reordered issue fails. The
 * signature holds a digest of the manifest taken when the package is built, so a test that edits
 * the manifest must recompute it or gets a mismatch issue as well. The path tests call the helpers
 * directly.
 */
#include "domain/miniapps/mini_app_json.h"
#include "domain/miniapps/mini_app_package_validator.h"
#include "domain/miniapps/mini_app_paths.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Well-formed sha256 text: 64 lowercase hex characters. The signature's archive digest and the
// payload digest both use it, so they match until a case changes one of them.
const QString kDigest = QString(64, u'a');

MiniAppValidationPolicy systemPolicy()
{
    return miniAppSystemValidationPolicy({u"vantrel-sample-studio-dev"_s});
}

MiniAppManifest goodManifest()
{
    return MiniAppManifest::fromJson(parseJson(QByteArray(R"({
        "id": "com.example.tap-race", "name": "Tap Race", "version": "1.0.0",
        "runtime": "vantrel-miniapp-v1", "type": "game", "entry": "pages/index/index.js",
        "minVantrelVersion": "1.0.0", "developerId": "vantrel-sample-studio-dev",
        "permissions": ["ui.showToast"], "ageRating": "everyone",
        "targetPlatforms": ["android", "linux"]})")));
}

struct Package
{
    MiniAppManifest manifest = goodManifest();
    MiniAppSignature signature{u"vantrel-miniapp-beta"_s, u"vantrel-ed25519-v1"_s,
                               goodManifest().canonicalSha256(), kDigest, u"sig"_s};
    // Cases address these by index: 0 is the manifest, 1 the signature, 2 the entry file. The
    // first two add up to 20 bytes, so an entry file of 20971520 - 20 bytes brings the total
    // exactly to the limit, which passes, and one byte more is blocked.
    QList<MiniAppArchiveEntry> entries{{u"manifest.json"_s, 10, kDigest},
                                       {u"signature.json"_s, 10, kDigest},
                                       {u"pages/index/index.js"_s, 10, kDigest}};
    QString payloadDigest = kDigest;
};

// Keeps the validator's issue order and drops whatever is not a blocker, so an empty list means
// nothing blocks the package, not that there were no issues.
QStringList blockedMessages(const Package &package)
{
    const auto result =
        MiniAppPackageValidator(systemPolicy())
            .validate(package.manifest, package.signature, package.entries, package.payloadDigest);
    QStringList messages;
    for (const auto &issue : result.blockers())
        messages.append(issue.field + u": "_s + issue.message);
    return messages;
}

} // namespace

TEST(MiniAppPackageValidator, GoodPackageIsAccepted)
{
    EXPECT_EQ(blockedMessages(Package{}), QStringList());
}

TEST(MiniAppPackageValidator, EmptyManifestBlocksEveryRequiredField)
{
    Package package;
    package.manifest = MiniAppManifest::fromJson(Json::object());
    package.signature.manifestSha256 = package.manifest.canonicalSha256();
    package.entries.clear();
    // A manifest with no platforms gives both targetPlatforms issues, while the windows-only case
    // further down gives just the second. The archive is empty too, yet no archive issue is
    // expected here.
    EXPECT_EQ(
        blockedMessages(package),
        (QStringList{u"manifest.id: Mini app id must use reverse-DNS lowercase form."_s,
                     u"manifest.name: Mini app name is required."_s,
                     u"manifest.version: Version must be semver."_s,
                     u"manifest.runtime: Free beta accepts only vantrel-miniapp-v1 runtime."_s,
                     u"manifest.type: Free beta accepts game packages only."_s,
                     u"manifest.entry: Entry must be a safe relative path inside the package."_s,
                     u"manifest.minVantrelVersion: Minimum Vantrel version must be semver."_s,
                     u"manifest.developerId: Developer is not in the beta whitelist."_s,
                     u"manifest.ageRating: Free beta packages must use the everyone age rating."_s,
                     u"manifest.targetPlatforms: Android and at least one desktop target platform "
                     "are required."_s,
                     u"manifest.targetPlatforms: Free beta packages must target Android and at "
                     "least one desktop platform."_s}));
}

TEST(MiniAppPackageValidator, EachBrokenRuleGivesItsOwnIssues)
{
    struct Case
    {
        const char *name;
        std::function<void(Package &)> breakIt;
        QStringList expected;
    };
    // Web does not count as desktop: android with web gives this issue and platformSet, while
    // android with windows and web gives platformSet alone.
    const QString androidDesktop = u"manifest.targetPlatforms: Free beta packages must target "
                                   "Android and at least one desktop platform."_s;
    const QString platformSet =
        u"manifest.targetPlatforms: Free beta currently targets Android, iOS, and desktop only."_s;
    // Lays the changed keys over the manifest's JSON, reads it back and stores the new digest, so
    // the change passes through the reader and no digest mismatch joins the expected issues. This
    // is why camera is reported as "unsupported", not by its own name.
    const auto reread = [](Package &p, const char *changes) {
        Json manifest = p.manifest.toJson();
        manifest.update(parseJson(QByteArray(changes)));
        p.manifest = MiniAppManifest::fromJson(manifest);
        p.signature.manifestSha256 = p.manifest.canonicalSha256();
    };
    // The duplicate-permissions row expects no blockers: a blank name and a padded spelling of
    // room.create are not reported as unsupported.
    const Case cases[] = {
        {"web with android and windows",
         [&](Package &p) { reread(p, R"({"targetPlatforms":["android","windows","web"]})"); },
         {platformSet}},
        {"android and web",
         [&](Package &p) { reread(p, R"({"targetPlatforms":["android","web"]})"); },
         {androidDesktop, platformSet}},
        {"windows only",
         [&](Package &p) { reread(p, R"({"targetPlatforms":["windows"]})"); },
         {androidDesktop}},
        {"two unknown permissions",
         [&](Package &p) { reread(p, R"({"permissions":["camera","mic"]})"); },
         {u"manifest.permissions: Permission unsupported is not in the V1 beta allowlist."_s,
          u"manifest.permissions: Permission unsupported is not in the V1 beta allowlist."_s}},
        {"duplicate permissions only draw attention",
         [&](Package &p) { reread(p, R"({"permissions":["room.create",""," room.create "]})"); },
         {}},
        {"payment, internet, teen",
         [&](Package &p) {
             reread(
                 p,
                 R"({"payment":{"enabled":true},"network":{"internet":true},"ageRating":"teen"})");
         },
         {u"manifest.payment: Free beta packages cannot enable payment."_s,
          u"manifest.network.internet: Free beta packages cannot request internet access."_s,
          u"manifest.ageRating: Free beta packages must use the everyone age rating."_s}},
        {"uppercase digests",
         [&](Package &p) {
             // Uppercase hex fails the format check, and a digest that fails it gets no mismatch
             // issue on top, so one message per field is expected.
             p.signature.manifestSha256 = p.signature.manifestSha256.toUpper();
             p.signature.archiveSha256 = kDigest.toUpper();
         },
         {u"signature.manifestSha256: Manifest signature digest must be a sha256 hex value."_s,
          u"signature.archiveSha256: Archive digest must be a sha256 hex value."_s}},
        {"wrong digests",
         [&](Package &p) {
             // Both values are well-formed, so they reach the comparison. The archive side is
             // broken through the payload digest, while the signature keeps its 64 times a.
             p.signature.manifestSha256 = QString(64, u'b');
             p.payloadDigest = QString(64, u'c');
         },
         {u"signature.manifestSha256: Manifest digest does not match canonical manifest "
          "metadata."_s,
          u"signature.archiveSha256: Archive digest does not match the VRMA file bytes."_s}},
        {"signature fields",
         [&](Package &p) {
             // A lone space counts as a missing key id, so an emptiness test without trimming
             // would let it through.
             p.signature.keyId = u" "_s;
             p.signature.algorithm = u"ed25519"_s;
             p.signature.value.clear();
         },
         {u"signature.keyId: Signature key id is required."_s,
          u"signature.algorithm: Signature algorithm must be vantrel-ed25519-v1."_s,
          u"signature.value: Signature value is required."_s}},
        {"archive without its documents and entry",
         [&](Package &p) {
             p.entries = {{u"other.js"_s, 1, kDigest}};
         },
         {u"archive.manifest: Archive must contain manifest.json."_s,
          u"archive.signature: Archive must contain signature.json."_s,
          u"archive.entry: Archive must contain the manifest entry file."_s}},
        {"bad entries in order per entry",
         [&](Package &p) {
             // This entry breaks four rules: absolute path, negative size, malformed digest and
             // native extension. Its four issues come before the single one of the next entry,
             // which is native through its .framework folder alone. The good entries stay in the
             // list, so nothing is reported as missing.
             p.entries.append({u"/abs.so"_s, -1, u"x"_s});
             p.entries.append({u"sub/Thing.framework/x"_s, 1, kDigest});
         },
         {u"archive.path: Archive entry /abs.so is not a safe relative path."_s,
          u"archive.size: Archive entry /abs.so has invalid size."_s,
          u"archive.sha256: Archive entry /abs.so has invalid sha256 metadata."_s,
          u"archive.native: Native executable payloads are not allowed in VRMA packages."_s,
          u"archive.native: Native executable payloads are not allowed in VRMA packages."_s}},
        {"exactly the size limit", [&](Package &p) { p.entries[2].sizeBytes = 20971520 - 20; }, {}},
        {"one byte over the size limit",
         [&](Package &p) { p.entries[2].sizeBytes = 20971520 - 19; },
         {u"archive.size: Archive exceeds the free beta package size limit."_s}},
        {"absurd sizes do not overflow",
         [&](Package &p) {
             // Each size is valid alone, but a plain 64-bit sum would overflow: wrapped, max plus
             // max is -2, and with the entry file's 10 bytes the total becomes 8, well below the
             // limit.
             p.entries[0].sizeBytes = std::numeric_limits<qint64>::max();
             p.entries[1].sizeBytes = std::numeric_limits<qint64>::max();
         },
         {u"archive.size: Archive exceeds the free beta package size limit."_s}},
    };
    for (const Case &c : cases) {
        Package package;
        c.breakIt(package);
        EXPECT_EQ(blockedMessages(package), c.expected) << c.name;
    }
}

TEST(MiniAppPackageValidator, DuplicatePermissionsAreOneAttentionIssue)
{
    Package package;
    package.manifest.permissions = {MiniAppPermission::uiToast, MiniAppPermission::uiToast};
    package.signature.manifestSha256 = package.manifest.canonicalSha256();
    // Calls the validator directly because blockedMessages() would drop the attention issue this
    // test looks for.
    const auto result =
        MiniAppPackageValidator(systemPolicy())
            .validate(package.manifest, package.signature, package.entries, package.payloadDigest);
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues[0].severity, MiniAppValidationSeverity::attention);
    EXPECT_EQ(result.issues[0].field, u"manifest.permissions.duplicates"_s);
    EXPECT_TRUE(result.accepted());
}

TEST(MiniAppPaths, SafeRelativePathsAndNativeExecutables)
{
    for (const char16_t *safe : {u"./index.js", u"a//b.js", u"pages/index.js", u"a/./b"})
        EXPECT_TRUE(isSafeRelativePath(QString::fromUtf16(safe)));
    // Backslashes count as separators too, so a parent step or a leading separator is refused in
    // either spelling.
    for (const char16_t *unsafe :
         {u"\\\\server\\x", u"/abs", u"a/../b", u"..\\evil.js", u"  ", u"a\\..\\b"})
        EXPECT_FALSE(isSafeRelativePath(QString::fromUtf16(unsafe)));
    // Joined from parts because fromUtf16() without a length stops at the first NUL and would see
    // just "a".
    EXPECT_FALSE(isSafeRelativePath(u"a"_s + QChar(0) + u"b"_s));
    for (const char16_t *native : {u"assets/Lib.DLL", u"sub/Thing.framework/x", u"a.so", u"b.IPA"})
        EXPECT_TRUE(
            (MiniAppArchiveEntry{QString::fromUtf16(native), 1, kDigest}.isNativeExecutable()));
    EXPECT_FALSE((MiniAppArchiveEntry{u"a.sox"_s, 1, kDigest}.isNativeExecutable()));
}

TEST(MiniAppPaths, EntryPathsNormalizeSeparatorsAndSpellings)
{
    EXPECT_EQ(normalizedEntryPath(u" a\\b.js "_s), u"a/b.js"_s);
    EXPECT_FALSE(normalizedEntryPath(u"\\abs.js"_s));
    EXPECT_FALSE(normalizedEntryPath(u"a/../../x"_s));
    EXPECT_FALSE(normalizedEntryPath(u"..\\evil.js"_s));
    // Drops dot and empty segments, so two spellings of one file compare equal; "./" has nothing
    // left and gives no value.
    EXPECT_EQ(canonicalEntryPath(u"./a//b.js"_s), u"a/b.js"_s);
    EXPECT_FALSE(canonicalEntryPath(u"./"_s));
    EXPECT_TRUE(isMiniAppId(u"com.example.tap-race"_s));
    // In order: two segments where three are needed, an uppercase letter, a segment starting with
    // a hyphen, and a trailing newline, which a pattern ending in $ could let through.
    for (const char16_t *bad : {u"com.example", u"Com.example.app", u"com.-x.app", u"a.b.c\n"})
        EXPECT_FALSE(isMiniAppId(QString::fromUtf16(bad)));
    EXPECT_TRUE(isSafePathSegment(u" 1.0.0-rc.1 "_s));
    EXPECT_FALSE(isSafePathSegment(u"1.0.0-rc..1"_s));
    EXPECT_FALSE(isSafePathSegment(u"a/b"_s));
}
