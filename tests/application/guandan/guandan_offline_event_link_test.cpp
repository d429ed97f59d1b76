// The Guandan nearby link on the in-memory transport pair: two links greet
// each other, and a scripted end sends what a misbehaving device might.
#include "application/guandan/guandan_offline_event_link.h"
#include "domain/guandan/guandan_game_events.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/async.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/guandan_cards.h"
#include "support/offline_transport_pair.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the nearby link in two settings: two links that start, greet, restart, disconnect and stop,
// and one link facing an end whose frames the test writes by hand. A LinkSide starts recording
// before its link starts, so peers, events and losses gather in lists in the order they were
// published. The tests start links or send frames, let the event loop run, then compare those
// lists. In the rogue fixture the connection must stand before a test body sends its first frame.
DeviceIdentity identityNamed(const QString &name)
{
    return DeviceIdentity::create(u"default"_s).copyWith({.name = name}).withRuntimeInstanceId();
}

// The seat is east and the team team-b whatever the id, so a test that expects east on the far
// side knows the seat travelled in the hello.
GuandanParticipant participant(const QString &id, const QString &name)
{
    GuandanParticipant p;
    p.id = id;
    p.displayName = name;
    p.seat = GuandanSeat::east;
    p.teamId = u"team-b"_s;
    return p;
}

// The handlers capture this object's address, so a side has to stay where it was constructed and
// must not be moved afterwards.
struct LinkSide
{
    std::unique_ptr<GuandanOfflineEventLink> link;
    QList<GuandanOfflinePeer> peers;
    QList<GuandanEventPtr> events;
    QStringList lost;
    GuandanOfflineSessionBinding binding;

    explicit LinkSide(OfflinePeerTransport *end)
        : link(std::make_unique<GuandanOfflineEventLink>(QList<OfflinePeerTransport *>{end}))
    {
        // Bound in the constructor, before a test can call start, so that even the first greeting
        // is recorded. The binding is kept because a test later cancels it.
        binding = link->bindSession([this](const GuandanOfflinePeer &peer) { peers.append(peer); });
        QObject::connect(link.get(), &GuandanOfflineEventLink::events,
                         [this](const GuandanEventPtr &event) { events.append(event); });
        QObject::connect(link.get(), &GuandanOfflineEventLink::lostPeers,
                         [this](const QString &id) { lost.append(id); });
    }
};

// A link on one end, a scripted device on the other.
class GuandanOfflineLinkRogueTest : public ::testing::Test
{
protected:
    // Declared before the two members below, whose initialisers take their ends from it: the rogue
    // holds the first end, Bob's link the second.
    OfflineTransportPair pair;
    FakeOfflinePeerTransport *rogue = pair.first();
    LinkSide bob{pair.second()};
    DeviceIdentity bobIdentity = identityNamed(u"Bob"_s);
    DeviceIdentity rogueIdentity = identityNamed(u"Rogue"_s);

    void SetUp() override
    {
        // Connected before either end starts, so the connection request cannot slip by. Only the
        // awaitingAcceptance state is answered; the accept is spawned because this handler is a
        // plain callback that does not wait.
        QObject::connect(
            rogue, &OfflinePeerTransport::eventReceived, [this](const OfflinePeerEvent &event) {
                const auto *state = std::get_if<OfflinePeerConnectionChanged>(&event);
                if (state && state->state == OfflinePeerConnectionState::awaitingAcceptance)
                    spawn(rogue->acceptConnection(state->endpointId, true));
            });
        await(rogue->startAdvertising(u"svc"_s, u"Rogue"_s, ChannelValue::emptyMap()));
        ASSERT_TRUE(await(bob.link->start(bobIdentity, participant(u"b"_s, u"Bob"_s))));
        // A successful start does not yet prove a connection, and the tests send at once, so the
        // setup waits for the pair itself.
        ASSERT_TRUE(waitUntil([&] { return pair.isConnected(); }));
    }

    void send(const Json &frame) { sendRaw(compactJson(frame)); }
    // Waits for the send and then runs the event loop twice, so that queued deliveries are handled
    // before it returns. Tests read Bob's lists right after the call, including those that expect
    // the lists to stay empty.
    void sendRaw(const QByteArray &bytes)
    {
        await(rogue->sendBytes(pair.second()->endpointId(), bytes));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The sender goes in untouched, which lets a test omit a field or give it the wrong type while
    // the rest of the frame stays well formed.
    Json hello(const Json &sender)
    {
        Json frame = Json::object();
        frame["type"] = GuandanOfflineEventLink::helloFrameType;
        frame["sentAt"] = "2024-05-01T08:00:00.000Z";
        frame["sender"] = sender;
        return frame;
    }
};

} // namespace

