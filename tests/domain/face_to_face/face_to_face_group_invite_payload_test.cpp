/*
 * Checks the link that invites someone to a face-to-face group. The link is an ordinary connection
 * offer with group fields, and optionally hotspot fields, added to its query, so the plain offer
 * reader accepts it too. The group reader returns an invitation when the offer, purpose, session,
 * name and code are all usable, and an empty optional otherwise. Join codes and session ids have
 * fixed shapes, checked at the end.
 */
#include "domain/face_to_face/face_to_face_group_invite_payload.h"

#include "domain/connection/connection_payload.h"
#include "domain/face_to_face/face_to_face_group_session.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

DeviceIdentity hostIdentity()
{
    DeviceIdentity identity;
    identity.id = u"host-id"_s;
    identity.name = u"Host & Co"_s;
    identity.platform = u"linux"_s;
    identity.publicKey = u"host-key"_s;
    return identity;
}

// Whole seconds in UTC, so the time read back from the link can be compared for equality.
const QDateTime expiry(QDate(2030, 5, 1), QTime(12, 0), Qt::UTC);

// The group name and the host name contain &, = and ?, which have meaning in a query. They come
// back intact only if the encoder escapes them. Without an argument the link carries no hotspot.
QString invite(const std::optional<LocalOnlyHotspotSession> &hotspot = std::nullopt)
{
    return FaceToFaceGroupInvitePayload::encodeLocalInvite(
        u"10.0.0.2:4000"_s, expiry, u"Picnic = fun?"_s, hostIdentity(), u"run-1"_s, u"0420"_s,
        u"ftf-1"_s, hotspot);
}

} // namespace

TEST(FaceToFaceGroupInvitePayload, RoundTripsAndStaysAPlainOffer)
{
    const QString text = invite(LocalOnlyHotspotSession{u"Picnic AP"_s, u"pa ss"_s, u"WPA3"_s});
    EXPECT_TRUE(text.startsWith(u"vantrel://connect?"_s));
    EXPECT_TRUE(text.contains(u"&purpose=group_join&groupSessionId=ftf-1&groupName="_s));
    EXPECT_TRUE(text.contains(u"&hostDeviceId=host-id&hotspotSsid="_s));

    // Space and a line break around the link, as left by copying, must not stop it from being
    // read.
    const auto decoded = FaceToFaceGroupInvitePayload::decode(u"  "_s + text + u"\n"_s);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sessionId, u"ftf-1"_s);
    EXPECT_EQ(decoded->groupName, u"Picnic = fun?"_s);
    EXPECT_EQ(decoded->joinCode, u"0420"_s);
    EXPECT_EQ(decoded->offer.endpoint, u"10.0.0.2:4000"_s);
    EXPECT_EQ(decoded->offer.deviceName, u"Host & Co"_s);
    EXPECT_EQ(decoded->offer.instanceId, u"run-1"_s);
    EXPECT_EQ(decoded->offer.expiresAt, expiry);
    ASSERT_TRUE(decoded->temporaryHotspot);
    EXPECT_EQ(*decoded->temporaryHotspot,
              (LocalOnlyHotspotSession{u"Picnic AP"_s, u"pa ss"_s, u"WPA3"_s}));

    EXPECT_EQ(ConnectionPayload::decodeOffer(text), decoded->offer);
    EXPECT_FALSE(FaceToFaceGroupInvitePayload::decode(invite())->temporaryHotspot);
}

TEST(FaceToFaceGroupInvitePayload, DecodesOnlyCompleteInvitations)
{
    const QString offer =
        ConnectionPayload::encodeLocalOffer(u"10.0.0.2:4000"_s, hostIdentity(), u"run-1"_s, expiry);
    // These fields complete an invitation when joined to the offer and the right purpose; the rows
    // below leave out or spoil one part at a time.
    const QString group = u"&groupSessionId=s&groupName=n&groupCode=1234"_s;
    struct Case
    {
        const char *what;
        QString text;
        bool decoded;
    };
    // The purpose must match in exact case. A + in a query stands for a space, so the session in
    // the fourth row is blank and counts as absent.
    const std::vector<Case> cases{
        {"complete", offer + u"&purpose=group_join"_s + group, true},
        {"purpose in other case", offer + u"&purpose=Group_Join"_s + group, false},
        {"no purpose", offer + group, false},
        {"blank session",
         offer + u"&purpose=group_join&groupSessionId=+&groupName=n&groupCode=1234"_s, false},
        {"no name", offer + u"&purpose=group_join&groupSessionId=s&groupCode=1234"_s, false},
        {"three-digit code",
         offer + u"&purpose=group_join&groupSessionId=s&groupName=n&groupCode=123"_s, false},
        {"no offer", u"vantrel://connect?purpose=group_join"_s + group, false},
        {"not a link", u"hello world"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FaceToFaceGroupInvitePayload::decode(c.text).has_value(), c.decoded) << c.what;
    // A differently cased purpose still reads as a plain offer.
    EXPECT_TRUE(ConnectionPayload::decodeOffer(offer + u"&purpose=Group_Join"_s + group));

    const auto hotspot = FaceToFaceGroupInvitePayload::decode(offer + u"&purpose=group_join"_s +
                                                              group + u"&hotspotSsid=+AP+"_s);
    // The network name alone is enough for a hotspot. It is trimmed from " AP " to "AP", the
    // password stays empty and the security type falls back to WPA2.
    ASSERT_TRUE(hotspot && hotspot->temporaryHotspot);
    EXPECT_EQ(hotspot->temporaryHotspot->ssid, u"AP"_s);
    EXPECT_EQ(hotspot->temporaryHotspot->password, QString());
    EXPECT_EQ(hotspot->temporaryHotspot->securityType, u"WPA2"_s);
}

TEST(FaceToFaceGroupInvitePayload, JoinCodesAndSessionIds)
{
    // Codes are text, not numbers: 7 is padded to "0007", and leading zeros must survive wherever
    // a code is stored or compared.
    EXPECT_EQ(FaceToFaceGroupInvitePayload::joinCodeFromNumber(7), u"0007"_s);
    EXPECT_EQ(FaceToFaceGroupInvitePayload::joinCodeFromNumber(9999), u"9999"_s);
    EXPECT_TRUE(FaceToFaceGroupInvitePayload::normalizeJoinCode(
        FaceToFaceGroupInvitePayload::newJoinCode()));
    EXPECT_EQ(FaceToFaceGroupInvitePayload::normalizeJoinCode(u" 0420 "_s), u"0420"_s);
    // A code is exactly four ASCII digits once surrounding spaces are removed. The last entry has
    // four full-width digits, which Unicode also classes as digits, and is refused.
    for (const QString &bad : {u"123"_s, u"12345"_s, u"12a4"_s, u""_s, u"１２３４"_s})
        EXPECT_FALSE(FaceToFaceGroupInvitePayload::normalizeJoinCode(bad)) << bad.toStdString();
    EXPECT_TRUE(QRegularExpression(u"^ftf-[0-9a-f]{16}$"_s)
                    .match(FaceToFaceGroupSession::newId())
                    .hasMatch());
}
