/*
 * Checks the decisions of LAN discovery without starting the service or using a network. A group
 * of static functions is covered: writing and reading the broadcast datagram, telling own
 * announcements from foreign ones, and choosing a host address. Sender address and time are passed
 * in, so the results are exact, and tables of cases mark the limits. The last test builds a
 * service around a clock it can move, to see a group advertisement run out.
 */
#include "infrastructure/discovery/mdns_discovery_service.h"

#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Used by each decode. The device's host and its time of last sighting come from these two and not
// from the datagram.
const QHostAddress sender(u"192.168.1.20"_s);
const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// The values all differ, so a mix-up of two fields when writing or reading would show.
DeviceIdentity localIdentity()
{
    DeviceIdentity identity;
    identity.id = u"local-id"_s;
    identity.name = u"Desk"_s;
    identity.platform = u"linux"_s;
    identity.publicKey = u"local-key"_s;
    identity.signingPublicKey = u"local-signing"_s;
    identity.instanceId = u"run-1"_s;
    return identity;
}

std::optional<RemoteDevice> decode(const QByteArray &datagram)
{
    return MdnsDiscoveryService::decodeBroadcastAnnouncement(datagram, sender, now);
}

} // namespace

// Writes an announcement, checks its raw form and reads it back.
TEST(MdnsDiscoveryService, BroadcastAnnouncementRoundTrips)
{
    const FaceToFaceGroupAdvertisement advertisement{u"ftf-1"_s, u"Picnic"_s, u"0420"_s,
                                                     now.addSecs(300)};
    // The run is passed with blanks around it to show that the writer trims it.
    const QByteArray datagram = MdnsDiscoveryService::encodeBroadcastAnnouncement(
        localIdentity(), 40123, u" run-1 "_s, advertisement);
    // None of the values used here contains a space, so this proves two things at once: the JSON
    // is compact and the run has been trimmed.
    EXPECT_FALSE(datagram.contains(' '));
    const Json json = parseJson(datagram);
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    // Compared as a list, so the order of the keys is fixed as well as their names. A new field
    // has to be added here in its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"protocol", "kind", "id", "name", "platform",
                                              "avatarEmoji", "publicKey", "signingPublicKey",
                                              "instanceId", "faceToFaceGroupCode",
                                              "faceToFaceGroupSessionId", "faceToFaceGroupName",
                                              "faceToFaceGroupExpiresAt", "version", "port"}));

    const auto device = decode(datagram);
    ASSERT_TRUE(device);
    EXPECT_EQ(device->id, u"local-id"_s);
    // The datagram has no field for an address; this is the sender's.
    EXPECT_EQ(device->host, u"192.168.1.20"_s);
    EXPECT_EQ(device->port, 40123);
    // The writer states version 2. A datagram without a version reads as 1, as the next test
    // shows.
    EXPECT_EQ(device->version, 2);
    EXPECT_EQ(device->instanceId, u"run-1"_s);
    EXPECT_EQ(device->signingPublicKey, u"local-signing"_s);
    EXPECT_EQ(device->faceToFaceGroupCode, u"0420"_s);
    EXPECT_EQ(device->faceToFaceGroupExpiresAt, advertisement.expiresAt);
    EXPECT_EQ(device->lastSeenAt, now);
    EXPECT_TRUE(device->expiresWhenStale);
    EXPECT_EQ(device->discoverySource, u"lan"_s);
}

