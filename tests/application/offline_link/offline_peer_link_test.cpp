/*
 * Runs real peer links against each other over the in-memory pair and checks device discovery,
 * messages and the whole life of a file transfer. Most transfer tests have Alice send to Bob,
 * steer the run from a transfers handler or a hook on the pair's outgoing frames, and then compare
 * the tasks, frames and files on both sides. The result of sendFile is the sender's view, so Bob's
 * final task is usually awaited separately before his file is read. Files are sized in multiples
 * of 18432 bytes, the most that one chunk carries, which makes the expected frame counts easy to
 * work out.
 */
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

// Decodes each recorded frame instead of searching its bytes, so text inside a payload cannot be
// counted by mistake. Frames that do not decode are skipped.
int framesOfType(const QByteArrayList &sent, std::string_view type)
{
    int count = 0;
    for (const auto &bytes : sent) {
        const auto frame = offline_link::decodeFrame(bytes);
        if (frame && frame->value("type", std::string()) == type)
            ++count;
    }
    return count;
}

} // namespace

TEST(OfflinePeerLink, WithoutProvidersStartStaysQuiet)
{
    // With no transport at all, start must finish without throwing, warning or marking the link as
    // started. The missing provider shows up when something is sent.
    OfflinePeerLinkController link;
    QStringList warnings;
    QObject::connect(&link, &OfflinePeerLinkController::warnings,
                     [&](const QString &w) { warnings.append(w); });
    await(link.start(makeIdentity(u"Desk"_s), QString()));
    EXPECT_FALSE(link.isStarted());
    EXPECT_TRUE(warnings.isEmpty());
    // No device can be learnt without a transport, so one is filled in by hand, just far enough to
    // be addressed.
    RemoteDevice device;
    device.id = u"d"_s;
    device.host = u"endpoint"_s;
    try {
        await(link.sendMessage(device, u"hi"_s, MessageKind::text));
        FAIL() << "expected no provider";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Offline peer provider is unavailable."_s);
    }
}

TEST(OfflinePeerLink, FailedStartWarnsAndALaterStartTriesAgain)
{
    OfflineTransportPair pair;
    // The transport's own text must reach the user: the expected warning wraps it as the "Last
    // error" behind the general message.
    pair.first()->failAdvertisingWith = u"Bluetooth is off."_s;
    OfflinePeerLinkController link({pair.first()});
    QStringList warnings;
    QObject::connect(&link, &OfflinePeerLinkController::warnings,
                     [&](const QString &w) { warnings.append(w); });
    const DeviceIdentity identity = makeIdentity(u"Desk"_s);
    await(link.start(identity, QString()));
    EXPECT_FALSE(link.isStarted());
    EXPECT_EQ(warnings,
              QStringList({u"Offline peer discovery is unavailable: Offline peer provider is "
                           "unavailable. Last error: Bluetooth is off."_s}));
    // The same controller is started again after the fault is gone, so a failed start must not
    // leave state behind that blocks the next one.
    pair.first()->failAdvertisingWith.reset();
    await(link.start(identity, QString()));
    EXPECT_TRUE(link.isStarted());
    const auto advertised = pair.first()->advertisedMetadata;
    EXPECT_EQ(advertised.value(u"id").toText(), identity.id);
    EXPECT_EQ(advertised.value(u"version").toInt(), 2);
}

