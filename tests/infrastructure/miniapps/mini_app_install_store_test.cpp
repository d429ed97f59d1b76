/*
 * Exercises the mini app install store on real archives and a real folder tree: installing,
 * refusing bad packages, reading a damaged registry, update offers, takedowns and recovery after a
 * killed install. The fixture packs a small app, installs it and hands back the record; the tests
 * then compare that record with the registry file and the package folders on disk. Time comes from
 * a fixed clock, so dates can be compared exactly. The last test kills a separate process in the
 * middle of an install, on a root of its own for each step.
 */
#include "domain/miniapps/mini_app_errors.h"
#include "infrastructure/miniapps/mini_app_install_store.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/mini_app_packages.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const QString kStoreId = u"com.example.store-test"_s;

// Members initialise in declaration order, and later ones read earlier ones: root needs dir, and
// store needs both root and clock. Reordering them would build the store from values not yet set.
class MiniAppStore : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root = dir.filePath(u"mini_apps"_s);
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(
        QDateTime::fromString(u"2025-01-31T12:00:00.000Z"_s, Qt::ISODateWithMs));
    MiniAppInstallStore store{root, std::make_shared<VrmaArchiveReader>(), clock};

    // The returned path depends on the version alone, so packing 1.0.0 again with other changes
    // gives the same file name.
    QString pack(const QString &version, const Json &changes = Json::object())
    {
        packTestApp(dir.path(), kStoreId, version, changes);
        return dir.filePath(kStoreId + u'-' + version + u".vrma"_s);
    }
    // The manifest check accepts everything, so the "mismatch" text is not expected in any result
    // here. A refusal has to come from the validator or from the store, and reaches the test as an
    // exception.
    InstalledMiniAppPackage install(const QString &file)
    {
        return await(store.installArchive(
            file, [](const MiniAppManifest &) { return true; }, u"mismatch"_s,
            MiniAppPackageValidator(testMiniAppPolicy())));
    }
    // Builds the path by hand instead of asking the record, which pins the layout
    // packages/id/version. The packed script prints its own version, so its text tells which build
    // lies in the folder.
    QByteArray entryOf(const QString &version) const
    {
        return readWholeFile(root + u"/packages/"_s + kStoreId + u'/' + version +
                             u"/pages/index/index.js"_s);
    }
    // Every entry under the root but the registry and the packages' files.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Matching is done on paths relative to the root. An empty staging folder is not
            // reported, since "staging" alone lacks the slash, but anything inside it is, as is a
            // folder set aside under a ".replaced-" name.
            const QString path = QDir(root).relativeFilePath(it.next());
            if (path.startsWith(u"staging/"_s) || path.contains(u".replaced-"_s))
                found.append(path);
        }
        return found;
    }
};

} // namespace

TEST_F(MiniAppStore, InstallWritesFolderAndCompactRegistryInInsertionOrder)
{
    // Reading and taking down on a root that does not exist yet give empty answers and must not
    // create the folder.
    EXPECT_FALSE(await(store.loadInstalledPackage(kStoreId)));
    EXPECT_TRUE(await(store.applyRemoteTakedowns({kStoreId})).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root));

    // This app goes in first, so its key must still lead the registry after the other app has been
    // installed twice.
    const auto other = packTestApp(dir.path(), u"com.example.other"_s, u"1.0.0"_s);
    install(dir.filePath(u"com.example.other-1.0.0.vrma"_s));
    const InstalledMiniAppPackage record = install(pack(u"1.0.0"_s));
    EXPECT_EQ(record.status, MiniAppInstallStatus::installed);
    EXPECT_EQ(record.installPath, root + u"/packages/"_s + kStoreId + u"/1.0.0"_s);
    EXPECT_EQ(record.installedAt, clock->now());
    EXPECT_EQ(entryOf(u"1.0.0"_s), "console.log('version \"1.0.0\"');\n");

    // A new version replaces the record in its place and leaves the old folder.
    install(pack(u"1.1.0"_s));
    const QByteArray registry = readWholeFile(store.registryFile());
    // Compact means no blank after a colon and a single closing newline.
    EXPECT_TRUE(registry.endsWith("}\n"));
    EXPECT_FALSE(registry.contains(": "));
    const Json document = parseJson(registry);
    EXPECT_EQ(document.begin().key(), "com.example.other");
    EXPECT_EQ(document[kStoreId.toStdString()]["manifest"]["version"].get<std::string>(), "1.1.0");
    EXPECT_EQ(document[kStoreId.toStdString()]["installedAt"].get<std::string>(),
              "2025-01-31T12:00:00.000Z");
    EXPECT_EQ(entryOf(u"1.0.0"_s), "console.log('version \"1.0.0\"');\n");
    EXPECT_EQ(leftovers(), QStringList());
    // The registry is the one file directly under the root, so no temporary file from writing it
    // may remain.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{u"registry.json"_s});
    EXPECT_EQ(other.manifest.id, u"com.example.other"_s);
}

