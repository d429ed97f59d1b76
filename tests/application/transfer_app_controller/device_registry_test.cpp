// The device registry: which sightings are shown, kept aside or dropped,
// trust and blocking, the order of devices, and keys pinned per device id.
#include "controller_fixture.h"

#include "infrastructure/peer/transfer_client.h"
#include "support/peer_http_fixture.h"
#include "support/qt_warnings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Probe = TransferAppControllerProbe;

const QString chineseWarning =
    u"检测到另一台设备正在使用本机身份。请在其中一台设备上重建设备身份后再加入局域网房间。"_s;

class DeviceRegistryTest : public ::testing::Test
{
protected:
    ControllerSide side;
    TransferAppController *controller = nullptr;

    void SetUp() override { controller = &side.started(); }

    RemoteDevice sighting(const QString &id, const QString &host = u"10.1.1.20"_s, int port = 4100,
                          const QString &key = {})
    {
        return announcedDevice(id, host, port, key.isEmpty() ? u"key-"_s + id : key,
                               side.clock->now());
    }
    void remember(const RemoteDevice &device) { Probe::rememberDevice(*controller, device); }
    std::optional<RemoteDevice> shown(const QString &id) const
    {
        for (const RemoteDevice &device : controller->devices()) {
            if (device.id == id)
                return device;
        }
        return std::nullopt;
    }
    // How many change notifications the steps so far caused.
    int changesAfterSettling()
    {
        settle();
        return side.changes;
    }
};

RemoteDevice offlineRecord(const RemoteDevice &device, const QString &endpointId)
{
    RemoteDevice record = device;
    record.scheme = u"offline-nearby"_s;
    record.host = endpointId;
    record.port = 0;
    record.expiresWhenStale = false;
    record.discoverySource = u"nearby"_s;
    return record;
}

} // namespace

