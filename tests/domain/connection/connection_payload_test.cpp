#include "domain/connection/connection_payload.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Qt returns an invalid QDateTime for a text it can't parse instead of failing, so a typo in a
// literal shows up only in the comparison that uses it.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

// The values are picked to break a careless encoder: "&" and "=" in the room key, a space in the
// room id, "+" and non-ASCII letters in the name. The room expires a day after the offer, which
// lets a test tell which of the two dates was used.
ConnectionOffer fullOffer()
{
    ConnectionOffer offer;
    offer.endpoint = u"192.168.1.5:40123"_s;
    offer.room = RemoteConnectionRoom{u"https://rooms.example/api"_s, u"room 7"_s, u"k&y=1"_s,
                                      utc(u"2030-01-02T03:04:05.000Z"_s)};
    offer.expiresAt = utc(u"2030-01-01T00:00:00.000Z"_s);
    offer.deviceId = u"dev-1"_s;
    offer.deviceName = u"Zoë's PC + 台式机"_s;
    offer.platform = u"linux"_s;
    offer.publicKey = u"pk_-abc"_s;
    offer.signingPublicKey = u"spk"_s;
    // This character lies outside the 16-bit range and takes a surrogate pair in a QString, so the
    // round trips also cover that case.
    offer.avatarEmoji = QString::fromUtf16(u"\U0001F98A");
    offer.avatarImageVersion = u"v1"_s;
    // The padding is deliberate. Both the link and the JSON form bring it back as "inst", so tests
    // that compare whole offers must adjust this field first.
    offer.instanceId = u"  inst  "_s;
    offer.version = 2;
    return offer;
}

} // namespace

TEST(ConnectionPayload, WritesTheConnectLinkWithItsParametersInOrder)
{
    // The offer has no expiry of its own, so the link's expiresAt comes from the room. The missing
    // room key and the blank instance id leave no parameter behind. Spaces turn into "+", while
    // ":" and "/" turn into %3A and %2F.
    ConnectionOffer offer;
    offer.endpoint = u"10.0.0.2:5000"_s;
    offer.room = RemoteConnectionRoom{u"http://r.example"_s, u"a b"_s, std::nullopt,
                                      utc(u"2030-01-02T03:04:05.000Z"_s)};
    offer.deviceName = u"My PC/1"_s;
    offer.instanceId = u"  "_s;
    offer.version = 2;
    EXPECT_EQ(
        ConnectionPayload::encodeOffer(offer),
        u"vantrel://connect?v=2&endpoint=10.0.0.2%3A5000&roomServer=http%3A%2F%2Fr.example"
        "&roomId=a+b&expiresAt=2030-01-02T03%3A04%3A05.000Z&deviceName=My+PC%2F1&version=2"_s);
    // An endpoint link carries neither "v" nor "version", and a link without "version" reads back
    // as version 1.
    EXPECT_EQ(
        ConnectionPayload::encodeEndpoint(u"10.0.0.2:5000"_s, utc(u"2030-01-02T03:04:05.000Z"_s)),
        u"vantrel://connect?endpoint=10.0.0.2%3A5000&expiresAt=2030-01-02T03%3A04%3A05.000Z"_s);
}

TEST(ConnectionPayload, RoundTripKeepsEveryField)
{
    const ConnectionOffer offer = fullOffer();
    const auto decoded = ConnectionPayload::decodeOffer(ConnectionPayload::encodeOffer(offer));
    ASSERT_TRUE(decoded);
    ConnectionOffer expected = offer;
    expected.instanceId = u"inst"_s;
    // One "expiresAt" parameter carries the offer's expiry and the room's.
    expected.room->expiresAt = offer.expiresAt;
    EXPECT_EQ(*decoded, expected);

    // With the offer's own expiry gone, the room's date (2 January) is written and then read into
    // both places, so the room now survives unchanged. A name of spaces and a null image version
    // both come back as absent, not as empty text.
    ConnectionOffer blanks = offer;
    blanks.deviceName = u"  "_s;
    blanks.avatarImageVersion = QString();
    blanks.expiresAt.reset();
    const auto reread = ConnectionPayload::decodeOffer(ConnectionPayload::encodeOffer(blanks));
    ASSERT_TRUE(reread);
    EXPECT_FALSE(reread->deviceName);
    EXPECT_FALSE(reread->avatarImageVersion);
    EXPECT_EQ(reread->expiresAt, offer.room->expiresAt);
    EXPECT_EQ(reread->room, offer.room);

    // Comparing the whole struct shows that decoding adds no field that wasn't set. An empty
    // result would fail too, since an empty optional never equals a value.
    ConnectionOffer endpointOnly;
    endpointOnly.endpoint = u"[fe80::1]:40123"_s;
    endpointOnly.version = 1;
    EXPECT_EQ(ConnectionPayload::decodeOffer(ConnectionPayload::encodeOffer(endpointOnly)),
              endpointOnly);
}

