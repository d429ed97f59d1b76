// The transfer routes as a hostile or careless peer meets them: hand-made
// offers and chunks over loopback against the real service.
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/secure_transfer_codec.h"
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"
#include "support/await.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"
#include "support/transfer_peers_fixture.h"
#include "support/workspace_network_namespace.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs offers, chunks, completions, cancels and pauses through a receiving service over real HTTP
// and compares its replies, its files on disk, its task updates and its browser links with what
// each step should leave. Most tests share a fixture that builds a new service for each test; its
// helpers go through one blocking call that reduces a reply to a status and a JSON body. An offer
// must be accepted before its chunks and its completion, and the task id ties these requests
// together. Tests about the sender's address write HTTP on a bound socket instead, and two tests
// go through the whole peer service.
struct Answer
{
    // Stays 0 when no HTTP status came back, for example when a bind or a connection failed, so a
    // comparison with any real status fails.
    int status = 0;
    Json body;
};

// A request with any method, headers and body, the event loop running.
Answer call(const QByteArray &method, const QUrl &url, const QByteArray &body,
            const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    // The reply is a child of this manager and goes with it, so status and body are read out
    // before the function returns. A manager for each call also means no connection is carried
    // over from one request to the next.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // JSON is the default only when the caller names no type; chunk uploads pass
    // application/octet-stream and must keep it.
    if (!request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    waitUntil([&] { return reply->isFinished(); });
    Answer answer;
    // A reply that ended without an HTTP status has no such attribute; the invalid QVariant
    // converts to 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    // An empty body is not parsed but becomes an empty object, so that callers can look up keys in
    // every answer in the same way.
    answer.body = bytes.isEmpty() ? Json::object() : parseJson(bytes);
    reply->deleteLater();
    return answer;
}

// Gives each test its own temporary folder and a running service. Some tests call SetUp a second
// time to stand for a restart: the folder stays, while identity, service and settings are new, so
// whatever is still known afterwards came from the records on disk. Such a test must set its
// policy and limits again, because SetUp goes back to askEach and the short decision timeout.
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
        service = std::make_unique<TransferReceiverService>(DeviceIdentity::create(u"receiver"_s),
                                                            settings);
        // Nobody answers the question in most tests, so an undecided offer ends as rejected after
        // a tenth of a second. Tests that act while an offer is waiting raise this to 30 seconds
        // first.
        service->receiver->setDecisionTimeout(std::chrono::milliseconds(100));
    }

    QUrl url(const QString &path) const
    {
        // The port is asked for on each call, since a second SetUp replaces the service and an
        // address kept from before could point to the old one.
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(service->port()).arg(path));
    }

    // A plain protocol-1 offer from a sender without keys.
    Json offer(const QString &taskId, const QString &fileName, qint64 size) const
    {
        // No checksum is given, which protocol 1 permits; the same offer with protocolVersion 2 is
        // answered with checksum_required.
        return Json{{"sender", Json{{"id", "peer-1"}, {"name", "Peer"}, {"platform", "linux"}}},
                    {"protocolVersion", 1},
                    {"taskId", taskId},
                    {"fileName", fileName},
                    {"size", size}};
    }

    Answer postOffer(const Json &body)
    {
        // Returns when the service answers, which under askEach is after the decision or its
        // timeout. A test that has to do something during the wait sends its offer from a
        // coroutine instead.
        return call("POST", url(u"/transfer/offer"_s), compactJson(body));
    }

    // An offer as the browser upload page makes it: a keyless sender and the link.
    Json browserOffer(const QString &taskId, const QString &token,
                      const QByteArray &content = "browser") const
    {
        // The size follows the content, 7 bytes for the default "browser". Tests that upload in
        // pieces count on this: "brow" and then "ser" make 4 + 3 = 7. The file name comes from the
        // task id, so items of one batch do not share a name.
        return Json{{"sender", Json{{"id", "browser-1"},
                                    {"name", "Web browser"},
                                    {"platform", "web"},
                                    {"version", 1},
                                    {"publicKey", ""}}},
                    {"protocolVersion", 1},
                    {"taskId", taskId},
                    {"fileName", QString(taskId + u".txt"_s)},
                    {"size", content.size()},
                    {"webUploadToken", token}};
    }

    void setPolicy(BatchReceivePolicy policy)
    {
        // Changes one field of the current settings and hands the whole set back, so the receive
        // folder and any PIN set earlier in the test stay as they were.
        auto s = service->receiver->settings();
        s.batchPolicy = policy;
        service->receiver->updateSettings(s);
    }

    Answer sendAndComplete(const QString &taskId, const QByteArray &content = "browser")
    {
        // The chunk's own answer is dropped. If the chunk was not taken, the completion that
        // follows shows it, because an upload with bytes still to come answers 409.
        putChunk(taskId, 0, content);
        return call("POST", url(u"/transfer/complete/"_s + taskId), "{}");
    }

    Answer putChunk(const QString &taskId, qint64 offset, const QByteArray &bytes)
    {
        // Declares as plain length exactly the bytes it sends. Tests that need a false or absent
        // length, or a sealed body, build their request with call() instead.
        return call("PUT", url(u"/transfer/upload/"_s + taskId), bytes,
                    {{"Content-Type", "application/octet-stream"},
                     {"X-Vantrel-Offset", QByteArray::number(offset)},
                     {"X-Vantrel-Plain-Length", QByteArray::number(bytes.size())}});
    }

    // Declared before the service and therefore destroyed after it, so the folder is still there
    // while the service shuts down.
    QTemporaryDir dir;
    QString receiveFolder;
    std::unique_ptr<TransferReceiverService> service;
};

Json with(Json base, const Json &changes)
{
    // Merges nested objects key by key instead of replacing them whole. A null in the changes is
    // stored as null and does not remove the key. The base is a copy, so the caller's offer can be
    // used again unchanged.
    base.update(changes, true);
    return base;
}

QString text(const Json &body, const char *key)
{
    // A missing key gives an empty text, so a test that expects a certain code fails as an
    // ordinary mismatch that shows both sides.
    return body.contains(key) ? readString(body, key) : QString();
}

} // namespace

