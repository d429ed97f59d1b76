/*
 * Keeps one device identity per profile in a JSON file. loadOrCreate() either writes a new
 * identity or reads the stored one and completes its key pairs, and save() replaces the file at
 * the same path.
 */
#include "infrastructure/storage/file_device_identity_store.h"

#include "platform/file_system.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

FileDeviceIdentityStore::FileDeviceIdentityStore(QString directory, QString profile)
    : _directory(std::move(directory)), _profile(std::move(profile))
{
}

QString FileDeviceIdentityStore::identityFile() const
{
    // Each character outside the allowed set becomes "_", so "a/b" gives "identity_a_b.json" and
    // the name cannot lead into another folder.
    QString safeProfile = _profile;
    for (QChar &c : safeProfile) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!allowed)
            c = u'_';
    }
    return QDir(_directory)
        .filePath(QStringLiteral("identity_") + safeProfile + QStringLiteral(".json"));
}

QCoro::Task<DeviceIdentity> FileDeviceIdentityStore::loadOrCreate()
{
    ensureDirectory(_directory);
    const QString path = identityFile();
    if (!QFileInfo::exists(path)) {
        DeviceIdentity created = DeviceIdentity::create(_profile);
        writeFileAtomically(path, deviceIdentityToJsonString(created));
        co_return created;
    }
    const DeviceIdentity stored = deviceIdentityFromJsonString(readWholeFile(path));
    const DeviceIdentity ensured = stored.ensureLocalKeyPairs();
    // Tests the identity as it was read, so a file whose key pairs are in order is not rewritten.
    if (!(stored.hasEncryptionKeyPair() && stored.hasSigningKeyPair()))
        writeFileAtomically(path, deviceIdentityToJsonString(ensured));
    // Applied after the write, so the id given here is not part of what was just stored.
    co_return ensured.withRuntimeInstanceId();
}

QCoro::Task<void> FileDeviceIdentityStore::save(DeviceIdentity identity)
{
    writeFileAtomically(identityFile(), deviceIdentityToJsonString(identity));
    co_return;
}

} // namespace vantrel
