// TransferClient against a scripted peer (what it sends, how it reads
// answers) and its pure steps.
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_server.h"
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/owned_wait.h"
#include "support/await.h"
#include "support/qt_warnings.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace std::chrono_literals;

namespace {

// A peer that records each request and answers as told.
class ScriptedPeer
{
public:
    // Holds plain copies, so a test can still read a request after the request and its reply are
    // gone.
    struct Seen
    {
        QString method;
        QString path;
        QList<QPair<QString, QString>> query;
        QByteArray body;
    };

    // The answer's settings are read when a request is answered, not when it is made. A test
    // changes them between calls, and a value stays in force until it is set again: once status is
    // 409, later calls get 409 too.
    int status = 200;
    QByteArray body = R"({"status":"ok"})";
    // Left empty, the answer gets no content-type header from the peer.
    QByteArray contentType = "application/json";
    // A silent peer still records the request in seen; it just sends no reply. Tests use that to
    // learn that a request has arrived.
    bool silent = false;
    // When set, the body answered to each request (from what it asked).
    std::function<QByteArray(const Seen &)> bodyFor;
    // In order of arrival of the complete body. An entry is added before its reply goes out, so
    // once a call has been awaited, last() is the request that call made.
    QList<Seen> seen;

    // The handler keeps a pointer to this peer, so the peer must stay at its address while the
    // server runs. The server is the last member, so what the handler uses is already built when
    // the server is.
    ScriptedPeer()
        : _server([this](std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply) {
              return answer(std::move(request), std::move(reply));
          })
    {
        // Has to come before device() or endpoint() is used, since both put the server's port into
        // what they return.
        _server.listen();
    }

    // Describes this peer under the given identity. The peer itself holds no keys, so the test
    // decides whose key the client seals to, and the version decides whether the client may fall
    // back to plain JSON.
    RemoteDevice device(const DeviceIdentity &identity, int version = 2) const
    {
        RemoteDevice device;
        device.id = identity.id;
        device.host = QStringLiteral("127.0.0.1");
        device.port = _server.port();
        device.publicKey = identity.publicKey;
        device.version = version;
        return device;
    }
    QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(_server.port()); }

private:
    // Both pointers are taken by value, so the coroutine's frame keeps the request and reply alive
    // across its waits.
    QCoro::Task<void> answer(std::shared_ptr<HttpRequest> request, std::shared_ptr<HttpReply> reply)
    {
        Seen entry{request->method(), request->path(), request->head().query, {}};
        // Accepts up to 16 MiB (1 << 24 = 16,777,216 bytes). The entry is appended after this
        // wait, so a test never sees a request with half a body.
        entry.body = co_await request->readAll(1 << 24, QStringLiteral("too large"));
        seen.append(entry);
        if (silent) {
            // Holds the request until the peer goes; the frame then ends
            // without touching the peer.
            auto holding = whileAlive(&_lifetime, _neverAnswered);
            co_await holding;
            co_return;
        }
        reply->setStatus(status);
        if (!contentType.isEmpty())
            reply->setHeader("content-type", contentType);
        // bodyFor goes ahead of body when it is set, and must be cleared before a fixed body
        // counts again. Status and content type apply in both cases.
        reply->send(bodyFor ? bodyFor(entry) : body);
    }

    // Goes after the server: a held request outlives its connection.
    QObject _lifetime;
    // Nothing in the peer completes this, so a request waiting on it gets no answer while the peer
    // stands.
    Completer<void> _neverAnswered;
    HttpServer _server;
};

DeviceIdentity newIdentity()
{
    return DeviceIdentity::create(QStringLiteral("default"));
}

// Turns a call's outcome into text, so one comparison covers both results: a std::exception
// becomes its error text, and a normal return becomes "<no failure>". Anything else thrown passes
// through and fails the test. The type of the error is lost, so tests that care about it catch it
// themselves.
template<typename Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return QStringLiteral("<no failure>");
}