TEST_F(DeviceRegistryTest, SightingsOfThisDeviceAreNeverShown)
{
    const DeviceIdentity own = *controller->identity();
    const int port = controller->localPort().value_or(0);

    // Another copy using this identity elsewhere: one warning per copy.
    const LocalNetworkWarning inUse{LocalNetworkWarningKind::identityInUse, chineseWarning};
    const LocalNetworkWarning cleared{LocalNetworkWarningKind::offlinePeerDiscovery, u"cleared"_s};
    RemoteDevice copy = sighting(own.id, u"10.1.1.30"_s, 5000, own.publicKey);
    copy.instanceId = u"another-run"_s;
    {
        // The log has it once, with the device and host fingerprinted.
        QtWarnings warnings;
        remember(copy);
        const std::string logged = warnings.text();
        EXPECT_NE(logged.find("in use elsewhere"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("network warning"), std::string::npos) << logged;
    }
    EXPECT_EQ(controller->localNetworkWarning(), inUse);
    Probe::rememberLocalNetworkWarning(*controller, u"cleared"_s);
    remember(copy);
    EXPECT_EQ(controller->localNetworkWarning(), cleared);
    copy.port = 5001;
    remember(copy);
    EXPECT_EQ(controller->localNetworkWarning(), inUse);

    // This very copy, heard back from the local endpoint: dropped silently.
    Probe::rememberLocalNetworkWarning(*controller, u"cleared"_s);
    remember(sighting(own.id, u"127.0.0.1"_s, port, own.publicKey));
    remember(sighting(own.id, fixtureHostAddress, port, own.publicKey));
    EXPECT_EQ(controller->localNetworkWarning(), cleared);

    // Other ids on this machine's addresses count as this device too.
    remember(sighting(u"neighbour"_s, fixtureHostAddress));
    remember(sighting(u"looped"_s, u"[::1]"_s));
    remember(sighting(u"named"_s, u"LocalHost"_s));
    EXPECT_TRUE(controller->devices().isEmpty());
}

TEST_F(DeviceRegistryTest, AnnouncementsNeverMakeALastingRecordTransient)
{
    RemoteDevice fromRequest = sighting(u"peer"_s);
    fromRequest.expiresWhenStale = false;
    remember(fromRequest);
    Probe::rememberMessage(*controller, incoming(u"peer"_s, u"hi"_s));
    remember(sighting(u"peer"_s));
    ASSERT_TRUE(shown(u"peer"_s));
    EXPECT_FALSE(shown(u"peer"_s)->expiresWhenStale);
    side.clock->advance(60s);
    EXPECT_TRUE(shown(u"peer"_s));
}

TEST_F(DeviceRegistryTest, ALanRecordStaysInViewAndTheNearbyOneTakesOverWhenItIsForgotten)
{
    RemoteDevice lan = sighting(u"peer"_s);
    lan.expiresWhenStale = false;
    remember(lan);
    remember(offlineRecord(lan, u"endpoint-7"_s));
    EXPECT_EQ(shown(u"peer"_s)->scheme, u"http");

    Probe::forgetDevice(*controller, lan);
    ASSERT_TRUE(shown(u"peer"_s));
    EXPECT_EQ(shown(u"peer"_s)->scheme, u"offline-nearby");
    EXPECT_EQ(shown(u"peer"_s)->host, u"endpoint-7");
}

TEST_F(DeviceRegistryTest, OnlyVisibleChangesNotifyUntilTheDeviceIsTrusted)
{
    remember(sighting(u"peer"_s));
    const int afterFirst = changesAfterSettling();
    side.clock->advance(3s);
    remember(sighting(u"peer"_s));
    EXPECT_EQ(changesAfterSettling(), afterFirst);

    RemoteDevice renamed = sighting(u"peer"_s);
    renamed.name = u"Renamed"_s;
    remember(renamed);
    EXPECT_EQ(changesAfterSettling(), afterFirst + 1);

    await(controller->trustDevice(renamed));
    const int afterTrust = changesAfterSettling();
    side.clock->advance(3s);
    RemoteDevice again = renamed;
    again.lastSeenAt = side.clock->now();
    remember(again);
    EXPECT_EQ(changesAfterSettling(), afterTrust + 1);
    ASSERT_TRUE(waitUntil([&] {
        const AppSettings stored = await(side.settingsStore->FileAppSettingsStore::load());
        return stored.trustedDevices.size() == 1 &&
               stored.trustedDevices.first().lastSeenAt == again.lastSeenAt;
    }));
}

TEST_F(DeviceRegistryTest, BlockingRemovesTrustAndUnblockingShowsTheLastRecordUntrusted)
{
    const RemoteDevice peer = sighting(u"peer"_s);
    remember(peer);
    await(controller->trustDevice(peer));
    ASSERT_EQ(controller->trustedDevices().size(), 1);

    await(controller->blockDevice(peer));
    EXPECT_TRUE(controller->trustedDevices().isEmpty());
    EXPECT_FALSE(shown(u"peer"_s));
    EXPECT_EQ(controller->blockedDeviceIds(), QStringList{u"peer"_s});
    remember(sighting(u"peer"_s));
    EXPECT_FALSE(shown(u"peer"_s));
    const AppSettings stored = await(side.settingsStore->FileAppSettingsStore::load());
    EXPECT_EQ(stored.blockedDeviceIds, QStringList{u"peer"_s});
    EXPECT_TRUE(stored.trustedDevices.isEmpty());
    EXPECT_THROW(await(controller->sendMessage(u"hi"_s, peer, MessageKind::text)), StateError);

    await(controller->unblockDevice(u"peer"_s));
    EXPECT_TRUE(shown(u"peer"_s));
    EXPECT_TRUE(controller->trustedDevices().isEmpty());
}

TEST_F(DeviceRegistryTest, BlockedDevicesNeverSeenGetPlaceholderNames)
{
    const QString longId = u"0123456789abcdef0123456789abcdef"_s;
    RemoteDevice shortOne = sighting(u"8charsid"_s);
    await(controller->blockDevice(shortOne));
    RemoteDevice longOne = shortOne;
    longOne.id = longId;
    await(controller->blockDevice(longOne));
    // Forget what was seen, as after a restart.
    ControllerSide restarted;
    restarted.writeSettings(await(side.settingsStore->FileAppSettingsStore::load()));
    TransferAppController &fresh = restarted.started();
    QStringList names;
    for (const RemoteDevice &device : fresh.blockedDevices()) {
        names.append(device.name);
        EXPECT_EQ(device.scheme, u"offline-nearby");
        EXPECT_EQ(device.port, 0);
    }
    EXPECT_EQ(names, (QStringList{u"Blocked: 01234..."_s, u"Blocked: 8charsid"_s}));
}

TEST_F(DeviceRegistryTest, DevicesAreOrderedByNameThenPlatformThenId)
{
    const auto named = [&](const QString &id, const QString &name, const QString &platform) {
        RemoteDevice device = sighting(id);
        device.name = name;
        device.platform = platform;
        remember(device);
    };
    named(u"d"_s, u"beta"_s, u"linux"_s);
    named(u"c"_s, u"Alpha"_s, u"windows"_s);
    named(u"b"_s, u"alpha"_s, u"Linux"_s);
    named(u"a"_s, u"alpha"_s, u"linux"_s);
    QStringList order;
    for (const RemoteDevice &device : controller->devices())
        order.append(device.id);
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
}

// An announcement naming a known device with another key, from anywhere,
// changes nothing: not the key, not the address, not the trusted record.
TEST_F(DeviceRegistryTest, AKnownDeviceKeepsItsKeyAddressAndTrust)
{
    RemoteDevice real = sighting(u"peer"_s, u"10.1.1.20"_s, 4100);
    real.signingPublicKey = u"signing-peer"_s;
    remember(real);
    await(controller->trustDevice(real));

    remember(sighting(u"peer"_s, u"10.1.1.66"_s, 4666, u"key-forged"_s));
    RemoteDevice keyless = sighting(u"peer"_s, u"10.1.1.67"_s, 4667);
    keyless.publicKey.clear();
    remember(keyless);

    ASSERT_TRUE(shown(u"peer"_s));
    EXPECT_EQ(shown(u"peer"_s)->host, u"10.1.1.20");
    EXPECT_EQ(shown(u"peer"_s)->publicKey, u"key-peer");
    EXPECT_EQ(Probe::knownDevices(*controller).value(u"peer"_s).publicKey, u"key-peer");
    ASSERT_EQ(controller->trustedDevices().size(), 1);
    EXPECT_EQ(controller->trustedDevices().first().publicKey, u"key-peer");
    EXPECT_EQ(controller->trustedDevices().first().host, u"10.1.1.20");

    // A sighting that takes a device out of view does not unpin its key.
    remember(sighting(u"other"_s, u"10.1.1.21"_s, 4100));
    remember(sighting(u"other"_s, u"127.0.0.1"_s, 4100));
    EXPECT_FALSE(shown(u"other"_s));
    remember(sighting(u"other"_s, u"10.1.1.66"_s, 4666, u"key-forged"_s));
    EXPECT_FALSE(shown(u"other"_s));
    remember(sighting(u"other"_s, u"10.1.1.22"_s, 4100));
    EXPECT_EQ(shown(u"other"_s)->host, u"10.1.1.22");
}

// A new key is taken only when the device at the sighting's address signs for
// it with the signing key already known for that id.
TEST_F(DeviceRegistryTest, ANewKeyIsTakenOnlyWithTheKnownSigningKeysProof)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    DeviceIdentity original = DeviceIdentity::create(u"peer"_s);
    DeviceIdentity rekeyed = original;
    rekeyed.privateKey.reset();
    rekeyed.publicKey.clear();
    rekeyed = rekeyed.ensureEncryptionKeyPair();
    DeviceIdentity impostor = DeviceIdentity::create(u"impostor"_s);
    impostor.id = original.id;

    RemoteDevice known = sighting(original.id, u"10.1.1.20"_s, 4100, original.publicKey);
    known.signingPublicKey = *original.signingPublicKey;
    remember(known);

    PeerService liar(impostor);
    remember(sighting(original.id, address, liar.port(), impostor.publicKey));
    ASSERT_TRUE(Probe::isProvingKeys(*controller));
    ASSERT_TRUE(waitUntil([&] { return !Probe::isProvingKeys(*controller); }));
    EXPECT_FALSE(liar.recorder->seenDevices.isEmpty()) << "the identity lookup never reached it";
    EXPECT_EQ(shown(original.id)->publicKey, original.publicKey);

    PeerService device(rekeyed);
    remember(sighting(original.id, address, device.port(), rekeyed.publicKey));
    ASSERT_TRUE(waitUntil([&] { return shown(original.id)->publicKey == rekeyed.publicKey; }));
    EXPECT_EQ(shown(original.id)->host, address);
    EXPECT_EQ(shown(original.id)->port, int(device.port()));
}

