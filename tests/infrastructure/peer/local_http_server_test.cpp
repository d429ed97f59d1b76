// LocalHttpServer over loopback: two services talking through TransferClient,
// hand-made requests for the refusals, curl for the route table and limits.
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/sealed_frame_freshness.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "support/http_fixture.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Each identity gets its own keys and instance id. The tests that forge a sender rely on this and
// overwrite only the id afterwards.
DeviceIdentity newIdentity(const QString &name)
{
    DeviceIdentity identity = DeviceIdentity::create(QStringLiteral("default"));
    identity.name = name;
    return identity;
}

// A sender block as an older or hand-made peer would send it.
Json senderBlock(const DeviceIdentity &identity, const Json &version = 2)
{
    // The version is a Json value rather than a number, so a case can also send it as text. The
    // block keeps the identity's public key even when it claims version 1.
    Json sender = identity.toJson();
    sender["version"] = version;
    return sender;
}

// Sender and endpoint stay readable outside the envelope; only the inner object is encrypted, from
// one identity to the other's key and bound to the purpose. A purpose that differs from the
// route's own gives an envelope the route cannot open. Without an endpoint the field is left out,
// not sent as null.
Json sealedBody(const DeviceIdentity &from, const DeviceIdentity &to, const QString &purpose,
                const Json &inner, const std::optional<QString> &endpoint = std::nullopt)
{
    Json body = Json::object();
    body["sender"] = from.toJson();
    if (endpoint)
        body["senderEndpoint"] = *endpoint;
    body["encryptedPayload"] = SecureTransferCodec::encryptJson(from, purpose, to.publicKey, inner);
    return body;
}

// Gives each test two fresh services, each with a recorder that keeps what the service published.
// The requests go over real loopback sockets, so tests call settle() before they read a recorder.
class LocalHttpServerTest : public ::testing::Test
{
protected:
    // The identities must stay ahead of the services, which are built from them in declaration
    // order.
    DeviceIdentity aliceIdentity = newIdentity(QStringLiteral("Alice"));
    DeviceIdentity bobIdentity = newIdentity(QStringLiteral("Bob"));
    PeerService alice{aliceIdentity};
    PeerService bob{bobIdentity};
    TransferClient client;
};

TEST_F(LocalHttpServerTest, TwoServicesProveIdentitiesAndExchangeSealedRecords)
{
    // Alice looks Bob up and checks his signed answer to her challenge.
    const RemoteDevice device = await(client.fetchIdentity(
        bob.endpoint(), alice.identity, alice.endpoint(), alice.identity.instanceId));
    EXPECT_EQ(device.id, bob.identity.id);
    EXPECT_EQ(device.publicKey, bob.identity.publicKey);
    // The identity's signing key is optional, so value() would throw here if Alice's peer had
    // none; the device's copy is compared as a plain string.
    EXPECT_EQ(device.signingPublicKey, bob.identity.signingPublicKey.value());
    EXPECT_EQ(device.instanceId, bob.identity.instanceId);
    EXPECT_EQ(device.version, 2);
    EXPECT_EQ(device.host, u"127.0.0.1");
    EXPECT_EQ(device.port, bob.port());
    settle();
    // Bob saw Alice at her endpoint (loopback keeps the endpoint's host).
    ASSERT_EQ(bob.recorder->seenDevices.size(), 1);
    EXPECT_EQ(bob.recorder->seenDevices[0].id, alice.identity.id);
    EXPECT_EQ(bob.recorder->seenDevices[0].port, alice.port());
    EXPECT_EQ(bob.recorder->seenDevices[0].instanceId, alice.identity.instanceId);

    // The spaces around the text are part of the check: the message must arrive as "hello Bob",
    // without them.
    await(client.sendMessage(device, QStringLiteral("  hello Bob  "), std::nullopt,
                             MessageKind::text, alice.identity, alice.endpoint()));
    const auto call = LanCallSignal::fromIdentity(LanCallAction::invite, LanCallSignal::newCallId(),
                                                  LanCallKind::video, alice.identity,
                                                  alice.endpoint(), QDateTime::currentDateTime());
    await(client.sendCallSignal(device, alice.identity, alice.endpoint(), call));
    const auto join = LanGroupCallSignal::fromIdentity(
        LanGroupCallAction::join, QStringLiteral("call"), QStringLiteral("room"),
        LanCallKind::audio, alice.identity, std::nullopt, QDateTime::currentDateTime(),
        QStringLiteral("p1"), QStringLiteral("Alice"), bob.identity.id);
    await(client.sendGroupCallSignal(device, alice.identity, alice.endpoint(), join));
    AnnotationEvent annotation;
    annotation.eventId = AnnotationEvent::newId();
    annotation.sessionId = QStringLiteral("session");
    annotation.assetId = QStringLiteral("asset");
    annotation.senderDeviceId = alice.identity.id;
    annotation.sentAt = QDateTime::currentDateTimeUtc();
    await(client.sendAnnotationEvent(device, annotation, alice.identity, alice.endpoint()));
    await(client.sendColorClashFrame(device, Json{{"type", "play"}, {"card", 7}}, alice.identity,
                                     alice.endpoint(), alice.identity.instanceId));
    settle();

    // A reference, not a copy, so the checks after the later Guandan frame see the recorder as it
    // has grown by then.
    const auto &got = *bob.recorder;
    ASSERT_EQ(got.messages.size(), 1);
    EXPECT_EQ(got.messages[0].content, u"hello Bob");
    EXPECT_EQ(got.messages[0].deviceId, alice.identity.id);
    EXPECT_EQ(got.messages[0].deviceName, u"Alice");
    EXPECT_EQ(got.messages[0].kind, MessageKind::text);
    EXPECT_FALSE(got.messages[0].isOutbound);
    ASSERT_EQ(got.callSignals.size(), 1);
    EXPECT_EQ(got.callSignals[0].callId, call.callId);
    EXPECT_EQ(got.callSignals[0].senderDeviceId, alice.identity.id);
    EXPECT_EQ(got.callSignals[0].kind, LanCallKind::video);
    EXPECT_EQ(got.callSignals[0].senderEndpoint, alice.endpoint());
    ASSERT_EQ(got.groupCallSignals.size(), 1);
    EXPECT_EQ(got.groupCallSignals[0].roomId, u"room");
    EXPECT_EQ(got.groupCallSignals[0].action, LanGroupCallAction::join);
    // The body's endpoint replaces the signal's own (which had none).
    EXPECT_EQ(got.groupCallSignals[0].senderEndpoint, alice.endpoint());
    ASSERT_EQ(got.annotationEvents.size(), 1);
    EXPECT_EQ(got.annotationEvents[0].eventId, annotation.eventId);
    ASSERT_EQ(got.frames.size(), 1);
    EXPECT_EQ(got.frameGames[0], LanGame::colorClash);
    // The frame comes out as the game sent it, without the run and counter that travelled with it
    // inside the seal; those are found in the seal field instead.
    EXPECT_EQ(got.frames[0].frame, (Json{{"type", "play"}, {"card", 7}}));
    EXPECT_EQ(got.frames[0].senderDeviceId, alice.identity.id);
    EXPECT_EQ(got.frames[0].senderInstanceId, alice.identity.instanceId);
    EXPECT_EQ(got.frames[0].senderEndpoint, alice.endpoint());
    EXPECT_EQ(got.frames[0].senderPublicKey, alice.identity.publicKey);
    // Where the request came from, as the service saw it.
    EXPECT_EQ(got.frames[0].remoteAddress, QStringLiteral("127.0.0.1"));
    // The run that sealed it, whose later frames carry higher counters.
    ASSERT_TRUE(got.frames[0].seal);
    EXPECT_EQ(got.frames[0].seal->run, alice.identity.instanceId);
    // The lookup and the four peer posts recorded Alice; the Color Clash frame did not.
    EXPECT_EQ(got.seenDevices.size(), 5);
    await(client.sendGuandanFrame(device, Json{{"t", 1}}, alice.identity, alice.endpoint(),
                                  alice.identity.instanceId));
    settle();
    EXPECT_EQ(got.seenDevices.size(), 6);
    ASSERT_EQ(got.frames.size(), 2);
    ASSERT_TRUE(got.frames[1].seal);
    EXPECT_EQ(got.frames[1].seal->run, got.frames[0].seal->run);
    // The two frames went to different games, yet the second carries the higher counter. The count
    // keeps rising across games within one run, which is what lets a receiver tell an old frame
    // from a new one whatever route it takes.
    EXPECT_GT(got.frames[1].seal->sequence, got.frames[0].seal->sequence);
}