TEST(TransferClientEndpoint, ParsesOrExplains)
{
    // Success and failure share one column, so a row that goes the wrong way shows the text it
    // really got.
    struct Case
    {
        QString text;
        QString result; // the URL, or the failure text
    };
    const std::vector<Case> cases{
        {QStringLiteral("192.168.1.8"),
         QStringLiteral("Use the format IP:port, for example 192.168.1.8:45123.")},
        {QStringLiteral("   "), QStringLiteral("Enter an IP address and port.")},
        {QStringLiteral("10.0.0.5:80"), QStringLiteral("http://10.0.0.5:80")},
        {QStringLiteral(" 10.0.0.5:4100 "), QStringLiteral("http://10.0.0.5:4100")},
        {QStringLiteral("https://10.0.0.5:9"), QStringLiteral("https://10.0.0.5:9")},
        {QStringLiteral("[fe80::1]:4100"), QStringLiteral("http://[fe80::1]:4100")},
        {QStringLiteral("http://:4100"),
         QStringLiteral("Use the format IP:port, for example 192.168.1.8:45123.")},
    };
    for (const auto &testCase : cases) {
        QString outcome;
        try {
            // Only FormatError counts as an explained refusal; any other exception leaves the loop
            // and fails the test.
            outcome = TransferClient::parseEndpoint(testCase.text).toString();
        } catch (const FormatError &error) {
            outcome = error.text();
        }
        EXPECT_EQ(outcome, testCase.result) << testCase.text.toStdString();
    }
}

TEST(TransferClientChallenge, AcceptsOnlyAMatchingSignedAnswer)
{
    const DeviceIdentity peer = newIdentity();
    const QString nonce = TransferClient::newChallengeNonce();
    EXPECT_EQ(nonce.size(), 32);
    // Builds a complete reply, signed by the peer over the nonce it is given. An instance id has
    // to appear in three places that agree: the reply, the signed payload and the identityAuth
    // block.
    const auto answer = [&](const QString &signedNonce, const std::optional<QString> &instanceId) {
        Json reply = peer.toJson();
        // Removes whatever id toJson may have written, so the case without an instance id really
        // has none.
        reply.erase("instanceId");
        if (instanceId)
            reply["instanceId"] = *instanceId;
        // The payload and the challengeNonce field take the same nonce. An answer for a wrong
        // nonce is therefore still correctly signed, and it is the comparison with the nonce sent
        // that must refuse it.
        const Json payload = DeviceIdentity::identityChallengePayload(
            signedNonce, peer.id, instanceId, peer.publicKey, *peer.signingPublicKey);
        reply["identityAuth"] = Json{{"algorithm", "ed25519-canonical-json-v1"},
                                     {"challengeNonce", signedNonce},
                                     {"deviceId", peer.id},
                                     {"publicKey", peer.publicKey},
                                     {"signingPublicKey", *peer.signingPublicKey},
                                     {"signature", *peer.signCanonicalJson(payload)}};
        if (instanceId)
            reply["identityAuth"]["instanceId"] = *instanceId;
        return reply;
    };
    // The identity is read from the same reply, so the signature is checked against the key that
    // this reply itself names.
    const auto check = [&](const Json &reply) {
        return failureOf([&] {
            TransferClient::verifyIdentityChallenge(reply, nonce, DeviceIdentity::fromJson(reply));
        });
    };
    const QString response = QStringLiteral("Invalid identity challenge response.");

    EXPECT_EQ(check(answer(nonce, QStringLiteral("run-1"))), u"<no failure>");
    EXPECT_EQ(check(answer(nonce, std::nullopt)), u"<no failure>");
    EXPECT_EQ(check(answer(QStringLiteral("other"), std::nullopt)), response);

    // A genuine signature from the right key, but over {"x":1} instead of the challenge. All other
    // fields match, so the signature check alone can refuse it, which is why the message differs
    // from the other refusals.
    Json forged = answer(nonce, std::nullopt);
    forged["identityAuth"]["signature"] =
        peer.signCanonicalJson(Json{{"x", 1}}).value().toStdString();
    EXPECT_EQ(check(forged), u"Invalid identity challenge signature.");

    // The id now stands in the signed block but not in the reply around it, and that disagreement
    // is enough for a refusal even though the signature is good.
    Json instanceOnlyInAuth = answer(nonce, QStringLiteral("run-1"));
    instanceOnlyInAuth.erase("instanceId");
    EXPECT_EQ(check(instanceOnlyInAuth), response);

    // A reply that names a signing key must prove it with an identityAuth block. Once the key is
    // taken out as well there is nothing to prove, and the same reply passes.
    Json unsigned_ = peer.toJson();
    EXPECT_EQ(check(unsigned_), response);
    unsigned_.erase("signingPublicKey");
    EXPECT_EQ(check(unsigned_), u"<no failure>");
}

