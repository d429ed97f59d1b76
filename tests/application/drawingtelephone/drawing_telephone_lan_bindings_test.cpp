/*
 * Exercises both ends of the Drawing Telephone room protocol without a network: the host binding
 * builds frames, frameFrom wraps them as coming from a chosen device, and the client binding reads
 * them. The client goes from a listed room to a pending join to a joined room, and frames from a
 * device other than the host must not move it along. A frame that does not concern the client
 * returns false, while a field of the wrong type throws FormatError.
 */
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/drawingtelephone/drawing_telephone_lan_host_binding.h"
#include "platform/errors.h"

#include "support/game_frames.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Gives the joined devices in the binding's own order, which the tests compare with the order of
// joining.
QStringList names(const DrawingTelephoneLanHostBinding &host)
{
    QStringList list;
    for (const auto &[device, name] : host.joinedNamesByDeviceId())
        list.append(device + u'=' + name);
    return list;
}

} // namespace

TEST(DrawingTelephoneLanHostBinding, JoinsKeepTheirPlaceUpToEightDevices)
{
    DrawingTelephoneLanHostBinding host(u"drawing-1"_s);
    EXPECT_TRUE(host.roomToken().startsWith(u"drawing-1-"_s));
    // A blank room id falls back to drawing-telephone as the token's prefix.
    EXPECT_TRUE(
        DrawingTelephoneLanHostBinding(u" "_s).roomToken().startsWith(u"drawing-telephone-"_s));
    host.rememberHost(u" h "_s, std::nullopt);
    EXPECT_TRUE(host.acceptJoin(u"a"_s, u" Ann "_s));
    EXPECT_TRUE(host.acceptJoin(u"b"_s, std::nullopt));
    // Ids and names are trimmed, and a missing or blank name is filled in by place: b is third
    // after h and a, so Player 3.
    EXPECT_EQ(names(host), (QStringList{u"h=Host"_s, u"a=Ann"_s, u"b=Player 3"_s}));
    EXPECT_TRUE(host.acceptJoin(u"c"_s, u""_s));
    EXPECT_EQ(names(host).last(), u"c=Player 4"_s);
    EXPECT_FALSE(host.acceptJoin(u"  "_s, u"x"_s));
    // With h, a, b and c these four fill the eight places, so i is refused; a is already in and
    // may join again, keeping index 1 under its new name.
    for (const QString &id : {u"d"_s, u"e"_s, u"f"_s, u"g"_s})
        EXPECT_TRUE(host.acceptJoin(id, id));
    EXPECT_FALSE(host.acceptJoin(u"i"_s, u"Ivy"_s));
    EXPECT_TRUE(host.acceptJoin(u"a"_s, u"Annie"_s));
    EXPECT_EQ(names(host)[1], u"a=Annie"_s);
    host.leave(u" g "_s);
    host.leave(u"nobody"_s);
    EXPECT_EQ(host.joinedNamesByDeviceId().size(), 7);

    const Json room = host.roomFrame(u"h"_s, u"Desk"_s, u"Desk's Drawing Telephone"_s);
    EXPECT_EQ(room["packageId"], "drawing_telephone");
    EXPECT_EQ(room["room"]["playerCount"], 7);
    EXPECT_EQ(room["joinedPlayers"][0], Json::object({{"deviceId", "h"}, {"name", "Host"}}));
    std::string keys;
    const Json rejected =
        host.actionRejectedFrame(u"join-request"_s, u"a"_s, u"round-in-progress"_s);
    // The concatenated keys pin their order in the frame, not just their presence.
    for (const auto &entry : rejected.items())
        keys += entry.key() + ",";
    EXPECT_EQ(keys,
              "type,protocolVersion,packageId,roomId,roomToken,actionType,deviceId,reasonCode,");
    EXPECT_FALSE(host.joinAcceptedFrame(u"a"_s, u"  "_s).contains("requestId"));
}