TEST_F(LocalHttpServerTest, SnapshotLookupsAreSealedForTheViewerAndEveryProviderLearnsTheKey)
{
    // No snapshot has been set yet, so this lookup covers a host with nothing to show: the client
    // gets an empty optional and no exception.
    const RemoteDevice device = bob.asRemoteDevice();
    EXPECT_EQ(await(client.fetchDrawingTelephoneFrame(device, alice.identity, alice.endpoint(),
                                                      std::nullopt)),
              std::nullopt);

    bob.recorder->snapshot = Json{{"phase", "night"}, {"seat", 3}};
    // One loop covers the five games because the lookup has the same form for each. The viewer's
    // key must reach the provider as well as the id, since the answer is sealed to that key.
    for (const LanGame game : {LanGame::guandan, LanGame::texasHoldem, LanGame::colorClash,
                               LanGame::werewolf, LanGame::drawingTelephone}) {
        const auto frame = await(client.fetchGameFrame(
            game, device, alice.identity, alice.endpoint(), alice.identity.instanceId));
        EXPECT_EQ(frame, bob.recorder->snapshot);
        const auto &asked = bob.recorder->snapshotCalls.last();
        EXPECT_EQ(asked.game, game);
        EXPECT_EQ(asked.viewerDeviceId, alice.identity.id);
        EXPECT_EQ(asked.viewerPublicKey, alice.identity.publicKey);
    }
    // Of the five lookups only Guandan's records the viewer as a seen device.
    settle();
    ASSERT_EQ(bob.recorder->seenDevices.size(), 1);
    EXPECT_EQ(bob.recorder->seenDevices[0].id, alice.identity.id);
    EXPECT_EQ(bob.recorder->seenDevices[0].port, alice.port());
    EXPECT_EQ(bob.recorder->seenDevices[0].discoverySource, u"lan");

    // The raw reply holds only the envelope, and it opens for Alice alone.
    const auto raw =
        getJsonFrom(bob.url(QStringLiteral("/werewolf/frame?senderId=%1&senderPublicKey=%2")
                                .arg(alice.identity.id, alice.identity.publicKey)));
    EXPECT_EQ(raw.status, 200);
    // The readable part must not leak the snapshot. Opening the envelope takes Alice's identity,
    // the purpose of this route and Bob's public key together; with another purpose it would not
    // decrypt.
    EXPECT_FALSE(raw.body.contains("frame"));
    EXPECT_EQ(
        SecureTransferCodec::decryptJson(alice.identity, QStringLiteral("werewolf_frame_snapshot"),
                                         bob.identity.publicKey, raw.body["encryptedPayload"]),
        (Json{{"frame", *bob.recorder->snapshot}}));
    // The puller's nonce is sealed into the answer; one too long is refused.
    const auto nonced = getJsonFrom(
        bob.url(QStringLiteral("/werewolf/frame?senderId=%1&senderPublicKey=%2&pullNonce=%3")
                    .arg(alice.identity.id, alice.identity.publicKey, QStringLiteral(" n-1 "))));
    // The nonce was sent as " n-1 " and comes back as "n-1", so it is trimmed before it is sealed.
    // Lying inside the envelope, it ties this answer to one request.
    EXPECT_EQ(
        SecureTransferCodec::decryptJson(alice.identity, QStringLiteral("werewolf_frame_snapshot"),
                                         bob.identity.publicKey, nonced.body["encryptedPayload"]),
        (Json{{"frame", *bob.recorder->snapshot}, {"pullNonce", "n-1"}}));
    // A nonce of 65 characters is refused as a whole instead of being cut, since a shortened one
    // would no longer match what the puller sent.
    const auto overlong = getJsonFrom(
        bob.url(QStringLiteral("/werewolf/frame?senderId=%1&senderPublicKey=%2&pullNonce=%3")
                    .arg(alice.identity.id, alice.identity.publicKey, QString(65, u'n'))));
    EXPECT_EQ(overlong.status, 400);
    EXPECT_EQ(overlong.body, (Json{{"error", "invalid_pull_nonce"}}));

    // Without a usable viewer key the host refuses after asking its provider.
    const auto keyless = getJsonFrom(bob.url(QStringLiteral("/guandan/frame?senderId=x")));
    EXPECT_EQ(keyless.status, 400);
    EXPECT_EQ(keyless.body, (Json{{"error", "encryption_required"}}));
}

