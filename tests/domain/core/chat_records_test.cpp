/*
 * Pins down how chat messages, group members and group conversations are read from JSON, written
 * back and copied. The tests start from a small valid object, change or add a key, and then
 * compare parsed fields or the exact output text. Absent optional keys get defaults, while missing
 * required keys and values of the wrong JSON type must raise FormatError. Round trips run through
 * toJson, fromJson and operator==, so a new field has to be handled by all three. The tests share
 * no state and can run in any order.
 */
#include "domain/core/group_conversation.h"
#include "domain/core/incoming_message.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using vantrel::test::parse;

namespace {

// A stored message with every required key; `extra` is spliced in.
Json messageJson(const std::string &extra = {})
{
    // The closing brace is added after `extra`, so `extra` must be empty or begin with a comma, as
    // in `,"kind":"image"`. Anything else gives text that does not parse.
    return parseJson(R"({"id":"m1","deviceId":"d1","deviceName":"Phone","content":"hi",)"
                     R"("receivedAt":"2024-05-01T08:30:00Z")" +
                     extra + "}");
}

} // namespace

TEST(MessageKind, WireNamesReadExactlyWithTextAsFallback)
{
    struct Case
    {
        const char16_t *wire;
        MessageKind kind;
    };
    // Matching is exact: a capital letter or a leading space is enough to fall back to text, and
    // so is an empty name. Two spellings read as gameInvite, but only game_invite is ever expected
    // on output, as the last check of this test shows.
    const Case cases[] = {
        {u"text", MessageKind::text},
        {u"link", MessageKind::link},
        {u"image", MessageKind::image},
        {u"audio", MessageKind::audio},
        {u"video", MessageKind::video},
        {u"sticker", MessageKind::sticker},
        {u"game_invite", MessageKind::gameInvite},
        {u"gameInvite", MessageKind::gameInvite},
        {u"file", MessageKind::text},
        {u"Image", MessageKind::text},
        {u" link", MessageKind::text},
        {u"", MessageKind::text},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageKindFromWire(QStringView(c.wire)), c.kind)
            << QString::fromUtf16(c.wire).toStdString();
    EXPECT_EQ(toWire(MessageKind::gameInvite), u"game_invite"_s);
}

TEST(IncomingMessage, MissingOptionalKeysReadAsDefaultsAndWriteAllElevenKeys)
{
    const IncomingMessage message = IncomingMessage::fromJson(messageJson());
    EXPECT_EQ(message.kind, MessageKind::text);
    EXPECT_FALSE(message.isOutbound);
    EXPECT_TRUE(message.groupMembers.isEmpty());
    EXPECT_EQ(message.imageNote, QString());
    EXPECT_EQ(message.receivedAt, QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC));
    // Comparing text instead of parsed objects also fixes the key order and how unset values are
    // written: null for groupId and groupName, an empty string for imageNote, an empty array for
    // groupMembers. The time gains milliseconds, so 08:30:00Z comes back as 08:30:00.000Z.
    EXPECT_EQ(compactJson(message.toJson()),
              QByteArray(
                  R"({"id":"m1","deviceId":"d1","deviceName":"Phone","kind":"text","content":"hi",)"
                  R"("receivedAt":"2024-05-01T08:30:00.000Z","isOutbound":false,"groupId":null,)"
                  R"("groupName":null,"groupMembers":[],"imageNote":""})"));
    // An explicit null must read the same as an absent key, so the result equals the message
    // parsed without these keys.
    EXPECT_EQ(
        IncomingMessage::fromJson(messageJson(
            R"(,"kind":null,"isOutbound":null,"groupId":null,"groupMembers":null,"imageNote":null)")),
        message);
}

TEST(IncomingMessage, KindIsReadByWireNameAndWrittenBack)
{
    const IncomingMessage invite =
        IncomingMessage::fromJson(messageJson(R"(,"kind":"gameInvite")"));
    EXPECT_EQ(invite.kind, MessageKind::gameInvite);
    EXPECT_EQ(invite.toJson()["kind"], "game_invite");
    // An unknown kind is still a string, so it falls back to text and the message is kept. A
    // number in the same place is an error, which the next test covers.
    EXPECT_EQ(IncomingMessage::fromJson(messageJson(R"(,"kind":"file")")).kind, MessageKind::text);
}