TEST(DrawingTelephoneLanClientBinding, FramesOfTheJoinedRoomComeOnlyFromItsHost)
{
    DrawingTelephoneLanHostBinding host(u"drawing-1"_s);
    host.rememberHost(u"h"_s, u"Desk"_s);
    DrawingTelephoneLanClientBinding client;
    EXPECT_TRUE(client.handleFrame(frameFrom(u"h"_s, host.roomFrame(u"h"_s, u"Desk"_s, u"T"_s))));
    ASSERT_EQ(client.rooms().size(), 1);
    const DrawingTelephoneLanRoomAnnouncement announcement = client.rooms().first();
    EXPECT_EQ(announcement.hostName, u"Desk h"_s);

    const Json first = client.joinRequestFrame(announcement, u"me"_s, u"Mo"_s);
    EXPECT_EQ(first["requestId"], "me-join-1");
    const Json second = client.joinRequestFrame(announcement, u"me"_s, u"Mo"_s);
    EXPECT_EQ(second["requestId"], "me-join-2");
    EXPECT_EQ(second["playerName"], "Mo");

    // The pending join is me-join-2: an answer to another device, to the earlier request or from
    // another sender leaves it pending.
    Json otherDevice = host.joinAcceptedFrame(u"you"_s, u"me-join-2"_s);
    Json otherRequest = host.joinAcceptedFrame(u"me"_s, u"me-join-1"_s);
    EXPECT_FALSE(client.handleFrame(frameFrom(u"h"_s, otherDevice)));
    EXPECT_FALSE(client.handleFrame(frameFrom(u"h"_s, otherRequest)));
    EXPECT_FALSE(
        client.handleFrame(frameFrom(u"x"_s, host.joinAcceptedFrame(u"me"_s, std::nullopt))));
    EXPECT_TRUE(client.pendingJoin().has_value());
    Json wrongKind = host.joinAcceptedFrame(u"me"_s, std::nullopt);
    // A deviceId of the wrong type throws but leaves the join pending, so the good answer after it
    // is still taken, even without a request id.
    wrongKind["deviceId"] = 5;
    EXPECT_THROW(client.handleFrame(frameFrom(u"h"_s, wrongKind)), FormatError);
    EXPECT_TRUE(
        client.handleFrame(frameFrom(u"h"_s, host.joinAcceptedFrame(u"me"_s, std::nullopt))));
    EXPECT_FALSE(client.pendingJoin().has_value());

    const Json snapshot = host.snapshotFrame(Json::object({{"phase", "prompting"}}));
    EXPECT_TRUE(client.handleFrame(frameFrom(u"h"_s, snapshot)));
    EXPECT_FALSE(client.handleFrame(frameFrom(u"x"_s, snapshot)));

    // Another known device can neither close the joined room nor take over its listing.
    EXPECT_TRUE(client.handleFrame(frameFrom(u"x"_s, host.roomClosedFrame())));
    EXPECT_EQ(client.joinedRoomId(), u"drawing-1"_s);
    EXPECT_EQ(client.rooms().size(), 1);
    // Refused whether the frame names no host or, as further down, names h, since x sends it.
    EXPECT_FALSE(
        client.handleFrame(frameFrom(u"x"_s, host.roomFrame(std::nullopt, u"X"_s, u"Mine"_s))));
    EXPECT_EQ(client.rooms().first().hostDeviceId, u"h"_s);
    EXPECT_FALSE(client.handleFrame(frameFrom(u"x"_s, host.roomFrame(u"h"_s, u"X"_s, u"Mine"_s))));

    EXPECT_TRUE(client.handleFrame(frameFrom(u"h"_s, host.roomClosedFrame())));
    EXPECT_FALSE(client.joinedRoomId().has_value());
    EXPECT_TRUE(client.rooms().isEmpty());
}

TEST(DrawingTelephoneLanClientBinding, FramesOfOtherPackagesOrVersionsAreNotHandled)
{
    DrawingTelephoneLanHostBinding host(u"drawing-1"_s);
    DrawingTelephoneLanClientBinding client;
    Json room = host.roomFrame(u"h"_s, u"Desk"_s, u"T"_s);
    // Each variant changes one field of a good frame: a missing package, another version or a null
    // token is passed over, a token of the wrong type throws.
    Json noPackage = room;
    noPackage.erase("packageId");
    Json otherVersion = room;
    otherVersion["protocolVersion"] = 2;
    Json noToken = room;
    noToken["roomToken"] = nullptr;
    Json badToken = room;
    badToken["roomToken"] = 7;
    EXPECT_FALSE(client.handleFrame(frameFrom(u"h"_s, noPackage)));
    EXPECT_FALSE(client.handleFrame(frameFrom(u"h"_s, otherVersion)));
    EXPECT_FALSE(client.handleFrame(frameFrom(u"h"_s, noToken)));
    EXPECT_THROW(client.handleFrame(frameFrom(u"h"_s, badToken)), FormatError);
    EXPECT_TRUE(client.rooms().isEmpty());

    // The same host announcing the room again replaces it in place.
    DrawingTelephoneLanHostBinding other(u"drawing-2"_s);
    EXPECT_TRUE(client.handleFrame(frameFrom(u"h"_s, room)));
    EXPECT_TRUE(client.handleFrame(frameFrom(u"k"_s, other.roomFrame(u"k"_s, u"K"_s, u"B"_s))));
    EXPECT_TRUE(
        client.handleFrame(frameFrom(u"h"_s, host.roomFrame(u"h"_s, u"Desk"_s, u"Renamed"_s))));
    ASSERT_EQ(client.rooms().size(), 2);
    EXPECT_EQ(client.rooms().first().room.title, u"Renamed"_s);
    // With no host given to keep, both rooms go.
    client.pruneRoomsForHostDeviceIds({});
    EXPECT_TRUE(client.rooms().isEmpty());

    DrawingTelephoneLanClientBinding joined;
    ASSERT_TRUE(joined.handleFrame(frameFrom(u"h"_s, room)));
    // The join request alone ties the binding to the room; the frames below take their room from
    // it without an accepted answer.
    joined.joinRequestFrame(joined.rooms().first(), u"me"_s, u"Mo"_s);
    const Json submit =
        joined.submitStepFrame(u"chain-0-1"_s, u"me"_s, u"drawing"_s, u"{}"_s, u"me"_s, 1);
    // The prefix stops before the token's value, whose ending the test does not know.
    EXPECT_TRUE(compactJson(submit).startsWith(
        R"({"type":"submit-step","protocolVersion":1,"packageId":"drawing_telephone",)"
        R"("roomId":"drawing-1","roomToken":)"));
    EXPECT_EQ(submit["stepIndex"], 1);
    EXPECT_EQ(joined.newRoundRequestFrame(u"me"_s)["intent"], "request");
}
