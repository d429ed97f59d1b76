// Wire form of the one-to-one and group call signals.
#include "domain/calls/lan_group_call_signal.h"
#include "platform/errors.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Joins the top-level keys in iteration order, so one string comparison fails on a missing key, an
// extra key or a changed order.
QString keysOf(const Json &json)
{
    QStringList keys;
    for (const auto &item : json.items())
        keys << QString::fromStdString(item.key());
    return keys.join(u',');
}

TEST(LanCallSignal, ReadsTheSenderFromAliasesAndTheNestedSender)
{
    // Taken before the read because a message without sentAt is stamped with the current time; an
    // exact comparison would depend on the clock.
    const QDateTime before = QDateTime::currentDateTime();
    const auto signal = LanCallSignal::fromJson(Json::parse(R"({
        "callId": "c1",
        "sender": {"id": "dev", "name": "Desk", "platform": "linux", "publicKey": "pk", "avatarEmoji": "x"}
    })"));
    EXPECT_EQ(signal.callId, u"c1");
    EXPECT_EQ(signal.senderDeviceId, u"dev");
    EXPECT_EQ(signal.senderDeviceName, u"Desk");
    EXPECT_EQ(signal.senderPlatform, u"linux");
    EXPECT_EQ(signal.senderPublicKey, u"pk");
    EXPECT_EQ(signal.senderAvatarEmoji, u"x");
    EXPECT_EQ(signal.kind, LanCallKind::audio);
    EXPECT_EQ(signal.action, LanCallAction::invite);
    EXPECT_GE(signal.sentAt, before);

    // A null senderDeviceId counts as absent, so the lookup goes on to senderId. Kind names are
    // matched by case: "Video" falls back to audio instead of failing.
    const auto aliased = LanCallSignal::fromJson(Json::parse(
        R"({"senderDeviceId": null, "senderId": "alias", "kind": "Video", "action": "answer"})"));
    EXPECT_EQ(aliased.senderDeviceId, u"alias");
    EXPECT_EQ(aliased.kind, LanCallKind::audio);
    EXPECT_EQ(aliased.action, LanCallAction::answer);
    // Without a callId the reader makes one up, so only its shape can be checked: 24 lowercase hex
    // digits.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(aliased.callId).hasMatch());

    const auto bare = LanCallSignal::fromJson(Json::object());
    EXPECT_EQ(bare.senderDeviceId, u"unknown");
    EXPECT_EQ(bare.senderDeviceName, u"Unknown device");
    EXPECT_EQ(bare.senderPlatform, u"unknown");
    EXPECT_EQ(bare.senderPublicKey, u"");
    EXPECT_EQ(bare.senderAvatarEmoji, QString::fromUtf16(defaultAvatarEmoji));
}

TEST(LanCallSignal, PresentKeysOfTheWrongTypeFailTheRead)
{
    // Every text holds a single key, so the throw can only come from that key.
    for (const char *text : {R"({"callId": 5})", R"({"sender": "me"})", R"({"reason": 1})",
                             R"({"kind": 2})", R"({"senderDeviceId": true})"}) {
        EXPECT_THROW(LanCallSignal::fromJson(Json::parse(text)), FormatError) << text;
    }
    EXPECT_THROW(LanGroupCallSignal::fromJson(Json::parse(R"({"isMuted": "yes"})")), FormatError);
    // Nested objects of the wrong type read as absent.
    const auto signal =
        LanCallSignal::fromJson(Json::parse(R"({"sessionDescription": "sdp", "candidate": []})"));
    // Unlike sender, where a string throws above, these two leave their optionals empty.
    EXPECT_FALSE(signal.sessionDescription);
    EXPECT_FALSE(signal.candidate);
}

TEST(LanCallSignal, WritesKeysInOrderAndRoundTrips)
{
    LanCallSignal signal;
    signal.callId = QStringLiteral("c");
    signal.sentAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    const Json json = signal.toJson();
    // Unset optional parts such as candidate, reason and senderEndpoint leave no key, while the
    // sender strings are written although nothing was assigned to them.
    EXPECT_EQ(keysOf(json),
              u"callId,senderDeviceId,senderDeviceName,senderPlatform,senderPublicKey,"
              "senderAvatarEmoji,kind,action,sentAt");
    EXPECT_EQ(json["sentAt"], "2024-05-01T08:30:00.000Z");

    signal.senderEndpoint = QStringLiteral("10.0.0.2:4000");
    signal.kind = LanCallKind::video;
    signal.action = LanCallAction::candidate;
    // The null sdpMid has to survive the round trip and must not be dropped as absent.
    signal.candidate = Json{{"candidate", "c"}, {"sdpMid", nullptr}, {"sdpMLineIndex", 0}};
    signal.reason = QStringLiteral("busy");
    EXPECT_EQ(LanCallSignal::fromJson(signal.toJson()), signal);
}

TEST(LanGroupCallSignal, ReadsDefaultsAndWritesNullParticipantName)
{
    const auto read =
        LanGroupCallSignal::fromJson(Json::parse(R"({"participantName": null, "action": "mute"})"));
    EXPECT_EQ(read.participantName, u"Player");
    EXPECT_EQ(read.roomId, u"");
    EXPECT_EQ(read.participantId, u"");
    EXPECT_EQ(read.action, LanGroupCallAction::mute);

    LanGroupCallSignal signal;
    signal.callId = QStringLiteral("c");
    signal.sentAt = QDateTime::currentDateTimeUtc();
    const Json json = signal.toJson();
    // An unset participantName is written as null, whereas unset targetDeviceId and isMuted leave
    // no key.
    EXPECT_TRUE(json.contains("participantName"));
    EXPECT_TRUE(json["participantName"].is_null());
    EXPECT_EQ(keysOf(json),
              u"callId,roomId,senderDeviceId,senderDeviceName,senderPlatform,senderPublicKey,"
              "senderAvatarEmoji,participantId,participantName,kind,action,sentAt");

    // The name has to be set here: null would come back as "Player" and the two signals would
    // differ.
    signal.participantName = QStringLiteral("Ann");
    signal.targetDeviceId = QStringLiteral("t");
    signal.isMuted = true;
    signal.action = LanGroupCallAction::leave;
    // The 6 milliseconds check that the fraction of a second is kept.
    signal.sentAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    EXPECT_EQ(LanGroupCallSignal::fromJson(signal.toJson()), signal);
}

} // namespace
