/*
 * Checks how a device identity is created, kept, repaired and saved as one JSON file per profile.
 * Most tests let loadOrCreate write the file in a temporary folder, then alter or reread it and
 * load again, comparing both the returned identity and the bytes on disk. The rule running through
 * them is that an existing id and private key must not be lost: a missing signing key is filled
 * in, while an unreadable file stops the load and is left as it was.
 */
#include "infrastructure/storage/file_device_identity_store.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(FileDeviceIdentityStore, CreatesOnFirstRunThenKeepsTheIdentity)
{
    QTemporaryDir dir;
    // Neither folder level exists yet, so the first load has to create both.
    const QString folder = dir.filePath(QStringLiteral("support/nested"));
    FileDeviceIdentityStore store(folder, QStringLiteral("default"));
    EXPECT_EQ(QFileInfo(store.identityFile()).fileName(), QStringLiteral("identity_default.json"));

    const DeviceIdentity created = test::await(store.loadOrCreate());
    // Kept as the reference for the second load, which must leave exactly these bytes.
    const QByteArray written = test::readFile(store.identityFile());
    EXPECT_TRUE(written.startsWith("{\n  \"id\": "));
    // The instance id belongs to one run and stays out of the file, which is why the second load
    // below returns a different one.
    EXPECT_FALSE(written.contains("instanceId"));

    const DeviceIdentity again = test::await(store.loadOrCreate());
    EXPECT_EQ(again.id, created.id);
    EXPECT_EQ(again.privateKey, created.privateKey);
    EXPECT_NE(again.instanceId, created.instanceId);          // a fresh one every run
    EXPECT_EQ(test::readFile(store.identityFile()), written); // nothing rewritten
}

TEST(FileDeviceIdentityStore, RegeneratesAMissingPairAndRewritesTheFile)
{
    QTemporaryDir dir;
    FileDeviceIdentityStore store(dir.path(), QStringLiteral("default"));
    const DeviceIdentity created = test::await(store.loadOrCreate());

    Json stored = parseJson(test::readFile(store.identityFile()));
    // Removes just the public half. A private half alone does not count as a pair, so loading
    // makes a new one.
    stored.erase("signingPublicKey");
    test::writeFile(store.identityFile(), indentedJson(stored));

    const DeviceIdentity loaded = test::await(store.loadOrCreate());
    EXPECT_TRUE(loaded.hasSigningKeyPair());
    EXPECT_EQ(loaded.id, created.id);
    EXPECT_EQ(loaded.privateKey, created.privateKey);
    // The new pair has to reach the disk as well; otherwise each start would sign with different
    // keys.
    const Json rewritten = parseJson(test::readFile(store.identityFile()));
    EXPECT_EQ(rewritten["signingPublicKey"].get<QString>(), *loaded.signingPublicKey);
    EXPECT_EQ(rewritten["signingPrivateKey"].get<QString>(), *loaded.signingPrivateKey);
}

TEST(FileDeviceIdentityStore, DamagedFileFailsTheLoadAndStaysUntouched)
{
    QTemporaryDir dir;
    FileDeviceIdentityStore store(dir.path(), QStringLiteral("default"));
    test::await(store.loadOrCreate());
    const QByteArray whole = test::readFile(store.identityFile());
    // Four kinds of damage: a file cut in half, JSON that is not an object, a field of the wrong
    // type, and text that is not JSON.
    const QByteArray damaged[] = {whole.left(whole.size() / 2), "[]", "{\"id\": 5}", "not json"};
    for (const QByteArray &contents : damaged) {
        test::writeFile(store.identityFile(), contents);
        EXPECT_THROW(test::await(store.loadOrCreate()), FormatError) << contents.toStdString();
        // Creating a new identity here would overwrite an id and key that might still be recovered
        // from the file.
        EXPECT_EQ(test::readFile(store.identityFile()), contents);
    }
}

TEST(FileDeviceIdentityStore, ProfileNamesAreMadeSafeForTheFileName)
{
    // The space and each of the four characters in "/../" become one underscore, giving
    // "my_work____profile". The file therefore stays directly in /tmp/x and cannot climb out of
    // it. No load or save happens, so that folder is not touched.
    FileDeviceIdentityStore store(QStringLiteral("/tmp/x"), QStringLiteral("my work/../profile"));
    EXPECT_EQ(QFileInfo(store.identityFile()).fileName(),
              QStringLiteral("identity_my_work____profile.json"));
    EXPECT_EQ(QFileInfo(store.identityFile()).path(), QStringLiteral("/tmp/x"));
}

TEST(FileDeviceIdentityStore, SaveReplacesTheWholeFile)
{
    QTemporaryDir dir;
    FileDeviceIdentityStore store(dir.path(), QStringLiteral("default"));
    const DeviceIdentity created = test::await(store.loadOrCreate());
    // Copies the identity with just the name replaced, so what is saved is still a complete
    // identity.
    test::await(store.save(created.copyWith({.name = QStringLiteral("Renamed")})));
    EXPECT_EQ(test::await(store.loadOrCreate()).name, QStringLiteral("Renamed"));
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("identity_default.json")});
}