// Covers a link with no transport and one whose transport is unavailable. Start reports false for
// both, and the second link can still be started once its transport becomes available.
TEST(GuandanOfflineLink, AnUnavailableTransportLeavesTheLinkIdle)
{
    GuandanOfflineEventLink desktop;
    EXPECT_FALSE(await(desktop.start(identityNamed(u"A"_s), participant(u"a"_s, u"A"_s))));
    EXPECT_FALSE(desktop.isRunning());
    EXPECT_EQ(desktop.helloMetadata()["participantId"], "a"); // stored all the same

    OfflineTransportPair pair;
    pair.second()->available = false;
    GuandanOfflineEventLink link(QList<OfflinePeerTransport *>{pair.second()});
    EXPECT_FALSE(await(link.start(identityNamed(u"A"_s), participant(u"a"_s, u"A"_s))));
    // The unavailable transport must not even be asked to advertise; a false result alone would
    // not show that.
    EXPECT_FALSE(pair.second()->calls.contains(u"startAdvertising"_s));
    pair.second()->available = true;
    EXPECT_TRUE(await(link.start(identityNamed(u"A"_s), participant(u"a"_s, u"A"_s))));
}

TEST(GuandanOfflineLink, TwoDevicesGreetEachOtherWithTheirTables)
{
    OfflineTransportPair pair;
    LinkSide host(pair.first());
    LinkSide guest(pair.second());
    const DeviceIdentity hostIdentity = identityNamed(u"Host device"_s);
    GuandanOfflineRoom advert;
    advert.id = u"guandan-1"_s;
    advert.playerCount = 2;
    ASSERT_TRUE(await(host.link->start(hostIdentity, participant(u"h"_s, u"Hana"_s), advert)));
    ASSERT_TRUE(await(guest.link->start(identityNamed(u"Guest"_s), participant(u"g"_s, u"Gus"_s))));
    ASSERT_TRUE(waitUntil([&] { return !host.peers.isEmpty() && !guest.peers.isEmpty(); }));
    const GuandanOfflinePeer seen = guest.peers.last();
    EXPECT_EQ(seen.deviceId, hostIdentity.id);
    // The name shown is the participant's, Hana, although the device itself is called "Host
    // device"; the device id and public key come from the identity.
    EXPECT_EQ(seen.displayName, u"Hana"_s);
    EXPECT_EQ(seen.participantId, u"h"_s);
    EXPECT_EQ(seen.seat, GuandanSeat::east);
    EXPECT_EQ(seen.room, advert);
    EXPECT_EQ(seen.publicKey, hostIdentity.publicKey);
    // The guest started without an advert, so its hello must carry no room.
    EXPECT_FALSE(host.peers.last().room);

    // A second start greets the connected endpoint again, without advertising again.
    const qsizetype advertising = pair.first()->calls.count(u"startAdvertising"_s);
    // Both counts are taken before the second start. The guest must then hear exactly one more
    // hello, with the player count changed from 2 to 3, while the count of startAdvertising calls
    // stays the same.
    const qsizetype heard = guest.peers.size();
    advert.playerCount = 3;
    ASSERT_TRUE(await(host.link->start(hostIdentity, participant(u"h"_s, u"Hana"_s), advert)));
    ASSERT_TRUE(waitUntil([&] { return guest.peers.size() == heard + 1; }));
    EXPECT_EQ(guest.peers.last().room->playerCount, 3);
    EXPECT_EQ(pair.first()->calls.count(u"startAdvertising"_s), advertising);

    // A disconnected endpoint is forgotten once; a later hello is heard again.
    pair.disconnect();
    ASSERT_TRUE(waitUntil([&] { return !guest.lost.isEmpty(); }));
    // The lost id is the transport's endpoint id, not the device id. Comparing with a list of one
    // also fails if the loss were reported twice.
    EXPECT_EQ(guest.lost, QStringList{pair.first()->endpointId()});
    EXPECT_FALSE(guest.link->peer(pair.first()->endpointId()));
    EXPECT_TRUE(guest.link->connectedEndpoints().isEmpty());

    // Stopping closes the streams.
    guest.binding.cancel();
    await(host.link->stop());
    EXPECT_FALSE(host.link->isRunning());
    // Stopping is final: the same call that succeeded on a running link now returns false.
    EXPECT_FALSE(await(host.link->start(hostIdentity, participant(u"h"_s, u"Hana"_s))));
}