TEST(ConnectionPayload, LocalOfferCarriesTheIdentityAndExpiresIn900Seconds)
{
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    identity.name = u"Desk"_s;
    // Taken before encoding, so the measured lifetime can't come out shorter through elapsed time.
    // secsTo drops fractions: if encoding happens 1.5 seconds later, the difference of 901.5
    // counts as 901 and still passes.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const auto offer = ConnectionPayload::decodeOffer(
        ConnectionPayload::encodeLocalOffer(u"10.0.0.9:4000"_s, identity, u"run-1"_s));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->endpoint, u"10.0.0.9:4000"_s);
    EXPECT_EQ(offer->deviceId, identity.id);
    EXPECT_EQ(offer->deviceName, u"Desk"_s);
    EXPECT_EQ(offer->publicKey, identity.publicKey);
    EXPECT_EQ(offer->signingPublicKey, identity.signingPublicKey);
    EXPECT_EQ(offer->avatarEmoji, identity.avatarEmoji);
    EXPECT_EQ(offer->instanceId, u"run-1"_s);
    EXPECT_EQ(offer->version, 2);
    EXPECT_FALSE(offer->room);
    ASSERT_TRUE(offer->expiresAt);
    EXPECT_GE(before.secsTo(*offer->expiresAt), 899);
    EXPECT_LE(before.secsTo(*offer->expiresAt), 901);
    EXPECT_FALSE(offer->isExpired());
    // The expiry instant itself already counts as expired; the limit is inclusive.
    EXPECT_TRUE(offer->isExpiredAt(offer->expiresAt->addSecs(0)));

    // An explicit expiry replaces the 900-second default, and its 10 milliseconds must survive the
    // link text.
    const QDateTime fixed = utc(u"2031-05-06T07:08:09.010Z"_s);
    EXPECT_EQ(ConnectionPayload::decodeOffer(
                  ConnectionPayload::encodeLocalOffer(u"h:1"_s, identity, u"i"_s, fixed))
                  ->expiresAt,
              fixed);
}