TEST(OfflinePeerLink, FrameReadersFollowTheLinkRules)
{
    using namespace offline_link;
    // Fractions are cut towards zero, so 12.9 gives 12 and -3.5 gives -3, not -4. A number inside
    // a string is not converted, and zero does not count as positive.
    const Json frame = parseJson(std::string_view(R"({"a":12.9,"b":-3.5,"c":"12","d":0})"));
    EXPECT_EQ(optionalFrameInt(frame, "a"), 12);
    EXPECT_EQ(optionalFrameInt(frame, "b"), -3);
    EXPECT_FALSE(optionalFrameInt(frame, "c"));
    EXPECT_FALSE(optionalPositiveFrameInt(frame, "d"));
    // Cleaning trims the ends and turns backslashes into slashes. A path that is just ".." or
    // nothing but control characters yields no value, so callers must handle the empty result.
    EXPECT_EQ(cleanFramePath(u" a\\b "_s), u"a/b"_s);
    EXPECT_FALSE(cleanFramePath(u".."_s));
    EXPECT_FALSE(cleanFramePath(u"\x01\x02"_s));

    // Both kinds of separator are cut away, whatever the platform, and a name with nothing usable
    // left becomes "Nearby file". The name of the partials folder gets an underscore in front, so
    // a received file cannot take the place of that folder.
    const struct
    {
        QString offered;
        QString shown;
    } names[] = {
        {u"C:\\Users\\me\\report.pdf"_s, u"report.pdf"_s},
        {u"../../etc/passwd"_s, u"passwd"_s},
        {u".."_s, u"Nearby file"_s},
        {u"\x01\x02"_s, u"Nearby file"_s},
        {u".vantrel-offline-partials"_s, u"_.vantrel-offline-partials"_s},
    };
    for (const auto &name : names)
        EXPECT_EQ(displayFileName(name.offered), name.shown) << name.offered.toStdString();

    QTemporaryDir folder;
    // The counter goes before the last dot, so "archive.tar.gz" becomes "archive.tar (2).gz".
    // Where that dot is the first or the last character there is no extension to keep, and the
    // counter goes at the end.
    const struct
    {
        QString name;
        QString second;
    } taken[] = {
        {u"report.pdf"_s, u"report (2).pdf"_s},
        {u".profile"_s, u".profile (2)"_s},
        {u"notes."_s, u"notes. (2)"_s},
        {u"archive.tar.gz"_s, u"archive.tar (2).gz"_s},
    };
    for (const auto &entry : taken) {
        writeFile(folder.filePath(entry.name), "x");
        EXPECT_EQ(QFileInfo(uniqueDestination(folder.path(), entry.name)).fileName(), entry.second);
    }
    QDir(folder.path()).mkdir(u"folder"_s);
    EXPECT_EQ(QFileInfo(uniqueDestination(folder.path(), u"folder"_s)).fileName(), u"folder (2)"_s)
        << "a folder takes the name too";

    DeviceIdentity identity = makeIdentity(u"Desk"_s);
    // A missing signing key, a blank instance id and an absent endpoint must leave their keys out
    // of the frame altogether, not send them empty. The comparison below also fixes the order of
    // the remaining keys.
    identity.signingPublicKey.reset();
    identity.instanceId = u"  "_s;
    QStringList keys;
    const Json sender = identityMetadata(identity, std::nullopt);
    for (const auto &[key, value] : sender.items())
        keys.append(QString::fromStdString(key));
    EXPECT_EQ(keys, QStringList({u"id"_s, u"name"_s, u"platform"_s, u"publicKey"_s,
                                 u"avatarEmoji"_s, u"version"_s}));
}