TEST(MdnsDiscoveryService, BroadcastReaderTakesOnlyWellFormedAnnouncements)
{
    // The fields that each announcement needs, apart from the port, so that each case can add its
    // own or leave it out. The braces are missing because with() adds them.
    const QByteArray base =
        R"("protocol":"vantrel","kind":"announcement","id":"a","name":"n","platform":"p")";
    const auto with = [&](const char *rest) -> QByteArray { return "{" + base + "," + rest + "}"; };
    struct Case
    {
        const char *what;
        QByteArray datagram;
        bool decoded;
        // Runs only for a device that was decoded; cases without further checks leave it empty.
        std::function<void(const RemoteDevice &)> check = {};
    };
    // The port is strict: it must be a JSON integer from 1 to 65535, so "80", 80.0, 0, -1 and
    // 65536 reject the datagram, and 65535 passes. A wrong type in name or avatarEmoji also
    // rejects it. Version and the group fields are lenient: a bad value there falls back to a
    // default or to nothing, and the device is still found.
    const std::vector<Case> cases{
        {"plain", with(R"("port":80)"), true,
         [](const RemoteDevice &d) {
             EXPECT_EQ(d.version, 1);
             EXPECT_EQ(d.avatarEmoji, u"👤"_s);
             EXPECT_EQ(d.publicKey, QString());
             EXPECT_FALSE(d.faceToFaceGroupCode);
         }},
        {"port as text", with(R"("port":"80")"), false},
        {"port as real", with(R"("port":80.0)"), false},
        {"port 0", with(R"("port":0)"), false},
        {"port 65536", with(R"("port":65536)"), false},
        {"port -1", with(R"("port":-1)"), false},
        {"port 65535", with(R"("port":65535)"), true},
        {"no port", "{" + base + "}", false},
        {"version as text", with(R"("port":1,"version":"2")"), true,
         [](const RemoteDevice &d) { EXPECT_EQ(d.version, 1); }},
        {"code as number", with(R"("port":1,"faceToFaceGroupCode":1234)"), true,
         [](const RemoteDevice &d) { EXPECT_EQ(d.faceToFaceGroupCode, u"1234"_s); }},
        {"three-digit code", with(R"("port":1,"faceToFaceGroupCode":123)"), true,
         [](const RemoteDevice &d) { EXPECT_FALSE(d.faceToFaceGroupCode); }},
        {"blank names and bad expiry",
         with(
             R"("port":1,"faceToFaceGroupName":"  ","faceToFaceGroupSessionId":" s ","faceToFaceGroupExpiresAt":"soon")"),
         true,
         [](const RemoteDevice &d) {
             // A blank name counts as none, " s " is trimmed to "s", and an unreadable expiry is
             // dropped without losing the device.
             EXPECT_FALSE(d.faceToFaceGroupName);
             EXPECT_EQ(d.faceToFaceGroupSessionId, u"s"_s);
             EXPECT_FALSE(d.faceToFaceGroupExpiresAt);
         }},
        {"instance id kept as sent", with(R"("port":1,"instanceId":" r ")"), true,
         [](const RemoteDevice &d) { EXPECT_EQ(d.instanceId, u" r "_s); }},
        {"name as number",
         R"({"protocol":"vantrel","kind":"announcement","id":"a","name":5,"platform":"p","port":1})",
         false},
        {"emoji as number", with(R"("port":1,"avatarEmoji":5)"), false},
        {"other protocol",
         R"({"protocol":"other","kind":"announcement","id":"a","name":"n","platform":"p","port":1})",
         false},
        {"other kind",
         R"({"protocol":"vantrel","kind":"query","id":"a","name":"n","platform":"p","port":1})",
         false},
        {"array", "[1,2]", false},
        {"not JSON", "\xFF\xFE garbage", false},
        {"empty", "", false},
    };
    for (const auto &c : cases) {
        const auto device = decode(c.datagram);
        EXPECT_EQ(bool(device), c.decoded) << c.what;
        if (device && c.check) {
            // Adds the case's name to failures reported inside the check, which does not know
            // which case it belongs to.
            SCOPED_TRACE(c.what);
            c.check(*device);
        }
    }
}