TEST(IncomingMessage, RequiredKeysAndValueKindsAreChecked)
{
    // In order: no deviceName, no content, a receivedAt that is not a date, no receivedAt, and an
    // id that is a number. None of these may be papered over with a default.
    const char *broken[] = {
        R"({"id":"m1","deviceId":"d1","content":"hi","receivedAt":"2024-05-01T08:30:00Z"})",
        R"({"id":"m1","deviceId":"d1","deviceName":"P","receivedAt":"2024-05-01T08:30:00Z"})",
        R"({"id":"m1","deviceId":"d1","deviceName":"P","content":"hi","receivedAt":"soon"})",
        R"({"id":"m1","deviceId":"d1","deviceName":"P","content":"hi"})",
        R"({"id":1,"deviceId":"d1","deviceName":"P","content":"hi","receivedAt":"2024-05-01T08:30:00Z"})",
    };
    for (const char *text : broken)
        EXPECT_THROW(IncomingMessage::fromJson(parse(text)), FormatError) << text;
    // Optional does not mean loosely typed. The string "true" is not turned into a boolean, an
    // object is no substitute for the member list, and a bad element inside the list, such as a
    // member without an id, fails the whole message.
    for (const char *extra : {R"(,"kind":3)", R"(,"isOutbound":"true")", R"(,"groupId":5)",
                              R"(,"groupMembers":{})", R"(,"groupMembers":["x"])",
                              R"(,"groupMembers":[{"name":"no id"}])", R"(,"imageNote":[])"}) {
        EXPECT_THROW(IncomingMessage::fromJson(messageJson(extra)), FormatError) << extra;
    }
}

TEST(IncomingMessage, GroupMessageRoundTripsAndCopyWithChangesOnlyTheNote)
{
    // The first member has no name and the second has no port, so member defaults are exercised
    // inside a message too.
    IncomingMessage message = IncomingMessage::fromJson(messageJson(
        R"(,"kind":"image","isOutbound":true,"groupId":"group-0011223344556677","groupName":"Team",)"
        R"("groupMembers":[{"id":"a","port":4000},{"id":"b","name":"Bob"}],"imageNote":"look")"));
    EXPECT_EQ(message.groupMembers.size(), 2);
    EXPECT_EQ(message.groupMembers[0].name, u"Unknown device"_s);
    EXPECT_EQ(message.groupMembers[1].name, u"Bob"_s);
    EXPECT_EQ(IncomingMessage::fromJson(message.toJson()), message);

    const IncomingMessage edited = message.copyWith({.imageNote = u"new note"_s});
    EXPECT_EQ(edited.imageNote, u"new note"_s);
    // Putting the old note back must restore equality with the original, which shows that the
    // first copy changed nothing else that operator== compares.
    EXPECT_EQ(edited.copyWith({.imageNote = message.imageNote}), message);
}

TEST(IncomingMessage, NewIdsAreSixteenLowercaseHexDigits)
{
    const QRegularExpression hex(u"^[0-9a-f]{16}$"_s);
    const QString a = IncomingMessage::newId();
    EXPECT_TRUE(hex.match(a).hasMatch()) << a.toStdString();
    // Two calls in a row must differ; a well-formed but constant id would pass the pattern check
    // above.
    EXPECT_NE(a, IncomingMessage::newId());
    // Group ids use the same sixteen digits behind a fixed "group-" prefix.
    EXPECT_TRUE(
        QRegularExpression(u"^group-[0-9a-f]{16}$"_s).match(GroupConversation::newId()).hasMatch());
}

TEST(GroupMember, ReaderDefaultsAndStrictKinds)
{
    const GroupMember member = GroupMember::fromJson(parse(R"({"id":"d1"})"));
    EXPECT_EQ(member.name, u"Unknown device"_s);
    EXPECT_EQ(member.platform, u"unknown"_s);
    EXPECT_EQ(member.host, QString());
    EXPECT_EQ(member.port, 0);
    EXPECT_EQ(member.publicKey, QString());
    EXPECT_EQ(member.avatarEmoji, u"👤"_s);
    EXPECT_EQ(
        compactJson(member.toJson()),
        QByteArray(R"({"id":"d1","name":"Unknown device","platform":"unknown","host":"","port":0,)"
                   R"("publicKey":"","avatarEmoji":"👤"})"));
    // Only id is required, and null does not count as an id. A port must be a JSON integer that
    // fits: 99999999999 is above the 32-bit limit of 2147483647 and has to be refused, not cut
    // down to some other number.
    for (const char *text :
         {R"({})", R"({"id":null})", R"({"id":"d1","port":"4000"})", R"({"id":"d1","port":1.5})",
          R"({"id":"d1","name":1})", R"({"id":"d1","port":99999999999})"}) {
        EXPECT_THROW(GroupMember::fromJson(parse(text)), FormatError) << text;
    }
}