TEST_F(MiniAppStore, RefusedPackagesLeaveTheInstalledVersionAndNoTraces)
{
    install(pack(u"1.0.0"_s));
    const QByteArray registryBefore = readWholeFile(store.registryFile());
    struct Case
    {
        QString version;
        Json changes;
        QString message;
    };
    // Three of the cases reuse the installed version 1.0.0, so a refusal that came after touching
    // its folder would show in the entry script. The second breaks two rules and expects both
    // messages joined by a comma. The third is refused for the ".." inside its version, which
    // would become a folder name. In the last, "camera" is reported as "unsupported".
    const Case cases[] = {
        {u"1.0.0"_s, Json{{"developerId", "someone-else"}},
         u"MiniAppInstallException: VRMA validation failed: Developer is not in the beta "
         "whitelist."_s},
        {u"1.0.0"_s, Json{{"network", {{"internet", true}}}, {"ageRating", "mature"}},
         u"MiniAppInstallException: VRMA validation failed: Free beta packages cannot request "
         "internet access., Free beta packages must use the everyone age rating."_s},
        {u"1.0.0-rc..1"_s, Json::object(),
         u"MiniAppInstallException: Unsafe mini app path segment: 1.0.0-rc..1"_s},
        {u"1.0.0"_s, Json{{"permissions", Json::array({"camera"})}},
         u"MiniAppInstallException: VRMA validation failed: Permission unsupported is not in "
         "the V1 beta allowlist."_s},
    };
    for (const Case &c : cases) {
        const QString file = pack(c.version, c.changes);
        try {
            install(file);
            ADD_FAILURE() << c.version.toStdString();
        } catch (const MiniAppInstallException &error) {
            EXPECT_EQ(error.displayText(), c.message);
        }
        // Compared byte for byte, so even rewriting the same records in another form would fail.
        EXPECT_EQ(readWholeFile(store.registryFile()), registryBefore);
        EXPECT_EQ(entryOf(u"1.0.0"_s), "console.log('version \"1.0.0\"');\n");
        EXPECT_EQ(leftovers(), QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(root + u"/packages/"_s + kStoreId + u"/1.0.0-rc..1"_s));
}

TEST_F(MiniAppStore, CorruptRegistryFailsEveryReadAndIsLeftAlone)
{
    // The flag separates two failures. "[]" and a record that is a plain string are valid JSON of
    // the wrong shape and give the install exception; text cut off midway and bytes that are not
    // UTF-8 cannot be parsed and give FormatError.
    const struct
    {
        QByteArray text;
        bool corrupt;
    } registries[] = {
        {"[]", true}, {R"({"a":"x"})", true}, {R"({"a":{"manif)", false}, {"\xff\xfe", false}};
    for (const auto &registry : registries) {
        writeFileAtomically(store.registryFile(), registry.text);
        // A new store for each text has read nothing before, so its answer must come from the file
        // just written.
        MiniAppInstallStore fresh(root, std::make_shared<VrmaArchiveReader>(), clock);
        try {
            await(fresh.loadInstalledPackage(kStoreId));
            ADD_FAILURE();
        } catch (const MiniAppInstallException &error) {
            EXPECT_TRUE(registry.corrupt);
            EXPECT_EQ(error.message(), u"Mini app registry is corrupt."_s);
        } catch (const FormatError &) {
            EXPECT_FALSE(registry.corrupt);
        }
        // Writing operations must fail as well, even a takedown with an empty list. Otherwise they
        // could replace the damaged file with a fresh registry and lose what it still holds.
        EXPECT_THROW(install(pack(u"1.0.0"_s)), VantrelError);
        EXPECT_THROW(await(fresh.applyRemoteTakedowns({})), VantrelError);
        EXPECT_EQ(readWholeFile(store.registryFile()), registry.text);
    }
}

TEST_F(MiniAppStore, RecordsReadLenientlyFromDisk)
{
    // The status is matched by exact case, so "Installed" is not recognised and falls back to
    // disabled, which keeps a doubtful record from running. The missing install date becomes the
    // epoch.
    writeFileAtomically(store.registryFile(),
                        R"({"a.b.c":{"status":"Installed","manifest":{"id":"a.b.c"}}})");
    const auto record = await(store.loadInstalledPackage(u"a.b.c"_s));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, MiniAppInstallStatus::disabled);
    EXPECT_EQ(record->installedAt.toMSecsSinceEpoch(), 0);
}

TEST_F(MiniAppStore, UpdateOffersAndTakedowns)
{
    const InstalledMiniAppPackage installed = install(pack(u"1.0.0"_s));
    const QString digest = installed.archiveSha256;
    // Has the length of a SHA-256 in hex but differs from the installed digest, so it stands for
    // another build.
    const QString other = QString(64, u'b');
    using S = MiniAppInstallStatus;
    struct Step
    {
        QList<MiniAppCatalogUpdate> offers;
        int changed;
        S status;
        std::optional<QString> updateVersion;
    };
    // The steps run in order on one record, each starting from the state the last one left. An
    // older version is ignored, while the same version with another digest counts as an update.
    // Repeating the 2.0.0 offer changes nothing, and offering the installed build again withdraws
    // the update. The last step leaves an update pending for the takedown to clear.
    const Step steps[] = {
        {{{kStoreId, u"1.0.0"_s, digest, u"u"_s}}, 0, S::installed, {}},
        {{{kStoreId, u"0.9.0"_s, other, u"u"_s}}, 0, S::installed, {}},
        {{{kStoreId, u"1.0.0"_s, other, u"u1"_s}}, 1, S::updateAvailable, u"1.0.0"_s},
        // Only the later offer for an id counts.
        {{{kStoreId, u"3.0.0"_s, other, u"u3"_s}, {kStoreId, u"2.0.0"_s, other, u"u2"_s}},
         1,
         S::updateAvailable,
         u"2.0.0"_s},
        {{{kStoreId, u"2.0.0"_s, other, u"u2"_s}}, 0, S::updateAvailable, u"2.0.0"_s},
        {{{kStoreId, u"1.0.0"_s, digest, u"u"_s}}, 1, S::installed, {}},
        {{{kStoreId, u"1.1.0"_s, other, u"u"_s}}, 1, S::updateAvailable, u"1.1.0"_s},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(await(store.markAvailableUpdates(step.offers)).size(), step.changed);
        const auto record = await(store.loadInstalledPackage(kStoreId));
        EXPECT_EQ(record->status, step.status);
        EXPECT_EQ(record->availableUpdateVersion, step.updateVersion);
    }
    // The unknown id is passed over without an error, so one record comes back.
    const auto taken = await(store.applyRemoteTakedowns({kStoreId, u"com.example.unknown"_s}));
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].status, S::disabled);
    EXPECT_EQ(taken[0].disabledReason, u"remote_takedown"_s);
    EXPECT_FALSE(taken[0].availableUpdateVersion);
    // A disabled record takes no offers, not even a much higher version.
    EXPECT_TRUE(
        await(store.markAvailableUpdates({{kStoreId, u"9.0.0"_s, other, u"u"_s}})).isEmpty());
    EXPECT_TRUE(await(store.applyRemoteTakedowns({kStoreId})).isEmpty());
    // A takedown changes the record but leaves the package files on disk.
    EXPECT_TRUE(QFileInfo(installed.installPath).isDir());
}