TEST(TransferClientAvatar, NamesAndStoresTheCachedImage)
{
    // Characters that do not belong in a file name become underscores, and an empty name becomes
    // "avatar", so the result can be used as one path component.
    EXPECT_EQ(TransferClient::safeCacheName(QStringLiteral("a/b:c")), u"a_b_c");
    EXPECT_EQ(TransferClient::safeCacheName(QStringLiteral("v 1")), u"v_1");
    EXPECT_EQ(TransferClient::safeCacheName(QString()), u"avatar");
    // The type is matched without regard to case, and parameters after a semicolon are ignored. An
    // unknown or missing type falls back to .png.
    EXPECT_EQ(TransferClient::avatarExtension("image/JPEG"), u".jpg");
    EXPECT_EQ(TransferClient::avatarExtension("image/webp; q=1"), u".webp");
    EXPECT_EQ(TransferClient::avatarExtension(""), u".png");
    EXPECT_EQ(TransferClient::avatarExtension("image/tiff"), u".png");

    QTemporaryDir folder;
    // Neither folder of this path exists yet, so the fetch has to create both before it can store
    // the image.
    const QString cache = folder.filePath(QStringLiteral("remote_avatars/nested"));
    ScriptedPeer peer;
    peer.body = "JPEGDATA";
    peer.contentType = "image/JPEG";
    TransferClient client;
    RemoteDevice device = peer.device(newIdentity());
    // An id with path characters shows that the stored file name goes through safeCacheName
    // instead of using the id as it is.
    device.id = QStringLiteral("a/b:c");
    // No version, no request.
    EXPECT_EQ(await(client.fetchAvatarImage(device, cache)), std::nullopt);
    EXPECT_TRUE(peer.seen.isEmpty());

    // The version is trimmed before it is made safe: " v 1 " becomes "v 1", then "v_1". Joined to
    // the id "a_b_c" and the extension for image/JPEG, that gives a_b_c_v_1.jpg.
    device.avatarImageVersion = QStringLiteral(" v 1 ");
    const auto path = await(client.fetchAvatarImage(device, cache));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), u"a_b_c_v_1.jpg");
    EXPECT_EQ(readFile(*path), QByteArray("JPEGDATA"));

    // A 404 means that the device has no image, not that the lookup failed. The file stored by the
    // call before is not handed out in its place.
    peer.status = 404;
    EXPECT_EQ(await(client.fetchAvatarImage(device, cache)), std::nullopt);
    // Other HTTP errors are thrown, even with an earlier image still in the cache folder.
    peer.status = 500;
    try {
        await(client.fetchAvatarImage(device, cache));
        ADD_FAILURE() << "expected an HTTP failure";
    } catch (const HttpStatusError &error) {
        EXPECT_EQ(error.text(), u"Avatar lookup failed with HTTP 500");
        EXPECT_EQ(error.statusCode(), 500);
    }
}

