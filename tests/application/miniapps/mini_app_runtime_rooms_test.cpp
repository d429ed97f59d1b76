/*
 * Exercises the room calls of a runtime controller in two ways. handleMessage works on a room kept
 * inside the controller, while handleMessageAsync on a controller with a server address goes
 * through the room server that a fixture runs. The local tests fix numbering, cursors, limits and
 * checks; the remote ones let two controllers act as two devices and then make the server fail.
 * The controller remembers its current room, and its key when remote, so most calls name neither
 * and depend on the create or join before them.
 */
#include "application/miniapps/mini_app_runtime_controller.h"
#include "infrastructure/peer/remote_room_client.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/room_server_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

const Json roomPermissions = Json::array({"room.create", "room.join", "room.message"});
const QString invalidRoomId = u"Room id must be 1-120 safe characters."_s;

class RuntimeRooms : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Numbers the package folders, so that several controllers in one test never share one.
    int apps = 0;

    // All packages carry the same app id, as two devices running one app would. The default local
    // room takes its name from that id. Without a server address the controller has local rooms
    // only.
    std::shared_ptr<MiniAppRuntimeController> make(std::optional<QString> roomServer = {})
    {
        const auto package =
            writeInstalledTestApp(dir.filePath(u"app"_s + QString::number(apps++)),
                                  Json{{"permissions", roomPermissions}}, u"com.example.rooms"_s);
        return defaultMiniAppRuntimeController(package, roomServer, std::nullopt);
    }
    // Stays local even for a controller that has a room server, which lets a test look at the
    // local room beside the remote one.
    static Json local(MiniAppRuntimeController &controller, const QString &method,
                      const Json &params = Json::object())
    {
        return controller.handleMessage(Json{{"id", "q"}, {"method", method}, {"params", params}})
            .toJson();
    }
    static Json remote(MiniAppRuntimeController &controller, const QString &method,
                       const Json &params = Json::object())
    {
        return await(controller.handleMessageAsync(
                         Json{{"id", "q"}, {"method", method}, {"params", params}}))
            .toJson();
    }
    // Needs the reply of an accepted poll, as a refusal has no result to read. The order of the
    // reply is kept.
    static QList<qint64> sequences(const Json &poll)
    {
        QList<qint64> found;
        for (const Json &message : poll["result"]["messages"])
            found.append(message["sequence"].get<qint64>());
        return found;
    }
};