// An unsigned identity lookup only claims who is asking: naming a known
// device's id at another endpoint (or a trusted device's key under a new id)
// moves neither its shown record nor, when trusted, the record in
// settings.json, whether the device is trusted or only known here (a seat, a
// host, a conversation). The address changes once the device at the new
// endpoint answers the identity challenge with the key held for it and the
// signing key known for it.
TEST_F(DeviceRegistryTest, AnUnsignedLookupNeverMovesAKnownDevice)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    const auto storedTrusted = [&] {
        return await(side.settingsStore->FileAppSettingsStore::load()).trustedDevices;
    };
    for (const bool trust : {true, false}) {
        const char *kind = trust ? "trusted" : "known";
        const DeviceIdentity real = DeviceIdentity::create(u"real"_s);
        RemoteDevice known = sighting(real.id, u"10.1.1.20"_s, 4100, real.publicKey);
        known.signingPublicKey = *real.signingPublicKey;
        known.expiresWhenStale = false;
        remember(known);
        if (trust)
            await(controller->trustDevice(known));

        DeviceIdentity other = DeviceIdentity::create(u"other"_s);
        other.id = real.id;
        PeerService liar(other);
        // The known key copied into an answer signed with another signing key.
        DeviceIdentity copied = DeviceIdentity::create(u"copied"_s);
        copied.id = real.id;
        copied.publicKey = real.publicKey;
        PeerService copycat(copied);
        PeerService device(real);

        const auto lookupFrom = [&](const QString &id, int port) {
            QUrlQuery query;
            query.addQueryItem(u"senderId"_s, id);
            query.addQueryItem(u"senderName"_s, u"Real"_s);
            query.addQueryItem(u"senderPlatform"_s, u"linux"_s);
            query.addQueryItem(u"senderPublicKey"_s, real.publicKey);
            query.addQueryItem(u"senderSigningPublicKey"_s, *real.signingPublicKey);
            query.addQueryItem(u"senderVersion"_s, u"2"_s);
            query.addQueryItem(u"senderEndpoint"_s, address + u':' + QString::number(port));
            QUrl url(u"http://127.0.0.1:%1/identity"_s.arg(*controller->localPort()));
            url.setQuery(query);
            EXPECT_EQ(getJsonFrom(url).status, 200);
            settle();
            EXPECT_TRUE(waitUntil([&] { return !Probe::isProvingKeys(*controller); }));
        };

        struct Case
        {
            const char *what;
            QString id;
            int port;
            bool trustedOnly;
        };
        const QList<Case> cases{
            {"a new id with the trusted key", u"forged-id"_s, closedPort(), true},
            {"the id where nobody answers", real.id, closedPort(), false},
            {"the id where another key answers", real.id, liar.port(), false},
            {"the id where the key is copied", real.id, copycat.port(), false},
        };
        for (const Case &c : cases) {
            if (c.trustedOnly && !trust)
                continue;
            lookupFrom(c.id, c.port);
            ASSERT_TRUE(shown(real.id)) << kind << ": " << c.what;
            EXPECT_EQ(shown(real.id)->host, u"10.1.1.20") << kind << ": " << c.what;
            EXPECT_EQ(shown(real.id)->port, 4100) << kind << ": " << c.what;
            EXPECT_EQ(shown(real.id)->publicKey, real.publicKey) << kind << ": " << c.what;
            EXPECT_FALSE(shown(u"forged-id"_s)) << kind << ": " << c.what;
            if (!trust)
                continue;
            ASSERT_EQ(controller->trustedDevices().size(), 1) << c.what;
            const TrustedDevice record = controller->trustedDevices().first();
            EXPECT_EQ(record.id, real.id) << c.what;
            EXPECT_EQ(record.host, u"10.1.1.20") << c.what;
            EXPECT_EQ(record.port, 4100) << c.what;
            EXPECT_EQ(record.publicKey, real.publicKey) << c.what;
            const QList<TrustedDevice> stored = storedTrusted();
            ASSERT_EQ(stored.size(), 1) << c.what;
            EXPECT_EQ(stored.first().id, real.id) << c.what;
            EXPECT_EQ(stored.first().host, u"10.1.1.20") << c.what;
            EXPECT_EQ(stored.first().port, 4100) << c.what;
        }

        lookupFrom(real.id, device.port());
        EXPECT_EQ(shown(real.id)->host, address) << kind;
        EXPECT_EQ(shown(real.id)->port, int(device.port())) << kind;
        if (!trust)
            continue;
        ASSERT_TRUE(waitUntil([&] {
            const QList<TrustedDevice> stored = storedTrusted();
            return stored.size() == 1 && stored.first().host == address &&
                   stored.first().port == int(device.port());
        }));
        EXPECT_EQ(storedTrusted().first().id, real.id);
        EXPECT_EQ(storedTrusted().first().publicKey, real.publicKey);
    }
}

