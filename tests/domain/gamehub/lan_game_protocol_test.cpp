/*
 * Pins the rules by which devices on a local network share a game room: the exact JSON of frames,
 * the checks on version, room, token, secret and sender key, and the forms of ids. Small
 * containers are tested beside them, one for seats by device and one for keys already handled,
 * whose entries begin with the device id as actionDedupeKey() writes it. The last tests cover the
 * JSON field readers, where the error type and its text are part of the contract. Expected JSON is
 * compared as text, so key order matters throughout.
 */
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/gamehub/lan_handled_keys.h"
#include "domain/gamehub/lan_request_ids.h"
#include "domain/gamehub/lan_seat_map.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include "support/game_frames.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a received frame around a payload. A key of nullopt stands for a sender that showed no
// public key, which the trust checks must tell apart from a wrong one.
LanGameFrame envelope(const QString &sender, const std::optional<QString> &key, Json frame)
{
    LanGameFrame received;
    received.senderDeviceId = sender;
    received.senderName = u"Phone"_s;
    received.senderPublicKey = key;
    received.frame = overTheWire(frame);
    return received;
}

RemoteDevice device(const QString &id, const QString &key)
{
    RemoteDevice known;
    known.id = id;
    known.publicKey = key;
    return known;
}

} // namespace

TEST(LanGameFrame, JsonFormWritesSetSenderFieldsAfterThePayload)
{
    LanGameFrame frame;
    frame.frame = parse(R"({"type":"room"})");
    // Endpoint and key are unset here and must be left out, not written as null. The sender id and
    // name have default texts, so those two keys are present even in an untouched frame.
    EXPECT_EQ(
        compactJson(frame.toJson()),
        R"({"senderDeviceId":"unknown","senderName":"Unknown device","payload":{"type":"room"}})");
    frame.senderEndpoint = u"10.0.0.2:4000"_s;
    frame.senderPublicKey = u"pk"_s;
    EXPECT_EQ(
        compactJson(frame.toJson()),
        R"({"senderDeviceId":"unknown","senderName":"Unknown device","payload":{"type":"room"},)"
        R"("senderEndpoint":"10.0.0.2:4000","senderPublicKey":"pk"})");
}

TEST(LanGameProtocol, FrameHeaderPutsTheCommonKeysFirst)
{
    EXPECT_EQ(compactJson(LanGameProtocol::frameHeader(LanFrameType::leaveRequest, u"r"_s, u"t"_s)),
              R"({"type":"leave-request","protocolVersion":1,"roomId":"r","roomToken":"t"})");
    // Extra keys go between the version and the room keys, so packageId comes before roomId in the
    // expected text.
    Json extra = Json::object();
    extra["packageId"] = "drawing_telephone";
    EXPECT_EQ(
        compactJson(LanGameProtocol::frameHeader(LanFrameType::room, u"r"_s, u"t"_s, extra)),
        R"({"type":"room","protocolVersion":1,"packageId":"drawing_telephone","roomId":"r","roomToken":"t"})");
}