TEST(ConnectionPayload, ReadsEveryKindOfConnectionText)
{
    // An absent endpoint means the whole text must be refused, and the version is then not looked
    // at. The default of 2 is what bare endpoints and http URLs report; connect links state their
    // own expectation because they fall back to 1.
    struct Case
    {
        QString text;
        std::optional<QString> endpoint;
        int version = 2;
    };
    const std::optional<QString> none;
    // Outer spaces are trimmed, inner ones refuse the text. Ports run from 1 to 65535, and an http
    // URL must name its port, even 80. Scheme and host are lowercased, and path, query and
    // fragment dropped. In links, "endpoint" wins over "host" and "port" unless blank: "+++"
    // decodes to three spaces, so "h:2" is used. An unsupported "scheme" is ignored and a bare
    // IPv6 host gains brackets. "version=2.0" is no integer and gives 1. A repeated parameter, a
    // broken percent escape or bytes that aren't UTF-8 refuse the entire link.
    const Case cases[] = {
        // Bare endpoints.
        {u"192.168.1.5:40123"_s, u"192.168.1.5:40123"_s},
        {u"  localhost:40123 "_s, u"localhost:40123"_s},
        {u"[fe80::1]:40123"_s, u"[fe80::1]:40123"_s},
        {u"192.168.1.5"_s, none},
        {u"192.168.1.5 :40123"_s, none},
        {u"ftp://10.0.0.2:21"_s, none},
        {u""_s, none},
        {u"10.0.0.2:0"_s, none},
        {u"10.0.0.2:65536"_s, none},
        {u"10.0.0.2:65535"_s, u"10.0.0.2:65535"_s},
        // http URLs.
        {u"http://10.0.0.2:5000/path?q=1#f"_s, u"http://10.0.0.2:5000"_s},
        {u"HTTPS://Host.Example:8443"_s, u"https://host.example:8443"_s},
        {u"http://10.0.0.2/path"_s, none},
        {u"http://10.0.0.2:80/"_s, u"http://10.0.0.2:80"_s},
        {u"http://[::1]:5000/"_s, u"http://[::1]:5000"_s},
        {u"http://10.0.0.2:0/"_s, none},
        {u"http://10.0.0.2:99999/"_s, none},
        // Connect links.
        {u"vantrel://connect?host=10.0.0.2&port=5000&scheme=https"_s, u"https://10.0.0.2:5000"_s,
         1},
        {u"vantrel://connect?host=10.0.0.2&port=5000&scheme=ftp"_s, u"10.0.0.2:5000"_s, 1},
        {u"vantrel://connect?host=::1&port=5000"_s, u"[::1]:5000"_s, 1},
        {u"vantrel://connect?host=10.0.0.2&port=0"_s, none},
        {u"vantrel://connect?host=10.0.0.2&port=70000"_s, none},
        {u"vantrel://connect?host=10.0.0.2&port=-5"_s, none},
        {u"vantrel://connect?host=10.0.0.2"_s, none},
        {u"vantrel://connect?endpoint=10.0.0.2:5000"_s, u"10.0.0.2:5000"_s, 1},
        {u"vantrel://connect?endpoint=10.0.0.2:5000&version=2"_s, u"10.0.0.2:5000"_s, 2},
        {u"vantrel://connect?endpoint=10.0.0.2:5000&version=2.0"_s, u"10.0.0.2:5000"_s, 1},
        {u"VANTREL://CONNECT?endpoint=h%3A1&version=3"_s, u"h:1"_s, 3},
        {u"vantrel:connect?endpoint=h:1"_s, u"h:1"_s, 1},
        {u"vantrel://connect?endpoint=+++&host=h&port=2"_s, u"h:2"_s, 1},
        {u"vantrel://connect?endpoint=h:70000"_s, none},
        {u"vantrel://connect?deviceId=x"_s, none},
        {u"vantrel://connect?endpoint=h:1&endpoint=evil:2"_s, none},
        {u"vantrel://connect?endpoint=h:1&deviceName=a&deviceName=b"_s, none},
        {u"vantrel://connect?endpoint=h:1&deviceName=%E4%"_s, none},
        {u"vantrel://connect?endpoint=h:1&deviceName=%FF"_s, none},
        // Another host: its path is the endpoint.
        {u"vantrel://elsewhere/x"_s, u"/x"_s},
        {u"vantrel://elsewhere"_s, none},
        {u"vantrel://10.0.0.2:5000"_s, none},
    };
    for (const auto &c : cases) {
        // Every row fails at the same source lines, so the trace is what names the offending text.
        SCOPED_TRACE(c.text.toStdString());
        const auto offer = ConnectionPayload::decodeOffer(c.text);
        // Refused rows must leave here, because the ASSERT below would end the test at the first
        // of them.
        if (!c.endpoint) {
            EXPECT_FALSE(offer);
            continue;
        }
        ASSERT_TRUE(offer);
        // Both sides are optionals, so an offer that decoded without an endpoint fails here as
        // well.
        EXPECT_EQ(offer->endpoint, c.endpoint);
        EXPECT_EQ(offer->version, c.version);
    }
}