// A device's avatar image is fetched once per version into "remote_avatars";
// a new version drops the cached path until its image has come.
TEST_F(DeviceRegistryTest, AvatarImagesAreCachedPerVersion)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    const QString image = side.path(u"peer-avatar.png"_s);
    writeFile(image, QByteArray("\x89PNG\r\n\x1a\nfirst", 13));
    DeviceIdentity identity = DeviceIdentity::create(u"peer"_s);
    identity.avatarImagePath = image;
    PeerService peer(identity);
    RemoteDevice device = sighting(identity.id, address, peer.port(), identity.publicKey);
    device.avatarImageVersion = identity.avatarImageVersion();
    remember(device);
    ASSERT_TRUE(waitUntil([&] { return shown(identity.id)->avatarImageCachePath.has_value(); }));
    const QString cached = *shown(identity.id)->avatarImageCachePath;
    EXPECT_TRUE(cached.startsWith(side.path(u"remote_avatars/"_s))) << cached.toStdString();
    EXPECT_EQ(readFile(cached), readFile(image));

    // The same version again keeps the cached path without fetching.
    side.clock->advance(3s);
    remember(device);
    EXPECT_EQ(shown(identity.id)->avatarImageCachePath, cached);

    device.avatarImageVersion = u"another-version"_s;
    remember(device);
    EXPECT_FALSE(shown(identity.id)->avatarImageCachePath);
    ASSERT_TRUE(waitUntil([&] { return shown(identity.id)->avatarImageCachePath.has_value(); }));
    EXPECT_NE(*shown(identity.id)->avatarImageCachePath, cached);
}

