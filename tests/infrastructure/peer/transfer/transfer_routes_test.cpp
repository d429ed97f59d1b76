// The transfer routes as a hostile or careless peer meets them: hand-made
// offers and chunks over loopback against the real service.
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "platform/base64url.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "platform/secure_random.h"
#include "support/await.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"
#include "support/transfer_peers_fixture.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

struct Answer
{
    int status = 0;
    Json body;
};

// A request with any method, headers and body, the event loop running.
Answer call(const QByteArray &method, const QUrl &url, const QByteArray &body,
            const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    waitUntil([&] { return reply->isFinished(); });
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    answer.body = bytes.isEmpty() ? Json::object() : parseJson(bytes);
    reply->deleteLater();
    return answer;
}

class TransferRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        receiveFolder = dir.filePath(u"received"_s);
        QDir().mkpath(receiveFolder);
        TransferReceiveSettings settings;
        settings.receiveDirectory = receiveFolder;
        settings.batchPolicy = BatchReceivePolicy::askEach;
        service = std::make_unique<TransferReceiverService>(DeviceIdentity::create(u"receiver"_s), settings);
        service->receiver->setDecisionTimeout(std::chrono::milliseconds(100));
    }

    QUrl url(const QString &path) const { return QUrl(u"http://127.0.0.1:%1%2"_s.arg(service->port()).arg(path)); }

    // A plain protocol-1 offer from a sender without keys.
    Json offer(const QString &taskId, const QString &fileName, qint64 size) const
    {
        return Json{{"sender", Json{{"id", "peer-1"}, {"name", "Peer"}, {"platform", "linux"}}},
                    {"protocolVersion", 1},
                    {"taskId", taskId},
                    {"fileName", fileName},
                    {"size", size}};
    }

    Answer postOffer(const Json &body) { return call("POST", url(u"/transfer/offer"_s), compactJson(body)); }

    Answer putChunk(const QString &taskId, qint64 offset, const QByteArray &bytes)
    {
        return call("PUT", url(u"/transfer/upload/"_s + taskId), bytes,
                    {{"Content-Type", "application/octet-stream"},
                     {"X-Vantrel-Offset", QByteArray::number(offset)},
                     {"X-Vantrel-Plain-Length", QByteArray::number(bytes.size())}});
    }

    QTemporaryDir dir;
    QString receiveFolder;
    std::unique_ptr<TransferReceiverService> service;
};

Json with(Json base, const Json &changes)
{
    base.update(changes, true);
    return base;
}

QString text(const Json &body, const char *key)
{
    return body.contains(key) ? readString(body, key) : QString();
}

} // namespace

TEST_F(TransferRoutesTest, InvalidOffersAreRefusedWithTheirCodes)
{
    const struct
    {
        Json body;
        int status;
        const char *error;
    } cases[] = {
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", 12.5}}), 400, "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", "12.5"}}), 400, "invalid_transfer_offer"},
        {offer(u""_s, u"a.txt"_s, 5), 400, "invalid_transfer_offer"},
        {offer(u"t"_s, u" "_s, 5), 400, "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"protocolVersion", 2}}), 400, "checksum_required"},
        {with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"protocolVersion", 2}, {"checksum", "abc"}}), 400,
         "checksum_required"},
    };
    for (const auto &c : cases) {
        const Answer answer = postOffer(c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.dump();
        EXPECT_EQ(text(answer.body, "error"), QString::fromLatin1(c.error)) << c.body.dump();
    }
    // A key of the wrong type fails the whole request.
    EXPECT_EQ(postOffer(with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"fileName", 7}})).status, 400);
}

TEST_F(TransferRoutesTest, AMediaLabelDoesNotSkipTheUsersDecision)
{
    // Labelled as an image, but the name says otherwise: the user is asked
    // (and nobody answers, so it is rejected).
    const Answer labelled = postOffer(with(offer(u"sneaky"_s, u"run.sh"_s, 10), Json{{"messageType", "image"}}));
    EXPECT_EQ(labelled.status, 409);
    EXPECT_EQ(text(labelled.body, "status"), u"rejected"_s);
    EXPECT_TRUE(service->lastUpdate(FileTransferStatus::awaitingDecision));
    // A real image name is taken at once, whatever its label.
    const Answer photo = postOffer(with(offer(u"photo"_s, u"photo.PNG"_s, 10), Json{{"messageType", "text"}}));
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(text(photo.body, "uploadUrl"), u"/transfer/upload/photo"_s);
}