TEST_F(OfflineLinkTest, HellosTeachBothSidesTheirDevicesAndAreAnsweredOnce)
{
    connectBoth();
    // Each side sends two hellos: one of its own and one in answer to the other's. If answers were
    // answered too, the count would keep growing.
    ASSERT_TRUE(waitUntil([&] {
        return framesOfType(pair->first()->sent, offline_link::frame_type::hello) == 2 &&
               framesOfType(pair->second()->sent, offline_link::frame_type::hello) == 2;
    }));
    // Gives a wrongly sent third hello a chance to appear before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::hello), 2);

    const RemoteDevice bobSeen = bobAsSeenByAlice();
    EXPECT_EQ(bobSeen.name, u"Bob"_s);
    EXPECT_EQ(bobSeen.scheme, u"offline-nearby"_s);
    EXPECT_EQ(bobSeen.discoverySource, u"nearby"_s);
    EXPECT_EQ(bobSeen.host, pair->second()->endpointId());
    EXPECT_EQ(bobSeen.publicKey, bob.identity.publicKey);
    EXPECT_TRUE(alice.link->ownsDevice(bobSeen));
    // Both of Alice's hellos carry the address she was started with, so Bob publishes it twice.
    // Bob was started with an empty one, so Alice gets no candidate. The address was passed with
    // spaces around it and must come out trimmed here and in the advertised data.
    ASSERT_EQ(bob.candidates.size(), 2) << "one candidate per hello that names an endpoint";
    EXPECT_EQ(bob.candidates.first(),
              (OfflinePeerLanEndpointCandidate{alice.identity.id, u"192.168.1.5:45123"_s}));
    EXPECT_TRUE(alice.candidates.isEmpty());
    EXPECT_EQ(pair->first()->advertisedMetadata.value(u"localEndpoint").toText(),
              u"192.168.1.5:45123"_s);

    // A second start only repeats the hellos.
    await(alice.link->start(alice.identity, QString()));
    // The link was already running, so the number of startAdvertising calls stays at 1 while the
    // hellos go from 2 to 3.
    EXPECT_EQ(pair->first()->calls.count(u"startAdvertising"_s), 1);
    ASSERT_TRUE(waitUntil(
        [&] { return framesOfType(pair->first()->sent, offline_link::frame_type::hello) == 3; }));

    pair->losePeer();
    ASSERT_TRUE(waitUntil([&] { return !alice.lost.isEmpty(); }));
    EXPECT_EQ(alice.lost.first(),
              (OfflinePeerLostDevice{bob.identity.id, pair->second()->endpointId()}));
}

TEST_F(OfflineLinkTest, MessagesTravelBothWays)
{
    connectBoth();
    await(alice.link->sendMessage(bobAsSeenByAlice(), u"Hello Bob"_s, MessageKind::text));
    await(bob.link->sendMessage(*bob.device(alice.identity.id), u"https://example.org"_s,
                                MessageKind::link));
    // Each side publishes its own outgoing message as well as the one it receives, which makes two
    // on either side.
    ASSERT_TRUE(waitUntil([&] { return alice.messages.size() == 2 && bob.messages.size() == 2; }));

    EXPECT_TRUE(alice.messages[0].isOutbound);
    // Bob's list has no fixed order, because his own message may be published before or after
    // Alice's arrives. Alice's send had finished before Bob's began, so on her side the outgoing
    // one is expected first.
    const IncomingMessage &atBob = bob.messages[0].isOutbound ? bob.messages[1] : bob.messages[0];
    EXPECT_FALSE(atBob.isOutbound);
    // The id travels with the message, so both sides can refer to it by the same one.
    EXPECT_EQ(atBob.id, alice.messages[0].id);
    EXPECT_EQ(atBob.deviceId, alice.identity.id);
    EXPECT_EQ(atBob.content, u"Hello Bob"_s);
    const IncomingMessage &atAlice = alice.messages[1];
    EXPECT_FALSE(atAlice.isOutbound);
    EXPECT_EQ(atAlice.kind, MessageKind::link);
    EXPECT_EQ(atAlice.deviceName, u"Bob"_s);
}

