/*
 * Checks the peer records and the hotspot credentials one of them can carry. Several tests start
 * from one filled-in RemoteDevice, change or convert it, and compare single fields or exact JSON
 * bytes. A RemoteDevice becomes a TrustedDevice through fromRemoteDevice, is refreshed through
 * updateFromRemoteDevice, and the trusted form goes through toJson and fromJson. Where a record
 * falls back to the current time, the test reads the clock first and asserts that the result is
 * not earlier, so no fake clock is needed.
 */
#include "domain/core/remote_device.h"
#include "domain/core/trusted_device.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using vantrel::test::parse;

namespace {

// The avatar, group and hotspot fields are filled so that a copy which wrongly drops or keeps one
// is noticed. Scheme is left at its default, which is where the "http" in the JSON round trip
// comes from. Times are in UTC, so the expected text does not depend on the machine's time zone.
RemoteDevice sampleDevice()
{
    RemoteDevice device;
    device.id = u"0123456789abcdef0123456789abcdef"_s;
    device.name = u"Laptop"_s;
    device.platform = u"linux"_s;
    device.host = u"192.168.1.20"_s;
    device.port = 40123;
    device.publicKey = u"pub"_s;
    device.lastSeenAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    device.avatarEmoji = u"🐱"_s;
    device.avatarImageVersion = u"v1"_s;
    device.avatarImageCachePath = u"/cache/a.png"_s;
    device.faceToFaceGroupCode = u"0042"_s;
    device.faceToFaceGroupSessionId = u"ftf-0011223344556677"_s;
    device.faceToFaceGroupName = u"Team"_s;
    device.faceToFaceGroupExpiresAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    device.temporaryHotspot = LocalOnlyHotspotSession{u"net"_s, u"secret"_s};
    return device;
}

} // namespace

TEST(RemoteDevice, NewRecordHasTheDocumentedFallbacks)
{
    // Has to be read before the record is constructed, because lastSeenAt defaults to the time of
    // construction. Greater-or-equal allows both readings to fall in the same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    const RemoteDevice device;
    EXPECT_EQ(device.platform, u"unknown"_s);
    EXPECT_EQ(device.port, 0);
    EXPECT_EQ(device.version, 1);
    EXPECT_EQ(device.avatarEmoji, u"👤"_s);
    EXPECT_EQ(device.scheme, u"http"_s);
    EXPECT_EQ(device.discoverySource, u"lan"_s);
    EXPECT_FALSE(device.expiresWhenStale);
    EXPECT_GE(device.lastSeenAt, before);
    EXPECT_FALSE(device.temporaryHotspot.has_value());
}

TEST(RemoteDevice, UriJoinsSchemeHostPortAndPath)
{
    struct Case
    {
        QString scheme, host;
        int port;
        QString path, expected;
    };
    // A bare IPv6 host gains brackets, since its colons would otherwise run into the port, while a
    // host that already has brackets must not get a second pair. Port 80 stays in the text
    // although it is the default for http.
    const Case cases[] = {
        {u"http"_s, u"192.168.1.20"_s, 40123, u"/transfer/offer"_s,
         u"http://192.168.1.20:40123/transfer/offer"_s},
        {u"http"_s, u"fe80::1"_s, 8080, u"/transfer/status/abc"_s,
         u"http://[fe80::1]:8080/transfer/status/abc"_s},
        {u"http"_s, u"[::1]"_s, 8080, u"/identity"_s, u"http://[::1]:8080/identity"_s},
        {u"http"_s, u"laptop.local"_s, 80, u"/message"_s, u"http://laptop.local:80/message"_s},
    };
    for (const Case &c : cases) {
        RemoteDevice device;
        device.scheme = c.scheme;
        device.host = c.host;
        device.port = c.port;
        EXPECT_EQ(device.uri(c.path).toString(), c.expected) << c.host.toStdString();
    }
}