TEST_F(TransferRoutesTest, ReceivedPathsNeverReachTheServiceStateFolder)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const QByteArray forged = R"({"task":{},"destination":"/etc/passwd"})";
    Json body = offer(u"forge"_s, u"victim.json"_s, forged.size());
    body["itemKind"] = "folder";
    body["rootName"] = ".vantrel-resume";
    body["relativePath"] = "../..";
    ASSERT_EQ(postOffer(body).status, 200);
    ASSERT_EQ(putChunk(u"forge"_s, 0, forged).status, 200);
    ASSERT_EQ(call("POST", url(u"/transfer/complete/forge"_s), "{}").status, 200);
    EXPECT_EQ(readFile(QDir(receiveFolder).filePath(u"_.vantrel-resume/victim.json"_s)), forged);
    EXPECT_FALSE(QFile::exists(QDir(receiveFolder).filePath(u".vantrel-resume/victim.json"_s)));
}

TEST_F(TransferRoutesTest, ChunksFollowTheReceiversLengthAndNeverPassTheTotal)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const QByteArray content = QByteArray(3000, 'x');
    ASSERT_EQ(postOffer(offer(u"c"_s, u"c.bin"_s, 3000)).status, 200);

    const Answer first = putChunk(u"c"_s, 0, content.left(1000));
    EXPECT_EQ(text(first.body, "status"), u"partial"_s);
    EXPECT_EQ(readInt(first.body, "receivedBytes"), 1000);
    const Answer again = putChunk(u"c"_s, 0, content.left(1000));
    EXPECT_EQ(readInt(again.body, "receivedBytes"), 1000);
    const Answer ahead = putChunk(u"c"_s, 2000, content.left(1000));
    EXPECT_EQ(ahead.status, 409);
    EXPECT_EQ(text(ahead.body, "error"), u"offset_mismatch"_s);
    EXPECT_EQ(readInt(ahead.body, "expectedOffset"), 1000);
    EXPECT_EQ(readInt(ahead.body, "actualOffset"), 2000);

    // Past the total: refused, the file stays within the offered size.
    const Answer tooLong = putChunk(u"c"_s, 1000, QByteArray(2500, 'y'));
    EXPECT_EQ(tooLong.status, 400);
    EXPECT_TRUE(text(tooLong.body, "error").startsWith(u"chunk_exceeds_total"_s));
    EXPECT_EQ(QFileInfo(QDir(receiveFolder).filePath(u"c.bin"_s)).size(), 1000);

    const Answer incomplete = call("POST", url(u"/transfer/complete/c"_s), "{}");
    EXPECT_EQ(incomplete.status, 409);
    EXPECT_EQ(readInt(incomplete.body, "receivedBytes"), 1000);
    EXPECT_EQ(text(putChunk(u"c"_s, 1000, content.mid(1000)).body, "status"), u"ready"_s);
    const Answer done = call("POST", url(u"/transfer/complete/c"_s), "{}");
    EXPECT_EQ(done.status, 200);
    // A second completion answers the same; cancelling a completed one fails.
    EXPECT_EQ(text(call("POST", url(u"/transfer/complete/c"_s), "{}").body, "path"), text(done.body, "path"));
    EXPECT_EQ(call("POST", url(u"/transfer/cancel/c"_s), "{}").status, 404);
    EXPECT_EQ(text(call("GET", url(u"/transfer/status/c"_s), {}).body, "status"), u"completed"_s);
}

