/*
 * Runs RemoteRoomClient against local fixture servers and checks both sides of each exchange: the
 * request the server recorded and the room, device or error the caller gets back. A client turns a
 * call into an HTTP request and parses the JSON reply; joining then takes the peer offers from
 * that reply and confirms them through an injected identity lookup. Tests either let the fixture
 * keep real room state or install an override that answers with a canned reply. Coroutine tasks
 * are driven to completion with await, so a failure inside a task surfaces as a thrown exception.
 */
#include "infrastructure/peer/remote_room_client.h"
#include "infrastructure/peer/remote_room_empty_error.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/room_server_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Each call must yield its own id and keys, because the join tests tell host, guest and impostor
// apart by them. The name is only a label.
DeviceIdentity makeIdentity(const QString &name)
{
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s).withRuntimeInstanceId();
    identity.name = name;
    return identity;
}

// What the identity challenge at an endpoint proves: the device that answers there.
struct Endpoints
{
    QHash<QString, RemoteDevice> devices;
    // Filled in call order, so tests can check which endpoints were challenged, how often and in
    // what sequence.
    QStringList asked;

    // The returned function keeps a pointer to this object, so the Endpoints must outlive the
    // client that holds it and must not be moved meanwhile.
    RemoteRoomClient::IdentityLookup lookup()
    {
        return [this](QString endpoint) -> QCoro::Task<RemoteDevice> {
            // Recorded before the check below, so an endpoint that refuses still counts as asked.
            asked.append(endpoint);
            // Thrown inside a coroutine, this reaches the caller when the task is awaited, not
            // when the lookup is called.
            if (!devices.contains(endpoint))
                throw VantrelError(u"Connection refused"_s);
            co_return devices.value(endpoint);
        };
    }

    void serve(const QString &endpoint, const DeviceIdentity &identity)
    {
        RemoteDevice device;
        device.id = identity.id;
        device.name = identity.name;
        device.platform = identity.platform;
        device.publicKey = identity.publicKey;
        // The identity's signing key is optional but the device's is a plain string, so a missing
        // key becomes a null string.
        device.signingPublicKey = identity.signingPublicKey.value_or(QString());
        device.instanceId = identity.instanceId;
        devices.insert(endpoint, device);
    }
};

Json offerOf(const DeviceIdentity &identity, const QString &endpoint)
{
    return ConnectionOffer::ofIdentity(identity, endpoint, identity.instanceId).toJson();
}

// Error comes first so that callers name it and T is deduced from the task. Only Error and types
// derived from it are caught; anything else propagates and fails the test. A task that succeeds
// yields a marker text that matches none of the expected messages.
template<typename Error, typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        vantrel::test::await(std::move(task));
    } catch (const Error &error) {
        return error.text();
    }
    return u"<no failure>"_s;
}

} // namespace

TEST(RemoteRoomClient, CreatesAConnectionRoomWithTheLocalOffer)
{
    RoomServerFixture server(u"/api"_s);
    const DeviceIdentity identity = makeIdentity(u"Desk"_s);
    // The trailing slash checks two things at once: the request path must still be /api/rooms
    // without a doubled slash, while the returned room keeps the address exactly as it was passed
    // in.
    RemoteRoomClient client(server.url() + u'/');

    const RemoteConnectionRoom room = await(client.createRoom(identity, u"10.0.0.5:4000"_s));
    EXPECT_EQ(room.roomId, u"room-1"_s);
    EXPECT_EQ(room.roomKey, u"key-room-1"_s);
    EXPECT_EQ(room.serverUrl, server.url() + u'/');
    // ASSERT rather than EXPECT, since the next line dereferences the optional.
    ASSERT_TRUE(room.expiresAt);
    EXPECT_GT(*room.expiresAt, QDateTime::currentDateTimeUtc());

    ASSERT_EQ(server.requests().size(), 1);
    const RoomServerRequest &request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/rooms");
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    const Json body = request.json();
    // An exact member count makes any extra field in the create request fail here.
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body.begin().key(), "identity");
    EXPECT_EQ(body.at("identity"), identity.toJson());
    const ConnectionOffer sent = ConnectionOffer::fromJson(body.at("offer"));
    EXPECT_EQ(sent.endpoint, u"10.0.0.5:4000"_s);
    EXPECT_EQ(sent.deviceId, identity.id);
    EXPECT_EQ(sent.signingPublicKey, identity.signingPublicKey);
    EXPECT_EQ(sent.instanceId, identity.instanceId);
    EXPECT_EQ(sent.version, 2);
    EXPECT_FALSE(sent.expiresAt);
    // The room does not exist yet when this offer is sent, so it cannot name one. The offer sent
    // on joining does.
    EXPECT_FALSE(sent.room);
}