TEST_F(DeviceRegistryTest, RefreshProbesTransientDevicesAndForgetsTheSilentOnes)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    PeerService answering(DeviceIdentity::create(u"answering"_s));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::AnyIPv4));
    const int closedPort = closed.serverPort();
    closed.close();

    RemoteDevice alive =
        sighting(answering.identity.id, address, answering.port(), answering.identity.publicKey);
    alive.discoverySource = u"bluetooth"_s;
    remember(alive);
    remember(sighting(u"gone"_s, address, closedPort));
    ASSERT_EQ(controller->devices().size(), 2);

    await(controller->refreshNearbyDevices());
    EXPECT_EQ(controller->statusText(), u"Nearby discovery refreshed");
    ASSERT_EQ(controller->devices().size(), 1);
    const RemoteDevice kept = controller->devices().first();
    EXPECT_EQ(kept.id, answering.identity.id);
    EXPECT_TRUE(kept.expiresWhenStale);
    EXPECT_EQ(kept.discoverySource, u"bluetooth");
}

// A call signal speaks for the device whose request carried it: when the
// registry knows that device with the same key, its observed address is used,
// not the one the signal declares.
TEST_F(DeviceRegistryTest, ASignalSenderIsTheKnownRecordWhenTheKeysAgree)
{
    RemoteDevice observed = sighting(u"caller"_s, u"10.1.1.20"_s, 4100);
    observed.expiresWhenStale = false;
    remember(observed);
    LanCallSignal signal;
    signal.senderDeviceId = u"caller"_s;
    signal.senderDeviceName = u"Caller"_s;
    signal.senderPlatform = u"linux"_s;
    signal.senderPublicKey = u"key-caller"_s;
    signal.senderEndpoint = u"10.9.9.9:9999"_s;
    EXPECT_EQ(Probe::deviceForSignalSender(*controller, signal)->host, u"10.1.1.20");

    signal.senderPublicKey = u"key-other"_s;
    const auto declared = Probe::deviceForSignalSender(*controller, signal);
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->host, u"10.9.9.9");
    EXPECT_EQ(declared->port, 9999);
    EXPECT_EQ(declared->version, 2);
    EXPECT_FALSE(declared->expiresWhenStale);
    // Remembering it changes nothing: the key is pinned.
    remember(*declared);
    EXPECT_EQ(shown(u"caller"_s)->host, u"10.1.1.20");

    signal.senderEndpoint.reset();
    EXPECT_FALSE(Probe::deviceForSignalSender(*controller, signal));
}