TEST(TransferClientPosts, ChoosesSealedOrPlainByTheDeviceAndReportsFailures)
{
    const DeviceIdentity self = newIdentity();
    const DeviceIdentity other = newIdentity();
    ScriptedPeer peer;
    TransferClient client;

    // An older device without a usable key gets the message in plain.
    RemoteDevice older = peer.device(other, 1);
    older.publicKey = QStringLiteral("not-a-key");
    // Falling back to plain takes both conditions, an old version and an unusable key. The
    // endpoint is given with blanks around it to show that it is trimmed before it is sent.
    await(client.sendMessage(older, QStringLiteral("hi"), std::nullopt, MessageKind::link, self,
                             QStringLiteral(" 10.0.0.2:4100 ")));
    const Json plain = parseJson(peer.seen.last().body);
    EXPECT_EQ(peer.seen.last().path, u"/message");
    EXPECT_EQ(plain["type"], "link");
    EXPECT_EQ(plain["content"], "hi");
    EXPECT_TRUE(plain["sentAt"].is_string());
    EXPECT_EQ(plain["senderEndpoint"], "10.0.0.2:4100");
    EXPECT_EQ(plain["sender"]["id"], self.id.toStdString());
    EXPECT_FALSE(plain.contains("encryptedPayload"));

    // A version-2 device with the same key fails before any connection.
    RemoteDevice newer = older;
    // Only the version differs from the device that was just sent a plain message, so the version
    // alone turns the fallback into a refusal.
    newer.version = 2;
    // Compared again after both refusals: an unchanged count shows that nothing, not even a plain
    // copy, reached the peer.
    const qsizetype requests = peer.seen.size();
    EXPECT_EQ(failureOf([&] {
                  await(client.sendMessage(newer, QStringLiteral("hi"), std::nullopt,
                                           MessageKind::text, self, std::nullopt));
              }),
              u"Remote device requires encrypted transfer but key material is invalid.");
    // Game frames have no plain fallback. The version-1 device that accepted a plain message above
    // is refused here for the same bad key.
    EXPECT_EQ(failureOf([&] {
                  await(client.sendWerewolfFrame(older, Json::object(), self, std::nullopt,
                                                 std::nullopt));
              }),
              u"Remote device requires encrypted transfer but key material is invalid.");
    EXPECT_EQ(peer.seen.size(), requests);

    // An older device with a usable key is sent the envelope, without a blank endpoint.
    await(client.sendMessage(peer.device(other, 1), QStringLiteral("hi"), std::nullopt,
                             MessageKind::text, self, QStringLiteral("  ")));
    const Json sealed = parseJson(peer.seen.last().body);
    EXPECT_FALSE(sealed.contains("senderEndpoint"));
    EXPECT_FALSE(sealed.contains("content"));
    // Opening takes the receiver's identity, the sender's public key and the purpose the message
    // was sealed for. The content is found here and not in the outer JSON, which shows that it
    // travelled only inside the envelope.
    const Json opened = SecureTransferCodec::decryptJson(other, purpose::message, self.publicKey,
                                                         sealed["encryptedPayload"]);
    EXPECT_EQ(opened["content"], "hi");

    // Frames carry the given instance id in their sender block.
    await(client.sendGuandanFrame(peer.device(other), Json{{"t", 1}}, self, std::nullopt,
                                  QStringLiteral(" run-9 ")));
    EXPECT_EQ(parseJson(peer.seen.last().body)["sender"]["instanceId"], "run-9");

    // Stays in force for the three calls that follow. Each failure text is built from the call's
    // own name, the status and the raw body.
    peer.status = 409;
    peer.body = R"({"error":"busy"})";
    EXPECT_EQ(
        failureOf([&] {
            await(client.sendCallSignal(peer.device(other), self, std::nullopt, LanCallSignal{}));
        }),
        QStringLiteral(R"(Call signal failed with HTTP 409: {"error":"busy"})"));
    EXPECT_EQ(failureOf([&] {
                  await(client.sendTexasHoldemFrame(peer.device(other), Json::object(), self,
                                                    std::nullopt, std::nullopt));
              }),
              QStringLiteral(R"(Texas Holdem frame failed with HTTP 409: {"error":"busy"})"));

    // Callers see the platform's error of a failed HTTP call, with its status and body.
    try {
        await(
            client.sendAnnotationEvent(peer.device(other), AnnotationEvent{}, self, std::nullopt));
        ADD_FAILURE() << "expected an HTTP failure";
    } catch (const HttpStatusError &error) {
        EXPECT_EQ(error.statusCode(), 409);
        EXPECT_EQ(error.body(), QStringLiteral(R"({"error":"busy"})"));
        EXPECT_EQ(error.text(),
                  QStringLiteral(R"(Annotation event failed with HTTP 409: {"error":"busy"})"));
    }
}

