/*
 * Builds and wires the two link ends that the tests drive. SetUp gives each side an identity and a
 * receive folder, then reconnect creates the transport pair and attaches a fresh link to each end.
 * connectBoth must have succeeded before bobAsSeenByAlice is called, because that dereferences the
 * looked-up device unchecked.
 */
#include "offline_link_fixture.h"

#include "platform/secure_random.h"
#include "support/temp_folder.h"

#include <QDir>

namespace vantrel::test {

using namespace Qt::StringLiterals;

DeviceIdentity makeIdentity(const QString &name)
{
    return DeviceIdentity::create(u"default"_s).copyWith({.name = name}).withRuntimeInstanceId();
}

void OfflineLinkTest::SetUp()
{
    ASSERT_TRUE(folders.isValid());
    alice.identity = makeIdentity(u"Alice"_s);
    bob.identity = makeIdentity(u"Bob"_s);
    alice.receiveFolder = folders.filePath(u"alice"_s);
    bob.receiveFolder = folders.filePath(u"bob"_s);
    reconnect();
}

void OfflineLinkTest::reconnect()
{
    // The links go first because they hold raw pointers to the ends of the old pair, which the
    // assignment below destroys.
    alice.link.reset();
    bob.link.reset();
    pair = std::make_unique<OfflineTransportPair>();
    alice.attach(pair->first());
    bob.attach(pair->second());
}

void OfflineLinkTest::connectBoth()
{
    await(alice.link->start(alice.identity, u" 192.168.1.5:45123 "_s));
    await(bob.link->start(bob.identity, QString()));
    ASSERT_TRUE(waitUntil([&] {
        return alice.device(bob.identity.id) && bob.device(alice.identity.id) && pair->isConnected();
    }));
}

RemoteDevice OfflineLinkTest::bobAsSeenByAlice() const
{
    return *alice.device(bob.identity.id);
}

QString OfflineLinkTest::writeSource(const QString &name, qint64 size)
{
    QDir().mkpath(folders.filePath(u"source"_s));
    const QString path = folders.filePath(u"source/"_s + name);
    writeFile(path, secureRandomBytes(size));
    return path;
}

} // namespace vantrel::test