TEST_F(DeviceRegistryTest, OnlySocketErrorsTimeOutsAndDroppedConnectionsAreRecoverable)
{
    struct Case
    {
        std::function<void()> raise;
        bool recoverable;
    };
    const QUrl url(u"http://10.0.0.1:1/"_s);
    const QList<Case> cases{
        {[&] { throw PeerConnectionError(u"Connection refused"_s, url); }, true},
        {[&] {
             throw PeerConnectionError(u"timed out"_s, url,
                                       PeerConnectionError::Reason::connectTimeout);
         },
         true},
        {[&] { throw PeerConnectionError(u"big"_s, url, PeerConnectionError::Reason::tooLarge); },
         false},
        {[] { throw TimeoutError(); }, true},
        {[] { throw HttpStatusError(u"Message"_s, 502, u"Connection Reset by peer"_s); }, true},
        {[] { throw HttpStatusError(u"Message"_s, 500, u"database locked"_s); }, false},
        {[] { throw FormatError(u"connection refused"_s); }, false},
        {[] { throw StateError(u"This device is blocked."_s); }, false},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        try {
            cases[i].raise();
        } catch (const std::exception &error) {
            EXPECT_EQ(Probe::isRecoverableEndpointFailure(error), cases[i].recoverable)
                << "case " << i;
        }
    }
}

// Once this run has seen a device with a key, a request in that device's name
// must prove the key, though the user never trusted it.
TEST_F(DeviceRegistryTest, RequestsInASeenDevicesNameMustProveItsKey)
{
    const DeviceIdentity peer = DeviceIdentity::create(u"peer"_s);
    const QUrl messageUrl(u"http://127.0.0.1:%1/message"_s.arg(*controller->localPort()));
    auto plainMessageFrom = [&](const QString &id) {
        Json sender{{"id", id}, {"name", "Peer"}, {"platform", "linux"}, {"version", 1}};
        return postJsonTo(messageUrl, Json{{"sender", sender}, {"content", "hi"}});
    };
    // Unknown ids may still talk in plain.
    EXPECT_EQ(plainMessageFrom(u"stranger"_s).status, 200);

    remember(sighting(peer.id, u"10.1.1.20"_s, 4100, peer.publicKey));
    const auto forged = plainMessageFrom(peer.id);
    EXPECT_EQ(forged.status, 400);
    EXPECT_EQ(forged.body, (Json{{"error", "encryption_required"}}));
    EXPECT_TRUE(controller->trustedDevices().isEmpty());
}