TEST_F(TransferRoutesTest, InvalidOffersAreRefusedWithTheirCodes)
{
    // The policy is still askEach, under which an unanswered offer comes back as 409. A 400 here
    // therefore also shows that the offer was refused before the question went to the user. The
    // sizes cover fractions, as number and as text, a negative value, and both ends of the range
    // above the signed 64-bit maximum; that maximum itself, 2^63 - 1, is refused as text too.
    const struct
    {
        Json body;
        int status;
        const char *error;
    } cases[] = {
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", 12.5}}), 400, "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", "12.5"}}), 400, "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", -1}}), 400, "invalid_transfer_offer"},
        // Above 2^63: no file has such a size, whatever it saturates to.
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", 9223372036854775808ull}}), 400,
         "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", 18446744073709551615ull}}), 400,
         "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 0), Json{{"size", "9223372036854775807"}}), 400,
         "invalid_transfer_offer"},
        {offer(u""_s, u"a.txt"_s, 5), 400, "invalid_transfer_offer"},
        {offer(u"t"_s, u" "_s, 5), 400, "invalid_transfer_offer"},
        {with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"protocolVersion", 2}}), 400,
         "checksum_required"},
        {with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"protocolVersion", 2}, {"checksum", "abc"}}), 400,
         "checksum_required"},
    };
    for (const auto &c : cases) {
        const Answer answer = postOffer(c.body);
        // The offer is printed on failure, since several cases share the same status and code and
        // could not be told apart otherwise.
        EXPECT_EQ(answer.status, c.status) << c.body.dump();
        EXPECT_EQ(text(answer.body, "error"), QString::fromLatin1(c.error)) << c.body.dump();
    }
    // A key of the wrong type fails the whole request.
    EXPECT_EQ(postOffer(with(offer(u"t"_s, u"a.txt"_s, 5), Json{{"fileName", 7}})).status, 400);
}

TEST_F(TransferRoutesTest, ATaskIdNeverReachesAnotherTasksRecords)
{
    setPolicy(BatchReceivePolicy::acceptAll);
    // Leaves two finished tasks with different receipts: T is cancelled before any byte arrives, X
    // is uploaded and completed.
    ASSERT_EQ(postOffer(offer(u"T"_s, u"t.txt"_s, 5)).status, 200);
    ASSERT_EQ(call("POST", url(u"/transfer/cancel/T"_s), "{}").status, 200);
    ASSERT_EQ(postOffer(offer(u"X"_s, u"x.txt"_s, 5)).status, 200);
    ASSERT_EQ(sendAndComplete(u"X"_s, "12345").status, 200);
    // Ordinary ids keep their record names.
    const QString records = receiveFolder + u"/.vantrel-resume/"_s;
    ASSERT_TRUE(QFile::exists(records + u"T.cancelled.json"_s));
    ASSERT_TRUE(QFile::exists(records + u"X.done.json"_s));

    // After a restart, ids that spell another task's receipt are tasks of their own.
    SetUp();
    // The restart put askEach back, and with it these offers would be rejected for want of an
    // answer.
    setPolicy(BatchReceivePolicy::acceptAll);
    // An upload's record is named after its id plus ".json", so the id "T.cancelled" taken
    // literally would give "T.cancelled.json", the very file that holds T's cancellation. "X.DONE"
    // differs from "X.done" in letter case alone, which matters on file systems that ignore case.
    for (const QString &id : {u"T.cancelled"_s, u"X.done"_s, u"X.DONE"_s})
        EXPECT_EQ(postOffer(offer(id, u"y.txt"_s, 5)).status, 200) << id.toStdString();
    EXPECT_TRUE(QFile::exists(records + u"T.cancelled.json"_s));
    EXPECT_TRUE(QFile::exists(records + u"X.done.json"_s));
    // The user's cancel still holds, and so does the completion.
    const Answer again = postOffer(offer(u"T"_s, u"t.txt"_s, 5));
    // This service has not seen T since it started, so the 410 has to come from the receipt on
    // disk. Had one of the offers above overwritten that file, T would be accepted again.
    EXPECT_EQ(again.status, 410);
    EXPECT_EQ(text(again.body, "error"), u"transfer_cancelled"_s);
    EXPECT_EQ(text(call("GET", url(u"/transfer/status/X"_s), {}).body, "status"), u"completed"_s);
}

TEST_F(TransferRoutesTest, AnOfferWhoseRecordCannotBeKeptLeavesNoUpload)
{
    setPolicy(BatchReceivePolicy::acceptAll);
    // 300 characters are more than the 255 bytes that common file systems allow for one file name,
    // so no record can be written under this id.
    const QString longId(300, u'a');
    // The second round matters: if the first refusal had left an upload in memory, offering the
    // same id again would pick it up and answer 200.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Answer refused = postOffer(offer(longId, u"long.txt"_s, 5));
        EXPECT_EQ(refused.status, 400);
        EXPECT_EQ(text(refused.body, "error"), u"invalid_transfer_offer"_s);
    }
    EXPECT_EQ(putChunk(longId, 0, "12345").status, 404);
    EXPECT_EQ(call("POST", url(u"/transfer/complete/"_s + longId), "{}").status, 404);
    // An id just short enough for every record is taken.
    const QString longest(255 - int(qstrlen(".cancelled.json")), u'b');
    // The longest record name is the id plus ".cancelled.json", which is 15 characters, so the
    // limit for an id is 255 - 15 = 240. The offer alone would not show this, as its record ends
    // in the shorter ".json"; the cancel below writes the long name.
    EXPECT_EQ(postOffer(offer(longest, u"long.txt"_s, 5)).status, 200);
    EXPECT_EQ(call("POST", url(u"/transfer/cancel/"_s + longest), "{}").status, 200);
}

TEST_F(TransferRoutesTest, AMediaLabelDoesNotSkipTheUsersDecision)
{
    // Labelled as an image, but the name says otherwise: the user is asked
    // (and nobody answers, so it is rejected).
    const Answer labelled =
        postOffer(with(offer(u"sneaky"_s, u"run.sh"_s, 10), Json{{"messageType", "image"}}));
    // The 409 comes from the decision timeout, and the awaitingDecision update checked below shows
    // that the question was really put to the user and the offer not turned down by a rule.
    EXPECT_EQ(labelled.status, 409);
    EXPECT_EQ(text(labelled.body, "status"), u"rejected"_s);
    EXPECT_TRUE(service->lastUpdate(FileTransferStatus::awaitingDecision));
    // A real image name is taken at once, whatever its label.
    const Answer photo =
        postOffer(with(offer(u"photo"_s, u"photo.PNG"_s, 10), Json{{"messageType", "text"}}));
    // The policy is still askEach and nobody answers, so a 200 means that the file name alone
    // decided. The capital letters in the extension make no difference.
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(text(photo.body, "uploadUrl"), u"/transfer/upload/photo"_s);
}

TEST_F(TransferRoutesTest, ReceivedPathsNeverReachTheServiceStateFolder)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    // Shaped like a resume record that names a destination outside the receive folder. If it were
    // stored among the service's records, a later start could read it as one.
    const QByteArray forged = R"({"task":{},"destination":"/etc/passwd"})";
    Json body = offer(u"forge"_s, u"victim.json"_s, forged.size());
    // Two attempts in one offer: the root folder carries the name of the service's own state
    // folder, and the relative path climbs two levels up.
    body["itemKind"] = "folder";
    body["rootName"] = ".vantrel-resume";
    body["relativePath"] = "../..";
    ASSERT_EQ(postOffer(body).status, 200);
    ASSERT_EQ(putChunk(u"forge"_s, 0, forged).status, 200);
    ASSERT_EQ(call("POST", url(u"/transfer/complete/forge"_s), "{}").status, 200);
    // The root name got an underscore in front and the climbing parts are gone, so the file lies
    // directly in "_.vantrel-resume". Looking for it there, and not just checking that the state
    // folder lacks it, shows that the transfer was carried out under a changed path.
    EXPECT_EQ(readFile(QDir(receiveFolder).filePath(u"_.vantrel-resume/victim.json"_s)), forged);
    EXPECT_FALSE(QFile::exists(QDir(receiveFolder).filePath(u".vantrel-resume/victim.json"_s)));
}

