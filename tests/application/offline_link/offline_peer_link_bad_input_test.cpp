// Frames from a peer that does not follow the protocol: a scripted end of the
// transport pair talks to a real link.
#include "application/offline_link/offline_link_frames.h"
#include "offline_link_fixture.h"
#include "platform/crypto.h"
#include "platform/json.h"
#include "support/temp_folder.h"

#include <QDir>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Bob is a real controller on the second end of the pair, while the first end has no controller
// and sends just what a test writes. Whatever Bob sends back is decoded into answers, where
// answer() picks it up by type.
class OfflineLinkBadInputTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Declared before rogue, which is initialised from it, and before bob, so that Bob's link is
    // destroyed while the transport end it points to still exists.
    OfflineTransportPair pair;
    FakeOfflinePeerTransport *rogue = pair.first();
    LinkSide bob;
    DeviceIdentity rogueIdentity = makeIdentity(u"Rogue"_s);
    QList<Json> answers;

    void SetUp() override
    {
        bob.identity = makeIdentity(u"Bob"_s);
        bob.receiveFolder = folder.filePath(u"bob"_s);
        bob.attach(pair.second());
        // Connected before advertising starts, so that no early event is missed. With no
        // controller on this end, the handler itself has to accept the connection, or the wait for
        // isConnected would run out.
        QObject::connect(
            rogue, &OfflinePeerTransport::eventReceived, [this](const OfflinePeerEvent &event) {
                if (const auto *state = std::get_if<OfflinePeerConnectionChanged>(&event)) {
                    if (state->state == OfflinePeerConnectionState::awaitingAcceptance)
                        spawn(rogue->acceptConnection(state->endpointId, true));
                } else if (const auto *bytes = std::get_if<OfflinePeerBytesReceived>(&event)) {
                    if (const auto frame = offline_link::decodeFrame(bytes->payload))
                        answers.append(*frame);
                }
            });
        await(rogue->startAdvertising(u"svc"_s, u"Rogue"_s, ChannelValue::emptyMap()));
        await(bob.link->start(bob.identity, QString()));
        ASSERT_TRUE(waitUntil([&] { return pair.isConnected(); }));
        // This hello makes the rogue's id known to Bob, so each test begins with a connected peer
        // that already has an entry in bob.devices.
        send(frame("vantrel_offline_v1_hello", {}));
        ASSERT_TRUE(waitUntil([&] { return bob.device(rogueIdentity.id).has_value(); }));
    }

    // Builds the part that the scripted frames share: the type, the sender's identity and, unless
    // it is empty, the task id. Tests then add or spoil single fields, so a refusal can be traced
    // to the field that was changed.
    Json frame(std::string_view type, const QString &taskId)
    {
        Json frame = Json::object();
        frame["type"] = type;
        if (!taskId.isEmpty())
            frame["taskId"] = taskId;
        frame["sender"] = offline_link::identityMetadata(rogueIdentity, std::nullopt);
        return frame;
    }

    void send(const Json &json) { sendRaw(compactJson(json)); }
    void sendRaw(const QByteArray &bytes)
    {
        await(rogue->sendBytes(pair.second()->endpointId(), bytes));
    }

    // The next answer of the given type (waits for it).
    Json answer(std::string_view type)
    {
        // Gives the position of the oldest collected answer of this type, or -1. It is looked up
        // again after the wait, since answers of other types may stand before it.
        const auto index = [&]() -> qsizetype {
            for (qsizetype i = 0; i < answers.size(); ++i) {
                if (answers[i].value("type", std::string()) == type)
                    return i;
            }
            return -1;
        };
        if (!waitUntil([&] { return index() >= 0; })) {
            ADD_FAILURE() << "no answer of type " << type;
            return {};
        }
        // Taking the answer out makes the next call for the same type wait for a newer one.
        // Answers of other types stay in the list for later calls.
        return answers.takeAt(index());
    }

    // Describes a well-formed chunk: plainLength counts the raw bytes, not the longer base64 text.
    // Six raw bytes, for example, travel as eight characters with a plainLength of 6.
    Json chunk(const QString &taskId, qint64 offset, const QByteArray &data)
    {
        Json json = frame("vantrel_offline_v2_file_chunk", taskId);
        json["offset"] = offset;
        json["plainLength"] = data.size();
        json["data"] = QString::fromLatin1(data.toBase64());
        return json;
    }
};

} // namespace