TEST_F(OfflineLinkTest, MultiChunkFileArrivesWhole)
{
    connectBoth();
    // This is 102400 bytes: five full chunks of 18432 make 92160, and a sixth carries the last
    // 10240. That is the 6 expected below.
    const QString source = writeSource(u"photo.jpg"_s, 100 * 1024);
    OfflineFileSendOptions options;
    options.messageKind = MessageKind::image;
    const FileTransferTask sent = await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(sent.status, FileTransferStatus::completed);
    EXPECT_EQ(sent.transferredBytes, 100 * 1024);

    // The sender's result does not show what Bob has published, so his own completed task is
    // awaited before it is read.
    ASSERT_TRUE(waitUntil([&] {
        return bob.lastTask(sent.id) &&
               bob.lastTask(sent.id)->status == FileTransferStatus::completed;
    }));
    const FileTransferTask received = *bob.lastTask(sent.id);
    EXPECT_EQ(received.direction, FileTransferDirection::receive);
    EXPECT_EQ(received.localPath, QDir(bob.receiveFolder).filePath(u"photo.jpg"_s));
    EXPECT_EQ(crypto::sha256File(*received.localPath), crypto::sha256File(source));
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk), 6);
    // Base64 turns 18432 bytes into 24576 characters, which leaves 8192 bytes of the frame limit
    // for the other fields. This check covers every frame Alice sent, not just the chunks.
    for (const auto &bytes : pair->first()->sent)
        EXPECT_LE(bytes.size(), 32768);

    ASSERT_TRUE(waitUntil([&] { return !bob.messages.isEmpty(); }));
    EXPECT_EQ(bob.messages.last().kind, MessageKind::image);
    EXPECT_EQ(bob.messages.last().content, *received.localPath);
    EXPECT_TRUE(alice.messages.last().isOutbound) << "the sender shows its own picture";

    // After success the partials folder must hold nothing but the receipt of the finished task. A
    // leftover partial file or record would add a second name to this list.
    const QDir partials(QDir(bob.receiveFolder).filePath(u".vantrel-offline-partials"_s));
    EXPECT_EQ(partials.entryList(QDir::Files),
              QStringList({OfflinePartialStore::safeTaskId(sent.id) + u".done.json"_s}));

    // The same file again, under a new task, lands beside the first.
    const FileTransferTask again = await(alice.link->sendFile(bobAsSeenByAlice(), source));
    EXPECT_EQ(again.status, FileTransferStatus::completed);
    ASSERT_TRUE(waitUntil([&] {
        return bob.lastTask(again.id) &&
               bob.lastTask(again.id)->status == FileTransferStatus::completed;
    }));
    EXPECT_EQ(bob.lastTask(again.id)->localPath,
              QDir(bob.receiveFolder).filePath(u"photo (2).jpg"_s));
}

TEST_F(OfflineLinkTest, EmptyAndBoundarySizedFiles)
{
    connectBoth();
    // An empty file needs an offer and a completion but no chunk. A file of exactly 18432 bytes
    // must not be followed by an empty second chunk, and one byte more needs a real one.
    const struct
    {
        qint64 size;
        int chunks;
    } cases[] = {{0, 0}, {18432, 1}, {18433, 2}};
    for (const auto &testCase : cases) {
        // The list of sent frames grows over the whole loop, so each case counts just what it
        // added.
        const int before = framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk);
        const QString source =
            writeSource(QString::number(testCase.size) + u".bin"_s, testCase.size);
        const FileTransferTask sent = await(alice.link->sendFile(bobAsSeenByAlice(), source));
        EXPECT_EQ(sent.status, FileTransferStatus::completed) << testCase.size;
        EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk) - before,
                  testCase.chunks);
        ASSERT_TRUE(waitUntil([&] {
            return bob.lastTask(sent.id) &&
                   bob.lastTask(sent.id)->status == FileTransferStatus::completed;
        }));
        EXPECT_EQ(readFile(*bob.lastTask(sent.id)->localPath), readFile(source));
    }
}