// Sightings from one address, then from many: one address holds a few places,
// all unknown devices together a bounded number, and the devices the person
// knows (trusted, or in a conversation) keep theirs. Later a newcomer takes
// the place of a device unheard for a while, never of one heard just now.
TEST_F(DeviceRegistryTest, ASightingFloodFillsABoundedListWhereKnownDevicesKeepTheirPlaces)
{
    remember(sighting(u"trusted"_s, u"10.1.1.20"_s));
    await(controller->trustDevice(*shown(u"trusted"_s)));
    remember(sighting(u"talker"_s, u"10.1.1.21"_s));
    Probe::rememberMessage(*controller, incoming(u"talker"_s, u"hi"_s));
    const auto listed = [&](const QString &prefix) {
        const QList<RemoteDevice> devices = controller->devices();
        return std::count_if(devices.cbegin(), devices.cend(),
                             [&](const RemoteDevice &d) { return d.id.startsWith(prefix); });
    };
    const auto flood = [&](const QString &prefix, int count, auto hostOf) {
        for (int i = 0; i < count; ++i)
            remember(sighting(prefix + QString::number(i), hostOf(i)));
    };

    flood(u"one-"_s, 100, [](int) { return u"10.2.0.1"_s; });
    EXPECT_EQ(listed(u"one-"_s), DeviceRegistry::unknownDevicesPerAddress);
    flood(u"many-"_s, 600, [](int i) { return u"10.3.%1.%2"_s.arg(i / 200).arg(i % 200); });
    EXPECT_EQ(listed(u"one-"_s) + listed(u"many-"_s), DeviceRegistry::unknownDeviceLimit);
    EXPECT_TRUE(shown(u"trusted"_s));
    EXPECT_TRUE(shown(u"talker"_s));

    side.clock->advance(DeviceRegistry::minimumStay + 1s);
    remember(sighting(u"one-0"_s, u"10.2.0.1"_s));
    flood(u"late-"_s, 300, [](int i) { return u"10.4.%1.%2"_s.arg(i / 200).arg(i % 200); });
    EXPECT_EQ(listed(u"late-"_s), DeviceRegistry::unknownDeviceLimit - 1);
    EXPECT_TRUE(shown(u"one-0"_s));
    EXPECT_TRUE(shown(u"trusted"_s));
    EXPECT_TRUE(shown(u"talker"_s));
}

// Devices nobody here knows leave the list once they are no longer heard,
// however they were first heard of (a request makes a lasting record, an
// announcement a transient one), and come back when heard again. The devices
// the person knows stay: trusted, in a conversation, reached by the address
// the person gave. A device at a table is heard through its game frames.
TEST_F(DeviceRegistryTest, StrangersLeaveTheListOnceNoLongerHeard)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    const auto lasting = [&](const QString &id, const QString &key = {}) {
        RemoteDevice device = sighting(id, u"10.1.1.20"_s, 4100, key);
        device.expiresWhenStale = false;
        return device;
    };
    remember(lasting(u"stranger"_s));
    remember(sighting(u"announced"_s));
    remember(lasting(u"talker"_s));
    Probe::rememberMessage(*controller, incoming(u"talker"_s, u"hi"_s));
    remember(lasting(u"trusted"_s));
    await(controller->trustDevice(*shown(u"trusted"_s)));
    PeerService reached(DeviceIdentity::create(u"reached"_s));
    await(controller->connectManually(address + u':' + QString::number(reached.port())));
    const DeviceIdentity player = DeviceIdentity::create(u"player"_s);
    remember(lasting(player.id, player.publicKey));
    const auto frameFromPlayer = [&] {
        TransferClient client;
        await(client.sendGameFrame(LanGame::werewolf, deviceOf(*controller, address),
                                   Json{{"type", "noise"}}, player, u"10.1.1.20:4100"_s,
                                   player.instanceId));
    };
    const auto listed = [&] {
        QStringList ids;
        for (const RemoteDevice &device : controller->devices())
            ids.append(device.id);
        ids.sort();
        return ids.join(u' ').toStdString();
    };

    side.clock->advance(TransferAppController::staleDeviceAge - 15s);
    frameFromPlayer();
    side.clock->advance(20s);
    QStringList stayed{u"talker"_s, u"trusted"_s, reached.identity.id, player.id};
    stayed.sort();
    EXPECT_EQ(listed(), stayed.join(u' ').toStdString());
    side.clock->advance(30s);
    EXPECT_FALSE(shown(player.id));
    EXPECT_TRUE(shown(reached.identity.id));

    remember(lasting(u"stranger"_s));
    EXPECT_TRUE(shown(u"stranger"_s));
}