TEST(RemoteDevice, CopyWithClearFlagsWinOverGivenValues)
{
    const RemoteDevice device = sampleDevice();

    // The new code 9999 and the new hotspot are both given, yet the clear flag wins. It empties
    // the four group fields and the hotspot together, so no half-cleared group remains.
    const RemoteDevice noGroup =
        device.copyWith({.faceToFaceGroupCode = u"9999"_s,
                         .temporaryHotspot = LocalOnlyHotspotSession{u"x"_s},
                         .clearFaceToFaceGroup = true});
    EXPECT_FALSE(noGroup.faceToFaceGroupCode);
    EXPECT_FALSE(noGroup.faceToFaceGroupSessionId);
    EXPECT_FALSE(noGroup.faceToFaceGroupName);
    EXPECT_FALSE(noGroup.faceToFaceGroupExpiresAt);
    EXPECT_FALSE(noGroup.temporaryHotspot);
    EXPECT_EQ(noGroup.avatarImageVersion, device.avatarImageVersion);

    // Clearing the cache drops only the local path; the version v1 stays. Clearing the image, as
    // below, drops both, even when a new path is passed in the same call.
    const RemoteDevice noCache = device.copyWith({.clearAvatarImageCache = true});
    EXPECT_EQ(noCache.avatarImageVersion, u"v1"_s);
    EXPECT_FALSE(noCache.avatarImageCachePath);

    const RemoteDevice noAvatar =
        device.copyWith({.avatarImageCachePath = u"/other.png"_s, .clearAvatarImage = true});
    EXPECT_FALSE(noAvatar.avatarImageVersion);
    EXPECT_FALSE(noAvatar.avatarImageCachePath);
}

TEST(RemoteDevice, CopyWithReplacesOnlyTheGivenFields)
{
    const RemoteDevice device = sampleDevice();
    EXPECT_EQ(device.copyWith({}), device);

    // Designated initialisers must follow the declaration order of the members, so a field added
    // here has to go in its declared place.
    const RemoteDevice copy = device.copyWith({.avatarImageCachePath = u"/new.png"_s,
                                               .discoverySource = u"nearby"_s,
                                               .expiresWhenStale = true,
                                               .faceToFaceGroupName = u"Other"_s});
    EXPECT_EQ(copy.avatarImageCachePath, u"/new.png"_s);
    EXPECT_EQ(copy.discoverySource, u"nearby"_s);
    EXPECT_TRUE(copy.expiresWhenStale);
    EXPECT_EQ(copy.faceToFaceGroupName, u"Other"_s);
    // Changing the group name alone leaves its code and hotspot in place; the group fields are
    // replaced one by one and cleared as a set.
    EXPECT_EQ(copy.faceToFaceGroupCode, device.faceToFaceGroupCode);
    EXPECT_EQ(copy.temporaryHotspot, device.temporaryHotspot);
    EXPECT_EQ(copy.host, device.host);
}

TEST(LocalOnlyHotspotSession, JsonHasExactlyTheThreeCredentialKeys)
{
    // The fourth member is set on purpose: it must not reach the JSON. The comparison is on bytes,
    // so key order counts too.
    const LocalOnlyHotspotSession session{u"net"_s, u"pw"_s, u"WPA2"_s, u"shown to the user"_s};
    EXPECT_EQ(compactJson(session.toJson()),
              QByteArray(R"({"ssid":"net","password":"pw","securityType":"WPA2"})"));
    EXPECT_EQ(LocalOnlyHotspotSession{}.securityType, u"WPA2"_s);
}

TEST(TrustedDevice, ReaderFillsMissingAndNullKeys)
{
    const QDateTime before = QDateTime::currentDateTime();
    // An absent key and an explicit null must give the same fallbacks; the second text sets to
    // null each key that the first leaves out.
    for (const char *text :
         {R"({"id":"d1","publicKey":"k"})",
          R"({"id":"d1","publicKey":"k","name":null,"platform":null,"avatarEmoji":null,
                                 "host":null,"port":null,"scheme":null,"firstTrustedAt":null,"lastSeenAt":null})"}) {
        const TrustedDevice device = TrustedDevice::fromJson(parse(text));
        EXPECT_EQ(device.id, u"d1"_s);
        EXPECT_EQ(device.publicKey, u"k"_s);
        EXPECT_EQ(device.name, u"Device"_s);
        EXPECT_EQ(device.platform, u"unknown"_s);
        EXPECT_EQ(device.avatarEmoji, u"👤"_s);
        EXPECT_EQ(device.host, QString());
        EXPECT_EQ(device.port, 0);
        EXPECT_EQ(device.scheme, u"http"_s);
        EXPECT_GE(device.firstTrustedAt, before);
        // Exact equality holds only if lastSeenAt falls back to the firstTrustedAt already chosen,
        // not to a second clock reading that could be a millisecond later.
        EXPECT_EQ(device.lastSeenAt, device.firstTrustedAt);
    }
}