TEST(TransferClientSnapshots, ReadsSealedFramesAndRefusesPlainOnes)
{
    const DeviceIdentity self = newIdentity();
    const DeviceIdentity host = newIdentity();
    ScriptedPeer peer;
    TransferClient client;

    // An answer without any frame is a normal result, no frame yet, and gives nullopt instead of
    // an error.
    peer.body = "{}";
    EXPECT_EQ(await(client.fetchColorClashFrame(
                  peer.device(host), self, QStringLiteral("10.0.0.2:1"), QStringLiteral("run"))),
              std::nullopt);
    // The lookup names the viewer in its query.
    QStringList keys;
    for (const auto &[key, value] : peer.seen.last().query)
        keys << key;
    // The keys are compared in order as well as by name. The instance id and endpoint are listed
    // because this call was given both, and the pull's nonce comes last.
    EXPECT_EQ(keys.join(u','),
              u"senderId,senderName,senderPlatform,senderPublicKey,senderSigningPublicKey,"
              "senderAvatarEmoji,senderInstanceId,senderVersion,senderEndpoint,pullNonce");

    // The host seals the pull's own nonce into its answer.
    const auto answerTo = [&](const ScriptedPeer::Seen &pull) {
        Json content{{"frame", {{"n", 1}}}};
        for (const auto &[key, value] : pull.query) {
            if (key == u"pullNonce")
                content["pullNonce"] = value;
        }
        return compactJson(Json{
            {"status", "ok"},
            {"encryptedPayload",
             SecureTransferCodec::encryptJson(host, QStringLiteral("color_clash_frame_snapshot"),
                                              self.publicKey, content)}});
    };
    // A function is needed here because the client picks the nonce, so the right answer is not
    // known until the pull arrives.
    peer.bodyFor = answerTo;
    EXPECT_EQ(
        await(client.fetchColorClashFrame(peer.device(host), self, std::nullopt, std::nullopt)),
        (Json{{"n", 1}}));
    // That answer played back to the next pull, or one that names no nonce,
    // is refused.
    const QByteArray recorded = answerTo(peer.seen.last());
    // Must be cleared, because the peer prefers bodyFor and would go on giving fresh, valid
    // answers instead of the bodies set below.
    peer.bodyFor = nullptr;
    // Both bodies are sealed by the right host, to the right viewer and for the right purpose, so
    // they open without error. What is wrong is the nonce: an old one in the first, none in the
    // second.
    for (const QByteArray &played :
         {recorded, compactJson(Json{
                        {"status", "ok"},
                        {"encryptedPayload", SecureTransferCodec::encryptJson(
                                                 host, QStringLiteral("color_clash_frame_snapshot"),
                                                 self.publicKey, Json{{"frame", {{"n", 1}}}})}})}) {
        peer.body = played;
        EXPECT_EQ(failureOf([&] {
                      await(client.fetchColorClashFrame(peer.device(host), self, std::nullopt,
                                                        std::nullopt));
                  }),
                  u"The frame answer was not made for this pull.");
    }

    // The same plain frame is tried three times. A version-2 host is refused for either game, each
    // with its own name in the message, while a version-1 host may still answer in plain.
    peer.body = R"({"frame":{"n":2}})";
    EXPECT_EQ(
        failureOf([&] {
            await(client.fetchColorClashFrame(peer.device(host), self, std::nullopt, std::nullopt));
        }),
        u"Encrypted Color Clash frame is required.");
    EXPECT_EQ(
        failureOf([&] {
            await(client.fetchGuandanFrame(peer.device(host), self, std::nullopt, std::nullopt));
        }),
        u"Encrypted Guandan frame is required.");
    EXPECT_EQ(
        await(client.fetchGuandanFrame(peer.device(host, 1), self, std::nullopt, std::nullopt)),
        (Json{{"n", 2}}));

    // The body is not JSON, and the error still quotes it as it came, so the status is dealt with
    // before any parsing.
    peer.status = 500;
    peer.body = "down";
    EXPECT_EQ(failureOf([&] {
                  await(client.fetchDrawingTelephoneFrame(peer.device(host), self, std::nullopt,
                                                          std::nullopt));
              }),
              u"Drawing Telephone frame lookup failed with HTTP 500: down");
}