TEST_F(TransferRoutesTest, ChecksumsDecideCompletionWhateverTheirLetterCase)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const QByteArray content = "the content";
    const QString upper = QString::fromLatin1(crypto::sha256(content).toHex()).toUpper();
    Json good = offer(u"good"_s, u"good.txt"_s, content.size());
    good["checksum"] = upper;
    ASSERT_EQ(postOffer(good).status, 200);
    putChunk(u"good"_s, 0, content);
    EXPECT_EQ(call("POST", url(u"/transfer/complete/good"_s), "{}").status, 200);

    Json bad = offer(u"bad"_s, u"bad.txt"_s, content.size());
    bad["checksum"] = QString(64, u'0');
    ASSERT_EQ(postOffer(bad).status, 200);
    putChunk(u"bad"_s, 0, content);
    const Answer mismatch = call("POST", url(u"/transfer/complete/bad"_s), "{}");
    EXPECT_EQ(mismatch.status, 422);
    EXPECT_TRUE(text(mismatch.body, "error").startsWith(u"Checksum mismatch"_s));
    EXPECT_FALSE(QFile::exists(QDir(receiveFolder).filePath(u"bad.txt"_s)));
    EXPECT_EQ(call("GET", url(u"/transfer/status/bad"_s), {}).status, 404);
}

TEST_F(TransferRoutesTest, WholeFileUploadMustMatchTheOfferedSize)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    ASSERT_EQ(postOffer(offer(u"w"_s, u"w.bin"_s, 10)).status, 200);
    const Answer shortBody = call("PUT", url(u"/transfer/upload/w"_s), "12345", {{"Content-Type", "application/octet-stream"}});
    EXPECT_EQ(shortBody.status, 500);
    EXPECT_EQ(call("GET", url(u"/transfer/status/w"_s), {}).status, 404);

    ASSERT_EQ(postOffer(offer(u"w2"_s, u"w2.bin"_s, 10)).status, 200);
    const Answer whole = call("PUT", url(u"/transfer/upload/w2"_s), "0123456789", {{"Content-Type", "application/octet-stream"}});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(readFile(text(whole.body, "path")), "0123456789");
}

TEST_F(TransferRoutesTest, AnUploadThatMustBeSealedRefusesPlainAndReplayedChunks)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const DeviceIdentity sender = DeviceIdentity::create(u"sealing-sender"_s);
    const QByteArray content = QByteArray(4000, 's');
    Json body{{"sender", sender.toJson()},
              {"protocolVersion", 2},
              {"checksum", QString::fromLatin1(crypto::sha256(content).toHex())},
              {"taskId", "sealed"},
              {"fileName", "sealed.bin"},
              {"size", content.size()}};
    ASSERT_EQ(postOffer(body).status, 200);

    const Answer plain = putChunk(u"sealed"_s, 0, content);
    EXPECT_EQ(plain.status, 400);
    EXPECT_TRUE(text(plain.body, "error").contains(u"encryption_required"_s));
    EXPECT_EQ(service->lastUpdate(FileTransferStatus::failed)->id, u"sealed"_s);

    const auto sealedPut = [&](qint64 offset, qint64 sealedFor, const QByteArray &bytes) {
        const EncryptedPayload sealed = SecureTransferCodec::encryptBytes(
            sender, bytes, purpose::fileChunk(u"sealed"_s, sealedFor), service->identity().publicKey);
        return call("PUT", url(u"/transfer/upload/sealed"_s), sealed.cipherText,
                    {{"Content-Type", "application/octet-stream"},
                     {"X-Vantrel-Offset", QByteArray::number(offset)},
                     {"X-Vantrel-Plain-Length", QByteArray::number(bytes.size())},
                     {"X-Vantrel-Encrypted", "1"},
                     {"X-Vantrel-Algorithm", transferEnvelopeAlgorithm},
                     {"X-Vantrel-Nonce", base64UrlEncode(sealed.nonce).toLatin1()},
                     {"X-Vantrel-Mac", base64UrlEncode(sealed.mac).toLatin1()}});
    };
    EXPECT_EQ(readInt(sealedPut(0, 0, content.left(1000)).body, "receivedBytes"), 1000);
    // The first chunk again, presented as the next one: it does not open.
    EXPECT_EQ(sealedPut(1000, 0, content.left(1000)).status, 400);
    EXPECT_EQ(QFileInfo(QDir(receiveFolder).filePath(u"sealed.bin"_s)).size(), 1000);
    EXPECT_EQ(text(sealedPut(1000, 1000, content.mid(1000)).body, "status"), u"ready"_s);
    EXPECT_EQ(call("POST", url(u"/transfer/complete/sealed"_s), "{}").status, 200);
    EXPECT_EQ(readFile(QDir(receiveFolder).filePath(u"sealed.bin"_s)), content);
}