// A re-install of the same version killed at each step: the next store on
// the root leaves exactly the version the registry names, runnable.
TEST_F(MiniAppStore, ReinstallKilledBetweenSwapStepsKeepsARunnableVersion)
{
    // Writing the registry is the point of commitment: killed before it, the old build must
    // survive; after it, the new one. The hardest case is "newInPlace", where the new files
    // already sit in the version folder while the registry still names the old build.
    const struct
    {
        const char *step;
        bool newRecorded;
    } steps[] = {
        {"extracted", false}, {"oldSetAside", false}, {"newInPlace", false}, {"recorded", true}};
    for (const auto &step : steps) {
        QTemporaryDir work;
        const QString stepRoot = work.filePath(u"mini_apps"_s);
        packTestApp(work.path(), kStoreId, u"1.0.0"_s);
        const QString oldFile = work.filePath(kStoreId + u"-1.0.0.vrma"_s);
        MiniAppInstallStore first(stepRoot, std::make_shared<VrmaArchiveReader>(), clock);
        const auto old = await(first.installArchive(
            oldFile, [](const MiniAppManifest &) { return true; }, {},
            MiniAppPackageValidator(testMiniAppPolicy())));
        // The same version again with other files.
        const QString source = work.filePath(u"src-"_s + kStoreId + u"-1.0.0"_s);
        writeFileAtomically(source + u"/pages/index/index.js"_s, "console.log('rebuilt');\n");
        // Packs over the first archive, so oldFile now holds the rebuilt app and the peer installs
        // that.
        const auto rebuilt = VrmaPackager().packDirectoryNow({{}, {}, u"s"_s}, oldFile, source);

        QProcess peer;
        peer.start(QStringLiteral(VANTREL_MINI_APP_INSTALL_PEER),
                   {stepRoot, oldFile, QString::fromUtf8(step.step)});
        ASSERT_TRUE(peer.waitForFinished(60000));
        // A crash exit shows that the peer died at the step instead of finishing the install.
        EXPECT_EQ(peer.exitStatus(), QProcess::CrashExit) << step.step;

        MiniAppInstallStore next(stepRoot, std::make_shared<VrmaArchiveReader>(), clock);
        // Recovery must be complete by the time this first read returns.
        const auto record = await(next.loadInstalledPackage(kStoreId));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->archiveSha256,
                  step.newRecorded ? rebuilt.archiveSha256 : old.archiveSha256)
            << step.step;
        EXPECT_EQ(readWholeFile(record->installPath + u"/pages/index/index.js"_s),
                  step.newRecorded ? QByteArray("console.log('rebuilt');\n")
                                   : QByteArray("console.log('version \"1.0.0\"');\n"))
            << step.step;
        // Neither the folder set aside during the swap nor a second copy may remain beside the
        // version folder.
        QStringList rest = QDir(stepRoot + u"/packages/"_s + kStoreId)
                               .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(rest, QStringList{u"1.0.0"_s}) << step.step;
        EXPECT_FALSE(QFileInfo::exists(stepRoot + u"/staging/"_s + kStoreId + u"_1.0.0"_s));
    }
}