TEST(RemoteRoomClient, JoinsTheRoomAndProvesTheOtherDeviceAtItsEndpoint)
{
    RoomServerFixture server;
    RoomServerFixture elsewhere(u"/v2"_s);
    // The space in the prefix forces the id through percent-encoding in the join path further
    // down.
    elsewhere.setRoomIdPrefix(u"shared room "_s);
    server.setAdvertisedServerUrl(elsewhere.url());
    const DeviceIdentity host = makeIdentity(u"Host"_s);
    const DeviceIdentity guest = makeIdentity(u"Guest"_s);
    Endpoints endpoints;
    endpoints.serve(u"10.0.0.5:4000"_s, host);

    // The advertised address is where the room lives from now on.
    const RemoteConnectionRoom created =
        await(RemoteRoomClient(server.url()).createRoom(host, u"10.0.0.5:4000"_s));
    // The request went to server, but the room points at elsewhere, so a later join has to follow
    // the room and not the address first used.
    EXPECT_EQ(created.serverUrl, elsewhere.url());
    const RemoteConnectionRoom room{created.serverUrl, u"shared room 1"_s, u"key-shared room 1"_s,
                                    created.expiresAt};
    // Creates the room that the hand-built value above describes: the first one on elsewhere,
    // hence number 1 after the prefix. Without this the join would find no host offer.
    await(RemoteRoomClient(elsewhere.url()).createRoom(host, u"10.0.0.5:4000"_s));

    RemoteRoomClient guestClient(room.serverUrl, endpoints.lookup());
    const RemoteDevice device = await(guestClient.joinRoom(room, guest, u"10.0.0.6:4100"_s));
    EXPECT_EQ(device.id, host.id);
    EXPECT_EQ(device.publicKey, host.publicKey);
    // Only the host's endpoint is challenged, and just once.
    EXPECT_EQ(endpoints.asked, QStringList{u"10.0.0.5:4000"_s});

    const RoomServerRequest &join = elsewhere.requests().back();
    // The id is encoded in the path, while the key in the body below keeps its spaces.
    EXPECT_EQ(join.target, "/v2/rooms/shared%20room%201/join");
    const Json body = join.json();
    EXPECT_EQ(body.at("roomKey"), "key-shared room 1");
    EXPECT_EQ(body.at("identity"), guest.toJson());
    const ConnectionOffer sent = ConnectionOffer::fromJson(body.at("offer"));
    EXPECT_EQ(sent.room, room);
    EXPECT_EQ(sent.endpoint, u"10.0.0.6:4100"_s);
}