// A frame posted again, as recorded, is refused whatever route it comes by
// and however much later; so is one that carries no run and counter of its
// sender, or names another run outside its seal than inside. A new run of the
// sender starts afresh, and its old frames stay refused.
TEST_F(LocalHttpServerTest, ASealedFrameIsTakenOnce)
{
    // Overwrites the instance id in the readable sender block after the envelope has been sealed.
    // The sealed run stays as it was, so a case can make the two disagree.
    const auto frameBody = [&](const QString &claimedInstance, const Json &sealed) {
        Json body = sealedBody(aliceIdentity, bobIdentity, purpose::colorClashFrame, sealed);
        body["sender"]["instanceId"] = claimedInstance;
        return body;
    };
    const QString run = aliceIdentity.instanceId;
    // Stamps a frame with the given run and the next counter. The counter moves on with each call,
    // so the order in which the frames below are built decides which of them is the later one.
    const auto stamped = [](const QString &instance) {
        return frame_freshness::sealedFrame(Json{{"type", "presence"}}, instance);
    };
    const QString path = QStringLiteral("/color-clash/frame");
    // Built once and sent several times, byte for byte the same body. Building it again would give
    // it a new counter and make it a new frame.
    const Json recorded = frameBody(run, stamped(run));
    const Json later = frameBody(run, stamped(run));
    const Json secondRun =
        frameBody(QStringLiteral("second-run"), stamped(QStringLiteral("second-run")));

    // A null error marks a step that must succeed; its reply is then checked by status alone.
    struct Step
    {
        const char *what;
        Json body;
        int status;
        const char *error;
    };
    // The steps share one server and build on each other, so they must not be reordered. The first
    // frame is taken, its repeat is refused, the later one is taken, and the first is then refused
    // again. After the second run has been taken, a frame of the first run is still refused, so
    // the server has to remember more than the sender's latest run.
    const std::vector<Step> steps{
        {"a frame", recorded, 200, nullptr},
        {"the same frame again", recorded, 400, "replayed_frame"},
        {"a later frame", later, 200, nullptr},
        {"the first frame after a later one", recorded, 400, "replayed_frame"},
        {"no run and counter", frameBody(run, Json{{"frame", Json::object()}}), 400,
         "freshness_required"},
        {"another run outside the seal", frameBody(QStringLiteral("other-run"), stamped(run)), 400,
         "freshness_required"},
        {"a counter that is no number",
         frameBody(run,
                   [&] {
                       Json sealed = stamped(run);
                       // A counter given as text is not converted, even though it looks like a
                       // number. It counts as missing, unlike a protocol version, for which text
                       // is accepted.
                       sealed["sequence"] = "7";
                       return sealed;
                   }()),
         400, "freshness_required"},
        {"a new run of the sender", secondRun, 200, nullptr},
        {"the old run's frame once more", recorded, 400, "replayed_frame"},
        {"the new run's frame again", secondRun, 400, "replayed_frame"},
    };
    qsizetype published = 0;
    for (const Step &step : steps) {
        const auto reply = postJsonTo(bob.url(path), step.body);
        settle();
        EXPECT_EQ(reply.status, step.status) << step.what << ": " << reply.body.dump();
        if (step.error) {
            EXPECT_EQ(reply.body, (Json{{"error", step.error}})) << step.what;
        }
        // Counts the steps that were accepted and compares the total with the recorder after each
        // step. Three of the ten get through: the first frame, the later one and the one from the
        // new run. A refused step must leave the total as it was.
        published += step.status == 200 ? 1 : 0;
        EXPECT_EQ(bob.recorder->frames.size(), published) << step.what;
    }
}

// One request that must be refused. The body is a function of the two identities, so it is built
// just before it is posted.
struct RefusalCase
{
    const char *name;
    QString path;
    std::function<Json(const DeviceIdentity &alice, const DeviceIdentity &bob)> body;
    int status;
    // The exact reply, or empty to only check that "error" holds a text.
    Json reply;
    // A refused request can still make its sender known. A blank message does, as the sender
    // passed and only the content failed; an envelope sealed for another purpose does not.
    bool seenDevicePublished;
};