TEST(TrustedDevice, UnreadableDatesCountAsMissing)
{
    const QDateTime first(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The three endings are no key, text that is no date, and a number. Each falls back to the
    // first trusted time, so a bad date does not cost the user the whole record.
    for (const char *lastSeen : {"", R"(,"lastSeenAt":"yesterday")", R"(,"lastSeenAt":17)"}) {
        const std::string text =
            std::string(R"({"id":"d1","firstTrustedAt":"2023-01-02T03:04:05Z")") + lastSeen + "}";
        const TrustedDevice device = TrustedDevice::fromJson(parseJson(text));
        EXPECT_EQ(device.firstTrustedAt, first) << text;
        EXPECT_EQ(device.lastSeenAt, first) << text;
    }
    // With firstTrustedAt itself unreadable there is nothing to copy from, and the result must
    // still be a valid time.
    const TrustedDevice noFirst = TrustedDevice::fromJson(parse(R"({"firstTrustedAt":[1]})"));
    EXPECT_TRUE(noFirst.firstTrustedAt.isValid());
}

TEST(TrustedDevice, ValueOfTheWrongKindFailsTheRead)
{
    // Unlike dates, these fields are strict: a present value of the wrong JSON type throws instead
    // of taking the fallback. Port 80.0 fails because it is written as a fraction, and the last
    // text fails because the top level is an array.
    for (const char *text : {R"({"id":5})", R"({"name":7})", R"({"port":"80"})", R"({"port":80.0})",
                             R"({"scheme":false})", R"({"host":{}})", R"([])"}) {
        EXPECT_THROW(TrustedDevice::fromJson(parse(text)), FormatError) << text;
    }
}

TEST(TrustedDevice, JsonRoundTripKeepsTheTenKeysInOrder)
{
    TrustedDevice device = TrustedDevice::fromRemoteDevice(sampleDevice());
    // Replaces the current time set by the conversion, which could not be compared with fixed
    // text. The 678 ms show that milliseconds survive; a whole second is written as .000.
    device.firstTrustedAt = QDateTime(QDate(2023, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    const Json json = device.toJson();
    EXPECT_EQ(
        compactJson(json),
        QByteArray(R"({"id":"0123456789abcdef0123456789abcdef","name":"Laptop","platform":"linux",)"
                   R"("publicKey":"pub","firstTrustedAt":"2023-01-02T03:04:05.678Z",)"
                   R"("lastSeenAt":"2024-05-01T08:30:00.000Z","avatarEmoji":"🐱",)"
                   R"("host":"192.168.1.20","port":40123,"scheme":"http"})"));
    EXPECT_EQ(TrustedDevice::fromJson(json), device);
}

TEST(TrustedDevice, FromAndUpdateFromRemoteDevice)
{
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime trustedAt(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    RemoteDevice device = sampleDevice();
    // An explicit first time wins over trustedAt, trustedAt is used when the first is empty, and
    // the clock is used when neither is given.
    EXPECT_EQ(TrustedDevice::fromRemoteDevice(device, first, trustedAt).firstTrustedAt, first);
    EXPECT_EQ(TrustedDevice::fromRemoteDevice(device, std::nullopt, trustedAt).firstTrustedAt,
              trustedAt);
    const QDateTime before = QDateTime::currentDateTime();
    EXPECT_GE(TrustedDevice::fromRemoteDevice(device).firstTrustedAt, before);

    // Taken before the device is edited, so the update below has old values to replace. Only
    // firstTrustedAt must outlive the update.
    const TrustedDevice trusted = TrustedDevice::fromRemoteDevice(device, first);
    device.host = u"10.0.0.7"_s;
    device.port = 5000;
    device.scheme = u"offline-nearby"_s;
    device.name = u"Renamed"_s;
    device.lastSeenAt = QDateTime(QDate(2025, 2, 3), QTime(4, 5), Qt::UTC);
    const TrustedDevice updated = trusted.updateFromRemoteDevice(device);
    EXPECT_EQ(updated.firstTrustedAt, first);
    EXPECT_EQ(updated.lastSeenAt, device.lastSeenAt);
    EXPECT_EQ(updated.host, u"10.0.0.7"_s);
    EXPECT_EQ(updated.port, 5000);
    EXPECT_EQ(updated.scheme, u"offline-nearby"_s);
    EXPECT_EQ(updated.name, u"Renamed"_s);
}