TEST(TransferClientIdentity, SendsOnlyTheNonceWithoutASenderEndpoint)
{
    const DeviceIdentity self = newIdentity();
    ScriptedPeer peer;
    // The scripted peer cannot sign the client's nonce, so the signing key is removed; a reply
    // that names no signing key is accepted without proof.
    Json reply = newIdentity().toJson();
    reply.erase("signingPublicKey");
    reply["version"] = "2";
    peer.body = compactJson(reply);
    TransferClient client;
    const RemoteDevice device =
        await(client.fetchIdentity(peer.endpoint(), self, std::nullopt, QStringLiteral("run")));
    // The instance id "run" was passed but is not sent, because without a sender endpoint nothing
    // about the sender goes along. The assertion stops the test before the next line indexes the
    // list.
    ASSERT_EQ(peer.seen.last().query.size(), 1);
    EXPECT_EQ(peer.seen.last().query[0].first, u"challengeNonce");
    // A version given as text does not count.
    EXPECT_EQ(device.version, 1);

    // With an endpoint the sender's identity goes along, values encoded.
    DeviceIdentity named = self;
    // These characters have a meaning of their own in a query: an unencoded & would split the
    // value, and a bare + can be read as a space.
    named.name = QStringLiteral("A+B & C");
    await(client.fetchIdentity(peer.endpoint(), named, QStringLiteral("10.0.0.2:4100"),
                               QStringLiteral("run")));
    const auto &query = peer.seen.last().query;
    // These checks rely on position: the name is third and the endpoint last.
    EXPECT_EQ(query.value(2).second, u"A+B & C");
    EXPECT_EQ(query.last().second, u"10.0.0.2:4100");

    peer.status = 503;
    peer.body = "later";
    EXPECT_EQ(failureOf([&] { await(client.fetchIdentity(peer.endpoint())); }),
              u"Identity lookup failed with HTTP 503: later");
}

TEST(PeerHttpClient, GivesUpOnSilentPeersAndUnreachableOnes)
{
    ScriptedPeer peer;
    peer.silent = true;
    PeerHttpClient client;
    // Kept short because the test really waits this long for the silent peer.
    client.setDeadline(300ms);
    EXPECT_EQ(failureOf([&] {
                  await(client.get(QUrl(QStringLiteral("http://%1/x").arg(peer.endpoint()))));
              }),
              u"The peer did not answer in time.");

    // A port nobody listens on (taken and released by a listener of our own).
    quint16 closedPort = 0;
    {
        // The handler is there only to satisfy the constructor; the co_return makes it a
        // coroutine, and no request is sent to this listener.
        HttpServer probe([](auto, auto) -> QCoro::Task<void> { co_return; });
        probe.listen();
        closedPort = probe.port();
    }
    PeerHttpClient other;
    try {
        await(other.get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort))));
        ADD_FAILURE() << "expected a connection failure";
    } catch (const PeerConnectionError &error) {
        EXPECT_FALSE(error.text().isEmpty());
        // The error carries the address that was tried, so a caller can tell which peer could not
        // be reached.
        EXPECT_EQ(error.url().port(), closedPort);
    }
}