TEST_F(LocalHttpServerTest, PostRoutesRefuseWhatTheyCannotAccept)
{
    const QString endpoint = alice.endpoint();
    // Builds an unencrypted body with the fields at top level beside the sender. The endpoint is
    // always added, so that a case can tell whether the sender was recorded.
    const auto plain = [endpoint](Json sender, Json fields) {
        Json body = Json::object();
        body["sender"] = std::move(sender);
        body["senderEndpoint"] = endpoint;
        for (auto &item : fields.items())
            body[item.key()] = item.value();
        return body;
    };
    Json shortKeySender = senderBlock(aliceIdentity);
    // 31 bytes are valid base64url but no usable key. The block still claims version 2, and the
    // end of the test shows that such a sender may talk in plain, because nothing could be sealed
    // to it.
    shortKeySender["publicKey"] = base64UrlEncode(QByteArray(31, 'k'));
    const std::vector<RefusalCase> cases{
        {"version 2 sender in plain", QStringLiteral("/message"),
         [&](auto &a, auto &) {
             // This sender claims version 2 and has a usable key, so it could have sealed the
             // message. That is why plain text is refused here.
             return plain(senderBlock(a), Json{{"content", "hi"}});
         },
         400, Json{{"error", "encryption_required"}}, false},
        {"version given as text 2", QStringLiteral("/message"),
         [&](auto &a, auto &) {
             // The text "2" is read as the number 2. If it fell back to version 1, this message
             // would be taken in plain.
             return plain(senderBlock(a, "2"), Json{{"content", "hi"}});
         },
         400, Json{{"error", "encryption_required"}}, false},
        {"blank content", QStringLiteral("/message"),
         [&](auto &a, auto &) {
             // Version 1 may send a message in plain, so this body passes the encryption check and
             // fails only because nothing is left of the content once it is trimmed.
             return plain(senderBlock(a, 1), Json{{"content", "   "}});
         },
         400, Json{{"error", "content_required"}}, true},
        {"group that is no object", QStringLiteral("/message"),
         [&](auto &a, auto &) {
             return plain(senderBlock(a, 1), Json{{"content", "x"}, {"group", "g"}});
         },
         400, Json(), false},
        {"empty room id", QStringLiteral("/group-call/signal"),
         [&](auto &a, auto &b) {
             // Call and participant are filled in, so that the room id alone can be at fault. A
             // single space counts as empty.
             return sealedBody(a, b, purpose::groupCallSignal,
                               Json{{"callId", "c"}, {"roomId", " "}, {"participantId", "p"}},
                               endpoint);
         },
         400, Json{{"error", "room_id_required"}}, true},
        {"missing call id", QStringLiteral("/call/signal"),
         [&](auto &a, auto &b) {
             return sealedBody(a, b, purpose::callSignal, Json{{"action", "end"}}, endpoint);
         },
         400, Json{{"error", "call_id_required"}}, true},
        {"signal naming another sender", QStringLiteral("/call/signal"),
         [&](auto &a, auto &b) {
             // The envelope is Alice's and opens properly, but the signal inside names another
             // device. It must be refused, or one device could place or end calls in another's
             // name.
             return sealedBody(a, b, purpose::callSignal,
                               Json{{"callId", "c"}, {"senderDeviceId", "someone-else"}}, endpoint);
         },
         400, Json(), true},
        {"annotation without asset", QStringLiteral("/annotation/event"),
         [&](auto &a, auto &b) {
             return sealedBody(a, b, purpose::annotationEvent, Json{{"sessionId", "s"}}, endpoint);
         },
         400, Json{{"error", "annotation_target_required"}}, true},
        {"envelope for another purpose", QStringLiteral("/message"),
         [&](auto &a, auto &b) {
             // Both keys are right here and only the purpose differs. The message route cannot
             // open an envelope made for a call signal, so the sender is not recorded either.
             return sealedBody(a, b, purpose::callSignal, Json{{"content", "x"}}, endpoint);
         },
         400, Json(), false},
        {"frame in plain from version 1", QStringLiteral("/texas-holdem/frame"),
         [&](auto &a, auto &) {
             // The allowance for version 1 covers messages, not game frames: a frame has to be
             // sealed whatever version its sender claims.
             return plain(senderBlock(a, 1), Json{{"frame", Json::object()}});
         },
         400, Json{{"error", "encryption_required"}}, false},
        {"frame from a sender whose key is no text", QStringLiteral("/guandan/frame"),
         [&](auto &a, auto &b) {
             Json body =
                 sealedBody(a, b, purpose::guandanFrame, Json{{"frame", Json::object()}}, endpoint);
             // Replaced after sealing, so the envelope itself is sound. A key of the wrong type
             // has to be treated like a missing one and give the ordinary refusal.
             body["sender"]["publicKey"] = 5;
             return body;
         },
         400, Json{{"error", "encryption_required"}}, false},
        {"sealed object without frame", QStringLiteral("/werewolf/frame"),
         [&](auto &a, auto &b) {
             // This object has no run and counter either, yet the answer names the missing frame.
             // The shape of the sealed object is therefore checked before its freshness.
             return sealedBody(a, b, purpose::werewolfFrame, Json{{"other", 1}});
         },
         400, Json{{"error", "invalid_werewolf_frame"}}, false},
        {"frame that is a list", QStringLiteral("/werewolf/frame"),
         [&](auto &a, auto &b) {
             return sealedBody(a, b, purpose::werewolfFrame, Json{{"frame", Json::array()}});
         },
         400, Json(), false},
        {"frame sealed for another game", QStringLiteral("/werewolf/frame"),
         [&](auto &a, auto &b) {
             // Sealed with the purpose of another game. Since the purpose is part of the seal, a
             // frame cannot be carried over from one game's route to another's.
             return sealedBody(a, b, purpose::colorClashFrame, Json{{"frame", Json::object()}});
         },
         400, Json(), false},
        {"frame nested deep enough to exhaust the stack", QStringLiteral("/color-clash/frame"),
         [&](auto &a, auto &b) {
             // Puts 200,000 lists inside one another under "x". Code that goes one call deeper for
             // each level, when parsing or when freeing the value, could run out of stack, so the
             // service has to refuse by depth.
             const QByteArray depth(200000, '[');
             const QByteArray clear =
                 "{\"frame\":{\"x\":" + depth + QByteArray(depth.size(), ']') + "}}";
             // The clear text is put together as bytes and sealed with encryptBytes, because
             // building it as a Json value would create the same deep nesting in the test itself.
             Json body = Json::object();
             body["sender"] = a.toJson();
             body["encryptedPayload"] =
                 SecureTransferCodec::encryptBytes(a, clear, purpose::colorClashFrame, b.publicKey)
                     .toJson();
             return body;
         },
         400, Json(), false},
        {"sender of the wrong type", QStringLiteral("/message"),
         [&](auto &, auto &) {
             return Json{{"sender", "me"}, {"content", "x"}};
         },
         400, Json(), false},
    };
    for (const auto &testCase : cases) {
        // Seen devices are cleared for each case so that the expected number is simply 0 or 1,
        // while the other records are compared with their total from before the request.
        alice.recorder->seenDevices.clear();
        bob.recorder->seenDevices.clear();
        const qsizetype publishedBefore = bob.recorder->published();
        const auto reply =
            postJsonTo(bob.url(testCase.path), testCase.body(aliceIdentity, bobIdentity));
        settle();
        EXPECT_EQ(reply.status, testCase.status) << testCase.name;
        if (!testCase.reply.is_null())
            EXPECT_EQ(reply.body, testCase.reply) << testCase.name << ": " << reply.body.dump();
        else
            EXPECT_TRUE(reply.body.is_object() && reply.body["error"].is_string()) << testCase.name;
        // Nothing may be published for a refused request. The total leaves out seen devices, which
        // can grow by one even here and are checked on their own.
        EXPECT_EQ(bob.recorder->published(), publishedBefore) << testCase.name;
        EXPECT_EQ(bob.recorder->seenDevices.size(), testCase.seenDevicePublished ? 1 : 0)
            << testCase.name;
    }

    // A sender whose key is unusable may still talk in plain, as may version 1.
    const auto shortKey =
        postJsonTo(bob.url(QStringLiteral("/message")),
                   plain(shortKeySender, Json{{"content", "x"}, {"type", "game_invite"}}));
    EXPECT_EQ(shortKey.status, 200) << shortKey.body.dump();
    const auto olderPeer =
        postJsonTo(bob.url(QStringLiteral("/message")),
                   plain(senderBlock(aliceIdentity, 1), Json{{"content", "y"}, {"type", "fax"}}));
    EXPECT_EQ(olderPeer.body, (Json{{"status", "ok"}}));
    settle();
    ASSERT_EQ(bob.recorder->messages.size(), 2);
    // The type "game_invite" is recognised, while the unknown "fax" is filed as ordinary text
    // instead of being refused, so a message of a kind this version does not know still arrives.
    EXPECT_EQ(bob.recorder->messages[0].kind, MessageKind::gameInvite);
    EXPECT_EQ(bob.recorder->messages[1].kind, MessageKind::text);
}

TEST_F(LocalHttpServerTest, AnnotationSenderFallsBackToTheRequestSender)
{
    // Posts the event in plain, with the fields beside the sender. A block without a version
    // counts as version 1, so no envelope is asked for. The event carries no sender id of its own,
    // which leaves the service to fill it in.
    const auto sealed = [&](Json sender) {
        Json body = Json::object();
        body["sender"] = std::move(sender);
        body["sessionId"] = "s";
        body["assetId"] = "a";
        return postJsonTo(bob.url(QStringLiteral("/annotation/event")), body);
    };
    Json named = Json::object();
    named["id"] = "device-7";
    EXPECT_EQ(sealed(named).status, 200);
    EXPECT_EQ(sealed(Json::object()).status, 200);
    settle();
    ASSERT_EQ(bob.recorder->annotationEvents.size(), 2);
    EXPECT_EQ(bob.recorder->annotationEvents[0].senderDeviceId, u"device-7");
    // A sender block without an id still gets its event through, filed under the fixed name
    // "unknown".
    EXPECT_EQ(bob.recorder->annotationEvents[1].senderDeviceId, u"unknown");
}