TEST(ConnectionPayload, ReadsRoomsCleanedFieldsAndRefusesOverlongTexts)
{
    // A room is enough without an endpoint. The key "+" decodes to one space and counts as absent,
    // the name loses its outer spaces but keeps the inner one, an unknown parameter is ignored,
    // and a date without milliseconds is accepted.
    const auto roomOnly = ConnectionPayload::decodeOffer(
        u"vantrel://connect?roomServer=https%3A%2F%2Fr.example&roomId=42&roomKey=+&expiresAt=2030-01-01T00%3A00%3A00Z"_s
        "&deviceName=+Desk+PC+&unknown=1"_s);
    ASSERT_TRUE(roomOnly);
    EXPECT_FALSE(roomOnly->endpoint);
    ASSERT_TRUE(roomOnly->room);
    EXPECT_EQ(roomOnly->room->serverUrl, u"https://r.example"_s);
    EXPECT_EQ(roomOnly->room->roomId, u"42"_s);
    EXPECT_FALSE(roomOnly->room->roomKey);
    EXPECT_EQ(roomOnly->room->expiresAt, utc(u"2030-01-01T00:00:00.000Z"_s));
    EXPECT_EQ(roomOnly->expiresAt, roomOnly->room->expiresAt);
    EXPECT_EQ(roomOnly->deviceName, u"Desk PC"_s);

    // An unreadable date costs only the expiry, not the offer, which then has no time limit from
    // this link.
    const auto badDate =
        ConnectionPayload::decodeOffer(u"vantrel://connect?endpoint=h:1&expiresAt=soon"_s);
    ASSERT_TRUE(badDate);
    EXPECT_FALSE(badDate->expiresAt);

    // The name alone uses up the limit, so the 42 characters of link in front of it push the text
    // over.
    const QString longName(ConnectionPayload::maxTextLength, u'a');
    EXPECT_FALSE(
        ConnectionPayload::decodeOffer(u"vantrel://connect?endpoint=h:1&deviceName="_s + longName));
}

TEST(ConnectionPayload, DecodeEndpointShortensHttpUrls)
{
    EXPECT_EQ(ConnectionPayload::decodeEndpoint(
                  u"vantrel://connect?endpoint=http%3A%2F%2F10.0.0.2%3A5000"_s),
              u"10.0.0.2:5000"_s);
    EXPECT_EQ(ConnectionPayload::decodeEndpoint(u"vantrel://connect?endpoint=10.0.0.2%3A5000"_s),
              u"10.0.0.2:5000"_s);
    EXPECT_EQ(ConnectionPayload::decodeEndpoint(u"https://[::1]:8443/x"_s), u"[::1]:8443"_s);
    // A room gives no address to return, so the result is empty.
    EXPECT_FALSE(ConnectionPayload::decodeEndpoint(u"vantrel://connect?roomServer=s&roomId=1"_s));
    EXPECT_FALSE(ConnectionPayload::decodeEndpoint(u"nothing"_s));
}

TEST(ConnectionOffer, ExpiresWithItselfElseWithItsRoom)
{
    // The steps build on one offer and their order matters. With no date it never expires, then
    // the room's date decides, one second past and exactly now. Finally the offer's own date, one
    // second ahead, overrides the room that has already run out.
    const QDateTime now = utc(u"2030-01-01T12:00:00.000Z"_s);
    ConnectionOffer offer;
    EXPECT_FALSE(offer.isExpiredAt(now));
    offer.room = RemoteConnectionRoom{u"s"_s, u"r"_s, std::nullopt, now.addSecs(-1)};
    EXPECT_TRUE(offer.isExpiredAt(now));
    offer.room->expiresAt = now;
    EXPECT_TRUE(offer.isExpiredAt(now));
    offer.expiresAt = now.addSecs(1);
    EXPECT_FALSE(offer.isExpiredAt(now));
}

TEST(ConnectionOffer, JsonFormRoundTripsAndChecksTypes)
{
    const ConnectionOffer offer = fullOffer();
    const Json json = offer.toJson();
    // Comparing the exact bytes fixes the key order as well as the values, and shows non-ASCII
    // text written as plain UTF-8 instead of escapes.
    EXPECT_EQ(
        compactJson(json),
        QByteArray(
            R"({"endpoint":"192.168.1.5:40123","room":{"serverUrl":"https://rooms.example/api",)"
            R"("id":"room 7","key":"k&y=1","expiresAt":"2030-01-02T03:04:05.000Z"},)"
            R"("expiresAt":"2030-01-01T00:00:00.000Z","deviceId":"dev-1",)"
            R"("deviceName":"Zoë's PC + 台式机","platform":"linux","publicKey":"pk_-abc",)"
            R"("signingPublicKey":"spk","avatarEmoji":"🦊","avatarImageVersion":"v1",)"
            R"("version":2,"instanceId":"inst"})"));
    // Only the instance id needs adjusting here, unlike in the link round trip, because the room's
    // expiry has its own key.
    ConnectionOffer expected = offer;
    expected.instanceId = u"inst"_s;
    EXPECT_EQ(ConnectionOffer::fromJson(json), expected);

    // Values that are merely unusable don't fail the read: a room that isn't an object and an
    // unreadable date become absent, and the non-integer 2.0 gives version 1. The empty endpoint
    // stays present, since an absent one would not equal QString().
    const auto lenient = ConnectionOffer::fromJson(parseJson(std::string_view(
        R"({"endpoint":"","room":"not a room","expiresAt":"later","version":2.0})")));
    EXPECT_EQ(lenient.endpoint, QString());
    EXPECT_FALSE(lenient.room);
    EXPECT_FALSE(lenient.expiresAt);
    EXPECT_EQ(lenient.version, 1);
    EXPECT_EQ(ConnectionOffer::fromJson(parseJson(std::string_view(R"({"version":"2"})"))).version,
              1);

    // Wrong kinds in text fields throw. So does a room object lacking serverUrl, although a room
    // that is no object at all is ignored above.
    for (const char *bad : {R"({"endpoint":5})", R"({"expiresAt":1})", R"({"deviceId":true})",
                            R"({"room":{"id":"r"}})", R"({"room":{"serverUrl":"s","id":3}})",
                            R"({"room":{"serverUrl":"s","id":"r","key":1}})", R"([])"}) {
        EXPECT_THROW(ConnectionOffer::fromJson(parseJson(std::string_view(bad))), FormatError)
            << bad;
    }
}