TEST(LanGameProtocol, OnlyTheIntegerOneIsTheCurrentVersion)
{
    // JSON keeps 1 and 1.0 apart as integer and floating point, and only the integer passes. A
    // frame that is not an object, such as [], gives false and must not throw.
    const struct
    {
        const char *frame;
        bool current;
    } cases[] = {
        {R"({"protocolVersion":1})", true},
        {R"({"protocolVersion":2})", false},
        {R"({"protocolVersion":1.0})", false},
        {R"({"protocolVersion":"1"})", false},
        {R"({})", false},
        {R"([])", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanGameProtocol::isCurrentProtocolFrame(parse(c.frame)), c.current) << c.frame;
}

TEST(LanGameProtocol, JoinChecksRunInOrderAndComparesTheSecretUntrimmed)
{
    const QString secret = u"s3cret"_s;
    // The order of the checks shows in the refusals. Row two has both an old token and no secret,
    // yet gets invalid_room, so the room is checked before the secret. A wrong version or frame
    // type also gives invalid_room. With the right room, a missing secret or one with a leading
    // space gives invite_required, and a room without a secret asks for none.
    const struct
    {
        const char *frame;
        std::optional<QString> secret;
        std::optional<QString> refusal;
    } cases[] = {
        {R"({"type":"join-request","protocolVersion":2,"roomId":"r","roomToken":"t"})",
         {},
         u"invalid_room"_s},
        {R"({"type":"join-request","protocolVersion":1,"roomId":"r","roomToken":"old"})", secret,
         u"invalid_room"_s},
        {R"({"type":"leave-request","protocolVersion":1,"roomId":"r","roomToken":"t"})",
         {},
         u"invalid_room"_s},
        {R"({"type":"join-request","protocolVersion":1,"roomId":"r","roomToken":"t"})", secret,
         u"invite_required"_s},
        {R"({"type":"join-request","protocolVersion":1,"roomId":"r","roomToken":"t","joinSecret":" s3cret"})",
         secret, u"invite_required"_s},
        {R"({"type":"join-request","protocolVersion":1,"roomId":"r","roomToken":"t","joinSecret":"s3cret"})",
         secret, std::nullopt},
        {R"({"type":"join-request","protocolVersion":1,"roomId":"r","roomToken":"t"})",
         {},
         std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LanGameProtocol::joinRefusal(parse(c.frame), u"r"_s, u"t"_s, c.secret), c.refusal)
            << c.frame;
    }
}

TEST(LanGameProtocol, JoinRepliesAreComparedOnlyWhereBothSidesHaveAnId)
{
    const QString me = u"dev-a"_s;
    const QString request = u"r-dev-a-join-1"_s;
    // A reply that names neither a target nor a request is accepted, since there is nothing to
    // compare.
    EXPECT_TRUE(LanGameProtocol::repliesTo(parse("{}"), me, request));
    EXPECT_TRUE(LanGameProtocol::repliesTo(parse(R"({"targetDeviceId":" dev-a "})"), me, request));
    EXPECT_FALSE(LanGameProtocol::repliesTo(parse(R"({"targetDeviceId":"dev-b"})"), me, request));
    // The target is absent but the request id differs, so the reply belongs to another attempt,
    // join-2 instead of join-1.
    EXPECT_FALSE(
        LanGameProtocol::repliesTo(parse(R"({"requestId":"r-dev-a-join-2"})"), me, request));
    // With its own device id unknown, the receiver can't compare the target, so even a reply aimed
    // at dev-b passes.
    EXPECT_TRUE(
        LanGameProtocol::repliesTo(parse(R"({"targetDeviceId":"dev-b"})"), std::nullopt, request));
}

TEST(LanGameProtocol, IdentifiersHaveTheirDocumentedForms)
{
    EXPECT_EQ(LanGameProtocol::actionDedupeKey(u"d"_s, u"r"_s, u"t"_s, 3, u"a-1"_s),
              u"d|r|t|3|a-1"_s);
    // Without the number its whole part goes, separator included; the key does not become
    // d|r|t||a-1.
    EXPECT_EQ(LanGameProtocol::actionDedupeKey(u"d"_s, u"r"_s, u"t"_s, std::nullopt, u"a-1"_s),
              u"d|r|t|a-1"_s);
    // The device id is trimmed before use, and a blank one is replaced by the word device, so the
    // id has no empty part.
    EXPECT_EQ(LanGameProtocol::joinRequestId(u"room"_s, u" dev "_s, 2), u"room-dev-join-2"_s);
    EXPECT_EQ(LanGameProtocol::joinRequestId(u"room"_s, u"  "_s, 1), u"room-device-join-1"_s);

    // The suffix is a number in base 36. Values below 2147483647 need at most six digits there,
    // since 36^6 is 2176782336.
    const QRegularExpression token(u"^local-color-clash-[0-9a-z]{1,6}$"_s);
    // The suffix is random, so one sample could pass by luck. Many draws make a wrong form or a
    // value out of range likelier to show.
    for (int i = 0; i < 50; ++i) {
        const QString made = LanGameProtocol::newRoomToken(u"local-color-clash"_s);
        ASSERT_TRUE(token.match(made).hasMatch()) << made.toStdString();
        bool ok = false;
        // The prefix has dashes of its own, so only the part after the last dash is read back as a
        // number.
        EXPECT_LT(made.section(u'-', -1).toLongLong(&ok, 36), 2147483647LL);
    }
}

TEST(LanRequestIds, CountFromOnePerKindAndDifferBetweenOwners)
{
    // The second argument fixes the part that tells owners apart, which makes the ids predictable.
    // Each kind has its own counter: after two action ids the first rematch id still ends in 1.
    LanRequestIds ids(u"room"_s, u"ab12"_s);
    EXPECT_EQ(ids.nextActionId(), u"room-action-ab12-1"_s);
    EXPECT_EQ(ids.nextActionId(), u"room-action-ab12-2"_s);
    EXPECT_EQ(ids.nextRematchRequestId(), u"room-rematch-ab12-1"_s);
    EXPECT_EQ(ids.nextReactionEventId(), u"room-reaction-ab12-1"_s);
    // A reopened screen starts its counters again, so its ids must differ.
    LanRequestIds first(u"room"_s);
    LanRequestIds second(u"room"_s);
    EXPECT_NE(first.nextActionId(), second.nextActionId());
}

TEST(LanGameProtocol, TrustsOnlyAnotherKnownDeviceWithItsHeldKey)
{
    const QList<RemoteDevice> devices{device(u"phone"_s, u"pk-phone"_s),
                                      device(u"blank"_s, u"  "_s)};
    const Json frame = Json::object();
    // The shown key must equal the key held for that very sender: phone's key shown by stranger
    // fails. Spaces around the shown key are ignored. A blank held key matches nothing, not even
    // an empty shown key, or a device stored without a key could be impersonated by anyone.
    const struct
    {
        QString sender;
        std::optional<QString> key;
        bool trusted;
    } cases[] = {
        {u"phone"_s, u"pk-phone"_s, true},     {u"phone"_s, u" pk-phone "_s, true},
        {u"phone"_s, u"pk-other"_s, false},    {u"phone"_s, std::nullopt, false},
        {u"stranger"_s, u"pk-phone"_s, false}, {u"blank"_s, u""_s, false},
        {u"me"_s, u"pk-me"_s, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LanGameProtocol::isTrustedSender(envelope(c.sender, c.key, frame),
                                                   LanGameProtocol::knownDevice(devices, c.sender),
                                                   u"me"_s),
                  c.trusted)
            << c.sender.toStdString();
    }
}

TEST(LanGameProtocol, SeatViewsArePulledOnlyWithTheJoinedAndHeldKey)
{
    const QList<RemoteDevice> devices{device(u"phone"_s, u"pk-phone"_s)};
    // Looks the viewer up among the known devices, so each line below varies only the viewer, the
    // key shown now and the key used on joining.
    const auto may = [&](const QString &viewer, const QString &key,
                         const std::optional<QString> &joined) {
        return LanGameProtocol::mayPullSeatView(
            viewer, key, LanGameProtocol::knownDevice(devices, viewer), joined);
    };
    EXPECT_TRUE(may(u"phone"_s, u"pk-phone"_s, u"pk-phone"_s));
    // Three keys must agree: the one shown, the one held for the device and the one it joined
    // with. The next lines break one agreement at a time, then leave out the joined key, then ask
    // from a device that is not known.
    EXPECT_FALSE(may(u"phone"_s, u"pk-new"_s, u"pk-phone"_s));
    EXPECT_FALSE(may(u"phone"_s, u"pk-phone"_s, u"pk-old"_s));
    EXPECT_FALSE(may(u"phone"_s, u"pk-phone"_s, std::nullopt));
    EXPECT_FALSE(may(u"tablet"_s, u"pk-phone"_s, u"pk-phone"_s));
}

TEST(LanGameProtocol, ActiveHostFramesMatchSenderRoomAndToken)
{
    // The room and token stay fixed in the payload while the expected values change, so each
    // refusal below has one cause: another sender, another token, or no active host at all.
    const Json frame = parse(R"({"roomId":"r","roomToken":"t"})");
    EXPECT_TRUE(
        LanGameProtocol::isFromActiveHost(envelope(u"h"_s, {}, frame), u"h"_s, u"r"_s, u"t"_s));
    EXPECT_FALSE(
        LanGameProtocol::isFromActiveHost(envelope(u"x"_s, {}, frame), u"h"_s, u"r"_s, u"t"_s));
    EXPECT_FALSE(
        LanGameProtocol::isFromActiveHost(envelope(u"h"_s, {}, frame), u"h"_s, u"r"_s, u"t2"_s));
    EXPECT_FALSE(LanGameProtocol::isFromActiveHost(envelope(u"h"_s, {}, frame), std::nullopt,
                                                   u"r"_s, u"t"_s));
}

TEST(LanSeatMap, KeepsBindingOrderAndOneSeatPerDevice)
{
    LanSeatMap seats;
    seats.bind(u"host"_s, u"player-1"_s);
    seats.bind(u"a"_s, u"player-3"_s);
    seats.bind(u"b"_s, u"player-2"_s);
    // Binding a device again moves it to the new seat and frees player-3. The device keeps its
    // place in the order, which is why player-4 stands before player-2 in the JSON.
    seats.bind(u"a"_s, u"player-4"_s);
    EXPECT_EQ(compactJson(seats.playerDeviceIdsJson()),
              R"({"player-1":"host","player-4":"a","player-2":"b"})");
    // Unbinding returns the seat that was freed, so a second call for the same device has nothing
    // to return and gives nullopt.
    EXPECT_EQ(seats.unbind(u"a"_s), u"player-4"_s);
    EXPECT_EQ(seats.unbind(u"a"_s), std::nullopt);
    EXPECT_EQ(seats.deviceFor(u"player-2"_s), u"b"_s);
    EXPECT_EQ(seats.playerIds(), (QSet<QString>{u"player-1"_s, u"player-2"_s}));
}

TEST(LanHandledKeys, DroppingADeviceLeavesOtherDevicesWithACommonPrefix)
{
    LanHandledKeys keys;
    keys.insert(u"dev|r|t|1|a"_s);
    // The id dev is also the beginning of dev2. Dropping by bare prefix would forget both devices,
    // and a repeated action from dev2 would then count as new.
    keys.insert(u"dev2|r|t|1|a"_s);
    keys.dropDevice(u"dev"_s);
    EXPECT_FALSE(keys.contains(u"dev|r|t|1|a"_s));
    EXPECT_TRUE(keys.contains(u"dev2|r|t|1|a"_s));
}

TEST(GameJsonFields, ReadersNameTheKeyTheyFailedOn)
{
    const Json object = parse(R"({"i":7,"r":7.0,"s":"x","e":"","b":true,"n":null,"o":{},"l":[],)"
                              R"("m":{"a":1,"b":"2"}})");
    // The fallback covers a missing key and null alike. A value of the wrong type throws even when
    // a fallback is given: 7.0 is not an integer to this reader, so "r" fails instead of yielding
    // 3.
    EXPECT_EQ(gamejson::intField(object, "i"), 7);
    EXPECT_EQ(gamejson::intField(object, "n", 3), 3);
    EXPECT_EQ(gamejson::intField(object, "missing", 3), 3);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::intField(object, "r", 3); }),
              u"Expected integer field r."_s);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::intField(object, "missing"); }),
              u"Expected integer field missing."_s);
    EXPECT_EQ(gamejson::optionalIntField(object, "n"), std::nullopt);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::optionalIntField(object, "s"); }),
              u"Expected integer field s."_s);
    EXPECT_TRUE(gamejson::boolField(object, "missing", true));
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::boolField(object, "s", true); }),
              u"Expected boolean field s."_s);
    // An empty string is refused just as a missing one would be, so callers of stringField() need
    // no check for emptiness.
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::stringField(object, "e"); }),
              u"Expected string field e."_s);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::optionalStringField(object, "i"); }),
              u"Expected string field i."_s);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::objectField(object, "l"); }),
              u"Expected object field l."_s);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::listField(object, "o"); }),
              u"Expected list field o."_s);
    // Errors inside a map name the map and the entry, here m.b for the text "2" beside the valid
    // a. A missing map is an error too and not an empty result.
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::intMap(object, "m"); }),
              u"Expected integer value in m.b."_s);
    EXPECT_EQ(errorText<ArgumentError>([&] { gamejson::intMap(object, "missing"); }),
              u"Expected map field missing."_s);
}