// Feeds chosen peer lists to joinRoom and checks which offer wins and which endpoints were
// challenged on the way. An offer that is filtered out early must leave no trace in the asked
// list; a forged one is asked, rejected and passed over for the next.
TEST(RemoteRoomClient, JoinSkipsOwnExpiredAndUnprovenOffers)
{
    const DeviceIdentity local = makeIdentity(u"Local"_s);
    const DeviceIdentity other = makeIdentity(u"Other"_s);
    // Same id and keys, different instance id. It must be treated as a peer, so recognising one's
    // own offer cannot rest on the device id alone.
    DeviceIdentity sameIdOtherRun = local;
    sameIdOtherRun.instanceId = u"another-run"_s;
    Json expired = offerOf(other, u"10.0.0.7:1"_s);
    expired["expiresAt"] = "2000-01-01T00:00:00.000Z";
    Json forged = offerOf(other, u"10.0.0.8:1"_s); // answered there by a third device
    Json keyless = offerOf(other, u"10.0.0.9:1"_s);
    // With no public key in the offer there is nothing to compare, so the device that answers at
    // the endpoint is accepted.
    keyless.erase("publicKey");

    struct Case
    {
        const char *name;
        QList<Json> peers;
        QString expectedId; // empty: the room counts as empty
        // Compared as a whole, order included; an empty list means no lookup may happen.
        QStringList expectedAsks;
    };
    const QList<Case> cases = {
        {"only own offer", {offerOf(local, u"10.0.0.1:1"_s)}, {}, {}},
        {"only expired offers", {expired}, {}, {}},
        {"another run of the same identity",
         {offerOf(sameIdOtherRun, u"10.0.0.2:1"_s)},
         local.id,
         {u"10.0.0.2:1"_s}},
        {"offer without key is looked up", {keyless}, other.id, {u"10.0.0.9:1"_s}},
        {"forged keys are skipped",
         {forged, offerOf(other, u"10.0.0.3:1"_s)},
         other.id,
         {u"10.0.0.8:1"_s, u"10.0.0.3:1"_s}},
        {"forged keys only", {forged}, {}, {u"10.0.0.8:1"_s}},
        {"no endpoint", {Json{{"deviceId", "x"}, {"publicKey", "k"}}}, {}, {}},
        {"non-objects are skipped",
         {Json(5), Json::array(), offerOf(other, u"10.0.0.3:1"_s)},
         other.id,
         {u"10.0.0.3:1"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RoomServerFixture server;
        // New for each case, so asked starts out empty.
        Endpoints endpoints;
        endpoints.serve(u"10.0.0.2:1"_s, sameIdOtherRun);
        endpoints.serve(u"10.0.0.3:1"_s, other);
        endpoints.serve(u"10.0.0.9:1"_s, other);
        endpoints.serve(u"10.0.0.8:1"_s, makeIdentity(u"Impostor"_s));
        // Answers whatever is requested, so the room "r" need not exist on the fixture. Capturing
        // the case by reference works because the server ends with this loop pass.
        server.setOverride([&](const RoomServerRequest &) -> std::optional<RoomServerReply> {
            Json peers = Json::array();
            for (const Json &peer : c.peers)
                peers.push_back(peer);
            return RoomServerReply{200, compactJson(Json{{"peers", peers}})};
        });
        RemoteRoomClient client(server.url(), endpoints.lookup());
        const RemoteConnectionRoom room{server.url(), u"r"_s, std::nullopt, std::nullopt};
        if (c.expectedId.isEmpty()) {
            EXPECT_EQ(failureOf<RemoteRoomEmptyError>(client.joinRoom(room, local, std::nullopt)),
                      u"Remote room is waiting for another device."_s);
        } else {
            EXPECT_EQ(await(client.joinRoom(room, local, std::nullopt)).id, c.expectedId);
        }
        EXPECT_EQ(endpoints.asked, c.expectedAsks);
        // A room without a key sends it as null.
        EXPECT_TRUE(server.requests().front().json().at("roomKey").is_null());
    }
}

// Separates a room with nobody to join from one whose peer cannot be reached: the first gives
// RemoteRoomEmptyError, the second passes on the lookup's own error.
TEST(RemoteRoomClient, EmptyRoomsAndUnreachablePeersFail)
{
    RoomServerFixture server;
    const DeviceIdentity local = makeIdentity(u"Local"_s);
    const DeviceIdentity other = makeIdentity(u"Other"_s);
    Endpoints endpoints;
    RemoteRoomClient client(server.url(), endpoints.lookup());

    const RemoteConnectionRoom room = await(client.createRoom(local, std::nullopt));
    // The room holds only the local offer.
    EXPECT_EQ(failureOf<RemoteRoomEmptyError>(client.joinRoom(room, local, std::nullopt)),
              u"Remote room is waiting for another device."_s);

    // No device is served at this endpoint, so the lookup throws and its text must come through
    // unchanged.
    server.addOffer(room.roomId, offerOf(other, u"10.0.0.4:1"_s));
    EXPECT_EQ(failureOf<VantrelError>(client.joinRoom(room, local, std::nullopt)),
              u"Connection refused"_s);

    // A missing, null, wrongly typed or empty peers member all read as no peers.
    for (const char *answer :
         {R"({})", R"({"peers":null})", R"({"peers":{"a":1}})", R"({"peers":[]})"}) {
        server.setOverride([answer](const RoomServerRequest &) -> std::optional<RoomServerReply> {
            return RoomServerReply{200, answer};
        });
        EXPECT_EQ(failureOf<RemoteRoomEmptyError>(client.joinRoom(room, local, std::nullopt)),
                  u"Remote room is waiting for another device."_s)
            << answer;
    }
    // An offer object whose endpoint has the wrong type is a format error, unlike a non-object
    // entry or an offer without an endpoint, which are skipped.
    server.setOverride([](const RoomServerRequest &) -> std::optional<RoomServerReply> {
        return RoomServerReply{200, R"({"peers":[{"endpoint":5}]})"};
    });
    EXPECT_THROW(await(client.joinRoom(room, local, std::nullopt)), FormatError);
}

// Uses createMiniAppRoom throughout, as it needs only a member id to trigger a request and parse
// the reply.
TEST(RemoteRoomClient, MalformedAnswersFailWithTheirTexts)
{
    struct Case
    {
        int status;
        QByteArray body;
        QString expected;
    };
    // A blank or non-string roomId reads the same as a missing one. HTTP failures quote the status
    // and the body, even when the body is empty.
    const Case cases[] = {
        {200, R"({"roomId":"   "})", u"Remote room response did not include roomId."_s},
        {200, R"({"roomId":7})", u"Remote room response did not include roomId."_s},
        {200, R"({"serverUrl":"x"})", u"Remote room response did not include roomId."_s},
        {200, R"(["roomId"])", u"Remote room response must be an object."_s},
        {200, R"("text")", u"Remote room response must be an object."_s},
        {200, "\xff\xfe{}", u"Remote room response is not valid UTF-8."_s},
        {404, "no room", u"Remote room request failed with HTTP 404: no room"_s},
        {500, "", u"Remote room request failed with HTTP 500: "_s},
        {302, "moved", u"Remote room request failed with HTTP 302: moved"_s},
    };
    for (const Case &c : cases) {
        RoomServerFixture server;
        server.setOverride([&](const RoomServerRequest &request) -> std::optional<RoomServerReply> {
            // Redirects are not followed: this answer is never fetched.
            if (request.target == "/elsewhere")
                return RoomServerReply{200, R"({"roomId":"redirected"})"};
            RoomServerReply reply{c.status, c.body};
            // Sent with every row, though it matters for the 302. Were that redirect followed, the
            // call would succeed and failureOf would return its marker instead of the expected
            // text.
            reply.headers.append(std::pair<QByteArray, QByteArray>("Location", "/elsewhere"));
            return reply;
        });
        RemoteRoomClient client(server.url());
        EXPECT_EQ(failureOf<VantrelError>(client.createMiniAppRoom(u"m"_s)), c.expected)
            << c.body.toStdString();
    }

    // Here the error type is what counts. A wrongly typed serverUrl or roomKey is a FormatError,
    // whereas a wrongly typed roomId above is reported as missing.
    for (const QByteArray &body :
         {QByteArray("not json"), QByteArray(R"({"roomId":"r","serverUrl":5})"),
          QByteArray(R"({"roomId":"r","roomKey":true})")}) {
        RoomServerFixture server;
        server.setOverride([&](const RoomServerRequest &) -> std::optional<RoomServerReply> {
            return RoomServerReply{200, body};
        });
        // The temporary client lives until the end of the full expression, so it outlasts the
        // awaited task.
        EXPECT_THROW(await(RemoteRoomClient(server.url()).createMiniAppRoom(u"m"_s)), FormatError)
            << body.toStdString();
    }

    RoomServerFixture server;
    server.setOverride([](const RoomServerRequest &) -> std::optional<RoomServerReply> {
        return RoomServerReply{200, R"({"roomId":" r ","expiresAt":"soon"})"};
    });
    const RemoteConnectionRoom room =
        await(RemoteRoomClient(server.url()).createMiniAppRoom(u"m"_s));
    // Blank ids are rejected, but a usable id is kept untrimmed, since it has to match what the
    // server knows. The unreadable expiry is dropped without failing the call.
    EXPECT_EQ(room.roomId, u" r "_s);
    EXPECT_FALSE(room.expiresAt);
    EXPECT_FALSE(room.roomKey);

    server.setOverride([&](const RoomServerRequest &) -> std::optional<RoomServerReply> {
        return RoomServerReply{404, "no room"};
    });
    // A try block instead of EXPECT_THROW, because the status and address carried by the exception
    // are checked too.
    try {
        await(RemoteRoomClient(server.url() + u"/api"_s).createMiniAppRoom(u"m"_s));
        FAIL() << "expected an HTTP error";
    } catch (const RemoteRoomHttpError &error) {
        EXPECT_EQ(error.statusCode(), 404);
        EXPECT_EQ(error.address(), server.url() + u"/api/rooms"_s);
    }
}

TEST(RemoteRoomClient, MiniAppRoomsCarryMessages)
{
    RoomServerFixture server;
    RemoteRoomClient client(server.url());
    const RemoteConnectionRoom room = await(client.createMiniAppRoom(u"alice"_s));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(server.requests().back().json(),
              (Json{{"kind", "mini_app_room"}, {"memberId", "alice"}}));

    const Json joined = await(client.joinMiniAppRoom(room, u"bob"_s));
    EXPECT_EQ(joined.at("members"), (Json{"alice", "bob"}));
    EXPECT_EQ(server.requests().back().json(),
              (Json{{"kind", "mini_app_room"}, {"roomKey", "key-room-1"}, {"memberId", "bob"}}));

    await(client.sendMiniAppRoomMessage(room, u"alice"_s, Json{{"move", 3}}, u"turn"_s));
    await(client.sendMiniAppRoomMessage(room, u"bob"_s, Json("hi"), u"chat"_s));
    EXPECT_EQ(
        server.requests().back().json(),
        (Json{
            {"roomKey", "key-room-1"}, {"memberId", "bob"}, {"type", "chat"}, {"payload", "hi"}}));

    // The limit comes before the since position. Two messages were sent, so since 1 leaves out the
    // first and returns only bob's "hi".
    const Json poll = await(client.pollMiniAppRoomMessages(room, 20, 1));
    EXPECT_EQ(server.requests().back().json(),
              (Json{{"roomKey", "key-room-1"}, {"since", 1}, {"limit", 20}}));
    ASSERT_EQ(poll.at("messages").size(), 1u);
    EXPECT_EQ(poll.at("messages")[0].at("payload"), "hi");

    // Same room with another key; the server's refusal must surface as an HTTP error and not as an
    // empty poll.
    const RemoteConnectionRoom wrongKey{room.serverUrl, room.roomId, u"guess"_s, std::nullopt};
    EXPECT_THROW(await(client.pollMiniAppRoomMessages(wrongKey, 20, 0)), RemoteRoomHttpError);
}

// Each timeout is tested with the other one set far longer, so the message shows which of the two
// fired.
TEST(RemoteRoomClient, GivesUpOnSilentOrMissingServersAndRefusesOtherSchemes)
{
    RoomServerFixture silent;
    silent.setSilent(true);
    RemoteRoomClient slow(silent.url(), {}, {.connect = 5s, .overall = 300ms});
    EXPECT_EQ(failureOf<TimeoutError>(slow.createMiniAppRoom(u"m"_s)),
              u"Remote room request timed out."_s);

    // A server whose accept queue is full: the kernel drops further SYNs, so
    // the connection never comes up.
    QTcpServer full;
    full.setListenBacklogSize(0);
    full.setMaxPendingConnections(1);
    ASSERT_TRUE(full.listen(QHostAddress::LocalHost, 0));
    // Keeps Qt from taking connections off the queue, so the fillers stay there and use it up.
    full.pauseAccepting();
    // Owns the sockets until the test ends; destroying one earlier would close its connection.
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Stops at the first socket that cannot connect within 300 ms, which is the sign that the
    // queue is full. Eight is only the upper bound.
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QHostAddress::LocalHost, full.serverPort());
        const bool connected = filler->waitForConnected(300);
        fillers.push_back(std::move(filler));
        if (!connected)
            break;
    }
    RemoteRoomClient unaccepted(u"http://127.0.0.1:"_s + QString::number(full.serverPort()), {},
                                {.connect = 300ms, .overall = 20s});
    EXPECT_EQ(failureOf<TimeoutError>(unaccepted.createMiniAppRoom(u"m"_s)),
              u"Remote room server did not accept the connection in time."_s);

    // The system picks a port for probe, and leaving the inner scope closes it again, so the
    // client then dials a port whose listener is gone.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    RemoteRoomClient missing(u"http://127.0.0.1:"_s + QString::number(closedPort));
    EXPECT_THROW(await(missing.createMiniAppRoom(u"m"_s)), VantrelError);

    for (const QString &address : {u"file:///tmp/rooms"_s, u"data:,x"_s, u"rooms.example"_s}) {
        // The client is built outside failureOf's try block, so construction has to accept these
        // addresses and the scheme error has to arrive through the task. An address that cannot be
        // parsed at all, as below, already throws in the constructor.
        EXPECT_EQ(failureOf<FormatError>(RemoteRoomClient(address).createMiniAppRoom(u"m"_s)),
                  u"Remote room server address must be an http or https address."_s)
            << address.toStdString();
    }
    EXPECT_THROW(RemoteRoomClient(u"http://[bad"_s), FormatError);
}

// Checks the built addresses without any network traffic. Surrounding whitespace is trimmed, a
// trailing slash is not doubled, and a query stays behind the added path.
TEST(RemoteRoomClient, JoinsPathsLikeTheServerExpects)
{
    EXPECT_EQ(RemoteRoomClient(u" http://h:1\n"_s).roomCollectionUri().toString(),
              u"http://h:1/rooms"_s);
    EXPECT_EQ(RemoteRoomClient(u"http://h:1/api/?x=1"_s).roomCollectionUri().toString(),
              u"http://h:1/api/rooms?x=1"_s);
    // The slash in the id must become %2F; left as it is, it would split the id into two path
    // segments.
    const RemoteConnectionRoom room{u"https://h/api"_s, u"a b/c"_s, std::nullopt, std::nullopt};
    EXPECT_EQ(RemoteRoomClient::roomJoinUri(room).toString(),
              u"https://h/api/rooms/a%20b%2Fc/join"_s);
    EXPECT_EQ(RemoteRoomClient::roomMessagesPollUri(room).path,
              u"/api/rooms/a%20b%2Fc/messages/poll"_s);
}