// Bob knows Alice's id with her key, as trusted or as pinned by this run.
TEST_F(LocalHttpServerTest, KnownDevicesMustProveTheirKey)
{
    // The trusted case runs first and its trust is withdrawn at the end of the pass, so in the
    // second pass the list of trusted devices is empty and cannot be what refuses the forged
    // messages.
    for (const bool trust : {true, false}) {
        SCOPED_TRACE(trust ? "trusted" : "seen");
        if (trust)
            bob.server->updateTrustedDevices(
                {TrustedDevice::fromRemoteDevice(alice.asRemoteDevice())});
        else
            bob.server->pinSeenDeviceKey(aliceIdentity.id, aliceIdentity.publicKey);
        // The recorder is not cleared between the passes, so the check counts from here: exactly
        // one of the three messages below may be added.
        const auto before = bob.recorder->messages.size();

        // Someone else claiming Alice's id: with his own key, in plain as version 1.
        DeviceIdentity mallory = newIdentity(QStringLiteral("Mallory"));
        // Only the id is taken over. The envelope is sealed correctly with the impostor's own
        // keys, so the refusal has to come from comparing the key with the one already known for
        // this id.
        mallory.id = aliceIdentity.id;
        const auto forgedKey =
            postJsonTo(bob.url(QStringLiteral("/message")),
                       sealedBody(mallory, bobIdentity, purpose::message, Json{{"content", "hi"}}));
        EXPECT_EQ(forgedKey.status, 400);
        Json plainBody{{"sender", senderBlock(aliceIdentity, 1)}, {"content", "hi"}};
        // With the key removed, the body claims nothing but Alice's id. An unknown version 1
        // sender could talk like this in plain; a known one has to seal.
        plainBody["sender"].erase("publicKey");
        const auto plainClaim = postJsonTo(bob.url(QStringLiteral("/message")), plainBody);
        EXPECT_EQ(plainClaim.body, (Json{{"error", "encryption_required"}}));

        // Alice herself gets through.
        const auto real = postJsonTo(
            bob.url(QStringLiteral("/message")),
            sealedBody(aliceIdentity, bobIdentity, purpose::message, Json{{"content", "hi"}}));
        EXPECT_EQ(real.status, 200);
        settle();
        EXPECT_EQ(bob.recorder->messages.size(), before + 1);
        // Leaves no trusted device behind, so that the next pass depends on the pinned key.
        bob.server->updateTrustedDevices({});
    }
}

TEST_F(LocalHttpServerTest, ASenderClaimingThisDeviceMustProveItsKey)
{
    // A plain version-1 message in Bob's own name and key is not Bob talking to himself.
    const auto forged =
        postJsonTo(bob.url(QStringLiteral("/message")),
                   Json{{"sender", senderBlock(bobIdentity, 1)}, {"content", "from yourself"}});
    // The block carries Bob's real id and real public key, both of which anyone can learn from his
    // identity answer. Naming a public key proves nothing; only a sealed message shows that the
    // sender holds the private one.
    EXPECT_EQ(forged.body, (Json{{"error", "encryption_required"}}));
    // With another key under Bob's id it is refused as well.
    DeviceIdentity mallory = newIdentity(QStringLiteral("Mallory"));
    mallory.id = bobIdentity.id;
    const auto otherKey =
        postJsonTo(bob.url(QStringLiteral("/message")),
                   sealedBody(mallory, bobIdentity, purpose::message, Json{{"content", "hi"}}));
    EXPECT_EQ(otherKey.status, 400);
    settle();
    // Checked before the message that is accepted, so that a forged one could not be mistaken for
    // it.
    EXPECT_TRUE(bob.recorder->messages.isEmpty());

    // Another copy of the same identity holds the key and gets through sealed.
    const auto otherCopy = postJsonTo(
        bob.url(QStringLiteral("/message")),
        sealedBody(bobIdentity, bobIdentity, purpose::message, Json{{"content", "other run"}}));
    // Bob is both sender and recipient here, and the envelope opens because it was sealed with his
    // own private key. The same id is thus no reason for refusal by itself.
    EXPECT_EQ(otherCopy.status, 200) << otherCopy.body.dump();
    settle();
    ASSERT_EQ(bob.recorder->messages.size(), 1);
    EXPECT_EQ(bob.recorder->messages[0].content, u"other run");
}

TEST_F(LocalHttpServerTest, SeenDevicesComeFromValidEndpointsAndNeverFromThisVeryCopy)
{
    // One identity lookup with its sender data. An empty port means that no device may be
    // recorded; otherwise it is the port the recorded device must have.
    struct Case
    {
        const char *name;
        Json sender;
        QString endpoint;
        std::optional<int> port;
    };
    Json ownCopy = bobIdentity.toJson();
    Json otherCopy = bobIdentity.toJson();
    // Id and key stay Bob's and only the run differs, as with a second copy of the program using
    // the same identity. That copy counts as another device.
    otherCopy["instanceId"] = "another-run";
    Json ownKeyNoInstance = aliceIdentity.toJson();
    // Alice's id with Bob's key and no instance id. Sharing the key is not enough to be taken for
    // this very copy, so the device is recorded.
    ownKeyNoInstance["publicKey"] = bobIdentity.publicKey;
    ownKeyNoInstance.erase("instanceId");
    const std::vector<Case> cases{
        {"address and port", aliceIdentity.toJson(), QStringLiteral("10.0.0.5:4100"), 4100},
        {"scheme without port", aliceIdentity.toJson(), QStringLiteral("http://10.0.0.5"),
         std::nullopt},
        {"default port written out", aliceIdentity.toJson(), QStringLiteral("http://10.0.0.5:80"),
         80},
        {"this very copy", ownCopy, QStringLiteral("10.0.0.5:4100"), std::nullopt},
        {"same identity, other run", otherCopy, QStringLiteral("10.0.0.5:4100"), 4100},
        {"own key without instance", ownKeyNoInstance, QStringLiteral("10.0.0.5:4100"), 4100},
    };
    for (const auto &testCase : cases) {
        bob.recorder->seenDevices.clear();
        QString query = QStringLiteral("/identity?senderEndpoint=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(testCase.endpoint));
        for (const auto &[key, parameter] :
             {std::pair{"id", "senderId"}, std::pair{"name", "senderName"},
              std::pair{"platform", "senderPlatform"}, std::pair{"publicKey", "senderPublicKey"},
              std::pair{"instanceId", "senderInstanceId"}}) {
            // A field that the sender lacks is left out of the query altogether. An empty
            // parameter would be a different request from one without an instance id.
            if (testCase.sender.contains(key))
                query += u'&' + QLatin1String(parameter) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(
                             QString::fromStdString(testCase.sender[key].get<std::string>())));
        }
        // The lookup is answered with 200 in each case. An endpoint that cannot be used costs the
        // caller only its place among the seen devices.
        EXPECT_EQ(getJsonFrom(bob.url(query)).status, 200) << testCase.name;
        settle();
        ASSERT_EQ(bob.recorder->seenDevices.size(), testCase.port ? 1 : 0) << testCase.name;
        if (testCase.port) {
            EXPECT_EQ(bob.recorder->seenDevices[0].port, *testCase.port) << testCase.name;
            // Over loopback the endpoint's host stands.
            EXPECT_EQ(bob.recorder->seenDevices[0].host, u"10.0.0.5") << testCase.name;
            EXPECT_EQ(bob.recorder->seenDevices[0].scheme, u"http") << testCase.name;
        }
    }
}