TEST(GroupMember, ToRemoteDeviceAddressesTheMember)
{
    // The JSON has no host or port, so the member holds an empty host and port 0, and the
    // conversion must pass these on unchanged.
    GroupMember member =
        GroupMember::fromJson(parse(R"({"id":"d1","name":"Ann","platform":"android",)"
                                    R"("publicKey":"k","avatarEmoji":"🐶"})"));
    const RemoteDevice device = member.toRemoteDevice();
    EXPECT_EQ(device.id, u"d1"_s);
    EXPECT_EQ(device.name, u"Ann"_s);
    EXPECT_EQ(device.platform, u"android"_s);
    EXPECT_EQ(device.host, QString());
    EXPECT_EQ(device.port, 0);
    EXPECT_EQ(device.publicKey, u"k"_s);
    EXPECT_EQ(device.avatarEmoji, u"🐶"_s);
    // A member has no counterpart for this field or the ones below, so the conversion itself
    // supplies these values.
    EXPECT_EQ(device.version, 1);
    EXPECT_EQ(device.scheme, u"http"_s);
    EXPECT_EQ(device.signingPublicKey, QString());
    EXPECT_EQ(device.discoverySource, u"lan"_s);
    EXPECT_FALSE(device.expiresWhenStale);
    EXPECT_FALSE(device.instanceId);
}

TEST(GroupConversation, ReaderDefaultsRequiredKeysAndRoundTrip)
{
    const GroupConversation group = GroupConversation::fromJson(
        parse(R"({"id":"group-0011223344556677","createdAt":"2024-05-01T08:30:00Z",)"
              R"("updatedAt":"2024-05-02T08:30:00+02:00"})"));
    EXPECT_EQ(group.name, u"Group"_s);
    EXPECT_EQ(group.memberCount(), 0);
    // The input carries an offset: 08:30 at +02:00 is 06:30 in UTC. The instant is kept, and the
    // output below writes it in UTC with a Z.
    EXPECT_EQ(group.updatedAt, QDateTime(QDate(2024, 5, 2), QTime(6, 30), Qt::UTC));
    EXPECT_EQ(
        compactJson(group.toJson()),
        QByteArray(
            R"({"id":"group-0011223344556677","name":"Group","members":[],)"
            R"("createdAt":"2024-05-01T08:30:00.000Z","updatedAt":"2024-05-02T06:30:00.000Z"})"));

    // In order: no id, no updatedAt, an unreadable createdAt, a numeric name, and a member without
    // an id. The name may be absent, as shown above, but not of another type.
    for (
        const char *text :
        {R"({"createdAt":"2024-05-01T08:30:00Z","updatedAt":"2024-05-01T08:30:00Z"})",
         R"({"id":"g","createdAt":"2024-05-01T08:30:00Z"})",
         R"({"id":"g","createdAt":"never","updatedAt":"2024-05-01T08:30:00Z"})",
         R"({"id":"g","name":3,"createdAt":"2024-05-01T08:30:00Z","updatedAt":"2024-05-01T08:30:00Z"})",
         R"({"id":"g","members":[{"name":"x"}],"createdAt":"2024-05-01T08:30:00Z","updatedAt":"2024-05-01T08:30:00Z"})"}) {
        EXPECT_THROW(GroupConversation::fromJson(parse(text)), FormatError) << text;
    }
}

TEST(GroupConversation, CopyWithReplacesMembersAndUpdateTimeOnly)
{
    GroupConversation group;
    group.id = GroupConversation::newId();
    group.name = u"Team"_s;
    group.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Both times start out equal, so the checks on the copy can tell that updatedAt moved by a day
    // while createdAt stayed.
    group.updatedAt = group.createdAt;
    GroupMember member;
    member.id = u"d1"_s;
    const QDateTime later = group.createdAt.addDays(1);
    const GroupConversation copy =
        group.copyWith({.members = QList<GroupMember>{member}, .updatedAt = later});
    EXPECT_EQ(copy.memberCount(), 1);
    EXPECT_EQ(copy.updatedAt, later);
    EXPECT_EQ(copy.createdAt, group.createdAt);
    EXPECT_EQ(copy.name, group.name);
    EXPECT_EQ(copy.id, group.id);
    // The member has nothing but its id set, so its untouched default fields must also survive
    // writing and reading.
    EXPECT_EQ(GroupConversation::fromJson(copy.toJson()), copy);
}