TEST_F(TransferRoutesTest, ChunksFollowTheReceiversLengthAndNeverPassTheTotal)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const QByteArray content = QByteArray(3000, 'x');
    // 3000 bytes are offered, and the accepted count stands at 1000 through all the refusals below
    // until the last chunk brings the rest.
    ASSERT_EQ(postOffer(offer(u"c"_s, u"c.bin"_s, 3000)).status, 200);

    const Answer first = putChunk(u"c"_s, 0, content.left(1000));
    EXPECT_EQ(text(first.body, "status"), u"partial"_s);
    EXPECT_EQ(readInt(first.body, "receivedBytes"), 1000);
    // A sender whose reply got lost sends the same chunk again. The count stays at 1000 and does
    // not become 2000, so a repeat is answered as already received and not appended.
    const Answer again = putChunk(u"c"_s, 0, content.left(1000));
    EXPECT_EQ(readInt(again.body, "receivedBytes"), 1000);
    // A gap is refused, and the reply names both offsets, 1000 expected and 2000 sent, so that the
    // sender knows where to go on.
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
    // So is a declared length at the 64-bit limit, which must not wrap around.
    const Answer huge = call("PUT", url(u"/transfer/upload/c"_s), content.mid(1000, 10),
                             {{"Content-Type", "application/octet-stream"},
                              {"X-Vantrel-Offset", "1000"},
                              {"X-Vantrel-Plain-Length", "9223372036854775807"}});
    EXPECT_EQ(huge.status, 400);
    EXPECT_TRUE(text(huge.body, "error").startsWith(u"chunk_exceeds_total"_s));
    // Without a plain length, the declared body length alone is refused.
    const Answer undeclared =
        call("PUT", url(u"/transfer/upload/c"_s), QByteArray(2500, 'z'),
             {{"Content-Type", "application/octet-stream"}, {"X-Vantrel-Offset", "1000"}});
    EXPECT_EQ(undeclared.status, 400);
    EXPECT_TRUE(text(undeclared.body, "error").startsWith(u"chunk_exceeds_total"_s));
    EXPECT_EQ(QFileInfo(QDir(receiveFolder).filePath(u"c.bin"_s)).size(), 1000);

    // Completing too early does not end the upload: it reports how much has arrived, and the next
    // chunk is still taken.
    const Answer incomplete = call("POST", url(u"/transfer/complete/c"_s), "{}");
    EXPECT_EQ(incomplete.status, 409);
    EXPECT_EQ(readInt(incomplete.body, "receivedBytes"), 1000);
    // With bytes 1000 to 3000 the upload is full, but "ready" is not yet "completed"; the sender
    // still has to ask for completion.
    EXPECT_EQ(text(putChunk(u"c"_s, 1000, content.mid(1000)).body, "status"), u"ready"_s);
    const Answer done = call("POST", url(u"/transfer/complete/c"_s), "{}");
    EXPECT_EQ(done.status, 200);
    // A second completion answers the same; cancelling a completed one fails.
    EXPECT_EQ(text(call("POST", url(u"/transfer/complete/c"_s), "{}").body, "path"),
              text(done.body, "path"));
    EXPECT_EQ(call("POST", url(u"/transfer/cancel/c"_s), "{}").status, 404);
    EXPECT_EQ(text(call("GET", url(u"/transfer/status/c"_s), {}).body, "status"), u"completed"_s);
}