TEST(GameJsonFields, EnumNamesMatchExactly)
{
    enum class Fruit
    {
        apple,
        pear
    };
    static constexpr gamejson::EnumName<Fruit> names[] = {{Fruit::apple, u"apple"},
                                                          {Fruit::pear, u"pear"}};
    EXPECT_EQ(gamejson::enumByName<Fruit>(names, u"pear"_s, "fruit"), Fruit::pear);
    // Matching is case-sensitive, so "Pear" is unknown. The last argument only labels the error
    // text.
    EXPECT_EQ(
        errorText<ArgumentError>([&] { gamejson::enumByName<Fruit>(names, u"Pear"_s, "fruit"); }),
        u"Unknown fruit value: Pear."_s);
    // A missing name has an error text of its own, apart from that for an unknown value.
    EXPECT_EQ(errorText<ArgumentError>(
                  [&] { gamejson::enumByName<Fruit>(names, std::nullopt, "color"); }),
              u"Missing enum field color."_s);
}

TEST(GameJsonFields, FrameLevelReadersRaiseFormatErrors)
{
    // These readers raise FormatError where the field readers above raise ArgumentError, so a
    // caller that catches one type will not see the other.
    EXPECT_THROW(gamejson::nonEmptyFrameString(parse(R"({"roomToken":""})"), "roomToken"),
                 FormatError);
    // Written as try and catch because the text is checked as well as the type. FAIL() stops the
    // test if nothing is thrown.
    try {
        gamejson::stringMap(parse(R"({"player-1":5})"));
        FAIL();
    } catch (const FormatError &error) {
        EXPECT_EQ(error.text(), u"Expected string map entry."_s);
    }
    EXPECT_EQ(gamejson::cleanString(std::optional<QString>(u"  a "_s)), u"a"_s);
    EXPECT_EQ(gamejson::cleanString(std::optional<QString>(u"   "_s)), std::nullopt);
}