// The receiver keeps a running digest of sealed chunks written in order; any
// other way the bytes arrive must leave completion to the file on disk.
TEST_F(TransferRoutesTest, CompletionChecksTheBytesOnDiskHoweverTheyArrived)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const DeviceIdentity sender = DeviceIdentity::create(u"mixed-sender"_s);
    Json senderJson = sender.toJson();
    senderJson.erase("version");
    const QByteArray content = secureRandomBytes(3000);
    QByteArray other = content;
    other[2999] = char(other[2999] ^ 1);

    struct Piece
    {
        bool sealed;
        qint64 from;
        qint64 to;
    };
    struct Case
    {
        const char *name;
        QList<Piece> pieces;
    };
    const QList<Case> cases{
        {"sealed in order", {{true, 0, 1000}, {true, 1000, 3000}}},
        {"plain then sealed", {{false, 0, 1000}, {true, 1000, 3000}}},
        {"sealed then plain", {{true, 0, 1000}, {false, 1000, 3000}}},
        {"sealed, plain, sealed", {{true, 0, 1000}, {false, 1000, 2000}, {true, 2000, 3000}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        for (const bool honest : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (honest ? " honest" : " other checksum"));
            const QString taskId = u"mixed-%1"_s.arg(++n);
            Json body{{"sender", senderJson},
                      {"protocolVersion", 1},
                      {"checksum", QString::fromLatin1(crypto::sha256(honest ? content : other).toHex())},
                      {"taskId", taskId},
                      {"fileName", QString(taskId + u".bin"_s)},
                      {"size", content.size()}};
            ASSERT_EQ(postOffer(body).status, 200);
            for (const Piece &piece : c.pieces) {
                const QByteArray bytes = content.mid(piece.from, piece.to - piece.from);
                if (!piece.sealed) {
                    EXPECT_EQ(putChunk(taskId, piece.from, bytes).status, 200);
                    continue;
                }
                const EncryptedPayload sealed = SecureTransferCodec::encryptBytes(
                    sender, bytes, purpose::fileChunk(taskId, piece.from), service->identity().publicKey);
                const Answer answer =
                    call("PUT", url(u"/transfer/upload/"_s + taskId), sealed.cipherText,
                         {{"Content-Type", "application/octet-stream"},
                          {"X-Vantrel-Offset", QByteArray::number(piece.from)},
                          {"X-Vantrel-Plain-Length", QByteArray::number(bytes.size())},
                          {"X-Vantrel-Encrypted", "1"},
                          {"X-Vantrel-Algorithm", transferEnvelopeAlgorithm},
                          {"X-Vantrel-Nonce", base64UrlEncode(sealed.nonce).toLatin1()},
                          {"X-Vantrel-Mac", base64UrlEncode(sealed.mac).toLatin1()}});
                EXPECT_EQ(readInt(answer.body, "receivedBytes"), piece.to);
            }
            const Answer done = call("POST", url(u"/transfer/complete/"_s + taskId), "{}");
            const QString path = QDir(receiveFolder).filePath(taskId + u".bin"_s);
            if (honest) {
                EXPECT_EQ(done.status, 200);
                EXPECT_EQ(readFile(path), content);
            } else {
                EXPECT_EQ(done.status, 422);
                EXPECT_FALSE(QFile::exists(path));
            }
        }
    }
}