TEST_F(LocalHttpServerTest, IdentityAnswerSignsTheTrimmedNonce)
{
    const auto plainAnswer = getJsonFrom(bob.url(QStringLiteral("/identity")));
    EXPECT_FALSE(plainAnswer.body.contains("identityAuth"));
    EXPECT_EQ(plainAnswer.body["instanceId"], bobIdentity.instanceId.toStdString());
    // A nonce of blanks counts as none: two encoded spaces give the same unsigned answer as a
    // request without the parameter.
    EXPECT_FALSE(getJsonFrom(bob.url(QStringLiteral("/identity?challengeNonce=%20%20")))
                     .body.contains("identityAuth"));

    const auto answer = getJsonFrom(bob.url(QStringLiteral("/identity?challengeNonce=%20abc%20")));
    const Json &auth = answer.body["identityAuth"];
    EXPECT_EQ(auth["challengeNonce"], "abc");
    EXPECT_EQ(auth["algorithm"], "ed25519-canonical-json-v1");
    // Runs the check the client itself uses on a lookup. It is given "abc", the trimmed form,
    // because that is what the service signed.
    EXPECT_NO_THROW(TransferClient::verifyIdentityChallenge(answer.body, QStringLiteral("abc"),
                                                            DeviceIdentity::fromJson(answer.body)));
    // The signature is a plain Ed25519 signature over the payload's canonical bytes.
    const Json payload = DeviceIdentity::identityChallengePayload(
        QStringLiteral("abc"), bobIdentity.id, bobIdentity.instanceId, bobIdentity.publicKey,
        *bobIdentity.signingPublicKey);
    const QByteArray signature =
        base64UrlDecode(QString::fromStdString(auth["signature"].get<std::string>()));
    EXPECT_TRUE(crypto::ed25519Verify(
        *DeviceIdentity::signingPublicKeyFromWire(*bobIdentity.signingPublicKey),
        canonicalJson(payload), signature));
}

TEST_F(LocalHttpServerTest, HostileBodiesGetTheGeneralRefusalAndTheServiceGoesOn)
{
    // Writes the request by hand, so that malformed bodies reach the service unchanged. Without a
    // framing header the length is worked out from the body; with one, the caller must pass a body
    // that is already framed to match.
    const auto post = [&](const QByteArray &path, const QByteArray &body,
                          const QByteArray &framing = {}) {
        const QByteArray head =
            "POST " + path + " HTTP/1.1\r\nHost: peer\r\nContent-Type: text/plain\r\n";
        if (framing.isEmpty())
            return rawHttpExchange(bob.port(),
                                   head + "Content-Length: " + QByteArray::number(body.size()) +
                                       "\r\n\r\n" + body);
        return rawHttpExchange(bob.port(), head + framing + "\r\n\r\n" + body);
    };
    struct Case
    {
        const char *name;
        RawExchange exchange;
        QByteArray error;
    };
    // Four chunks of hexadecimal 10000, which is 65,536 bytes each, make 262,144 bytes in all. No
    // total is announced beforehand, so the service can notice the excess only while it reads. The
    // closing chunk of size zero makes the body complete, so it cannot be refused as cut off.
    QByteArray oversizedChunks;
    for (int i = 0; i < 4; ++i)
        oversizedChunks += "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
    oversizedChunks += "0\r\n\r\n";
    // The requests are sent while this list is being built, one after the other; the loop below
    // only looks at the results. In the first, the byte C3 opens a two-byte character and 28
    // cannot continue it, so the text is not UTF-8.
    const std::vector<Case> cases{
        {"invalid UTF-8", post("/message", "{\"content\":\"\xc3\x28\"}"), "UTF-8"},
        {"not JSON", post("/message", "{content"), ""},
        {"JSON array", post("/call/signal", "[]"), "Expected a JSON object."},
        {"content of the wrong type", post("/message", R"({"content":5})"), "content"},
        {"call id of the wrong type", post("/call/signal", R"({"callId":["x"]})"), "callId"},
        {"chunked body over the limit",
         post("/annotation/event", oversizedChunks, "Transfer-Encoding: chunked"),
         "Request body is too large."},
    };
    for (const auto &testCase : cases) {
        // After such a body the service must also end the connection, since what follows on it
        // could not be relied on to begin a new request.
        EXPECT_TRUE(testCase.exchange.closedByServer) << testCase.name;
        EXPECT_EQ(rawStatus(testCase.exchange.received), 400) << testCase.name;
        const Json body = parseJson(rawBody(testCase.exchange.received));
        // Stops the test before the text is taken out of the reply, which would throw if the error
        // were missing or of another type.
        ASSERT_TRUE(body.is_object() && body["error"].is_string()) << testCase.name;
        EXPECT_TRUE(QString::fromStdString(body["error"].get<std::string>())
                        .contains(QLatin1String(testCase.error)))
            << testCase.name << ": " << body.dump();
    }
    settle();
    EXPECT_EQ(bob.recorder->published(), 0);
    // An ordinary lookup on a new connection shows that the service still answers after the
    // refusals.
    EXPECT_EQ(getJsonFrom(bob.url(QStringLiteral("/identity"))).status, 200);
}