// The client going while its request waits on a silent peer (its manager
// takes the reply along) ends the request with an error: nothing stays
// suspended on an answer that can no longer come.
TEST(PeerHttpClient, AClientClosedMidRequestEndsTheRequest)
{
    ScriptedPeer peer;
    peer.silent = true;
    // Held by pointer so the test can destroy the client while the request's task lives on.
    auto client = std::make_unique<PeerHttpClient>();
    QCoro::Task<PeerHttpResponse> request =
        client->get(QUrl(QStringLiteral("http://%1/held").arg(peer.endpoint())));
    // Waits until the peer has the request. Closed any sooner, the client might go before the
    // request is sent, which is a different case, tested below.
    ASSERT_TRUE(waitUntil([&] { return !peer.seen.isEmpty(); }));
    client.reset();
    // The limit keeps a request that is never ended from holding up the test run.
    EXPECT_EQ(failureOf([&] { await(std::move(request), 5s); }),
              u"The request was dropped: its client was closed.");
}

// Qt starts a request on the turn after it is made; one ended before that
// (its owner gone at once) must not be started after its end, where its
// work would go on in the network thread with nobody left to end it.
TEST(PeerHttpClient, ARequestEndedBeforeItsStartNeverGoesOut)
{
    // Declared first so that it stands before any of the objects under test and goes after them.
    const QtWarnings warnings;
    ScriptedPeer peer;
    const QUrl url(QStringLiteral("http://%1/goodbye").arg(peer.endpoint()));
    // The client outlives its owner here, so it is the owner's end, not the client's destructor,
    // that has to end the request.
    auto owner = std::make_unique<QObject>();
    PeerHttpClient client(owner.get());
    QCoro::Task<PeerHttpResponse> request = client.postJson(url, "{}");
    // Follows postJson directly, with no wait between them, so the event loop has had no turn in
    // which to start the request.
    owner.reset();
    EXPECT_EQ(failureOf([&] { await(std::move(request), 5s); }),
              u"The request was dropped: its client was closed.");
    // A request sent after it arrives on its own.
    PeerHttpClient later;
    EXPECT_EQ(await(later.get(QUrl(QStringLiteral("http://%1/after").arg(peer.endpoint())))).status,
              200);
    // The later request gives the peer time to show a stray one. Without it, an empty list might
    // only mean that /goodbye had not arrived yet; a count of one, for /after, shows that it was
    // not sent.
    ASSERT_EQ(peer.seen.size(), 1);
    EXPECT_EQ(peer.seen.front().path, u"/after");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text();
}

// Threads of this process now.
qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

// Peer requests made at once (a flood of joins or sightings answered) share
// the thread's one network manager: the process does not grow a network
// thread per request.
TEST(PeerHttpClient, RequestsAtOnceShareOneNetworkThread)
{
    ScriptedPeer peer;
    const QUrl url(QStringLiteral("http://%1/held").arg(peer.endpoint()));
    {
        // A first request is completed before counting, so threads that start with first use
        // already belong to the count before and are not blamed on the 64 requests.
        PeerHttpClient first;
        EXPECT_EQ(await(first.get(url)).status, 200);
    }
    const qsizetype before = threadCount();
    peer.silent = true;
    // Clients are kept beside their tasks, because a client that goes takes its request with it.
    std::vector<std::unique_ptr<PeerHttpClient>> clients;
    std::vector<QCoro::Task<PeerHttpResponse>> requests;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(std::make_unique<PeerHttpClient>());
        requests.push_back(clients.back()->get(url));
    }
    // Three held requests are enough to show that several run at once. Waiting for all 64 could
    // fail, as some may still be queued behind the held ones.
    ASSERT_TRUE(waitUntil([&] { return peer.seen.size() >= 3; }));
    const qsizetype during = threadCount();
    // Leaves room for two unrelated threads; one thread per request would add about 64.
    EXPECT_LE(during - before, 2) << before << " threads before, " << during << " during";
    std::printf("64 peer requests at once: %lld threads before, %lld during\n", qlonglong(before),
                qlonglong(during));
    // Their clients going ends every request, held or still queued.
    clients.clear();
    for (auto &request : requests)
        EXPECT_EQ(failureOf([&] { await(std::move(request), 5s); }),
                  u"The request was dropped: its client was closed.");
}

} // namespace