TEST(ConnectionOffer, BecomesARemoteDeviceOnlyWithEndpointAndIdentity)
{
    ConnectionOffer offer = fullOffer();
    // The URL form checks the splitting: the host loses its brackets and capitals, the port
    // becomes a number, the scheme is kept and the path dropped.
    offer.endpoint = u"https://[FE80::2]:8443/x"_s;
    const QDateTime before = QDateTime::currentDateTime();
    const auto device = offer.toRemoteDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->id, u"dev-1"_s);
    EXPECT_EQ(device->name, *offer.deviceName);
    EXPECT_EQ(device->platform, u"linux"_s);
    EXPECT_EQ(device->host, u"fe80::2"_s);
    EXPECT_EQ(device->port, 8443);
    EXPECT_EQ(device->scheme, u"https"_s);
    EXPECT_EQ(device->publicKey, u"pk_-abc"_s);
    EXPECT_EQ(device->signingPublicKey, u"spk"_s);
    EXPECT_EQ(device->avatarEmoji, *offer.avatarEmoji);
    EXPECT_EQ(device->avatarImageVersion, u"v1"_s);
    // The id is passed on with its padding; trimming belongs to the link and JSON forms, not to
    // this conversion.
    EXPECT_EQ(device->instanceId, offer.instanceId);
    EXPECT_EQ(device->version, 2);
    EXPECT_EQ(device->discoverySource, u"lan"_s);
    EXPECT_FALSE(device->expiresWhenStale);
    EXPECT_GE(device->lastSeenAt, before);

    // Covers the fallbacks: http when the endpoint names no scheme, a default emoji, and an empty
    // text for a missing signing key, which therefore doesn't prevent the conversion.
    ConnectionOffer bare = offer;
    bare.endpoint = u"10.0.0.2:5000"_s;
    bare.avatarEmoji.reset();
    bare.signingPublicKey.reset();
    const auto plain = bare.toRemoteDevice();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scheme, u"http"_s);
    EXPECT_EQ(plain->host, u"10.0.0.2"_s);
    EXPECT_EQ(plain->avatarEmoji, QString::fromUtf16(u"\U0001F464"));
    EXPECT_EQ(plain->signingPublicKey, QString());
    EXPECT_EQ(plain->uri(u"/identity"_s).toString(), u"http://10.0.0.2:5000/identity"_s);

    // The rows lack a port, lack one in a URL, use port 0 and lack a host. Each leaves nothing to
    // connect to, so no device results.
    for (const QString &endpoint :
         {u"10.0.0.2"_s, u"http://10.0.0.2/"_s, u"10.0.0.2:0"_s, u":5000"_s}) {
        ConnectionOffer unusable = offer;
        unusable.endpoint = endpoint;
        EXPECT_FALSE(unusable.toRemoteDevice()) << endpoint.toStdString();
    }
    // Unlike the signing key, the public key is required.
    ConnectionOffer keyless = offer;
    keyless.publicKey.reset();
    EXPECT_FALSE(keyless.toRemoteDevice());
    ConnectionOffer roomOnly = offer;
    roomOnly.endpoint.reset();
    EXPECT_FALSE(roomOnly.toRemoteDevice());
}