TEST_F(OfflineLinkTest, DroppedLinkResumesWithNewLinksOnTheSameReceiveFolder)
{
    connectBoth();
    const QString source = writeSource(u"movie.bin"_s, 5 * 18432 + 100);
    int chunks = 0;
    // The counter rises only for chunk frames, because the type is tested first; the closing quote
    // in the pattern keeps "file_chunk_ack" from matching. Chunks one and two pass and the third
    // is dropped. The disconnect is queued so that it runs after this hook has returned, not in
    // the middle of the send that called it.
    pair->first()->dropOutgoing = [&](const QByteArray &bytes) {
        if (!bytes.contains("vantrel_offline_v2_file_chunk\"") || ++chunks < 3)
            return false;
        // The third chunk never arrives: the link breaks under it.
        QMetaObject::invokeMethod(
            qApp, [&] { pair->disconnect(); }, Qt::QueuedConnection);
        return true;
    };
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    const FileTransferTask failed =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(failed.status, FileTransferStatus::failed);
    EXPECT_EQ(failed.errorMessage,
              u"Bad state: Nearby link disconnected. Reconnect and resume transfer."_s);
    // Two chunks had been acknowledged, which is 36864 bytes. The third was sent but lost, and so
    // it must not be counted.
    EXPECT_EQ(failed.transferredBytes, 2 * 18432);
    ASSERT_TRUE(waitUntil([&] {
        return bob.lastTask(*options.taskId) &&
               bob.lastTask(*options.taskId)->status == FileTransferStatus::failed;
    }));
    EXPECT_EQ(bob.lastTask(*options.taskId)->errorMessage,
              u"Nearby link disconnected. Reconnect and resume transfer."_s);

    // New links hold no memory of the transfer, so whatever is resumed must come from Bob's
    // receive folder. The hook that dropped the chunk belonged to the old pair and is gone with
    // it.
    reconnect();
    connectBoth();
    const FileTransferTask resumed =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(resumed.status, FileTransferStatus::completed);
    // The file is 92260 bytes, or six chunks. With two kept from the first attempt, four remain,
    // and the new pair's list has counted from zero. The resume depends on passing the same task
    // id again.
    EXPECT_EQ(resumed.resumedBytes, 2 * 18432);
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk), 4);
    ASSERT_TRUE(waitUntil([&] {
        return bob.lastTask(*options.taskId) &&
               bob.lastTask(*options.taskId)->status == FileTransferStatus::completed;
    }));
    EXPECT_EQ(readFile(*bob.lastTask(*options.taskId)->localPath), readFile(source));
}

TEST_F(OfflineLinkTest, ReceiverCancelEndsTheSendAndRefusesTheTaskForGood)
{
    connectBoth();
    const QString source = writeSource(u"big.bin"_s, 4 * 18432);
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    // Bob cancels from within his own progress signal, once some bytes have arrived, so there is a
    // partial file to clean up. The call is spawned because a signal handler cannot wait for it.
    QObject::connect(
        bob.link.get(), &OfflinePeerLinkController::transfers, [&](const FileTransferTask &task) {
            if (task.status == FileTransferStatus::transferring && task.transferredBytes > 0)
                spawn(bob.link->cancelFileTransfer(task.id));
        });
    const FileTransferTask cancelled =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(cancelled.status, FileTransferStatus::cancelled);
    EXPECT_EQ(cancelled.errorMessage, u"Transfer cancelled."_s);
    EXPECT_EQ(bob.lastTask(*options.taskId)->status, FileTransferStatus::cancelled);
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileCancel), 0)
        << "no cancel goes back to the side that cancelled";
    // A second store opened on the same folder reads what Bob left on disk: the receipt must stay
    // and the partial file must be gone.
    const OfflinePartialStore store(bob.receiveFolder);
    EXPECT_TRUE(store.readCancelledReceipt(*options.taskId));
    EXPECT_FALSE(QFileInfo::exists(store.partialFile(*options.taskId)));

    // The same task id meets that receipt and is refused at once. The sender sees this as
    // rejected, not as cancelled a second time.
    const FileTransferTask refused =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(refused.status, FileTransferStatus::rejected);
    EXPECT_EQ(refused.errorMessage, u"Offline transfer was cancelled."_s);
}