TEST_F(TransferRoutesTest, ChecksumsDecideCompletionWhateverTheirLetterCase)
{
    auto s = service->receiver->settings();
    s.batchPolicy = BatchReceivePolicy::acceptAll;
    service->receiver->updateSettings(s);
    const QByteArray content = "the content";
    // toHex() writes lower case, so this is the right digest in the other letter case.
    const QString upper = QString::fromLatin1(crypto::sha256(content).toHex()).toUpper();
    Json good = offer(u"good"_s, u"good.txt"_s, content.size());
    good["checksum"] = upper;
    ASSERT_EQ(postOffer(good).status, 200);
    putChunk(u"good"_s, 0, content);
    EXPECT_EQ(call("POST", url(u"/transfer/complete/good"_s), "{}").status, 200);

    Json bad = offer(u"bad"_s, u"bad.txt"_s, content.size());
    // Has the length of a real SHA-256 digest, so the offer is accepted and the difference shows
    // at completion. The offers here use protocol 1, where a checksum may be left out but is
    // checked once given.
    bad["checksum"] = QString(64, u'0');
    ASSERT_EQ(postOffer(bad).status, 200);
    putChunk(u"bad"_s, 0, content);
    const Answer mismatch = call("POST", url(u"/transfer/complete/bad"_s), "{}");
    // A mismatch ends the transfer: the file is removed and the task is no longer known, so the
    // sender has to offer it anew.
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
    // Without an offset header the body counts as the whole file, not as a chunk. 5 bytes of 10
    // are then a failure that ends the transfer, whereas a refused chunk leaves its upload open.
    const Answer shortBody = call("PUT", url(u"/transfer/upload/w"_s), "12345",
                                  {{"Content-Type", "application/octet-stream"}});
    EXPECT_EQ(shortBody.status, 500);
    EXPECT_EQ(call("GET", url(u"/transfer/status/w"_s), {}).status, 404);

    ASSERT_EQ(postOffer(offer(u"w2"_s, u"w2.bin"_s, 10)).status, 200);
    // A whole-file upload is finished by this one request; its answer already carries the path and
    // no completion call follows.
    const Answer whole = call("PUT", url(u"/transfer/upload/w2"_s), "0123456789",
                              {{"Content-Type", "application/octet-stream"}});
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
    // Offers the sender's full identity with protocol 2 and a checksum. For an upload offered like
    // this, the service insists on sealed chunks.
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
    // The user sees the refusal as a failed update, yet the upload itself stays open: the sealed
    // chunks below start at offset 0 and run to completion.
    EXPECT_EQ(service->lastUpdate(FileTransferStatus::failed)->id, u"sealed"_s);

    // Takes two offsets on purpose. `offset` is what the request header claims, `sealedFor` is
    // what the chunk was sealed for through its purpose text; an honest chunk has the same value
    // in both. The plain length is that of the bytes before sealing, since the body holds the
    // cipher text.
    const auto sealedPut = [&](qint64 offset, qint64 sealedFor, const QByteArray &bytes) {
        const EncryptedPayload sealed = SecureTransferCodec::encryptBytes(
            sender, bytes, purpose::fileChunk(u"sealed"_s, sealedFor),
            service->identity().publicKey);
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
    // The replayed chunk left nothing behind: the file still has the 1000 bytes of the first one,
    // and the real second chunk fits right after them.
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
    // With the version taken out and protocol 1 in the offer below, one upload takes plain and
    // sealed chunks alike, which this test needs. The test before this one keeps the version,
    // offers protocol 2 and has its plain chunk refused.
    senderJson.erase("version");
    const QByteArray content = secureRandomBytes(3000);
    QByteArray other = content;
    // Flips one bit of the last byte, which gives a second content of the same size and a
    // well-formed checksum that does not belong to the bytes sent.
    other[2999] = char(other[2999] ^ 1);

    // One chunk, covering the bytes from `from` up to but not including `to`. The pieces of a case
    // must follow each other without gaps and reach 3000, or the upload would not be full.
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
    // In the last case the sealed pieces cover 0 to 1000 and 2000 to 3000. A digest fed with
    // sealed chunks alone would have seen 2000 of the 3000 bytes, and trusting it would refuse a
    // correct file. In "plain then sealed" it would lack the first 1000 bytes.
    const QList<Case> cases{
        {"sealed in order", {{true, 0, 1000}, {true, 1000, 3000}}},
        {"plain then sealed", {{false, 0, 1000}, {true, 1000, 3000}}},
        {"sealed then plain", {{true, 0, 1000}, {false, 1000, 3000}}},
        {"sealed, plain, sealed", {{true, 0, 1000}, {false, 1000, 2000}, {true, 2000, 3000}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Both runs are needed: the honest one shows that a correct file is not refused because of
        // a partial digest, the other that a wrong checksum is still noticed for each way of
        // arriving.
        for (const bool honest : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (honest ? " honest" : " other checksum"));
            // The eight runs, four cases with two checksums each, share one service, so each needs
            // its own task id and file name.
            const QString taskId = u"mixed-%1"_s.arg(++n);
            Json body{
                {"sender", senderJson},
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
                    sender, bytes, purpose::fileChunk(taskId, piece.from),
                    service->identity().publicKey);
                const Answer answer =
                    call("PUT", url(u"/transfer/upload/"_s + taskId), sealed.cipherText,
                         {{"Content-Type", "application/octet-stream"},
                          {"X-Vantrel-Offset", QByteArray::number(piece.from)},
                          {"X-Vantrel-Plain-Length", QByteArray::number(bytes.size())},
                          {"X-Vantrel-Encrypted", "1"},
                          {"X-Vantrel-Algorithm", transferEnvelopeAlgorithm},
                          {"X-Vantrel-Nonce", base64UrlEncode(sealed.nonce).toLatin1()},
                          {"X-Vantrel-Mac", base64UrlEncode(sealed.mac).toLatin1()}});
                // The count must stand at the end of this piece, which shows that the sealed chunk
                // was opened and written before the next one builds on it.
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
    // Has to outlast the steps below. With the fixture's 100 ms the rejection could come from the
    // timeout, and the cancel would not be what is tested.
    service->receiver->setDecisionTimeout(std::chrono::seconds(30));
    // While an offer waits for the user it is no transfer yet; a cancel ends
    // the wait as a rejection and refuses the task id from then on.
    std::optional<Answer> waiting;
    // The offer has to stay open while the test sends other requests, which postOffer cannot do
    // since it waits for the answer. The coroutine runs up to its co_await and goes on whenever
    // the event loop turns. It uses the lambda's captures after that point, so the lambda and the
    // captured variables must outlive it.
    auto offerTask = [&]() -> QCoro::Task<void> {
        PeerHttpClient client;
        const auto response = co_await client.postJson(url(u"/transfer/offer"_s),
                                                       compactJson(offer(u"w"_s, u"w.txt"_s, 10)));
        waiting = Answer{response.status, parseJson(response.body)};
    };
    auto running = offerTask();
    ASSERT_TRUE(waitUntil(
        [&] { return service->lastUpdate(FileTransferStatus::awaitingDecision).has_value(); }));
    EXPECT_EQ(call("GET", url(u"/transfer/status/w"_s), {}).status, 404);
    EXPECT_EQ(text(call("POST", url(u"/transfer/cancel/w"_s), "{}").body, "status"),
              u"cancelled"_s);
    ASSERT_TRUE(waitUntil([&] { return waiting.has_value(); }));
    // The waiting sender gets the answer of a rejection, not of a cancelled transfer; the 410
    // comes when the same task is offered again.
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
    // The answer repeats the paused state and the bytes are not kept: after resuming, the count is
    // still 5 and not 10.
    EXPECT_EQ(text(putChunk(u"p"_s, 5, "67890").body, "status"), u"paused"_s);
    const Answer resumed = call("POST", url(u"/transfer/resume/p"_s), "{}");
    EXPECT_EQ(text(resumed.body, "status"), u"accepted"_s);
    EXPECT_EQ(readInt(resumed.body, "receivedBytes"), 5);
    // 11 bytes instead of 10 cannot be the same file, so the offer conflicts. It leaves the
    // accepted upload alone, as the next offer with the right size picks it up at byte 5.
    EXPECT_EQ(postOffer(offer(u"p"_s, u"p.bin"_s, 11)).status, 409);
    const Answer pickUp = postOffer(offer(u"p"_s, u"p.bin"_s, 10));
    EXPECT_EQ(pickUp.status, 200);
    EXPECT_EQ(readInt(pickUp.body, "receivedBytes"), 5);
}

TEST(LocalServiceTransfers, TheServicePublishesTransfersAndMediaMessages)
{
    QTemporaryDir dir;
    PeerService bob(DeviceIdentity::create(u"bob"_s));
    // askEach with nobody to answer: the transfer can complete because a .png name is taken
    // without asking.
    bob.server->updateReceiveSettings(BatchReceivePolicy::askEach, dir.path(), {}, {}, false, {});
    QList<FileTransferTask> updates;
    QObject::connect(bob.server.get(), &LocalHttpServer::transferUpdated,
                     [&](const FileTransferTask &task) { updates.append(task); });
    // The source lies in the same folder that bob receives into, so the test assumes no name for
    // the received file and compares with the path that the task reports.
    const QString source = dir.filePath(u"source.png"_s);
    writeFile(source, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'p'));
    const DeviceIdentity alice = DeviceIdentity::create(u"alice"_s);
    await(FileSender::sendFile(bob.asRemoteDevice(), std::make_shared<FileTransferControl>(),
                               source, MessageKind::image, {}, alice, u"127.0.0.1:4242"_s,
                               u"png-task"_s));
    ASSERT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last().status, FileTransferStatus::completed);
    // The message and the sighting of the device are waited for separately, since they need not
    // have been published by the time the sender is done.
    ASSERT_TRUE(waitUntil(
        [&] { return !bob.recorder->messages.isEmpty() && !bob.recorder->seenDevices.isEmpty(); }));
    EXPECT_EQ(bob.recorder->messages.last().kind, MessageKind::image);
    // For a received image the content of the message is the local path of the file.
    EXPECT_EQ(bob.recorder->messages.last().content, *updates.last().localPath);
    EXPECT_EQ(bob.recorder->seenDevices.last().id, alice.id);
}

namespace {

// Goes with each PIN digest made below. A digest can be checked only with the salt it was made
// with, so the two are handed over as a pair.
const QString linkSalt = u"00112233445566778899aabbccddeeff"_s;

} // namespace

TEST_F(TransferRoutesTest, OffersThroughAnUnusableBrowserLinkAreRefusedWithTheLinksCode)
{
    setPolicy(BatchReceivePolicy::acceptAll);
    WebUploadLinks &links = service->webUploads;
    // Four tokens' worth of states are set up before the clock moves: used, expired and locked
    // links, while the unknown one needs no link at all. A link created without a digest asks for
    // no PIN.
    const QString used = links.create({}, {});
    links.markUsed(used);
    const QString expired = links.create({}, {});
    const QString locked = links.create(pinDigest(u"2468"_s, linkSalt), linkSalt);
    // Four wrong PINs are answered as wrong, and the fifth locks the link. The code changes with
    // that fifth answer from upload_pin_invalid to upload_pin_locked.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        const Answer wrong =
            postOffer(with(browserOffer(u"l"_s, locked), Json{{"receivePin", "1111"}}));
        EXPECT_EQ(wrong.status, 403);
        EXPECT_EQ(text(wrong.body, "error"), u"upload_pin_invalid"_s);
    }
    const Answer fifth =
        postOffer(with(browserOffer(u"l"_s, locked), Json{{"receivePin", "1111"}}));
    EXPECT_EQ(fifth.status, 410);
    EXPECT_EQ(text(fifth.body, "error"), u"upload_pin_locked"_s);
    // Moved on after the links were made and locked, so by now each of them is past its lifetime.
    // The used and the locked link must still report their own state and not upload_expired.
    service->now = service->now.addSecs(WebUploadLinks::linkLifetimeSeconds + 1);

    const struct
    {
        QString token;
        Json extra;
        int status;
        const char *error;
    } cases[] = {
        {u"no-such-link"_s, Json::object(), 404, "unknown_upload"},
        {used, Json::object(), 410, "upload_used"},
        // A locked link stays locked for the right PIN too.
        {locked, Json{{"receivePin", "2468"}}, 410, "upload_pin_locked"},
        {expired, Json::object(), 410, "upload_expired"},
        // An expired link is gone after the lookup that found it so.
        {expired, Json::object(), 404, "unknown_upload"},
    };
    // The order of the cases counts: the expired link stands there twice, and its first lookup is
    // what removes it and turns 410 into 404.
    for (const auto &c : cases) {
        const Answer answer = postOffer(with(browserOffer(u"t"_s, c.token), c.extra));
        EXPECT_EQ(answer.status, c.status) << c.error;
        EXPECT_EQ(text(answer.body, "error"), QString::fromLatin1(c.error));
    }
    // None of them left a transfer behind.
    EXPECT_EQ(call("GET", url(u"/transfer/status/t"_s), {}).status, 404);
    EXPECT_EQ(call("GET", url(u"/transfer/status/l"_s), {}).status, 404);
    // The user was not told of any of these offers, neither by a question nor by a failure.
    EXPECT_TRUE(service->updates.isEmpty());
}

TEST_F(TransferRoutesTest, ABrowserLinkAsksForItsOwnPinAndStillLeavesTheDecisionToTheUser)
{
    // The link keeps the PIN in force when it was made; the receive PIN is
    // changed afterwards and is never asked of the browser.
    const QString token = service->webUploads.create(pinDigest(u"2468"_s, linkSalt), linkSalt);
    auto s = service->receiver->settings();
    s.pinHash = pinDigest(u"9999"_s, linkSalt);
    s.pinSalt = linkSalt;
    s.requirePinForUntrustedDevices = true;
    service->receiver->updateSettings(s);

    const Answer blank = postOffer(browserOffer(u"b1"_s, token));
    EXPECT_EQ(blank.status, 403);
    EXPECT_EQ(text(blank.body, "error"), u"upload_pin_required"_s);
    // 9999 is right for the receive PIN but wrong for this link.
    const Answer wrong =
        postOffer(with(browserOffer(u"b1"_s, token), Json{{"receivePin", "9999"}}));
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(text(wrong.body, "error"), u"upload_pin_invalid"_s);
    // Two offers were refused, but one failure is counted: an offer without a PIN is asked for it
    // and does not bring the link closer to its lock.
    EXPECT_EQ(service->webUploads.find(token)->failedPinAttempts, 1);

    // Right PIN: under askEach the user is asked (nobody answers: rejected),
    // and the rejection gives the link back for another batch.
    const Answer asked =
        postOffer(with(browserOffer(u"b1"_s, token), Json{{"receivePin", " 2468 "}}));
    EXPECT_EQ(asked.status, 409);
    EXPECT_EQ(text(asked.body, "status"), u"rejected"_s);
    ASSERT_TRUE(service->lastUpdate(FileTransferStatus::awaitingDecision));
    const WebUploadLinks::Link *link = service->webUploads.find(token);
    EXPECT_EQ(link->failedPinAttempts, 0);
    // A claim ties the link to one batch. It has to be undone completely, task ids and batch size,
    // or the offer with "other-batch" below would be refused as belonging to another batch.
    EXPECT_TRUE(link->claimedTaskIds.isEmpty());
    EXPECT_FALSE(link->batchSize.has_value());

    setPolicy(BatchReceivePolicy::acceptAll);
    Json batch = with(browserOffer(u"b2"_s, token),
                      Json{{"receivePin", "2468"}, {"batchId", "other-batch"}, {"batchSize", 2}});
    const Answer accepted = postOffer(batch);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(text(accepted.body, "uploadUrl"), u"/transfer/upload/b2"_s);
    EXPECT_EQ(service->webUploads.find(token)->batchId, u"other-batch"_s);
}

TEST_F(TransferRoutesTest, ABrowserLinkTakesOneBatchAndIsUsedUpWhenItCompletes)
{
    setPolicy(BatchReceivePolicy::acceptAll);
    const QString token = service->webUploads.create({}, {});
    const Json batch{{"batchId", "B"}, {"batchSize", 2}};
    ASSERT_EQ(postOffer(with(browserOffer(u"a1"_s, token), batch)).status, 200);

    // Items of another batch, or a batch without an id, are refused, and a
    // refused claim spends that link.
    const QString second = service->webUploads.create({}, {});
    // Announces three items but no id by which they could be recognised as one batch. The refusal
    // spends the link even though nothing was accepted through it.
    const Answer noBatchId = postOffer(with(browserOffer(u"x1"_s, second), Json{{"batchSize", 3}}));
    EXPECT_EQ(noBatchId.status, 410);
    EXPECT_EQ(text(noBatchId.body, "error"), u"upload_batch_required"_s);
    EXPECT_TRUE(service->webUploads.find(second)->used);

    // The batch accepted through one link cannot be picked up through another
    // link or none; the other link's claim is given back.
    const QString other = service->webUploads.create({}, {});
    // Both offers describe a1 correctly and differ only in the link: the first comes with another
    // valid token, the second with a null token, which counts as none.
    for (const Json &pickUp :
         {with(browserOffer(u"a1"_s, other), batch),
          with(browserOffer(u"a1"_s, token),
               Json{{"webUploadToken", nullptr}, {"batchId", "B"}, {"batchSize", 2}})}) {
        const Answer refused = postOffer(pickUp);
        EXPECT_EQ(refused.status, 403) << pickUp.dump();
        EXPECT_EQ(text(refused.body, "error"), u"upload_token_required"_s);
    }
    // In contrast to `second` above, this link's claim was fine and the refusal came from the
    // existing upload, so the link stays usable.
    EXPECT_TRUE(service->webUploads.find(other)->claimedTaskIds.isEmpty());
    EXPECT_FALSE(service->webUploads.find(other)->used);
    // Through its own link the same item is picked up again.
    putChunk(u"a1"_s, 0, "brow");
    const Answer again = postOffer(with(browserOffer(u"a1"_s, token), batch));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(readInt(again.body, "receivedBytes"), 4);
    // The link is used up once every item of its batch has completed.
    ASSERT_EQ(postOffer(with(browserOffer(u"a2"_s, token), batch)).status, 200);
    // a1 still lacks 3 bytes, so completion is refused and must not count towards the batch.
    ASSERT_EQ(call("POST", url(u"/transfer/complete/a1"_s), "{}").status, 409);
    ASSERT_EQ(text(putChunk(u"a1"_s, 4, "ser").body, "status"), u"ready"_s);
    ASSERT_EQ(call("POST", url(u"/transfer/complete/a1"_s), "{}").status, 200);
    // One of two items is done. The link has to stay open for a2 and is marked used by its
    // completion below, after which a third item is refused.
    EXPECT_FALSE(service->webUploads.find(token)->used);
    ASSERT_EQ(sendAndComplete(u"a2"_s).status, 200);
    EXPECT_TRUE(service->webUploads.find(token)->used);
    const Answer third = postOffer(with(browserOffer(u"a3"_s, token), batch));
    EXPECT_EQ(third.status, 410);
    EXPECT_EQ(text(third.body, "error"), u"upload_used"_s);
}

TEST_F(TransferRoutesTest, CancellingABrowserUploadUsesUpItsLink)
{
    // An accepted upload cancelled by the browser.
    setPolicy(BatchReceivePolicy::acceptAll);
    const QString token = service->webUploads.create({}, {});
    // Three items are announced and one is offered, so the batch is far from complete when the
    // cancel comes.
    const Json batch{{"batchId", "C"}, {"batchSize", 3}};
    ASSERT_EQ(postOffer(with(browserOffer(u"c1"_s, token), batch)).status, 200);
    putChunk(u"c1"_s, 0, "bro");
    const Answer cancelled = call("POST", url(u"/transfer/cancel/c1"_s), "{}");
    EXPECT_EQ(readInt(cancelled.body, "receivedBytes"), 3);
    // One cancelled item closes the link for the whole batch; c2, which had not been offered yet,
    // is turned away.
    EXPECT_TRUE(service->webUploads.find(token)->used);
    EXPECT_EQ(text(postOffer(with(browserOffer(u"c2"_s, token), batch)).body, "error"),
              u"upload_used"_s);
    // The cancelled task offered through a fresh link spends that one too.
    const QString fresh = service->webUploads.create({}, {});
    const Answer late = postOffer(with(browserOffer(u"c1"_s, fresh), batch));
    EXPECT_EQ(late.status, 410);
    EXPECT_EQ(text(late.body, "error"), u"transfer_cancelled"_s);
    EXPECT_TRUE(service->webUploads.find(fresh)->used);

    // An offer still waiting for the user, cancelled by the receiving user.
    setPolicy(BatchReceivePolicy::askEach);
    service->receiver->setDecisionTimeout(std::chrono::seconds(30));
    const QString waitingLink = service->webUploads.create({}, {});
    std::optional<Answer> waiting;
    auto offerTask = [&]() -> QCoro::Task<void> {
        PeerHttpClient client;
        const auto response = co_await client.postJson(
            url(u"/transfer/offer"_s), compactJson(browserOffer(u"w1"_s, waitingLink)));
        waiting = Answer{response.status, parseJson(response.body)};
    };
    auto running = offerTask();
    ASSERT_TRUE(waitUntil(
        [&] { return service->lastUpdate(FileTransferStatus::awaitingDecision).has_value(); }));
    // Cancelled through the receiver directly, as its own user does it, and not by a request from
    // the browser.
    EXPECT_TRUE(await(service->receiver->cancelTransfer(u"w1"_s)));
    ASSERT_TRUE(waitUntil([&] { return waiting.has_value(); }));
    EXPECT_EQ(waiting->status, 409);
    // An offer that merely runs into its timeout gives the link back, as the PIN test shows; a
    // cancel during the wait does not.
    EXPECT_TRUE(service->webUploads.find(waitingLink)->used);
}

TEST(LocalServiceTransfers, OffersAreCheckedAgainstTheServicesBrowserLinks)
{
    QTemporaryDir dir;
    PeerService bob(DeviceIdentity::create(u"bob"_s));
    bob.server->updateReceiveSettings(BatchReceivePolicy::acceptAll, dir.path(),
                                      pinDigest(u"2468"_s, linkSalt), linkSalt, false, {});
    // The token is made by the server itself, and it takes over the receive PIN in force: the
    // offer below is asked for a PIN although none was passed here.
    const QString token = await(bob.server->createWebUploadToken());
    // The least a browser offer needs: the sender has an id and a platform, and there is no
    // protocolVersion.
    Json body{{"sender", Json{{"id", "browser"}, {"platform", "web"}}},
              {"taskId", "web-task"},
              {"fileName", "note.txt"},
              {"size", 4},
              {"webUploadToken", token}};
    const JsonReply blank = postJsonTo(bob.url(u"/transfer/offer"_s), body);
    EXPECT_EQ(blank.status, 403);
    EXPECT_EQ(blank.body, (Json{{"error", "upload_pin_required"}}));
    body["receivePin"] = "2468";
    const JsonReply accepted = postJsonTo(bob.url(u"/transfer/offer"_s), body);
    ASSERT_EQ(accepted.status, 200);
    EXPECT_TRUE(bob.server->webUploadLinks().find(token)->claimedTaskIds.contains(u"web-task"_s));
    // The PIN and the task are still those just accepted, so the token alone is what causes the
    // refusal.
    body["webUploadToken"] = "unknown";
    EXPECT_EQ(postJsonTo(bob.url(u"/transfer/offer"_s), body).body,
              (Json{{"error", "unknown_upload"}}));
}

namespace {

// One request to `target` sent from `source`.
Answer callBetween(const QString &source, const QString &target, quint16 port,
                   const QByteArray &method, const QString &path, const QByteArray &body,
                   const QByteArray &extraHeaders = {})
{
    // A plain socket is used because it can be bound to a chosen local address before it connects,
    // which is what makes the service see `source` as the remote address.
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(source)))
        return {};
    socket.connectToHost(QHostAddress(target), port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return {};
    // Connection: close makes the end of the connection the end of the answer, and the wait below
    // relies on it. Each line in `extraHeaders` must bring its own line break, because the next
    // one written is the blank line that ends the head.
    socket.write(method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: " + target.toUtf8() +
                 "\r\nConnection: close\r\n" + "Content-Length: " +
                 QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body);
    QByteArray received;
    waitUntil([&] {
        received += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    // Picks up whatever came in together with the disconnect, after the last read inside the wait.
    received += socket.readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    // Whatever follows the blank line is taken as the body unchanged, so this reader suits answers
    // that are not sent in chunked encoding.
    const QByteArray payload = received.mid(headEnd + 4);
    // The status is the second word of the first line: "HTTP/1.1 404 Not Found" gives 404. If that
    // word is missing, value(1) is empty and the status is 0.
    return Answer{received.split(' ').value(1).toInt(),
                  payload.isEmpty() ? Json::object() : parseJson(payload)};
}

// One request to 10.77.0.1 sent from `source`, an address of the test's own
// namespace, so the service sees a remote address other than loopback.
Answer callFrom(const QString &source, quint16 port, const QByteArray &method, const QString &path,
                const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return callBetween(source, u"10.77.0.1"_s, port, method, path, body, extraHeaders);
}

} // namespace

TEST(TransferFollowUps, ComeFromTheOfferAddressExceptForBrowserUploads)
{
    WorkspaceNetworkNamespace netns;
    // Creating a namespace may not be permitted where the tests run; the test is then skipped and
    // not failed.
    if (!netns.ready())
        GTEST_SKIP() << "no network namespace: " << netns.error().toStdString();
    ASSERT_TRUE(netns.addAddress(u"10.77.0.1/32"_s));
    ASSERT_TRUE(netns.addAddress(u"10.77.0.2/32"_s));
    QTemporaryDir dir;
    TransferReceiveSettings settings;
    settings.receiveDirectory = dir.path();
    settings.batchPolicy = BatchReceivePolicy::acceptAll;
    TransferReceiverService service(DeviceIdentity::create(u"receiver"_s), settings);
    const QString token = service.webUploads.create({}, {});
    const QString offerer = u"10.77.0.1"_s, stranger = u"10.77.0.2"_s;
    // Both offers claim the platform "web" and the same sender, so the token is the one thing that
    // makes an upload count as a browser's.
    const auto offerBody = [](const char *taskId, const std::optional<QString> &link) {
        Json body{{"sender", Json{{"id", "sender-1"}, {"platform", "web"}}},
                  {"taskId", taskId},
                  {"fileName", QString(QString::fromLatin1(taskId) + u".txt"_s)},
                  {"size", 5}};
        if (link)
            body["webUploadToken"] = *link;
        return compactJson(body);
    };
    // Describes the complete upload: offset 0 and the 5 bytes that each offer announces. Both
    // lines end in a line break, as callBetween requires.
    const QByteArray chunk = "X-Vantrel-Offset: 0\r\nX-Vantrel-Plain-Length: 5\r\n";
    ASSERT_EQ(callFrom(offerer, service.port(), "POST", u"/transfer/offer"_s, offerBody("peer", {}))
                  .status,
              200);
    ASSERT_EQ(
        callFrom(offerer, service.port(), "POST", u"/transfer/offer"_s, offerBody("web", token))
            .status,
        200);

    // A peer's upload answers only the address its offer came from.
    const struct
    {
        QByteArray method;
        QString path;
        QByteArray body;
        QByteArray headers;
    } followUps[] = {
        {"GET", u"/transfer/status/peer"_s, {}, {}},
        {"PUT", u"/transfer/upload/peer"_s, "12345", chunk},
        {"POST", u"/transfer/pause/peer"_s, "{}", {}},
        {"POST", u"/transfer/complete/peer"_s, "{}", {}},
        {"POST", u"/transfer/cancel/peer"_s, "{}", {}},
    };
    // The stranger gets the answer for an unknown task, which does not reveal that the task
    // exists. The pause and the cancel must also have had no effect: right after this loop the
    // offerer uploads to the same task and completes it.
    for (const auto &f : followUps) {
        const Answer answer =
            callFrom(stranger, service.port(), f.method, f.path, f.body, f.headers);
        EXPECT_EQ(answer.status, 404) << f.path.toStdString();
        EXPECT_EQ(text(answer.body, "error"), u"unknown_transfer"_s) << f.path.toStdString();
    }
    EXPECT_EQ(
        text(callFrom(offerer, service.port(), "PUT", u"/transfer/upload/peer"_s, "12345", chunk)
                 .body,
             "status"),
        u"ready"_s);
    EXPECT_EQ(callFrom(offerer, service.port(), "POST", u"/transfer/complete/peer"_s, "{}").status,
              200);

    // A browser may reach the service from another address mid-upload.
    EXPECT_EQ(
        text(callFrom(stranger, service.port(), "PUT", u"/transfer/upload/web"_s, "abcde", chunk)
                 .body,
             "status"),
        u"ready"_s);
    EXPECT_EQ(callFrom(stranger, service.port(), "POST", u"/transfer/complete/web"_s, "{}").status,
              200);
    // The offer named no batch, so this single completed upload uses up the link.
    EXPECT_TRUE(service.webUploads.find(token)->used);
}

TEST_F(TransferRoutesTest, UploadsThatNeverStartAreBoundedPerDeviceAndInTotal)
{
    setPolicy(BatchReceivePolicy::acceptAll);
    // Two unstarted uploads for one device, three for the whole service.
    service->receiver->setUnstartedUploadLimits(2, 3);
    const auto offerBy = [&](const QString &taskId, const char *senderId) {
        return with(
            offer(taskId, taskId + u".txt"_s, 5),
            Json{{"sender", Json{{"id", senderId}, {"name", "Peer"}, {"platform", "linux"}}}});
    };
    const auto offerFrom = [&](const QString &source, const Json &body) {
        return callBetween(source, u"127.0.0.1"_s, service->port(), "POST", u"/transfer/offer"_s,
                           compactJson(body), "Content-Type: application/json\r\n");
    };
    const QString records = receiveFolder + u"/.vantrel-resume/"_s;
    ASSERT_EQ(postOffer(offerBy(u"a1"_s, "peer-1")).status, 200);
    ASSERT_EQ(postOffer(offerBy(u"a2"_s, "peer-1")).status, 200);

    // The same device, by its id or by its address, gets no third; nothing
    // of the refused offer is kept.
    for (const auto &[taskId, senderId] : {std::pair{u"a3"_s, "peer-1"}, {u"b1"_s, "peer-2"}}) {
        const Answer refused = postOffer(offerBy(taskId, senderId));
        EXPECT_EQ(refused.status, 429) << taskId.toStdString();
        EXPECT_EQ(text(refused.body, "error"), u"too_many_pending_uploads"_s);
        EXPECT_FALSE(QFile::exists(records + taskId + u".json"_s));
    }
    // The reverse of b1: a new address does not help an id that has used up its share.
    EXPECT_EQ(offerFrom(u"127.0.0.2"_s, offerBy(u"c1"_s, "peer-1")).status, 429);
    // Picking an accepted upload up again makes no new one.
    EXPECT_EQ(postOffer(offerBy(u"a1"_s, "peer-1")).status, 200);

    // Another device has its own share, up to the total.
    EXPECT_EQ(offerFrom(u"127.0.0.2"_s, offerBy(u"c1"_s, "peer-3")).status, 200);
    // Both id and address are new here, but a1, a2 and c1 already make three, the total for the
    // service.
    EXPECT_EQ(offerFrom(u"127.0.0.3"_s, offerBy(u"d1"_s, "peer-4")).status, 429);
    // An upload that has received a byte no longer counts.
    ASSERT_EQ(putChunk(u"a1"_s, 0, "12").status, 200);
    EXPECT_EQ(offerFrom(u"127.0.0.3"_s, offerBy(u"d1"_s, "peer-4")).status, 200);
    // peer-1 now has just a2 waiting, so its own share would allow this offer; the total of a2, c1
    // and d1 is what refuses it.
    EXPECT_EQ(postOffer(offerBy(u"a3"_s, "peer-1")).status, 429);
}

TEST_F(TransferRoutesTest, UploadsThatNeverStartAreForgottenWithTheirRecords)
{
    const QString records = receiveFolder + u"/.vantrel-resume/"_s;
    const auto recorded = [&](const QString &taskId) {
        return QFile::exists(records + taskId + u".json"_s);
    };
    // A record of an earlier run that never got a byte, and one that did.
    setPolicy(BatchReceivePolicy::acceptAll);
    ASSERT_EQ(postOffer(offer(u"earlier"_s, u"earlier.txt"_s, 5)).status, 200);
    ASSERT_EQ(postOffer(offer(u"begun-earlier"_s, u"begun-earlier.txt"_s, 5)).status, 200);
    ASSERT_EQ(putChunk(u"begun-earlier"_s, 0, "12").status, 200);
    // Restarts the service on the same folder. "earlier" and "begun-earlier" now exist as records
    // on disk and not as uploads accepted in this run.
    SetUp();
    service->receiver->setUnstartedUploadLimits(2, 10);

    // An upload that receives a byte, one the user accepted and one accepted
    // by the rules: the sender has no room for a third that never starts.
    setPolicy(BatchReceivePolicy::acceptAll);
    ASSERT_EQ(postOffer(offer(u"begun"_s, u"begun.txt"_s, 5)).status, 200);
    ASSERT_EQ(putChunk(u"begun"_s, 0, "12").status, 200);
    setPolicy(BatchReceivePolicy::askEach);
    service->receiver->setDecisionTimeout(std::chrono::seconds(30));
    // Plays the user who says yes. The queued connection calls acceptTransfer from the event loop,
    // after the code that emitted the update has returned, and not from within it. The receiver is
    // the context object, so the connection ends with it.
    QObject::connect(
        service->receiver.get(), &TransferReceiver::transferUpdated, service->receiver.get(),
        [&](const FileTransferTask &task) {
            if (task.status == FileTransferStatus::awaitingDecision)
                service->receiver->acceptTransfer(task.id);
        },
        Qt::QueuedConnection);
    ASSERT_EQ(postOffer(offer(u"asked"_s, u"asked.txt"_s, 5)).status, 200);
    setPolicy(BatchReceivePolicy::acceptAll);
    ASSERT_EQ(postOffer(offer(u"idle"_s, u"idle.txt"_s, 5)).status, 200);
    // asked and idle fill the two places. begun has received bytes and does not count, and neither
    // does the record of the earlier run, or idle would have been refused already.
    EXPECT_EQ(postOffer(offer(u"later"_s, u"later.txt"_s, 5)).status, 429);

    // Nothing goes before its time.
    service->clock->advance(TransferReceiver::unstartedUploadLifetime -
                            TransferReceiver::unstartedUploadSweepInterval);
    settle();
    for (const QString &taskId : {u"asked"_s, u"idle"_s, u"earlier"_s})
        EXPECT_TRUE(recorded(taskId)) << taskId.toStdString();

    service->clock->advance(TransferReceiver::unstartedUploadSweepInterval);
    EXPECT_TRUE(waitUntil(
        [&] { return !recorded(u"asked"_s) && !recorded(u"idle"_s) && !recorded(u"earlier"_s); }));
    // A single chunk was enough to keep these two, and the one from before the restart is still
    // known to the status route as well.
    for (const QString &taskId : {u"begun"_s, u"begun-earlier"_s}) {
        EXPECT_TRUE(recorded(taskId)) << taskId.toStdString();
        EXPECT_EQ(call("GET", url(u"/transfer/status/"_s + taskId), {}).status, 200);
    }
    for (const QString &taskId : {u"asked"_s, u"idle"_s, u"earlier"_s})
        EXPECT_EQ(call("GET", url(u"/transfer/status/"_s + taskId), {}).status, 404);
    // The user who accepted learns that it failed; the sender's slots are free.
    const auto failed = service->lastUpdate(FileTransferStatus::failed);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->id, u"asked"_s);
    EXPECT_EQ(postOffer(offer(u"later"_s, u"later.txt"_s, 5)).status, 200);
    // A sender that comes back starts over.
    const Answer again = postOffer(offer(u"idle"_s, u"idle.txt"_s, 5));
    EXPECT_EQ(again.status, 200);
    // The default of -1 keeps a missing count apart from a real 0.
    EXPECT_EQ(again.body.value("receivedBytes", -1), 0);
}