TEST_F(LocalHttpServerTest, ADeviceHoldingLargeBodiesNeverStarvesAnotherDevicesMessage)
{
    // Eight frames of the largest size would fill the whole budget of body
    // bytes; each address (a loopback alias here) holds at most two.
    static_assert(8 * LocalHttpServer::maxFrameBodyBytes == HttpServer::maxHeldBodyBytes);
    // Only the head of a request, announcing a body of the largest size. No body follows, so a
    // service that accepts it has to set the bytes aside and wait.
    const QByteArray largeFrame = "POST /color-clash/frame HTTP/1.1\r\nHost: peer\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(LocalHttpServer::maxFrameBodyBytes) +
                                  "\r\n\r\n";
    // One open connection and what has come back on it. Each lives on the heap, so the pointer
    // kept by its read handler stays valid when the list of connections grows.
    struct Held
    {
        std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
        QByteArray received;
    };
    // Keeps the connections of all calls open until the test ends. Closing one early would give
    // its share back, and the counts further down would no longer hold.
    std::vector<std::unique_ptr<Held>> connections;
    // Opens `count` large frames whose bytes are still to come from `from`;
    // true once the service refused all but `held` of them (503, before any
    // byte was read) and keeps the rest waiting for their bytes.
    const auto holdsLargeFrames = [&](const char *from, int count, int held) {
        std::vector<Held *> opened;
        for (int i = 0; i < count; ++i) {
            auto connection = std::make_unique<Held>();
            Held *raw = connection.get();
            // Binding to a loopback alias before connecting makes the service see a different
            // remote address, which is how one machine plays several devices.
            raw->socket->bind(QHostAddress(QString::fromLatin1(from)));
            QObject::connect(raw->socket.get(), &QTcpSocket::readyRead,
                             [raw] { raw->received += raw->socket->readAll(); });
            raw->socket->connectToHost(QHostAddress::LocalHost, bob.port());
            raw->socket->write(largeFrame);
            opened.push_back(raw);
            connections.push_back(std::move(connection));
        }
        const auto refused = [&] {
            return std::count_if(opened.begin(), opened.end(),
                                 [](Held *h) { return rawStatus(h->received) == 503; });
        };
        // Silence alone does not show that a frame is being held, as its request might not have
        // left yet. A connection therefore counts only once it is refused, or is connected with
        // nothing left to write.
        const auto sent = [&] {
            return std::all_of(opened.begin(), opened.end(), [](Held *h) {
                return rawStatus(h->received) == 503 ||
                       (h->socket->state() == QAbstractSocket::ConnectedState &&
                        h->socket->bytesToWrite() == 0);
            });
        };
        // Waits for the exact number of refusals. For eight frames with two held that is six
        // answers of 503, with the heads of the other two sent out.
        if (!waitUntil([&] { return sent() && refused() == count - held; }))
            return false;
        // Those not refused must have received nothing at all. Any other answer would mean that
        // the request had been finished instead of waiting for its body.
        return std::all_of(opened.begin(), opened.end(), [](Held *h) {
            return rawStatus(h->received) == 503 || h->received.isEmpty();
        });
    };
    // Sends a small sealed message from the given address and returns the status. It arrives
    // whole, so it needs a share of the budget only briefly.
    const auto messageFrom = [&](const char *from, const char *content) {
        const QByteArray body = compactJson(
            sealedBody(aliceIdentity, bobIdentity, purpose::message, Json{{"content", content}}));
        const RawExchange exchange = rawHttpExchange(
            bob.port(),
            "POST /message HTTP/1.1\r\nHost: peer\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body,
            std::chrono::seconds(10), QHostAddress::LocalHost,
            QHostAddress(QString::fromLatin1(from)));
        return rawStatus(exchange.received);
    };

    // One device tries eight: two are held, the others refused before any
    // byte of them is read; its own and another device's messages pass.
    EXPECT_TRUE(holdsLargeFrames("127.0.0.1", 8, 2));
    EXPECT_EQ(messageFrom("127.0.0.2", "from another device"), 200);
    EXPECT_EQ(messageFrom("127.0.0.1", "beside its own frames"), 200);
    // More devices fill what large bodies of unknown devices may use (the
    // rest is kept for devices the user knows); small ones still pass.
    EXPECT_TRUE(holdsLargeFrames("127.0.0.3", 2, 2));
    // The third address gets one of its two frames, although each may hold two. By now 2 + 2 + 1 =
    // 5 of the eight shares are taken, which is as far as unknown devices may go, so the next
    // address gets none.
    EXPECT_TRUE(holdsLargeFrames("127.0.0.4", 2, 1));
    EXPECT_TRUE(holdsLargeFrames("127.0.0.5", 2, 0));
    EXPECT_EQ(messageFrom("127.0.0.2", "while large bodies fill the rest"), 200);
    settle();
    QStringList filed;
    for (const IncomingMessage &message : bob.recorder->messages)
        filed.append(message.content);
    EXPECT_EQ(filed, (QStringList{QStringLiteral("from another device"),
                                  QStringLiteral("beside its own frames"),
                                  QStringLiteral("while large bodies fill the rest")}));
    // None of the large frames ever became complete, so none may have been published.
    EXPECT_TRUE(bob.recorder->frames.isEmpty());
}

TEST(LocalHttpServerAvatar, ServesTheImageWithItsTypeAndVersion)
{
    QTemporaryDir folder;
    struct Case
    {
        const char *file;
        const char *contentType;
    };
    // The cases cover an extension in capitals, an ordinary one and one that is not recognised,
    // which is served as image/png.
    for (const Case &testCase : {Case{"face.JPEG", "image/jpeg"}, Case{"face.webp", "image/webp"},
                                 Case{"face.tiff", "image/png"}}) {
        const QString path = folder.filePath(QLatin1String(testCase.file));
        // The bytes are no image at all, so the content type can come only from the file name.
        // They differ per file, which shows that the right one is served.
        const QByteArray image = QByteArray("IMAGE-") + testCase.file;
        writeFile(path, image);
        DeviceIdentity identity = newIdentity(QStringLiteral("Carol"));
        identity.avatarImagePath = path;
        PeerService carol(identity);
        const auto result =
            runCurl({QStringLiteral("-i"), carol.url(QStringLiteral("/avatar")).toString()});
        EXPECT_TRUE(result.out.startsWith("HTTP/1.1 200")) << testCase.file;
        EXPECT_TRUE(result.out.contains(
            QByteArray(QByteArray("content-type: ") + testCase.contentType + "\r\n")))
            << testCase.file;
        EXPECT_TRUE(result.out.contains(
            QByteArray("X-Vantrel-Avatar-Version: " + identity.avatarImageVersion()->toUtf8())))
            << testCase.file;
        EXPECT_FALSE(result.out.contains("cache-control"));
        EXPECT_TRUE(result.out.endsWith(image));

        // Another copy downloads it into its avatar cache.
        RemoteDevice device = carol.asRemoteDevice();
        // The version is set by hand so that the device stands for a peer already known to have
        // this avatar when its image is fetched.
        device.avatarImageVersion = identity.avatarImageVersion();
        // The temporary client lives until the end of this full expression, so it outlasts the
        // await that uses it.
        const auto cached = await(
            TransferClient().fetchAvatarImage(device, folder.filePath(QStringLiteral("cache"))));
        ASSERT_TRUE(cached);
        EXPECT_EQ(readFile(*cached), image);
    }
    PeerService plain(newIdentity(QStringLiteral("Dan")));
    const auto missing =
        runCurl({QStringLiteral("-i"), plain.url(QStringLiteral("/avatar")).toString()});
    EXPECT_TRUE(missing.out.startsWith("HTTP/1.1 404"));
    // The output ends with the blank line after the headers, so a device without an avatar answers
    // 404 with no body.
    EXPECT_TRUE(missing.out.endsWith("\r\n\r\n"));
}