TEST_F(OfflineLinkBadInputTest, MalformedFramesAreDroppedWithoutHarm)
{
    // The list grows with each published device, even for an id it already holds, so the test
    // compares its size before and after.
    const qsizetype devices = bob.devices.size();
    sendRaw("not json");
    sendRaw("\xff\xfe{}");
    sendRaw("[1,2,3]");
    send(frame("vantrel_offline_v9_unknown", u"t"_s));
    Json nameless = frame("vantrel_offline_v1_hello", {});
    nameless["sender"]["name"] = "";
    send(nameless);
    Json badContent = frame("vantrel_offline_v1_message", {});
    badContent["content"] = 5;
    send(badContent);
    // This message has no content and a date that cannot be parsed, yet it counts as well-formed.
    // Bob fills in an empty text and a time close to now. It is sent last, so its arrival also
    // serves as the sign to check what the earlier frames did.
    Json message = frame("vantrel_offline_v1_message", {});
    message["sentAt"] = "yesterday";
    send(message);

    ASSERT_TRUE(waitUntil([&] { return !bob.messages.isEmpty(); }));
    EXPECT_EQ(bob.messages.size(), 1) << "only the well-formed message arrives";
    EXPECT_EQ(bob.messages[0].kind, MessageKind::text);
    EXPECT_EQ(bob.messages[0].content, QString());
    EXPECT_LE(qAbs(bob.messages[0].receivedAt.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(bob.devices.size(), devices + 1) << "the nameless hello taught nothing";
}

TEST_F(OfflineLinkBadInputTest, ChunksThatDoNotFitAreAnsweredWithTheCurrentCount)
{
    const QByteArray content("0123456789");
    Json offer = frame("vantrel_offline_v2_file_offer", u"task-1"_s);
    // The offered name tries to climb out of the receive folder. Just its last part, evil.txt, may
    // survive, as the file read at the end of the transfer shows.
    offer["fileName"] = "../../evil.txt";
    offer["totalBytes"] = content.size();
    offer["checksum"] = QString::fromLatin1(crypto::sha256(content).toHex().toUpper());
    send(offer);
    const Json ack = answer("vantrel_offline_v2_file_offer_ack");
    EXPECT_EQ(ack["accepted"], true);
    EXPECT_EQ(ack["receivedBytes"], 0);

    // Each case breaks one rule while Bob holds 0 of the 10 offered bytes: a start at offset 4
    // would leave a gap, and ten bytes plus "tail" make 14. Every refusal must still be
    // acknowledged with 0, which tells a sender where to go on.
    const struct
    {
        const char *what;
        Json frame;
    } refused[] = {
        {"offset ahead", chunk(u"task-1"_s, 4, content.left(4))},
        {"past the offered size", chunk(u"task-1"_s, 0, content + "tail")},
        {"not base64",
         [&] {
             Json j = chunk(u"task-1"_s, 0, content);
             j["data"] = "***";
             return j;
         }()},
        {"length disagrees",
         [&] {
             Json j = chunk(u"task-1"_s, 0, content);
             j["plainLength"] = 3;
             return j;
         }()},
        {"no offset",
         [&] {
             Json j = chunk(u"task-1"_s, 0, content);
             j.erase("offset");
             return j;
         }()},
    };
    for (const auto &testCase : refused) {
        send(testCase.frame);
        EXPECT_EQ(answer("vantrel_offline_v2_file_chunk_ack")["receivedBytes"], 0) << testCase.what;
    }
    // The refused chunks must not have spoiled the task: the same offer now takes 6 bytes and then
    // the remaining 4, and the count in the acks goes from 0 to 6 to 10.
    send(chunk(u"task-1"_s, 0, content.left(6)));
    EXPECT_EQ(answer("vantrel_offline_v2_file_chunk_ack")["receivedBytes"], 6);
    send(chunk(u"task-1"_s, 6, content.mid(6)));
    EXPECT_EQ(answer("vantrel_offline_v2_file_chunk_ack")["receivedBytes"], 10);
    send(frame("vantrel_offline_v2_file_complete", u"task-1"_s));
    EXPECT_EQ(answer("vantrel_offline_v2_file_complete_ack")["accepted"], true)
        << "an upper-case checksum is the same checksum";
    EXPECT_EQ(readFile(QDir(bob.receiveFolder).filePath(u"evil.txt"_s)), content);

    // Asking about a task Bob has no trace of gets a regular answer, with the state "missing",
    // instead of silence.
    Json status = frame("vantrel_offline_v2_file_status_request", u"never-seen"_s);
    send(status);
    const Json missing = answer("vantrel_offline_v2_file_status");
    EXPECT_EQ(missing["state"], "missing");
    EXPECT_EQ(missing["known"], false);
    EXPECT_EQ(missing["accepted"], true);
}

TEST_F(OfflineLinkBadInputTest, ForgedPartialRecordCannotSteerBytesOutOfTheReceiveFolder)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"victim.txt"_s);
    writeFile(target, "precious");
    const QByteArray content("payload!");
    const QString checksum = QString::fromLatin1(crypto::sha256(content).toHex());
    // The record matches the coming offer in task, device, name, size and checksum, so nothing but
    // its destination path, which lies outside the receive folder, gives it away. It is written
    // before the offer so that it is already on disk when Bob handles the task.
    OfflinePartialRecord forged;
    forged.taskId = u"task-2"_s;
    forged.deviceId = rogueIdentity.id;
    forged.fileName = u"note.txt"_s;
    forged.totalBytes = content.size();
    forged.checksum = checksum;
    forged.destinationPath = target;
    OfflinePartialStore(bob.receiveFolder).writePartialRecord(forged);

    Json offer = frame("vantrel_offline_v2_file_offer", u"task-2"_s);
    offer["fileName"] = "note.txt";
    offer["totalBytes"] = content.size();
    offer["checksum"] = checksum;
    send(offer);
    EXPECT_EQ(answer("vantrel_offline_v2_file_offer_ack")["accepted"], true);
    send(chunk(u"task-2"_s, 0, content));
    EXPECT_EQ(answer("vantrel_offline_v2_file_chunk_ack")["receivedBytes"], content.size());
    send(frame("vantrel_offline_v2_file_complete", u"task-2"_s));
    EXPECT_EQ(answer("vantrel_offline_v2_file_complete_ack")["accepted"], true);
    // Both halves matter: the outside file keeps its old content, and the transfer still completes
    // under the offered name inside the receive folder.
    EXPECT_EQ(readFile(target), QByteArray("precious"));
    EXPECT_EQ(readFile(QDir(bob.receiveFolder).filePath(u"note.txt"_s)), content);
}