TEST_F(OfflineLinkTest, SenderCancelReachesTheReceiverOnce)
{
    connectBoth();
    const QString source = writeSource(u"big.bin"_s, 4 * 18432);
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    // Alice cancels her own send after the first acknowledged progress, so Bob already knows the
    // task and has to be told.
    QObject::connect(
        alice.link.get(), &OfflinePeerLinkController::transfers, [&](const FileTransferTask &task) {
            if (task.status == FileTransferStatus::transferring && task.transferredBytes > 0)
                spawn(alice.link->cancelFileTransfer(task.id));
        });
    const FileTransferTask cancelled =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(cancelled.status, FileTransferStatus::cancelled);
    // The cancelled task reports 0 bytes, even though the cancel was called after progress above
    // 0.
    EXPECT_EQ(cancelled.transferredBytes, 0);
    ASSERT_TRUE(waitUntil(
        [&] { return bob.lastTask(*options.taskId)->status == FileTransferStatus::cancelled; }));
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileCancel), 1);
}

TEST_F(OfflineLinkTest, ReceiverPauseHoldsTheSenderUntilItResumes)
{
    connectBoth();
    const QString source = writeSource(u"big.bin"_s, 4 * 18432);
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    // Makes the handler pause once. Without it, the first progress after the resume would pause
    // the transfer again. It takes the result of the call, so a refused pause is tried again on
    // the next progress.
    bool paused = false;
    QObject::connect(bob.link.get(), &OfflinePeerLinkController::transfers,
                     [&](const FileTransferTask &task) {
                         if (!paused && task.status == FileTransferStatus::transferring &&
                             task.transferredBytes > 0)
                             paused = bob.link->pauseFileTransfer(task.id);
                     });
    // Alice's paused status shows that Bob's pause has reached her, and that is the moment to
    // resume. Queuing the call lets her signal finish before Bob's link acts.
    QObject::connect(
        alice.link.get(), &OfflinePeerLinkController::transfers, [&](const FileTransferTask &task) {
            if (task.status == FileTransferStatus::paused)
                QMetaObject::invokeMethod(
                    qApp, [&, id = task.id] { EXPECT_TRUE(bob.link->resumeFileTransfer(id)); },
                    Qt::QueuedConnection);
        });
    const FileTransferTask done = await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(done.status, FileTransferStatus::completed);
    EXPECT_TRUE(alice.statuses(done.id).contains(FileTransferStatus::paused));
    EXPECT_TRUE(bob.statuses(done.id).contains(FileTransferStatus::paused));
    // Pausing a task the link does not know reports false instead of failing.
    EXPECT_FALSE(bob.link->pauseFileTransfer(u"unknown"_s));
    ASSERT_TRUE(
        waitUntil([&] { return bob.lastTask(done.id)->status == FileTransferStatus::completed; }));
    EXPECT_EQ(readFile(*bob.lastTask(done.id)->localPath), readFile(source));
}

TEST_F(OfflineLinkTest, SenderPauseHaltsAtTheNextCheckpoint)
{
    connectBoth();
    const QString source = writeSource(u"big.bin"_s, 4 * 18432);
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    // Stays at -1 until the first progress, which makes the handler pause once. After that it
    // holds the number of chunks sent at that moment.
    int chunksAtPause = -1;
    QObject::connect(
        alice.link.get(), &OfflinePeerLinkController::transfers, [&](const FileTransferTask &task) {
            if (chunksAtPause < 0 && task.status == FileTransferStatus::transferring &&
                task.transferredBytes > 0) {
                EXPECT_TRUE(alice.link->pauseFileTransfer(task.id));
                EXPECT_FALSE(alice.link->pauseFileTransfer(u"unknown"_s));
                chunksAtPause =
                    framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk);
            }
        });
    // Kept instead of awaited, because the send cannot finish while it is paused and the test has
    // to look at both sides in the meantime.
    auto sending = alice.link->sendFile(bobAsSeenByAlice(), source, options);
    ASSERT_TRUE(waitUntil(
        [&] { return alice.statuses(*options.taskId).contains(FileTransferStatus::paused); }));
    // Let every frame in flight settle: nothing more is sent while paused.
    ASSERT_TRUE(
        waitUntil([&] { return bob.lastTask(*options.taskId)->transferredBytes == 18432; }));
    // Bob holds one chunk of 18432 bytes and Alice's count has not moved since the pause, so the
    // acknowledgement of that chunk did not set off the next one.
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileChunk),
              chunksAtPause);
    EXPECT_EQ(bob.lastTask(*options.taskId)->status, FileTransferStatus::transferring)
        << "a sender's pause sends no frame";
    // The resume must come before the await below, which would otherwise wait for a transfer that
    // stays paused.
    EXPECT_TRUE(alice.link->resumeFileTransfer(*options.taskId));
    const FileTransferTask done = await(std::move(sending));
    EXPECT_EQ(done.status, FileTransferStatus::completed);
}