TEST_F(LocalHttpServerTest, CurlSeesTheRouteTableLimitsAndBothFamilies)
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(bob.port());
    // Each entry narrowly misses a real request, by its method, a trailing slash or a missing part
    // of the path. All get the same 404, so a wrong method on a known path is not told apart from
    // an unknown path.
    for (const auto &[method, path] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("GET"), QStringLiteral("/nope")},
             {QStringLiteral("GET"), QStringLiteral("/message")},
             {QStringLiteral("GET"), QStringLiteral("/identity/")},
             {QStringLiteral("GET"), QStringLiteral("/web/upload")},
             {QStringLiteral("GET"), QStringLiteral("/web/upload/token/")},
             {QStringLiteral("GET"), QStringLiteral("/transfer/offer")},
             {QStringLiteral("DELETE"), QStringLiteral("/message")}}) {
        const auto result =
            runCurl({QStringLiteral("-i"), QStringLiteral("-X"), method, base + path});
        EXPECT_TRUE(result.out.startsWith("HTTP/1.1 404")) << path.toStdString();
        EXPECT_TRUE(result.out.endsWith(R"({"error":"not_found"})")) << path.toStdString();
        EXPECT_TRUE(result.out.contains("cache-control: no-store")) << path.toStdString();
    }
    // The option -I sends HEAD. It is not treated as a GET without its body, so even the identity
    // route answers 404.
    const auto head = runCurl({QStringLiteral("-I"), base + QStringLiteral("/identity")});
    EXPECT_TRUE(head.out.startsWith("HTTP/1.1 404"));

    const auto identity = runCurl({QStringLiteral("-i"), base + QStringLiteral("/identity")});
    EXPECT_TRUE(identity.out.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(identity.out.contains("cache-control: no-store"));
    // With -g curl takes the square brackets of the IPv6 address literally instead of reading them
    // as a pattern.
    const auto six =
        runCurl({QStringLiteral("-g"), QStringLiteral("http://[::1]:%1/identity").arg(bob.port())});
    EXPECT_EQ(parseJson(six.out)["id"], bobIdentity.id.toStdString()) << six.err.constData();

    // 65,536 characters pass, 65,537 do not; two-byte characters count once.
    const auto bodyOf = [&](qsizetype characters) {
        // Builds a message of exactly the wanted number of characters. The sender claims version
        // 1, so that the body may be sent in plain and its length is the one thing that varies.
        Json body{{"sender", senderBlock(aliceIdentity, 1)}, {"content", "x"}, {"pad", ""}};
        const qsizetype bare = QString::fromUtf8(compactJson(body)).size();
        // The padding fills what the bare body leaves: with a bare length of n it adds 65,536 - n
        // characters. Each takes two bytes in UTF-8, so a body that just passes is far longer than
        // 65,536 bytes, and a limit counted in bytes would refuse it.
        body["pad"] = QString(characters - bare, QChar(0xe9));
        const QByteArray bytes = compactJson(body);
        EXPECT_EQ(QString::fromUtf8(bytes).size(), characters);
        return bytes;
    };
    const QStringList post{QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                           QStringLiteral("--data-binary"), QStringLiteral("@-"),
                           base + QStringLiteral("/message")};
    EXPECT_EQ(runCurl(post, bodyOf(65536)).out, QByteArray(R"({"status":"ok"})"));
    const auto tooLong = runCurl(post, bodyOf(65537));
    EXPECT_TRUE(tooLong.out.contains("Request body is too large.")) << tooLong.out.constData();
    EXPECT_TRUE(runCurl(post, "[1,2]").out.contains("Expected a JSON object."));
    EXPECT_TRUE(runCurl(post, "{\"content\":\"\xff\"}").out.startsWith("{\"error\":"));
    // Far beyond the limit in bytes: refused while reading.
    const auto huge = runCurl(post, QByteArray(4 * 1024 * 1024, ' '));
    EXPECT_TRUE(huge.out.contains("Request body is too large.")) << huge.err.constData();
}

TEST_F(LocalHttpServerTest, ReceiveSettingsAreNormalised)
{
    const QString hash64 = QString(64, u'A');
    // Capitals and surrounding spaces are accepted in a hash, which is kept in lower case. One
    // character too few or too many, or one that is not hexadecimal, gives an empty string and no
    // error.
    EXPECT_EQ(LocalHttpServer::normalizePinHash(u" "_qs + hash64 + u" "_qs), QString(64, u'a'));
    EXPECT_EQ(LocalHttpServer::normalizePinHash(QString(63, u'a')), u"");
    EXPECT_EQ(LocalHttpServer::normalizePinHash(QString(65, u'a')), u"");
    EXPECT_EQ(LocalHttpServer::normalizePinHash(QString(63, u'a') + u'g'), u"");
    // A salt may vary in length: 16 and 64 digits are accepted, 15 and 65 give an empty string.
    EXPECT_EQ(LocalHttpServer::normalizePinSalt(QString(16, u'F')), QString(16, u'f'));
    EXPECT_EQ(LocalHttpServer::normalizePinSalt(QString(64, u'0')), QString(64, u'0'));
    EXPECT_EQ(LocalHttpServer::normalizePinSalt(QString(15, u'0')), u"");
    EXPECT_EQ(LocalHttpServer::normalizePinSalt(QString(65, u'0')), u"");

    TrustedDevice first;
    first.id = QStringLiteral(" a ");
    first.publicKey = QStringLiteral("k1");
    TrustedDevice blank;
    blank.id = QStringLiteral("b");
    blank.publicKey = QStringLiteral("  ");
    // The same device again with a newer key. Ids and keys are trimmed, so " a " becomes "a", and
    // the later entry replaces the earlier one. The device with a blank key is dropped, which
    // leaves one entry, "a" with "k2".
    TrustedDevice later = first;
    later.publicKey = QStringLiteral("k2 ");
    const auto keys = LocalHttpServer::trustedPublicKeysOf({first, blank, later});
    EXPECT_EQ(keys.size(), 1);
    EXPECT_EQ(keys.value(QStringLiteral("a")), u"k2");

    EXPECT_EQ(LocalHttpServer::readProtocolVersion(Json{{"protocolVersion", 2}, {"version", 1}}),
              2);
    // A whole number written as text is understood, but the floating-point value 2.0 is not and
    // counts as version 1, as does a block with no version. Where both fields are present,
    // protocolVersion wins.
    EXPECT_EQ(LocalHttpServer::readProtocolVersion(Json{{"version", "3"}}), 3);
    EXPECT_EQ(LocalHttpServer::readProtocolVersion(Json{{"version", 2.0}}), 1);
    EXPECT_EQ(LocalHttpServer::readProtocolVersion(Json::object()), 1);

    // The constructor puts its values through the same rules as the static functions: the hash is
    // trimmed and lowered, and the unusable salt becomes empty.
    LocalHttpServer::Arguments arguments;
    arguments.receivePinHash = QStringLiteral(" ") + hash64;
    arguments.receivePinSalt = QStringLiteral("short");
    arguments.batchReceivePolicy = BatchReceivePolicy::acceptTrusted;
    LocalHttpServer idle(arguments);
    // The service has not been started, so it has no port yet, but its settings can already be
    // read and changed.
    EXPECT_EQ(idle.port(), 0);
    EXPECT_EQ(idle.receivePinHash(), QString(64, u'a'));
    EXPECT_EQ(idle.receivePinSalt(), u"");
    EXPECT_EQ(idle.batchReceivePolicy(), BatchReceivePolicy::acceptTrusted);
    // Replaces the settings as a whole instead of merging them: the empty hash passed here removes
    // the one given at construction.
    idle.updateReceiveSettings(BatchReceivePolicy::acceptAll, QStringLiteral("/tmp/in"), QString(),
                               QString(32, u'B'), true, {first});
    EXPECT_EQ(idle.batchReceivePolicy(), BatchReceivePolicy::acceptAll);
    EXPECT_EQ(idle.receiveDirectory(), u"/tmp/in");
    EXPECT_EQ(idle.receivePinHash(), u"");
    EXPECT_EQ(idle.receivePinSalt(), QString(32, u'b'));
    EXPECT_TRUE(idle.requirePinForUntrustedDevices());
    // Only the first entry was passed this time, so its own key "k1" stands.
    EXPECT_EQ(idle.trustedPublicKeys().value(QStringLiteral("a")), u"k1");
}

} // namespace