TEST_F(OfflineLinkBadInputTest, AnotherEndpointCannotTakeOverAKnownDevice)
{
    // The same device id with another key, heard on a second endpoint.
    DeviceIdentity impostor = makeIdentity(u"Rogue"_s);
    impostor.id = rogueIdentity.id;
    Json hello = frame("vantrel_offline_v1_hello", {});
    hello["sender"] = offline_link::identityMetadata(impostor, std::nullopt);
    const qsizetype devices = bob.devices.size();
    // Posting the event on Bob's own end lets it carry an endpoint id of the test's choosing,
    // which a frame sent through rogue could not do.
    pair.second()->post(OfflinePeerBytesReceived{u"endpoint-z"_s, compactJson(hello)});
    // An ordinary message from the real endpoint follows, and its arrival is the sign to look at
    // the devices. One new entry in total, still with the rogue's endpoint as host, means the
    // impostor's hello changed nothing.
    send(frame("vantrel_offline_v1_message", {}));
    ASSERT_TRUE(waitUntil([&] { return !bob.messages.isEmpty(); }));
    EXPECT_EQ(bob.devices.size(), devices + 1);
    EXPECT_EQ(bob.devices.last().host, rogue->endpointId());
}

TEST_F(OfflineLinkBadInputTest, WholeFilesOfTheFirstProtocolArriveAsCompletedTasks)
{
    Json meta = frame("vantrel_offline_v1_file_meta", u"legacy-1"_s);
    meta["fileName"] = "holiday.jpg";
    meta["totalBytes"] = 2048;
    meta["kind"] = "image";
    send(meta);
    // The hello from SetUp gave the first entry, so a second one shows that the metadata frame has
    // been handled. The file event is posted directly and must not get ahead of it.
    ASSERT_TRUE(waitUntil([&] { return bob.devices.size() >= 2; }));
    pair.second()->post(OfflinePeerFileReceived{rogue->endpointId(), u"p1"_s,
                                                u"/provider/store/p1"_s, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return bob.lastTask(u"legacy-1"_s).has_value(); }));
    // The task joins two sources: id, name and size come from the metadata frame, and the local
    // path comes from the file event.
    const FileTransferTask task = *bob.lastTask(u"legacy-1"_s);
    EXPECT_EQ(task.status, FileTransferStatus::completed);
    EXPECT_EQ(task.fileName, u"holiday.jpg"_s);
    EXPECT_EQ(task.transferredBytes, 2048);
    EXPECT_EQ(task.localPath, u"/provider/store/p1"_s);
    ASSERT_TRUE(waitUntil([&] { return !bob.messages.isEmpty(); }));
    EXPECT_EQ(bob.messages.last().kind, MessageKind::image);

    // Without an announcement: total 0, the name from the path, no message.
    pair.second()->post(OfflinePeerFileReceived{u"endpoint-q"_s, u"p2"_s,
                                                u"/provider/store/clip.bin"_s, std::nullopt});
    // The earlier wait guarantees that transfers is not empty here, so last() is valid. With no
    // metadata to name a device, the id is made from the endpoint: "endpoint-q" gives
    // "nearby-endpoint-q".
    ASSERT_TRUE(waitUntil([&] { return bob.transfers.last().fileName == u"clip.bin"_s; }));
    EXPECT_EQ(bob.transfers.last().totalBytes, 0);
    EXPECT_EQ(bob.transfers.last().deviceId, u"nearby-endpoint-q"_s);
    EXPECT_EQ(bob.messages.size(), 1);
}