// A hello with missing or unknown values is still published, each such value falling back by
// itself. The name goes from deviceName to the endpoint id, and the device id is the endpoint id
// when none is sent.
TEST_F(GuandanOfflineLinkRogueTest, HellosAreReadLeniently)
{
    Json sender = Json::object();
    sender["deviceName"] = "Phone";
    // Not the spelling the link reads, so the role falls back to player; "table_display" further
    // down is the one understood. The numeric seat and the empty room are read as absent.
    sender["role"] = "tableDisplay";
    sender["seat"] = 3;
    sender["room"] = Json::object();
    send(hello(sender));
    ASSERT_EQ(bob.peers.size(), 1);
    EXPECT_EQ(bob.peers[0].displayName, u"Phone"_s);
    EXPECT_EQ(bob.peers[0].deviceId, rogue->endpointId());
    EXPECT_EQ(bob.peers[0].role, GuandanParticipantRole::player);
    EXPECT_FALSE(bob.peers[0].seat);
    EXPECT_FALSE(bob.peers[0].room);
    send(hello(Json::object()));
    EXPECT_EQ(bob.peers.last().displayName, rogue->endpointId());
    sender["role"] = "table_display";
    send(hello(sender));
    EXPECT_EQ(bob.peers.last().role, GuandanParticipantRole::tableDisplay);
    EXPECT_EQ(bob.peers.size(), 3); // every hello is published
}

// Separates frames that are dropped whole from hellos that are merely incomplete. Since each
// readable hello is published, an empty peer list shows that none of these got through.
TEST_F(GuandanOfflineLinkRogueTest, MalformedFramesAreDropped)
{
    // The length is given explicitly; the first two bytes cannot occur in UTF-8 text, so this
    // fails before its braces matter.
    sendRaw(QByteArray("\xff\xfe{}", 4));
    sendRaw("not json");
    sendRaw("[1,2]");
    // The three hellos that follow are valid JSON with one field of the wrong type: a number as
    // name, a string as room, an array as instance id. Here the field does not fall back; the
    // whole hello goes.
    Json badSender = Json::object();
    badSender["participantName"] = 7;
    send(hello(badSender));
    Json badRoom = Json::object();
    badRoom["room"] = "guandan-1";
    send(hello(badRoom));
    Json badKey = Json::object();
    badKey["instanceId"] = Json::array();
    send(hello(badKey));
    EXPECT_TRUE(bob.peers.isEmpty());

    Json frame = Json::object();
    frame["type"] = GuandanOfflineEventLink::eventFrameType;
    Json sender = Json::object();
    sender["publicKey"] = rogueIdentity.publicKey;
    frame["sender"] = sender;
    send(frame); // no payload
    Json event = Json::object();
    event["event"] = GuandanBanterEvent().toJson();
    // The keys and the event inside are usable, so the purpose is what sets this payload apart
    // from one the link accepts.
    frame["encryptedPayload"] = SecureTransferCodec::encryptJson(
        rogueIdentity, purpose::guandanFrame, bobIdentity.publicKey, event);
    send(frame); // sealed for another purpose
    // A dropped event frame must not introduce its sender as a peer either.
    EXPECT_TRUE(bob.peers.isEmpty());
    EXPECT_TRUE(bob.events.isEmpty());
}

// The sender travels in the clear beside the sealed event, and a readable frame yields both: the
// event, and a peer for a device that never sent a hello.
TEST_F(GuandanOfflineLinkRogueTest, SealedEventFramesAreReadAndTheirSenderHeard)
{
    auto banter = std::make_shared<GuandanBanterEvent>();
    banter->eventId = u"banter-9"_s;
    banter->playerId = u"r"_s;
    banter->phraseId = u"nice"_s;
    Json clear = Json::object();
    clear["event"] = banter->toJson();
    Json sender = Json::object();
    sender["deviceId"] = rogueIdentity.id;
    sender["publicKey"] = rogueIdentity.publicKey;
    Json frame = Json::object();
    frame["type"] = GuandanOfflineEventLink::eventFrameType;
    frame["sender"] = sender;
    frame["encryptedPayload"] = SecureTransferCodec::encryptJson(
        rogueIdentity, purpose::guandanEvent, bobIdentity.publicKey, clear);
    send(frame);
    ASSERT_EQ(bob.events.size(), 1);
    EXPECT_EQ(bob.events[0]->eventId, u"banter-9"_s);
    ASSERT_EQ(bob.peers.size(), 1);
    EXPECT_EQ(bob.peers[0].deviceId, rogueIdentity.id);

    // Turns the banter into a ready event whose flag is text instead of a boolean. The payload has
    // to be sealed again, since the frame still holds the earlier encrypted copy.
    clear["event"]["isReady"] = "yes";
    clear["event"]["type"] = "player_ready";
    frame["encryptedPayload"] = SecureTransferCodec::encryptJson(
        rogueIdentity, purpose::guandanEvent, bobIdentity.publicKey, clear);
    send(frame); // unreadable event: dropped
    EXPECT_EQ(bob.events.size(), 1);
}