TEST_F(RuntimeRooms, LocalMessagesAreNumberedInTheDefaultRoomAndCreateStartsAgain)
{
    auto app = make();
    // No join comes first: the message opens the default room and makes its sender,
    // "local-player", a member. The message id is the room id, a colon and the sequence, and the
    // cursor is that sequence as text.
    const Json first = local(*app, u"room.message"_s, Json{{"payload", Json{{"move", 3}}}});
    EXPECT_EQ(first["result"], (Json{{"queued", true},
                                     {"roomId", "local.com.example.rooms"},
                                     {"messageId", "local.com.example.rooms:1"},
                                     {"cursor", "1"},
                                     {"sequence", 1}}));
    const Json poll = local(*app, u"room.poll"_s);
    const Json &message = poll["result"]["messages"][0];
    EXPECT_EQ(message["id"], "local.com.example.rooms:1");
    EXPECT_EQ(message["type"], "game.event");
    EXPECT_EQ(message["senderId"], "local-player");
    EXPECT_EQ(message["payload"], (Json{{"move", 3}}));
    EXPECT_TRUE(message["createdAt"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(poll["result"]["members"], Json::array({"local-player"}));

    EXPECT_EQ(
        local(*app, u"room.create"_s, Json{{"roomId", "table-2"}, {"memberId", "ann"}})["result"],
        (Json{{"roomId", "table-2"}, {"memberId", "ann"}, {"members", Json::array({"ann"})}}));
    // The sender may be given as playerId too and becomes a member by sending. Sequence 1 shows
    // that create restarted the numbering.
    EXPECT_EQ(local(*app, u"room.message"_s,
                    Json{{"playerId", "bob"}, {"text", "hi"}})["result"]["sequence"],
              1);
    EXPECT_EQ(local(*app, u"room.join"_s, Json{{"memberId", "cy"}})["result"]["members"],
              Json::array({"ann", "bob", "cy"}));
    // The old room's message went with the reset.
    EXPECT_EQ(sequences(local(*app, u"room.poll"_s, Json{{"roomId", "local.com.example.rooms"}})),
              QList<qint64>{});
}

TEST_F(RuntimeRooms, LocalPollsFollowCursorsLimitsAndKeepTheHundredNewest)
{
    auto app = make();
    // Sequences run from 1 to 101 but only a hundred are kept, so 1 is gone and the first page
    // from 0 holds 2 to 51. The other fifty, 52 to 101, make hasMore true.
    for (int i = 0; i < 101; ++i)
        local(*app, u"room.message"_s, Json{{"payload", i}});
    const Json page = local(*app, u"room.poll"_s, Json{{"since", 0}, {"limit", 50}});
    QList<qint64> expected;
    for (qint64 s = 2; s <= 51; ++s)
        expected.append(s);
    EXPECT_EQ(sequences(page), expected);
    EXPECT_EQ(page["result"]["nextCursor"], "51");
    EXPECT_EQ(page["result"]["nextSince"], 51);
    EXPECT_EQ(page["result"]["hasMore"], true);

    struct Case
    {
        Json params;
        qint64 first;
        int count;
    };
    // A cursor counts only as text of digits that is not too long: 5 as a number and the one of 19
    // digits are passed over and since decides, while "007" reads as 7 and wins over since 90,
    // giving 8 and 9. since may be text, and 10.9 is cut to 10, so 11 comes first. A limit of 0
    // becomes 1, 1000 becomes 50, "3" is read as a number, and "many" falls back to the default of
    // 20.
    const QList<Case> cases{
        {Json{{"cursor", 5}, {"since", 90}}, 91, 11},
        {Json{{"cursor", "007"}, {"since", 90}, {"limit", 2}}, 8, 2},
        {Json{{"cursor", std::string(19, '1')}, {"since", 95}}, 96, 6},
        {Json{{"since", "97"}}, 98, 4},
        {Json{{"since", 10.9}, {"limit", 0}}, 11, 1},
        {Json{{"limit", 1000}}, 2, 50},
        {Json{{"limit", "3"}}, 2, 3},
        {Json{{"limit", "many"}}, 2, 20},
    };
    for (const Case &c : cases) {
        const QList<qint64> got = sequences(local(*app, u"room.poll"_s, c.params));
        // Must stop on a wrong count, since first() may not be called on an empty list.
        ASSERT_EQ(got.size(), c.count) << c.params.dump();
        EXPECT_EQ(got.first(), c.first) << c.params.dump();
    }

    // A position past the newest message is handed back as it came and not pulled back to 101.
    // Nothing was read, so the log says the cursor did not advance.
    const Json none = local(*app, u"room.poll"_s, Json{{"since", 500}});
    EXPECT_EQ(none["result"]["nextCursor"], "500");
    EXPECT_EQ(none["result"]["hasMore"], false);
    const MiniAppBridgeEvent logged = app->inspect().events.first();
    EXPECT_EQ(logged.message, u"Room messages polled."_s);
    EXPECT_EQ(logged.details,
              (Json{{"messageCount", 0}, {"nextCursor", "500"}, {"nextCursorAdvanced", false}}));
}

TEST_F(RuntimeRooms, RoomIdsAndPayloadsAreCheckedBeforeAnythingChanges)
{
    auto app = make();
    const auto refusal = [](const QString &message) {
        return Json{
            {"id", "q"}, {"ok", false}, {"status", "invalidRequest"}, {"errorMessage", message}};
    };
    for (const QString &method :
         {u"room.create"_s, u"room.join"_s, u"room.message"_s, u"room.poll"_s}) {
        // Empty, blank, 121 characters, a number and a slash are each refused by all four methods.
        // An id that is present but wrong never falls back to the current room.
        for (const Json &roomId :
             {Json(""), Json("  "), Json(QString(121, u'r')), Json(42), Json("a/b")})
            EXPECT_EQ(local(*app, method, Json{{"roomId", roomId}}), refusal(invalidRoomId))
                << method.toStdString() << ' ' << roomId.dump();
    }
    EXPECT_TRUE(app->inspect().events.isEmpty());
    // A null id counts as not given and leads to the default room.
    EXPECT_EQ(local(*app, u"room.join"_s, Json{{"roomId", nullptr}})["result"]["roomId"],
              "local.com.example.rooms");
    EXPECT_EQ(local(*app, u"room.join"_s, Json{{"roomId", QString(120, u'r')}})["ok"], true);

    // The payload's JSON form counts: a text's quotes and escapes included.
    const QString fits(2046, u'x');
    EXPECT_EQ(local(*app, u"room.message"_s, Json{{"payload", fits}})["ok"], true);
    const QString escaped = QString(2044, u'x') + u"\"\""_s;
    EXPECT_EQ(local(*app, u"room.message"_s, Json{{"payload", escaped}}),
              refusal(u"Room message payload must be concise."_s));
    EXPECT_EQ(local(*app, u"room.message"_s, Json{{"payload", QString(2047, u'x')}}),
              refusal(u"Room message payload must be concise."_s));
    // The refused payloads used up no sequence number, and the poll reads the room with the
    // 120-character id joined above.
    EXPECT_EQ(sequences(local(*app, u"room.poll"_s)), QList<qint64>{1});
}

TEST_F(RuntimeRooms, TwoDevicesExchangeMessagesThroughTheRoomServer)
{
    // Declared before the controllers and so destroyed after them.
    RoomServerFixture server;
    auto host = make(server.url());
    auto guest = make(server.url());
    ASSERT_TRUE(host->hasRemoteRooms());

    const Json created = remote(*host, u"room.create"_s, Json{{"memberId", "host"}});
    ASSERT_EQ(created["ok"], true) << created.dump();
    // The reply to create carries the room key, which the host has to pass on for anyone else to
    // join.
    const Json room = created["result"];
    EXPECT_EQ(room["members"], Json::array({"host"}));
    EXPECT_EQ(room["serverUrl"], server.url().toStdString());
    const std::string roomId = room["roomId"];
    const std::string roomKey = room["roomKey"];

    // A room never seen needs its key; with it the guest joins.
    EXPECT_EQ(remote(*guest, u"room.join"_s,
                     Json{{"roomId", roomId}, {"memberId", "guest"}})["errorMessage"],
              "Remote roomKey is required for this room.");
    const Json joined =
        remote(*guest, u"room.join"_s,
               Json{{"roomId", roomId}, {"roomKey", roomKey}, {"memberId", "guest"}});
    ASSERT_EQ(joined["ok"], true) << joined.dump();
    EXPECT_EQ(joined["result"]["members"], Json::array({"host", "guest"}));

    // Later calls of the guest find the room and its key by themselves.
    const Json sent = remote(*guest, u"room.message"_s,
                             Json{{"memberId", "guest"}, {"payload", Json{{"card", 7}}}});
    ASSERT_EQ(sent["ok"], true) << sent.dump();
    // The log entry keeps the position of the message, but neither its payload nor the room key.
    EXPECT_EQ(guest->inspect().events.first().details,
              (Json{{"queued", true}, {"cursor", "1"}, {"sequence", 1}}));
    const Json polled = remote(*host, u"room.poll"_s, Json{{"since", 0}});
    ASSERT_EQ(polled["ok"], true) << polled.dump();
    ASSERT_EQ(polled["result"]["messages"].size(), 1u);
    EXPECT_EQ(polled["result"]["messages"][0]["payload"], (Json{{"card", 7}}));
    EXPECT_EQ(polled["result"]["messages"][0]["memberId"], "guest");
    EXPECT_EQ(host->inspect().events.first().details,
              (Json{{"messageCount", 1}, {"nextCursor", "1"}, {"nextCursorAdvanced", true}}));
    // The page's local room stayed untouched.
    EXPECT_EQ(local(*host, u"room.poll"_s)["result"]["messages"], Json::array());
}

// Each device opens the invitation's room as itself, then its page joins
// under a member id of its own making: the room counts each device once, and
// each page still knows its own messages by its own id.
TEST_F(RuntimeRooms, AnInvitedRoomOnTheRoomServerCountsEachDeviceOnce)
{
    RoomServerFixture server;
    // Stands apart from both apps and creates the room, so "host-device" is already a member when
    // the host app opens its invitation.
    RemoteRoomClient client(server.url());
    const RemoteConnectionRoom room = await(client.createMiniAppRoom(u"host-device"_s));
    // Does by hand what make() does, because an intent is needed too. The join under the device's
    // name happens in startServing, so the order of the two calls below sets the order of the
    // members.
    const auto open = [&](const QString &device) {
        const auto package =
            writeInstalledTestApp(dir.filePath(u"app"_s + QString::number(apps++)),
                                  Json{{"permissions", roomPermissions}}, u"com.example.rooms"_s);
        auto app = defaultMiniAppRuntimeController(
            package, server.url(),
            MiniAppRoomLaunchIntent{MiniAppRoomLaunchIntentKind::join, room.roomId, device,
                                    room.roomKey});
        await(app->startServing());
        return app;
    };
    auto host = open(u"host-device"_s);
    auto guest = open(u"guest-device"_s);

    // The host's page now sees its own id in the place of its device, and the guest by its device
    // name. The guest's page sees the reverse, so the renaming is done per controller and not for
    // the whole room.
    const Json hostJoined = remote(*host, u"room.join"_s, Json{{"memberId", "player-h"}});
    EXPECT_EQ(hostJoined["result"]["members"], Json::array({"player-h", "guest-device"}));
    const Json guestJoined = remote(*guest, u"room.join"_s, Json{{"memberId", "player-g"}});
    EXPECT_EQ(guestJoined["result"]["members"], Json::array({"host-device", "player-g"}));

    ASSERT_EQ(
        remote(*host, u"room.message"_s, Json{{"memberId", "player-h"}, {"payload", "hi"}})["ok"],
        true);
    // One message, two views: the sender is "player-h" for the page that sent it and "host-device"
    // for the other.
    const Json hostPoll = remote(*host, u"room.poll"_s);
    EXPECT_EQ(hostPoll["result"]["members"], Json::array({"player-h", "guest-device"}));
    ASSERT_EQ(hostPoll["result"]["messages"].size(), 1u);
    EXPECT_EQ(hostPoll["result"]["messages"][0]["memberId"], "player-h");
    const Json guestPoll = remote(*guest, u"room.poll"_s);
    EXPECT_EQ(guestPoll["result"]["members"], Json::array({"host-device", "player-g"}));
    ASSERT_EQ(guestPoll["result"]["messages"].size(), 1u);
    EXPECT_EQ(guestPoll["result"]["messages"][0]["memberId"], "host-device");

    // A second player on one page is a member of its own.
    EXPECT_EQ(remote(*guest, u"room.join"_s, Json{{"memberId", "player-g2"}})["result"]["members"],
              Json::array({"host-device", "player-g", "player-g2"}));
}

TEST_F(RuntimeRooms, RoomServerFailuresBecomeRepliesAndChangeNothing)
{
    RoomServerFixture server;
    auto app = make(server.url());
    const Json created = remote(*app, u"room.create"_s);
    ASSERT_EQ(created["ok"], true);
    // Taken after the successful create, which logs an entry. The count must be the same after the
    // failures below.
    const auto before = app->inspect().events.size();

    struct Case
    {
        RoomServerReply reply;
        std::string message;
    };
    // The error text in the server's answer must not reach the page, which gets a fixed message
    // instead. A success status is not enough either: the body has to be a JSON object.
    const QList<Case> cases{
        {{500, "{\"error\":\"boom with secret detail\"}"}, "Remote room request failed."},
        {{200, "[1,2]"}, "Remote room response must be an object."},
    };
    for (const Case &c : cases) {
        server.setOverride([&](const RoomServerRequest &) { return c.reply; });
        const Json answer = remote(*app, u"room.message"_s, Json{{"payload", "x"}});
        EXPECT_EQ(answer, (Json{{"id", "q"},
                                {"ok", false},
                                {"status", "invalidRequest"},
                                {"errorMessage", c.message}}));
    }
    server.setOverride({});
    // A server that cannot be reached at all also gets a reply.
    auto unreachable = make(u"http://127.0.0.1:1"_s);
    EXPECT_EQ(remote(*unreachable, u"room.create"_s)["errorMessage"],
              "Remote room request failed.");
    // The unreachable controller has its own log, so this count covers the two failed messages of
    // app.
    EXPECT_EQ(app->inspect().events.size(), before);
    // A payload over the limit never reaches the server.
    const auto requests = server.requests().size();
    EXPECT_EQ(
        remote(*app, u"room.message"_s, Json{{"payload", QString(3000, u'x')}})["errorMessage"],
        "Room message payload must be concise.");
    EXPECT_EQ(server.requests().size(), requests);
}

} // namespace