TEST_F(TransferRoutesTest, WaitingOffersPausesAndConflictsAnswerAsTheReceiverSeesThem)
{
    service->receiver->setDecisionTimeout(std::chrono::seconds(30));
    // While an offer waits for the user it is no transfer yet; a cancel ends
    // the wait as a rejection and refuses the task id from then on.
    std::optional<Answer> waiting;
    auto offerTask = [&]() -> QCoro::Task<void> {
        PeerHttpClient client;
        const auto response = co_await client.postJson(url(u"/transfer/offer"_s), compactJson(offer(u"w"_s, u"w.txt"_s, 10)));
        waiting = Answer{response.status, parseJson(response.body)};
    };
    auto running = offerTask();
    ASSERT_TRUE(waitUntil([&] { return service->lastUpdate(FileTransferStatus::awaitingDecision).has_value(); }));
    EXPECT_EQ(call("GET", url(u"/transfer/status/w"_s), {}).status, 404);
    EXPECT_EQ(text(call("POST", url(u"/transfer/cancel/w"_s), "{}").body, "status"), u"cancelled"_s);
    ASSERT_TRUE(waitUntil([&] { return waiting.has_value(); }));
    EXPECT_EQ(waiting->status, 409);
    EXPECT_EQ(service->updates.last().status, FileTransferStatus::rejected);
    const Answer again = postOffer(offer(u"w"_s, u"w.txt"_s, 10));
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(text(again.body, "error"), u"transfer_cancelled"_s);

    // An accepted upload: pause and resume keep the count; a paused upload
    // takes no chunk; the same task offered with another size conflicts.
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    ASSERT_EQ(postOffer(offer(u"p"_s, u"p.bin"_s, 10)).status, 200);
    putChunk(u"p"_s, 0, "12345");
    const Answer paused = call("POST", url(u"/transfer/pause/p"_s), "{}");
    EXPECT_EQ(text(paused.body, "status"), u"paused"_s);
    EXPECT_EQ(readInt(paused.body, "receivedBytes"), 5);
    EXPECT_EQ(text(putChunk(u"p"_s, 5, "67890").body, "status"), u"paused"_s);
    const Answer resumed = call("POST", url(u"/transfer/resume/p"_s), "{}");
    EXPECT_EQ(text(resumed.body, "status"), u"accepted"_s);
    EXPECT_EQ(readInt(resumed.body, "receivedBytes"), 5);
    EXPECT_EQ(postOffer(offer(u"p"_s, u"p.bin"_s, 11)).status, 409);
    const Answer pickUp = postOffer(offer(u"p"_s, u"p.bin"_s, 10));
    EXPECT_EQ(pickUp.status, 200);
    EXPECT_EQ(readInt(pickUp.body, "receivedBytes"), 5);
}

TEST(LocalServiceTransfers, TheServicePublishesTransfersAndMediaMessages)
{
    QTemporaryDir dir;
    PeerService bob(DeviceIdentity::create(u"bob"_s));
    bob.server->updateReceiveSettings(BatchReceivePolicy::askEach, dir.path(), {}, {}, false, {});
    QList<FileTransferTask> updates;
    QObject::connect(bob.server.get(), &LocalHttpServer::transferUpdated,
                     [&](const FileTransferTask &task) { updates.append(task); });
    const QString source = dir.filePath(u"source.png"_s);
    writeFile(source, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'p'));
    const DeviceIdentity alice = DeviceIdentity::create(u"alice"_s);
    await(TransferClient().sendFile(bob.asRemoteDevice(), std::make_shared<FileTransferControl>(), source,
                                    MessageKind::image, {}, alice, u"127.0.0.1:4242"_s, u"png-task"_s));
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last().status, FileTransferStatus::completed);
    ASSERT_TRUE(waitUntil([&] { return !bob.recorder->messages.isEmpty() && !bob.recorder->seenDevices.isEmpty(); }));
    EXPECT_EQ(bob.recorder->messages.last().kind, MessageKind::image);
    EXPECT_EQ(bob.recorder->messages.last().content, *updates.last().localPath);
    EXPECT_EQ(bob.recorder->seenDevices.last().id, alice.id);
}