TEST_F(OfflineLinkTest, CorruptedFileFailsItsCheckAndIsRepairedByARetry)
{
    connectBoth();
    const QString source = writeSource(u"data.bin"_s, 2 * 18432);
    // Changes just the chunk at offset 0 and lets the other frames through. The data is decoded,
    // altered and encoded again, so the frame stays valid and its plainLength still fits.
    pair->first()->rewriteOutgoing = [](const QByteArray &bytes) {
        if (!bytes.contains("\"offset\":0,"))
            return bytes;
        // Same length, other bytes: only the checksum can tell.
        Json frame = parseJson(bytes);
        QByteArray data =
            QByteArray::fromBase64(QByteArray::fromStdString(frame["data"].get<std::string>()));
        // An exclusive or with a value other than zero changes the byte whatever it was, so the
        // random test data cannot hide the damage.
        data[0] = char(data[0] ^ 0x5a);
        frame["data"] = QString::fromLatin1(data.toBase64());
        return compactJson(frame);
    };
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    const FileTransferTask failed =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(failed.status, FileTransferStatus::failed);
    // The two sides word the same failure differently: the sender's text has "Bad state: " in
    // front, the receiver's does not.
    EXPECT_EQ(failed.errorMessage, u"Bad state: Offline transfer checksum failed."_s);
    EXPECT_EQ(bob.lastTask(*options.taskId)->errorMessage, u"Offline transfer checksum failed."_s);

    pair->first()->rewriteOutgoing = nullptr;
    // The retry uses the same task id and must still end with the right content, so the damaged
    // first chunk may not be taken over as progress already made.
    const FileTransferTask repaired =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(repaired.status, FileTransferStatus::completed);
    ASSERT_TRUE(waitUntil(
        [&] { return bob.lastTask(*options.taskId)->status == FileTransferStatus::completed; }));
    EXPECT_EQ(readFile(*bob.lastTask(*options.taskId)->localPath), readFile(source));
}

TEST_F(OfflineLinkTest, AnAckBelowTheOffsetStepsTheSenderBack)
{
    connectBoth();
    const QString source = writeSource(u"steps.bin"_s, 3 * 18432);
    bool rewritten = false;
    // Rewrites one acknowledgement: the one for two full chunks, 2 * 18432 = 36864, becomes 0. The
    // flag limits this to a single time; otherwise each new ack for 36864 would send Alice back
    // again and the transfer could not end.
    pair->second()->rewriteOutgoing = [&](const QByteArray &bytes) {
        if (rewritten || !bytes.contains("\"receivedBytes\":36864") || !bytes.contains("chunk_ack"))
            return bytes;
        rewritten = true;
        // The frame comes in as a const reference and replace works in place, so the change needs
        // a copy.
        QByteArray earlier = bytes;
        return earlier.replace("\"receivedBytes\":36864", "\"receivedBytes\":0");
    };
    const FileTransferTask done = await(alice.link->sendFile(bobAsSeenByAlice(), source));
    EXPECT_EQ(done.status, FileTransferStatus::completed);
    EXPECT_TRUE(rewritten);
    // Stepping back does not show in the final task, which simply completes. The trace it leaves
    // is the message on one of the tasks published along the way.
    bool steppedBack = false;
    for (const auto &task : alice.transfers)
        steppedBack =
            steppedBack || task.errorMessage == u"Receiver requested an earlier offset."_s;
    EXPECT_TRUE(steppedBack);
    ASSERT_TRUE(
        waitUntil([&] { return bob.lastTask(done.id)->status == FileTransferStatus::completed; }));
    // Bob really had 36864 bytes when Alice was sent back to 0, so this also shows that repeated
    // chunks do not damage or lengthen the file.
    EXPECT_EQ(readFile(*bob.lastTask(done.id)->localPath), readFile(source));
}