// Sightings that would move a known device to one endpoint after another
// each wait for the device there to answer; however many endpoints they
// name, only a few questions per device are out at once, and a bounded
// number for all devices together.
TEST_F(DeviceRegistryTest, SightingsMovingKnownDevicesAskAFewEndpointsAtOnce)
{
    const DeviceIdentity friendly = DeviceIdentity::create(u"friend"_s);
    remember(sighting(friendly.id, u"10.1.1.20"_s, 4100, friendly.publicKey));
    await(controller->trustDevice(*shown(friendly.id)));
    for (int port = 5000; port < 5100; ++port)
        remember(sighting(friendly.id, u"10.1.1.21"_s, port, friendly.publicKey));
    EXPECT_EQ(Probe::proofsInFlight(*controller),
              TransferAppController::maxEndpointProofsPerDevice);
    EXPECT_EQ(shown(friendly.id)->host, u"10.1.1.20");

    for (int device = 0; device < 20; ++device) {
        const QString id = u"seated-"_s + QString::number(device);
        remember(sighting(id, u"10.1.2.%1"_s.arg(device), 4100));
        for (int port = 5000; port < 5010; ++port)
            remember(sighting(id, u"10.1.1.21"_s, port));
        EXPECT_EQ(shown(id)->host, u"10.1.2.%1"_s.arg(device));
    }
    EXPECT_EQ(Probe::proofsInFlight(*controller), TransferAppController::maxEndpointProofs);
}

// Game frames to an endpoint that takes connections and never answers: the
// calls back off (none goes out before its delay), end after a few failures
// (the unknown devices there leave the list, a known one stays), and the
// ended endpoint is tried again only after a rest.
TEST_F(DeviceRegistryTest, GameCallsToAnEndpointThatNeverAnswersBackOffAndEnd)
{
    const QString address = machineAddress();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::AnyIPv4));
    int connections = 0;
    QObject::connect(&mute, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = mute.nextPendingConnection()) {
            ++connections;
            socket->abort();
            socket->deleteLater();
        }
    });
    const DeviceIdentity stranger = DeviceIdentity::create(u"stranger"_s);
    const DeviceIdentity friendly = DeviceIdentity::create(u"friend"_s);
    remember(sighting(stranger.id, address, mute.serverPort(), stranger.publicKey));
    remember(sighting(friendly.id, address, mute.serverPort(), friendly.publicKey));
    Probe::rememberMessage(*controller, incoming(friendly.id, u"hi"_s));
    const RemoteDevice target = *shown(stranger.id);
    // Answers whether the call went out (a connection was taken) and failed.
    const auto call = [&] {
        const int before = connections;
        bool failed = false;
        try {
            await(controller->sendGameFrame(LanGame::drawingTelephone, target, Json::object()));
        } catch (const std::exception &) {
            failed = true;
        }
        EXPECT_TRUE(failed);
        return connections > before;
    };

    auto delay = EndpointBackoff::firstDelay;
    for (int failure = 1; failure < EndpointBackoff::failuresToEnd; ++failure) {
        EXPECT_TRUE(call()) << "failure " << failure;
        EXPECT_FALSE(call()) << "failure " << failure;
        side.clock->advance(delay);
        delay *= 2;
    }
    EXPECT_TRUE(call());
    EXPECT_FALSE(shown(stranger.id));
    EXPECT_TRUE(shown(friendly.id));
    side.clock->advance(EndpointBackoff::restAfterEnd - 1ms);
    EXPECT_FALSE(call());
    side.clock->advance(1ms);
    EXPECT_TRUE(call());
}