// An announcement is this device's own when its run matches and, besides that, either the id or a
// non-empty public key does.
TEST(MdnsDiscoveryService, OwnAnnouncementNeedsIdentityAndThisRun)
{
    const DeviceIdentity identity = localIdentity();
    const auto device = [](QString id, QString key, std::optional<QString> instance) {
        RemoteDevice d;
        d.id = id;
        d.publicKey = key;
        d.instanceId = instance;
        return d;
    };
    struct Case
    {
        const char *what;
        RemoteDevice device;
        bool own;
    };
    // The run " run-1 " is trimmed before comparing. The right id with "run-2" or without a run is
    // another device, while a foreign id still counts as own when key and run both match. An empty
    // key matches nothing, and a matching run alone is not enough.
    const std::vector<Case> cases{
        {"this run", device(u"local-id"_s, u"k"_s, u" run-1 "_s), true},
        {"another run of this identity", device(u"local-id"_s, u"k"_s, u"run-2"_s), false},
        {"this identity without instance id", device(u"local-id"_s, u"k"_s, std::nullopt), false},
        {"other id, our key and run", device(u"other"_s, u"local-key"_s, u"run-1"_s), true},
        {"other id, empty key", device(u"other"_s, QString(), u"run-1"_s), false},
        {"other device", device(u"other"_s, u"k"_s, u"run-1"_s), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MdnsDiscoveryService::isOwnAnnouncement(c.device, identity), c.own) << c.what;

    // When this side's run is blank there is nothing to compare with, so even a matching id is not
    // taken for an own announcement.
    DeviceIdentity withoutRun = identity;
    withoutRun.instanceId = u"  "_s;
    EXPECT_FALSE(MdnsDiscoveryService::isOwnAnnouncement(device(u"local-id"_s, u"k"_s, u"run-1"_s),
                                                         withoutRun));
}

// The address a packet came from replaces the host the device record names, unless that address
// cannot be used to reach the device.
TEST(MdnsDiscoveryService, ObservedSourceAddressWinsOverTheARecord)
{
    RemoteDevice device;
    device.host = u"10.0.0.5"_s;
    const std::vector<std::pair<QString, QString>> cases{
        {u"192.168.1.20"_s, u"192.168.1.20"_s}, {u"127.0.0.1"_s, u"10.0.0.5"_s},
        {u"169.254.3.4"_s, u"10.0.0.5"_s},      {u"224.0.0.251"_s, u"10.0.0.5"_s},
        {u"8.8.4.4"_s, u"8.8.4.4"_s},
    };
    for (const auto &[source, host] : cases)
        EXPECT_EQ(MdnsDiscoveryService::deviceWithObservedHost(device, QHostAddress(source)).host,
                  host)
            << source.toStdString();
}

TEST(MdnsDiscoveryService, PreferredAddressFollowsInterfaceNamesAndPrivateRanges)
{
    using List = QList<NetworkInterfaceAddress>;
    // Builds a list entry from plain text, so that the table below stays readable.
    const auto entry = [](const char *name, const char *address) {
        return NetworkInterfaceAddress{QString::fromUtf8(name),
                                       QHostAddress(QString::fromUtf8(address))};
    };
    const std::vector<std::pair<List, QString>> cases{
        {{entry("vEthernet", "172.20.0.1"), entry("Ethernet", "192.168.1.4")}, u"192.168.1.4"_s},
        {{entry("vpn0", "100.64.0.2"), entry("Wi-Fi", "10.0.0.7")}, u"10.0.0.7"_s},
        {{entry("tun0", "8.8.8.8")}, u"8.8.8.8"_s},
        {{entry("lo", "127.0.0.1"), entry("docker0", "172.32.0.1"), entry("eth1", "172.31.0.9")},
         u"172.31.0.9"_s},
        {{entry("wlan0", "8.8.8.8"), entry("br-x", "192.168.5.5")}, u"192.168.5.5"_s},
        {{}, u"127.0.0.1"_s},
    };
    for (const auto &[list, expected] : cases)
        EXPECT_EQ(MdnsDiscoveryService::preferredIpv4Address(list).toString(), expected);
}

TEST(MdnsDiscoveryService, ExpiredAdvertisementStopsTravellingByItself)
{
    QDateTime clock = now;
    // The clock is captured by reference, so setting the variable moves the service's time without
    // waiting.
    MdnsDiscoveryService service(localIdentity(), 4000, {}, [&] { return clock; });
    service.updateFaceToFaceGroupAdvertisement(
        FaceToFaceGroupAdvertisement{u"s"_s, u"n"_s, u"1234"_s, now.addSecs(300)});
    EXPECT_TRUE(service.currentFaceToFaceGroupAdvertisement());
    // Exactly the expiry instant, which already counts as expired. No update is made in between:
    // asking for the advertisement is enough to find it gone.
    clock = now.addSecs(300);
    EXPECT_FALSE(service.currentFaceToFaceGroupAdvertisement());
}