TEST_F(OfflineLinkTest, ASecondSendOfARunningTaskJoinsIt)
{
    connectBoth();
    const QString source = writeSource(u"twice.bin"_s, 2 * 18432);
    OfflineFileSendOptions options;
    options.taskId = FileTransferTask::newId();
    // Both sends are started before either is awaited, so the second finds the task still running.
    // Awaiting the first one here would test a repeated send instead.
    auto first = alice.link->sendFile(bobAsSeenByAlice(), source, options);
    auto second = alice.link->sendFile(bobAsSeenByAlice(), source, options);
    const FileTransferTask one = await(std::move(first));
    const FileTransferTask two = await(std::move(second));
    EXPECT_EQ(one, two);
    EXPECT_EQ(one.status, FileTransferStatus::completed);
    // Equal results alone could also come from two transfers. A single offer shows that the second
    // call shared the first one's work.
    EXPECT_EQ(framesOfType(pair->first()->sent, offline_link::frame_type::fileOffer), 1);
}

TEST_F(OfflineLinkTest, ChunkFramesShrinkToStayWithinTheFrameLimit)
{
    connectBoth();
    const QString source = writeSource(u"long-id.bin"_s, 2 * 18432);
    OfflineFileSendOptions options;
    // A full chunk takes 24576 characters of base64, and with this id of 12000 that is 36576,
    // above the limit of 32768. At most 20768 characters are left for the data, or 15576 raw
    // bytes, so the 36864 bytes of the file need at least three chunks.
    options.taskId = QString(12000, u'x');
    const FileTransferTask done = await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(done.status, FileTransferStatus::completed);
    int chunks = 0;
    for (const auto &bytes : pair->first()->sent) {
        if (bytes.contains("vantrel_offline_v2_file_chunk\"")) {
            ++chunks;
            EXPECT_LE(bytes.size(), 32768);
        }
    }
    EXPECT_GT(chunks, 2) << "each chunk carried less than it read";
    ASSERT_TRUE(
        waitUntil([&] { return bob.lastTask(done.id)->status == FileTransferStatus::completed; }));
    EXPECT_EQ(readFile(*bob.lastTask(done.id)->localPath), readFile(source));

    // This id alone is longer than the frame limit, so no chunk size could help. The send has to
    // end with an error instead of shrinking its chunks for ever.
    options.taskId = QString(40000, u'y');
    const FileTransferTask failed =
        await(alice.link->sendFile(bobAsSeenByAlice(), source, options));
    EXPECT_EQ(failed.status, FileTransferStatus::failed);
    EXPECT_EQ(failed.errorMessage, u"Bad state: Offline chunk frame exceeded 32768 bytes."_s);
}

TEST_F(OfflineLinkTest, AFileThatCannotBeHashedFailsWithTheFileError)
{
    connectBoth();
    const QString source = writeSource(u"gone.bin"_s, 100);
    // The file goes away once the send has started, before it is hashed.
    const auto removal = QObject::connect(alice.link.get(), &OfflinePeerLinkController::transfers,
                                          [&](const FileTransferTask &) { QFile::remove(source); });
    const FileTransferTask failed = await(alice.link->sendFile(bobAsSeenByAlice(), source));
    // The handler refers to the local path, while the link belongs to the fixture and outlives
    // this function.
    QObject::disconnect(removal);
    EXPECT_EQ(failed.status, FileTransferStatus::failed);
    // Just the start of the text is compared, so the test does not depend on the details that
    // follow it.
    EXPECT_TRUE(failed.errorMessage->startsWith(u"Cannot open file for reading"_s))
        << failed.errorMessage->toStdString();
}
