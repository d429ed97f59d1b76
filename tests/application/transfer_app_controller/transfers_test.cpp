// File transfers between whole controllers over their real HTTP services:
// folders and batches, the receive PIN, pause, resume, cancel, delete and
// retry, media to groups, the nearby fallback of an image, the game frame
// relay, and the bookkeeping of the transfer list.
#include "controller_fixture.h"

#include "application/gamehub/lan_game_link.h"
#include "infrastructure/http/http_reply.h"
#include "infrastructure/http/http_request.h"
#include "infrastructure/http/http_server.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "platform/text_format.h"
#include "support/offline_transport_pair.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Probe = TransferAppControllerProbe;

// Fills a file with a fixed pattern, writing the same 1 MiB block until the size is reached and
// making missing folders on the way. A size of 0 leaves an empty file. A failed open ends only
// this helper, since ASSERT_TRUE returns from the function it stands in; the calling test runs on
// with the failure recorded.
void writeBytes(const QString &path, qint64 size, char seed)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, seed);
    // The i * 31 part alone repeats every 256 bytes once cut to a char. Adding i / 977 moves the
    // pattern on by one every 977 bytes, so bytes written at a slightly wrong offset change the
    // hash. Different seeds keep the test files apart.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(seed + i * 31 + i / 977);
    // The last write is cut to what is left. For 3 MiB + 17 the loop writes three whole blocks and
    // then 17 bytes; written then overshoots to 4 MiB, which ends the loop.
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// Reads through the device in pieces, so the 160 MiB files need not fit in memory. A file that
// cannot be opened gives an empty result, and two of those compare equal, so make sure the path
// exists before comparing hashes.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// The received file of that name anywhere under the folder.
QString receivedFile(const QString &folder, const QString &name)
{
    // Returns the first match, so a name should occur once below the folder. The iterator is not
    // told to follow links, which keeps it out of the loop link when it walks the Photos source
    // folder.
    QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Returns a copy, so it stays usable after the list changes but does not follow the transfer. To
// watch progress, call it again, as the waitUntil() conditions do.
std::optional<FileTransferTask> transferOf(const TransferAppController &c, const QString &id)
{
    for (const FileTransferTask &task : c.transfers()) {
        if (task.id == id)
            return task;
    }
    return std::nullopt;
}

// A missing record counts as not having the status. That suits polling, where the record may not
// have arrived yet, but a false result does not show that the record exists.
bool hasStatus(const TransferAppController &c, const QString &id, FileTransferStatus status)
{
    const auto task = transferOf(c, id);
    return task && task->status == status;
}

// A receiver that turns every offer down and counts them, or answers
// garbage when told to.
struct RejectingPeer
{
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    int offers = 0;
    bool garbage = false;
    // The handler captures this and uses offers and garbage, so the object must stay where it was
    // built. The server is the last member and is therefore destroyed first, before the fields its
    // handler reads.
    HttpServer server{[this](std::shared_ptr<HttpRequest> request,
                             std::shared_ptr<HttpReply> reply) -> QCoro::Task<void> {
        // Counted before the garbage branch, so both kinds of answer add to offers. Requests to
        // other paths get the same answers but are not counted, which lets tests compare exact
        // numbers.
        if (request->path().endsWith(u"/offer"))
            ++offers;
        if (garbage) {
            reply->send("<<not json>>");
            co_return;
        }
        reply->sendJson(409, Json{{"status", "rejected"}});
        co_return;
    }};

    // Listening starts with construction, so deviceOf() can read a real port straight away.
    RejectingPeer() { server.listen(); }
};

// Supplies what the transfer tests share: an address other than loopback at which the controllers
// reach each other, a receiver started with chosen settings, and device records for a controller
// or a RejectingPeer.
class TransfersTest : public ::testing::Test
{
protected:
    QString address;

    // Skipping in SetUp() keeps the test body from running at all, so the tests can use address
    // without checking it.
    void SetUp() override
    {
        address = machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
    }

    // A controller that takes whatever is offered, unless told otherwise.
    TransferAppController &receiving(ControllerSide &side,
                                     const std::function<void(AppSettings &)> &adjust = {})
    {
        // The settings are written before started(), because the controller reads them once while
        // starting. The adjust function runs after the accept-all policy is set and can therefore
        // replace it, as the askEach tests do; an empty function is skipped.
        AppSettings settings = side.quietSettings();
        settings.batchReceivePolicy = BatchReceivePolicy::acceptAll;
        if (adjust)
            adjust(settings);
        side.writeSettings(settings);
        return side.started();
    }

    RemoteDevice deviceOf(const TransferAppController &c) const
    {
        // The test:: prefix is needed: inside the class the plain name finds the member overloads,
        // which hide the free function with two parameters.
        return test::deviceOf(c, address);
    }

    // Builds the record by hand, as this peer is no controller that could describe itself. The id
    // and the public key have to come from the same identity.
    RemoteDevice deviceOf(const RejectingPeer &peer) const
    {
        RemoteDevice device;
        device.id = peer.identity.id;
        device.name = u"Refuser"_s;
        device.host = address;
        device.port = peer.server.port();
        device.publicKey = peer.identity.publicKey;
        device.version = 2;
        return device;
    }
};

} // namespace

// A chosen folder with nested files goes as one batch with its folder
// layout; a link back to the folder does not make the walk loop.
TEST_F(TransfersTest, AFolderWithNestedFilesArrivesAsOneBatch)
{
    ControllerSide senderSide, receiverSide;
    TransferAppController &receiver = receiving(receiverSide);
    TransferAppController &sender = senderSide.started();
    const QString root = senderSide.path(u"Photos"_s);
    writeBytes(root + u"/2024/Trip/a.jpg"_s, 300 * 1024, 'a');
    writeBytes(root + u"/2024/c.bin"_s, 3 * 1024 * 1024 + 17, 'c');
    writeBytes(root + u"/b.txt"_s, 10, 'b');
    // Makes Photos/loop point back to Photos. A walk that followed links would find the files
    // again and again; the count of 3 below shows that it does not.
    ASSERT_TRUE(QFile::link(root, root + u"/loop"_s));

    const QStringList files = sortedFilesUnderFolder(root);
    ASSERT_EQ(files.size(), 3);
    // rootDirectory is what gives the records their rootName and relativePath; the files
    // themselves are passed as plain paths.
    await(sender.sendFiles(files, {}, std::nullopt,
                           {.device = deviceOf(receiver), .rootDirectory = root}));

    const QList<FileTransferTask> sent = sender.transfers();
    ASSERT_EQ(sent.size(), 3);
    for (const FileTransferTask &task : sent) {
        EXPECT_EQ(task.status, FileTransferStatus::completed) << task.errorMessage->toStdString();
        EXPECT_EQ(task.batchId, sent.first().batchId);
        EXPECT_EQ(task.batchSize, 3);
        EXPECT_EQ(task.rootName, u"Photos");
        EXPECT_EQ(task.itemKind, FileTransferItemKind::folder);
        EXPECT_EQ(task.transferredBytes, task.totalBytes);
    }
    const FileTransferTask image = *std::find_if(
        sent.begin(), sent.end(), [](const auto &t) { return t.fileName == u"a.jpg"; });
    // The relative path is the folder part between the root and the file, without the root's name
    // or the file name.
    EXPECT_EQ(image.relativePath, u"2024/Trip");
    EXPECT_EQ(image.messageKind, MessageKind::image);
    const FileTransferTask text = *std::find_if(
        sent.begin(), sent.end(), [](const auto &t) { return t.fileName == u"b.txt"; });
    // A file directly in the root has no relative path at all, which is not the same as an empty
    // one.
    EXPECT_EQ(text.relativePath, std::nullopt);
    EXPECT_EQ(text.messageKind, std::nullopt);

    const QString received = receiverSide.path(u"received"_s);
    // The sender's task can end a little before the receiver has marked its own records completed,
    // so the receiving side is polled and not checked at once.
    ASSERT_TRUE(waitUntil([&] {
        const auto incoming = receiver.transfers();
        return incoming.size() == 3 && std::all_of(incoming.begin(), incoming.end(), [](auto &t) {
                   return t.status == FileTransferStatus::completed;
               });
    }));
    for (const QString &name : {u"a.jpg"_s, u"c.bin"_s, u"b.txt"_s}) {
        const QString path = receivedFile(received, name);
        ASSERT_FALSE(path.isEmpty()) << name.toStdString();
        EXPECT_EQ(sha256Of(path), sha256Of(receivedFile(root, name)));
    }
    // The layout on the receiving side is the receive folder, then the root's name, then the
    // relative path.
    EXPECT_TRUE(receivedFile(received + u"/Photos/2024/Trip"_s, u"a.jpg"_s).size() > 0);
}

// Two files to two devices (one listed twice) are one batch in file-major
// positions; a third device that answers garbage fails its own records only,
// a queued record paused before its turn waits until it is resumed, and one
// deleted before its turn is never sent.
TEST_F(TransfersTest, TwoFilesToTwoDevicesAreOneBatch)
{
    ControllerSide senderSide, firstSide, secondSide;
    TransferAppController &first = receiving(firstSide);
    TransferAppController &second = receiving(secondSide);
    TransferAppController &sender = senderSide.started();
    const QString one = senderSide.path(u"one.bin"_s);
    const QString two = senderSide.path(u"two.bin"_s);
    writeBytes(one, 2 * 1024 * 1024, '1');
    writeBytes(two, 5000, '2');

    // The missing file and the repeated device are both dropped, which leaves 2 files for 2
    // devices and so 4 records. A batch size that still counted them would be 9.
    await(sender.sendFiles({one, two, senderSide.path(u"missing.bin"_s)}, {}, std::nullopt,
                           {.devices = {deviceOf(first), deviceOf(second), deviceOf(first)}}));

    const QList<FileTransferTask> sent = sender.transfers();
    ASSERT_EQ(sent.size(), 4);
    QHash<QString, int> positions;
    for (const FileTransferTask &task : sent) {
        EXPECT_EQ(task.status, FileTransferStatus::completed);
        EXPECT_EQ(task.batchSize, 4);
        positions.insert(task.deviceId + task.fileName, task.batchIndex.value_or(0));
    }
    // The index runs through the files of one device before it goes on to the next: with two files
    // the first device has 1 and 2, the second 3 and 4. An absent index would show up as 0.
    EXPECT_EQ(positions.value(first.identity()->id + u"one.bin"_s), 1);
    EXPECT_EQ(positions.value(first.identity()->id + u"two.bin"_s), 2);
    EXPECT_EQ(positions.value(second.identity()->id + u"one.bin"_s), 3);
    EXPECT_EQ(positions.value(second.identity()->id + u"two.bin"_s), 4);
    ASSERT_TRUE(
        waitUntil([&] { return first.transfers().size() == 2 && second.transfers().size() == 2; }));

    RejectingPeer garbled;
    garbled.garbage = true;
    // The call runs until it first has to wait, so the four records are already in the list when
    // the next line reads it. Awaiting it here would leave no time to pause or delete a queued
    // record.
    QCoro::Task<void> send = sender.sendFiles({one, two}, {}, std::nullopt,
                                              {.devices = {deviceOf(first), deviceOf(garbled)}});
    // Queue order: one to first, one to garbled, two to first, two to garbled.
    const QString lastId = sender.transfers().at(0).id;
    // New records go in front, so index 0 is the one queued last, two.bin to the garbled peer, and
    // index 1 is two.bin to the first device.
    const QString deletedId = sender.transfers().at(1).id;
    ASSERT_TRUE(hasStatus(sender, lastId, FileTransferStatus::queued));
    sender.pauseTransfer(lastId);
    // Deleted while it waits: never sent.
    await(sender.deleteTransferRecord(deletedId));
    // Three records of this batch remain after the deletion and they are the first three in the
    // list. Two of them have to end while the paused one still waits, which shows that a paused
    // record does not hold up the others.
    ASSERT_TRUE(waitUntil([&] {
        const auto tasks = sender.transfers();
        return std::count_if(tasks.begin(), tasks.begin() + 3,
                             [](const auto &t) { return isEnded(t.status); }) == 2;
    }));
    EXPECT_TRUE(hasStatus(sender, lastId, FileTransferStatus::paused));
    // This record had not started when it was paused, so resuming puts it back to queued and not
    // to transferring. The send() still in progress then takes its turn with it.
    await(sender.resumeTransfer(lastId));
    EXPECT_TRUE(hasStatus(sender, lastId, FileTransferStatus::queued));
    await(std::move(send));
    EXPECT_FALSE(transferOf(sender, deletedId));
    // Two files from the first batch plus one.bin from the second. A fourth record would mean that
    // the deleted two.bin had been sent after all.
    EXPECT_EQ(first.transfers().size(), 3);
    for (const FileTransferTask &task : sender.transfers().first(3)) {
        if (task.deviceId == first.identity()->id) {
            EXPECT_EQ(task.status, FileTransferStatus::completed);
        } else {
            EXPECT_EQ(task.status, FileTransferStatus::failed);
            EXPECT_FALSE(task.errorMessage.value_or(QString()).isEmpty());
        }
    }
    // One offer for each of the two files: the failure of the first does not keep the second from
    // being tried.
    EXPECT_EQ(garbled.offers, 2);

    // Written as try and catch, not EXPECT_THROW, because the text of the error is checked too.
    // Without an exception ADD_FAILURE records the failure.
    try {
        await(sender.sendFiles({one}, {}, std::nullopt,
                               {.device = deviceOf(first), .devices = {deviceOf(second)}}));
        ADD_FAILURE() << "two kinds of target were taken";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(),
                  u"Select one device, multiple devices, or group before sending files.");
    }
}

// The receive PIN: three questions at most, the first without a refused
// PIN; a blank answer ends at once; the right PIN goes through.
TEST_F(TransfersTest, TheReceivePinIsAskedAtMostThreeTimes)
{
    ControllerSide senderSide, receiverSide;
    // The same salt has to go into the settings and into pinDigest(); with two different ones the
    // right PIN would not match the stored hash.
    const QString salt(32, u'5');
    TransferAppController &receiver = receiving(receiverSide, [&](AppSettings &settings) {
        // The sender has not been trusted by this receiver, so the requirement applies to it.
        settings.requirePinForUntrustedDevices = true;
        settings.receivePinSalt = salt;
        settings.receivePinHash = pinDigest(u"4821"_s, salt);
    });
    TransferAppController &sender = senderSide.started();
    const QString file = senderSide.path(u"doc.pdf"_s);
    writeBytes(file, 4000, 'p');

    struct Case
    {
        QStringList answers;
        // The expected invalidPrevious value of each question in turn. The length matters as well:
        // it is the number of times the resolver may be asked.
        QList<bool> invalidFlags;
        std::optional<QString> error;
    };
    // The cases tell two errors apart. A blank answer means no PIN was given and ends after one
    // question, while three wrong PINs give the flags false, true, true and then the incorrect-PIN
    // text.
    const QList<Case> cases = {
        {{u"4821"_s}, {false}, std::nullopt},
        {{u"  "_s}, {false}, u"The receiver requires a PIN."_s},
        {{u"0000"_s, u"1111"_s, u"2222"_s},
         {false, true, true},
         u"The receiver PIN was incorrect."_s},
    };
    for (const Case &c : cases) {
        QList<bool> flags;
        QStringList answers = c.answers;
        // The captures by reference are valid because sendFiles() is awaited in the same pass of
        // the loop. Once the answers run out an empty string is given; the extra question still
        // lands in flags and fails the comparison.
        const TransferAppController::ReceivePinResolver resolver =
            [&](RemoteDevice, bool invalidPrevious,
                bool locked) -> QCoro::Task<std::optional<QString>> {
            EXPECT_FALSE(locked);
            flags.append(invalidPrevious);
            co_return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        await(sender.sendFiles({file}, resolver, std::nullopt, {.device = deviceOf(receiver)}));
        // The newest record is in front, so this is the one from the current case and not from an
        // earlier pass.
        const FileTransferTask task = sender.transfers().first();
        EXPECT_EQ(flags, c.invalidFlags) << c.answers.join(u',').toStdString();
        EXPECT_EQ(task.errorMessage, c.error);
        EXPECT_EQ(task.status,
                  c.error ? FileTransferStatus::failed : FileTransferStatus::completed);
    }
}

// Pause and resume a running send, then check the bytes; deleting a running
// send stops it at both ends.
TEST_F(TransfersTest, PauseResumeAndDeleteActOnARunningSend)
{
    ControllerSide senderSide, receiverSide;
    TransferAppController &receiver = receiving(receiverSide);
    TransferAppController &sender = senderSide.started();
    const QString big = senderSide.path(u"big.bin"_s);
    // Large enough that the send is still under way while the test pauses, resumes, deletes and
    // cancels. With a small file it could complete before the first of these calls.
    writeBytes(big, 160 * 1024 * 1024, 'g');

    QCoro::Task<void> send = sender.sendFile(deviceOf(receiver), big);
    const QString id = sender.transfers().first().id;
    // Waits for actual bytes and not just for the status, so the pause lands in the middle of the
    // data.
    ASSERT_TRUE(waitUntil([&] {
        const auto task = transferOf(sender, id);
        return task && task->status == FileTransferStatus::transferring &&
               task->transferredBytes > 0;
    }));
    EXPECT_EQ(transferOf(sender, id)->resumedBytes, 0) << "a first send resumes nothing";
    sender.pauseTransfer(id);
    EXPECT_TRUE(hasStatus(sender, id, FileTransferStatus::paused));
    const qint64 pausedAt = transferOf(sender, id)->transferredBytes;
    await(sender.resumeTransfer(id));
    // The status changes as part of the resume call itself; the test does not have to wait for the
    // next block to see the send running.
    EXPECT_TRUE(hasStatus(sender, id, FileTransferStatus::transferring));
    await(std::move(send), std::chrono::seconds(120));
    const FileTransferTask done = *transferOf(sender, id);
    EXPECT_EQ(done.status, FileTransferStatus::completed);
    // Progress must not fall back below the point of the pause. The hash further down then shows
    // that no bytes were lost or doubled around it.
    EXPECT_GE(done.transferredBytes, pausedAt);
    ASSERT_TRUE(waitUntil([&] { return hasStatus(receiver, id, FileTransferStatus::completed); }));
    EXPECT_EQ(sha256Of(*transferOf(receiver, id)->localPath), sha256Of(big));

    QCoro::Task<void> second = sender.sendFile(deviceOf(receiver), big);
    const QString secondId = sender.transfers().first().id;
    // Waits on the receiver's record, so that there is a running transfer at both ends when the
    // sender deletes its own.
    ASSERT_TRUE(
        waitUntil([&] { return hasStatus(receiver, secondId, FileTransferStatus::transferring); }));
    await(sender.deleteTransferRecord(secondId));
    EXPECT_FALSE(transferOf(sender, secondId));
    // The interrupted task is awaited and the record looked up a second time, because a send that
    // is winding down could otherwise put its deleted record back with a last update.
    await(std::move(second), std::chrono::seconds(60));
    EXPECT_FALSE(transferOf(sender, secondId));
    // Deleting removes the record on the sender's side only. The receiver keeps its own and shows
    // it as cancelled.
    EXPECT_TRUE(
        waitUntil([&] { return hasStatus(receiver, secondId, FileTransferStatus::cancelled); }));

    // The receiving side pauses, resumes and cancels: the sender's record
    // ends cancelled too.
    QCoro::Task<void> third = sender.sendFile(deviceOf(receiver), big);
    const QString thirdId = sender.transfers().first().id;
    ASSERT_TRUE(
        waitUntil([&] { return hasStatus(receiver, thirdId, FileTransferStatus::transferring); }));
    // The same controls work from the receiving end, and the status changes at once there as well.
    receiver.pauseTransfer(thirdId);
    EXPECT_TRUE(hasStatus(receiver, thirdId, FileTransferStatus::paused));
    await(receiver.resumeTransfer(thirdId));
    EXPECT_TRUE(hasStatus(receiver, thirdId, FileTransferStatus::transferring));
    receiver.cancelTransfer(thirdId);
    EXPECT_TRUE(hasStatus(receiver, thirdId, FileTransferStatus::cancelled));
    await(std::move(third), std::chrono::seconds(60));
    // The receiver's cancellation reaches the sender as this text, so its record does not look
    // like a broken connection.
    EXPECT_EQ(transferOf(sender, thirdId)->errorMessage, u"Transfer cancelled.");
}

// The receiver learns nothing of a sender's pause: within a few seconds its
// record says paused (no speed) instead of running on at its last speed, and
// it runs again when the sender resumes.
TEST_F(TransfersTest, ASendersPauseShowsOnTheReceiverWithinSeconds)
{
    ControllerSide senderSide, receiverSide;
    TransferAppController &receiver = receiving(receiverSide);
    TransferAppController &sender = senderSide.started();
    const QString big = senderSide.path(u"paused.bin"_s);
    writeBytes(big, 160 * 1024 * 1024, 'p');

    QCoro::Task<void> send = sender.sendFile(deviceOf(receiver), big);
    const QString id = sender.transfers().first().id;
    // The pause must come after data has reached the receiver; otherwise its record could still be
    // in an earlier state and the test would not show running turning into paused.
    ASSERT_TRUE(waitUntil([&] {
        const auto task = transferOf(receiver, id);
        return task && task->status == FileTransferStatus::transferring &&
               task->transferredBytes > 0;
    }));
    sender.pauseTransfer(id);
    ASSERT_TRUE(hasStatus(sender, id, FileTransferStatus::paused));
    QElapsedTimer shown;
    shown.start();
    // The wait allows 10 seconds although the limit checked below is 6. A report that comes late
    // then fails with the measured time and not just with a wait that ran out.
    ASSERT_TRUE(waitUntil([&] { return hasStatus(receiver, id, FileTransferStatus::paused); },
                          std::chrono::seconds(10)));
    EXPECT_LT(shown.elapsed(), 6000);
    EXPECT_EQ(transferOf(receiver, id)->speedBytesPerSecond, 0);

    const qint64 pausedAt = transferOf(receiver, id)->transferredBytes;
    await(sender.resumeTransfer(id));
    // More bytes than at the pause are required, so a status that flips back without data moving
    // again is not enough.
    EXPECT_TRUE(waitUntil([&] {
        const auto task = transferOf(receiver, id);
        return task->status == FileTransferStatus::transferring &&
               task->transferredBytes > pausedAt;
    }));
    // The rest of the file is not the point here.
    sender.cancelTransfer(id);
    await(std::move(send), std::chrono::seconds(60));
    EXPECT_TRUE(waitUntil([&] { return hasStatus(receiver, id, FileTransferStatus::cancelled); }));
}

// A failed send over the nearby link is sent again by itself when its device
// comes back; a rejected one is not.
TEST_F(TransfersTest, AFailedNearbySendIsRetriedWhenItsDeviceReturns)
{
    // Declared before the two sides, so it is destroyed after them and the transports the
    // controllers were given stay valid until both are gone.
    OfflineTransportPair pair;
    ControllerSide alice, bob;
    TransferAppController &a = alice.started({pair.first()});
    TransferAppController &b = bob.started({pair.second()});
    const QString bobId = b.identity()->id;
    std::optional<RemoteDevice> bobNearby;
    // Waits until a has found b over the link and keeps that record, since the return of the
    // device is played with it further down.
    ASSERT_TRUE(waitUntil([&] {
        for (const RemoteDevice &device : a.devices()) {
            if (device.id == bobId)
                bobNearby = device;
        }
        return bobNearby.has_value();
    }));
    const QString file = alice.path(u"notes.txt"_s);
    writeBytes(file, 30000, 'n');
    // Stands for the record an earlier failed send left behind. The offline-nearby scheme, the
    // local path and the device id tell the retry how, what and where to send.
    FileTransferTask failed;
    failed.id = FileTransferTask::newId();
    failed.direction = FileTransferDirection::send;
    failed.deviceId = bobId;
    failed.deviceName = bobNearby->name;
    failed.fileName = u"notes.txt"_s;
    failed.totalBytes = 30000;
    failed.localPath = file;
    failed.remoteScheme = u"offline-nearby"_s;
    failed.status = FileTransferStatus::failed;
    // The same record under its own id, so the status is the only thing that sets the two apart
    // for the retry.
    FileTransferTask rejected = failed;
    rejected.id = FileTransferTask::newId();
    rejected.status = FileTransferStatus::rejected;
    Probe::rememberTransfer(a, rejected);
    Probe::rememberTransfer(a, failed);

    // Dropping the device and adding it again plays its leaving and coming back. The test calls no
    // retry itself, so a completed record can only come from the automatic one.
    Probe::forgetDevice(a, *bobNearby);
    Probe::rememberDevice(a, *bobNearby);
    ASSERT_TRUE(waitUntil([&] { return hasStatus(a, failed.id, FileTransferStatus::completed); },
                          std::chrono::seconds(60)));
    EXPECT_TRUE(hasStatus(a, rejected.id, FileTransferStatus::rejected));
    // The receiver lists the transfer under the id of the failed record: the retry goes on with
    // that record and does not make a new one.
    EXPECT_TRUE(waitUntil([&] { return hasStatus(b, failed.id, FileTransferStatus::completed); }));
}

// A receiver that went away mid-file and came back on a new port: the retry
// offers again and goes on from the bytes the receiver holds.
TEST_F(TransfersTest, ARetryAfterTheReceiverRestartedResumesFromItsBytes)
{
    ControllerSide senderSide, receiverSide;
    // A pointer, because the controller is destroyed and made anew on the same side further down,
    // and a reference could not be moved to the new one.
    TransferAppController *receiver = &receiving(receiverSide);
    TransferAppController &sender = senderSide.started();
    const QString big = senderSide.path(u"resume.bin"_s);
    writeBytes(big, 160 * 1024 * 1024, 'r');

    QCoro::Task<void> send = sender.sendFile(deviceOf(*receiver), big);
    const QString id = sender.transfers().first().id;
    ASSERT_TRUE(waitUntil([&] {
        const auto task = transferOf(*receiver, id);
        return task && task->transferredBytes > 0;
    }));
    // Destroys the receiving controller in mid-file while its side keeps the folder, so the
    // partial file is still there for the next start.
    receiverSide.controller.reset();
    // The send has to end by itself once its receiver is gone, and it ends with a failed record,
    // not with an exception.
    await(std::move(send), std::chrono::seconds(120));
    const FileTransferTask failed = *transferOf(sender, id);
    ASSERT_EQ(failed.status, FileTransferStatus::failed);
    // The failed record keeps how far the receiver got: that is where the
    // recovery text says the retry goes on from.
    const qint64 held = QFileInfo(receiverSide.path(u"received/resume.bin"_s)).size();
    EXPECT_GT(failed.transferredBytes, 0);
    // The sender may have counted fewer bytes than the receiver had written, but not more.
    // Otherwise its record would promise a later resume point than the file on the disk allows.
    EXPECT_LE(failed.transferredBytes, held);
    EXPECT_EQ(failed.resumedBytes, 0);

    receiver = &receiverSide.started();
    RemoteDevice moved = deviceOf(*receiver);
    // The new controller need not listen on the old port, so the sender is told the new address.
    // The retry has to take it from the device and not from the failed record, which the
    // remotePort check confirms.
    Probe::rememberDevice(sender, moved);
    await(sender.retryTransfer(id), std::chrono::seconds(120));
    const FileTransferTask done = *transferOf(sender, id);
    EXPECT_EQ(done.status, FileTransferStatus::completed) << done.errorMessage->toStdString();
    EXPECT_EQ(done.remotePort, moved.port);
    // The resume point is the size of the partial file, not the possibly smaller count in the
    // sender's record.
    EXPECT_EQ(done.resumedBytes, held);
    ASSERT_TRUE(waitUntil([&] { return hasStatus(*receiver, id, FileTransferStatus::completed); }));
    // The new send went on in the partial file the receiver kept.
    EXPECT_EQ(*transferOf(*receiver, id)->localPath, receiverSide.path(u"received/resume.bin"_s));
    // The hash covers the whole file, so it also checks the seam between the bytes of the first
    // send and those of the retry.
    EXPECT_EQ(sha256Of(*transferOf(*receiver, id)->localPath), sha256Of(big));
}

// Retries: two calls share one send, a vanished file fails the record, a
// batch retry acts on distribution batches, and a record that cannot be
// retried raises.
TEST_F(TransfersTest, RetriesRunOncePerRecord)
{
    ControllerSide side;
    TransferAppController &sender = side.started();
    RejectingPeer peer;
    const QString file = side.path(u"again.txt"_s);
    writeBytes(file, 100, 'x');
    FileTransferTask task;
    task.id = FileTransferTask::newId();
    task.direction = FileTransferDirection::send;
    task.status = FileTransferStatus::failed;
    task.fileName = u"again.txt"_s;
    task.localPath = file;
    const RemoteDevice device = deviceOf(peer);
    task.deviceId = device.id;
    // The record carries the peer's address itself, because the device was never remembered by
    // this controller. The retry can reach it from these fields alone.
    task.remoteHost = device.host;
    task.remotePort = device.port;
    task.remotePublicKey = device.publicKey;
    task.remoteScheme = u"http"_s;
    Probe::rememberTransfer(sender, task);

    // Both calls are made before either is awaited, so the second finds the first in progress.
    // Each task still finishes, but the peer sees one offer.
    QCoro::Task<void> firstRetry = sender.retryTransfer(task.id);
    QCoro::Task<void> secondRetry = sender.retryTransfer(task.id);
    await(std::move(firstRetry));
    await(std::move(secondRetry));
    EXPECT_EQ(peer.offers, 1);
    EXPECT_EQ(transferOf(sender, task.id)->errorMessage, u"The receiver rejected the file.");

    // With the file gone the record fails before anything is sent: the number of offers stays at
    // 1.
    QFile::remove(file);
    await(sender.retryTransfer(task.id));
    EXPECT_EQ(transferOf(sender, task.id)->errorMessage, u"Local file is no longer available.");
    EXPECT_EQ(peer.offers, 1);

    // A batch retry takes the failed records of a distribution batch only.
    writeBytes(file, 100, 'y');
    // Copies the base record with its address, so every copy reaches the same peer whatever its
    // device id says. That lets one peer count the offers of a batch that looks spread over d1 and
    // d2.
    const auto batched = [&](const QString &batch, const QString &deviceId) {
        FileTransferTask copy = task;
        copy.id = FileTransferTask::newId();
        copy.status = FileTransferStatus::failed;
        copy.batchId = batch;
        copy.deviceId = deviceId;
        Probe::rememberTransfer(sender, copy);
        return copy.id;
    };
    // Two failed sends to one device are not a distribution batch, so the retry leaves them alone
    // and the count stays at 1. The spread batch with two devices then adds 2 and gives 3.
    batched(u"single"_s, u"d1"_s);
    batched(u"single"_s, u"d1"_s);
    const QStringList spread = {batched(u"spread"_s, u"d1"_s), batched(u"spread"_s, u"d2"_s)};
    await(sender.retryFailedTransfersInBatch(u"single"_s, {}));
    EXPECT_EQ(peer.offers, 1);
    await(sender.retryFailedTransfersInBatch(u"spread"_s, {}));
    EXPECT_EQ(peer.offers, 3);
    for (const QString &id : spread)
        EXPECT_TRUE(hasStatus(sender, id, FileTransferStatus::rejected));

    // The copy keeps its failed status and changes only in id and direction, so it is the
    // receiving direction that makes the retry raise.
    FileTransferTask incoming = task;
    incoming.id = FileTransferTask::newId();
    incoming.direction = FileTransferDirection::receive;
    Probe::rememberTransfer(sender, incoming);
    EXPECT_THROW(await(sender.retryTransfer(incoming.id)), StateError);
    EXPECT_THROW(await(sender.retryTransfer(u"unknown"_s)), StateError);
}

// Batch operations act only on distribution batches (several devices, a
// group, or two incoming files).
TEST_F(TransfersTest, BatchOperationsActOnDistributionBatchesOnly)
{
    ControllerSide side;
    TransferAppController &c = side.started();
    // Puts a record straight into the list with no transfer behind it, so the status changes
    // checked below come from the batch calls alone. It returns the new id for the lookups.
    const auto record = [&](const QString &batch, const QString &device, FileTransferDirection way,
                            FileTransferStatus status) {
        FileTransferTask task;
        task.id = FileTransferTask::newId();
        task.direction = way;
        task.deviceId = device;
        task.status = status;
        task.batchId = batch;
        Probe::rememberTransfer(c, task);
        return task.id;
    };
    const auto send = FileTransferDirection::send;
    const auto receive = FileTransferDirection::receive;
    const auto queued = FileTransferStatus::queued;
    const auto waiting = FileTransferStatus::awaitingDecision;
    // The four batches mark the border: b1 is two sends to one device, b2 two sends to two
    // devices, b3 a single incoming file and b4 two incoming files from one device. Only b2 and b4
    // count as distribution batches.
    const QStringList oneDevice = {record(u"b1"_s, u"d1"_s, send, queued),
                                   record(u"b1"_s, u"d1"_s, send, queued)};
    const QStringList twoDevices = {record(u"b2"_s, u"d1"_s, send, queued),
                                    record(u"b2"_s, u"d2"_s, send, queued)};
    const QString lonelyIncoming = record(u"b3"_s, u"d1"_s, receive, waiting);
    const QStringList twoIncoming = {record(u"b4"_s, u"d1"_s, receive, waiting),
                                     record(u"b4"_s, u"d1"_s, receive, waiting)};

    c.pauseTransferBatch(u"b1"_s);
    c.pauseTransferBatch(u"b2"_s);
    // Calling an operation on a batch that does not qualify is no error: it does nothing and the
    // records stay queued.
    for (const QString &id : oneDevice)
        EXPECT_TRUE(hasStatus(c, id, FileTransferStatus::queued));
    for (const QString &id : twoDevices)
        EXPECT_TRUE(hasStatus(c, id, FileTransferStatus::paused));
    await(c.resumeTransferBatch(u"b2"_s));
    for (const QString &id : twoDevices)
        EXPECT_TRUE(hasStatus(c, id, FileTransferStatus::queued));
    c.cancelTransferBatch(u"b1"_s);
    c.cancelTransferBatch(u"b2"_s);
    EXPECT_TRUE(hasStatus(c, oneDevice.first(), FileTransferStatus::queued));
    EXPECT_EQ(transferOf(c, twoDevices.last())->errorMessage, u"Transfer cancelled.");

    c.rejectTransferBatch(u"b3"_s);
    c.rejectTransferBatch(u"b4"_s);
    // Rejecting removes the incoming records from the list and does not keep them with a rejected
    // status. The lone file of b3 is still there to be answered on its own.
    EXPECT_TRUE(transferOf(c, lonelyIncoming));
    EXPECT_FALSE(transferOf(c, twoIncoming.first()));
    EXPECT_FALSE(transferOf(c, twoIncoming.last()));
    // A rejected id stays out when its service reports it again.
    FileTransferTask late;
    late.id = twoIncoming.first();
    late.direction = receive;
    Probe::rememberTransfer(c, late);
    EXPECT_FALSE(transferOf(c, late.id));
}

// Progress is recorded at once but saved and announced a few times a second
// at most, and the final state always reaches the file.
TEST_F(TransfersTest, ProgressIsSavedAndAnnouncedSparingly)
{
    ControllerSide side;
    TransferAppController &c = side.started();
    // Lets the announcements from start-up arrive first, so they are not counted as progress
    // below.
    settle();
    const int changesBefore = side.changes;
    FileTransferTask task;
    task.id = FileTransferTask::newId();
    task.status = FileTransferStatus::transferring;
    task.totalBytes = 20000;
    // 20000 updates of one byte each in a tight loop. The list has to hold the last value at once,
    // while at most 3 change announcements may come out of them.
    for (int i = 1; i <= 20000; ++i) {
        task.transferredBytes = i;
        Probe::rememberTransfer(c, task);
    }
    EXPECT_EQ(c.transfers().first().transferredBytes, 20000);
    settle();
    EXPECT_LE(side.changes - changesBefore, 3);
    task.status = FileTransferStatus::completed;
    Probe::rememberTransfer(c, task);
    const QString file = side.historyStore->transfersFile();
    // Saving happens later and off this thread of control, so the file is polled. An empty read
    // means nothing has been written yet and is not parsed.
    EXPECT_TRUE(waitUntil([&] {
        const QByteArray stored = readFile(file);
        return !stored.isEmpty() && parseJson(stored)[0]["status"] == "completed";
    }));
}

// An image to three members where the second refuses: that record is
// rejected with nothing sent, the third still gets it, one group message.
TEST_F(TransfersTest, AGroupImageGoesOnPastARefusingMember)
{
    ControllerSide senderSide, firstSide, thirdSide;
    TransferAppController &first = receiving(firstSide);
    TransferAppController &third = receiving(thirdSide);
    TransferAppController &sender = senderSide.started();
    // Placed between the two willing members, so a send that stopped at the first refusal would
    // leave the third without the image.
    RejectingPeer refuser;
    const GroupConversation group =
        await(sender.createGroup({deviceOf(first), deviceOf(refuser), deviceOf(third)}, u"Team"_s));
    const QString image = senderSide.path(u"shot.png"_s);
    writeBytes(image, 70000, 'i');

    await(sender.sendGroupImage(image, group, u"look"_s));

    // Keyed by device and not by position, since the order of the records in the list is not what
    // is tested. The size of 3 shows one record for each receiving member.
    QHash<QString, FileTransferTask> byDevice;
    for (const FileTransferTask &task : sender.transfers())
        byDevice.insert(task.deviceId, task);
    ASSERT_EQ(byDevice.size(), 3);
    EXPECT_EQ(byDevice.value(first.identity()->id).status, FileTransferStatus::completed);
    const FileTransferTask refused = byDevice.value(refuser.identity.id);
    EXPECT_EQ(refused.status, FileTransferStatus::rejected);
    // The refusal came as the answer to the offer, before any image data was sent.
    EXPECT_EQ(refused.transferredBytes, 0);
    EXPECT_EQ(refused.errorMessage, u"The receiver rejected the file.");
    EXPECT_EQ(byDevice.value(third.identity()->id).status, FileTransferStatus::completed);
    EXPECT_EQ(byDevice.value(third.identity()->id).imageNote, u"look");
    // One message stands for the whole group, however many members there are and although one of
    // them refused.
    ASSERT_EQ(sender.messages().size(), 1);
    EXPECT_EQ(sender.messages().first().groupId, group.id);
    EXPECT_EQ(sender.messages().first().kind, MessageKind::image);
    EXPECT_EQ(sender.messages().first().imageNote, u"look");
    EXPECT_TRUE(waitUntil([&] {
        return hasStatus(third, byDevice.value(third.identity()->id).id,
                         FileTransferStatus::completed);
    }));

    // Nobody left to receive: an error, and nothing recorded.
    GroupConversation alone = group;
    // The only member left is the sender itself, which is no target. Both ways of sending to the
    // group then raise, and the counts below stay at 1 message and 3 transfers.
    alone.members = {group.members.first()};
    alone.id = GroupConversation::newId();
    EXPECT_THROW(await(sender.sendGroupImage(image, alone, QString())), StateError);
    EXPECT_THROW(await(sender.sendFiles({image}, {}, std::nullopt, {.group = alone})), StateError);
    EXPECT_EQ(sender.messages().size(), 1);
    EXPECT_EQ(sender.transfers().size(), 3);
}

// An image to a LAN record that refuses connections goes over the nearby
// link when the device is known there; one image message is recorded.
TEST_F(TransfersTest, AnImageFallsBackToTheNearbyLinkOnce)
{
    // Outlives the two sides because it is declared first; the controllers use its transports
    // until they are destroyed.
    OfflineTransportPair pair;
    ControllerSide alice, bob;
    TransferAppController &a = alice.started({pair.first()});
    TransferAppController &b = bob.started({pair.second()});
    const QString bobId = b.identity()->id;
    ASSERT_TRUE(waitUntil([&] {
        const auto devices = a.devices();
        return std::any_of(devices.begin(), devices.end(), [&](auto &d) { return d.id == bobId; });
    }));
    RemoteDevice lan = deviceOf(b);
    // A port on which nothing listens refuses at once, so the fallback starts without waiting for
    // a time-out. The host and the identity are those of the real device.
    lan.port = closedPort();
    Probe::rememberDevice(a, lan);
    const QString image = alice.path(u"pic.jpg"_s);
    writeBytes(image, 40000, 'j');

    await(a.sendImage(lan, image, u"note"_s), std::chrono::seconds(60));
    ASSERT_TRUE(waitUntil([&] { return !b.messages().isEmpty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(b.messages().first().kind, MessageKind::image);
    // Gives a second message the time to arrive before the count, since the failed LAN attempt
    // must not leave one of its own.
    settle();
    ASSERT_EQ(a.messages().size(), 1);
    EXPECT_EQ(a.messages().first().kind, MessageKind::image);
    // The attempt over the LAN must not stay in the list either: each record that is left has to
    // carry the nearby scheme.
    for (const FileTransferTask &task : a.transfers())
        EXPECT_EQ(task.remoteScheme, u"offline-nearby");
}

// Frames both ways through the controllers; the registry's newer address
// wins once the device answers there; providers see the viewer's key; frames
// never make a device trusted.
TEST_F(TransfersTest, GameFramesTravelThroughTheRelay)
{
    ControllerSide hostSide, guestSide;
    TransferAppController &host = hostSide.started();
    TransferAppController &guest = guestSide.started();
    const RemoteDevice hostDevice = deviceOf(host);

    // With no provider set the host has nothing to show, and the guest gets an empty result, not
    // an error.
    EXPECT_EQ(await(guest.fetchColorClashFrame(hostDevice)), std::nullopt);
    QList<std::pair<QString, QString>> viewers;
    // The provider is called on the host when a viewer asks and is given that viewer's id and key.
    // The test stores both to compare them with the guest's own identity.
    host.gameLink(LanGame::guandan)
        .setSnapshotProvider(
            [&](const QString &viewerId, const QString &viewerKey) -> std::optional<Json> {
                viewers.append({viewerId, viewerKey});
                return Json{{"type", "snapshot"}};
            });
    const std::optional<Json> pulled =
        await(guest.gameLink(LanGame::guandan).fetchFrame(hostDevice));
    ASSERT_TRUE(pulled);
    EXPECT_EQ((*pulled)["type"], "snapshot");
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers.first().first, guest.identity()->id);
    EXPECT_EQ(viewers.first().second, guest.identity()->publicKey);
    // Clearing the provider brings back the state from the beginning of the test. It is set and
    // cleared for one game only, since each has its own link.
    host.gameLink(LanGame::guandan).setSnapshotProvider({});
    EXPECT_EQ(await(guest.fetchGuandanFrame(hostDevice)), std::nullopt);

    QList<ColorClashLanFrame> arrived;
    QObject::connect(&host, &TransferAppController::colorClashFrames,
                     [&](const ColorClashLanFrame &frame) { arrived.append(frame); });
    // The guest first knows the host at a closed port and then hears of the right one. Both
    // records have the same device id, so they compete for one place in the list.
    RemoteDevice stale = hostDevice;
    stale.port = closedPort();
    Probe::rememberDevice(guest, stale);
    Probe::rememberDevice(guest, hostDevice);
    // The newer address is not taken over at once, so the test waits until the listed port is the
    // working one before it sends.
    ASSERT_TRUE(waitUntil([&] {
        const auto listed = guest.listedDevice(hostDevice.id);
        return listed && listed->port == hostDevice.port;
    }));
    // The frame is addressed with the outdated record on purpose. It can arrive only if the
    // address is looked up by device id at the time of sending.
    await(guest.sendColorClashFrame(stale, Json{{"type", "hello"}}));
    ASSERT_TRUE(waitUntil([&] { return !arrived.isEmpty(); }));
    EXPECT_EQ(arrived.first().frame["type"], "hello");
    EXPECT_EQ(arrived.first().senderDeviceId, guest.identity()->id);
    EXPECT_TRUE(guest.trustedDevices().isEmpty());
}

// A controller that goes ends what it still sends (a closing room's goodbye
// to a device that takes the request and never answers): nothing its screens
// spawned waits on past it.
TEST_F(TransfersTest, AControllerThatGoesEndsTheFramesItStillSends)
{
    // The system completes the connection for a listening socket, but nothing here reads the
    // request or answers it. The sender is left waiting for a reply that does not come.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(address)));
    const DeviceIdentity peer = DeviceIdentity::create(u"default"_s);
    RemoteDevice device;
    device.id = peer.id;
    device.name = u"Silent"_s;
    device.host = address;
    device.port = silent.serverPort();
    device.publicKey = peer.publicKey;
    device.version = 2;

    ControllerSide side;
    TransferAppController &controller = side.started();
    Probe::rememberDevice(controller, device);
    // Shared, because the spawned coroutine writes its result after the controller has gone. The
    // pointer goes in as a parameter by value and so lives in the coroutine's own frame.
    const auto outcome = std::make_shared<std::optional<QString>>();
    auto send = [](LanGameLink &link, RemoteDevice target,
                   std::shared_ptr<std::optional<QString>> outcome) -> QCoro::Task<void> {
        try {
            Json goodbye = Json::object();
            goodbye["type"] = "room-closed";
            // The link is used before the coroutine waits and not after it. It belongs to the
            // controller, which is destroyed during the wait, so touching the reference after
            // co_await would not be valid.
            auto sending = link.sendFrame(std::move(target), std::move(goodbye));
            co_await sending;
            *outcome = u"sent"_s;
        } catch (const std::exception &error) {
            *outcome = errorText(error);
        }
    };
    spawn(send(controller.gameLink(LanGame::drawingTelephone), device, outcome));
    // A pending connection shows that the send is really under way. Destroying the controller
    // earlier could end it before it got that far.
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));

    side.controller.reset();
    ASSERT_TRUE(waitUntil([&] { return outcome->has_value(); }, std::chrono::seconds(10)))
        << "the send still waits on its answer";
    // The exact text matters: it tells that closing the client ended the request, not a time-out
    // or an error of the network.
    EXPECT_EQ(**outcome, u"The request was dropped: its client was closed."_s);
}

// Media to one device: a delivered voice note records one audio message, an
// image the receiver answers with garbage fails with no message, and a call
// file needs a call with a device.
TEST_F(TransfersTest, MediaToOneDeviceRecordsAMessageOnlyWhenDelivered)
{
    ControllerSide senderSide, receiverSide;
    TransferAppController &receiver = receiving(receiverSide);
    TransferAppController &sender = senderSide.started();
    RejectingPeer garbled;
    garbled.garbage = true;
    const QString voice = senderSide.path(u"voice.m4a"_s);
    const QString image = senderSide.path(u"photo.webp"_s);
    writeBytes(voice, 20000, 'v');
    writeBytes(image, 20000, 'w');

    await(sender.sendAudio(deviceOf(receiver), voice));
    ASSERT_EQ(sender.messages().size(), 1);
    EXPECT_EQ(sender.messages().first().kind, MessageKind::audio);
    // For a message the sender recorded itself, deviceId names the device it went to.
    EXPECT_EQ(sender.messages().first().deviceId, receiver.identity()->id);
    EXPECT_EQ(sender.transfers().first().status, FileTransferStatus::completed);
    EXPECT_EQ(sender.transfers().first().securityMode, FileTransferSecurityMode::secure);

    // A failed delivery does not raise: the call returns normally and the failure is found in the
    // transfer record, which also keeps the note.
    await(sender.sendImage(deviceOf(garbled), image, u"caption"_s));
    EXPECT_EQ(sender.transfers().first().status, FileTransferStatus::failed);
    EXPECT_EQ(sender.transfers().first().imageNote, u"caption");
    EXPECT_EQ(sender.messages().size(), 1);

    // Gives the text of the StateError, or an empty string when the call went through. Other kinds
    // of exception are not caught and fail the test.
    const auto callError = [&]() -> QString {
        try {
            await(sender.sendLanCallFile(image));
        } catch (const StateError &error) {
            return error.text();
        }
        return {};
    };
    EXPECT_EQ(callError(), u"No LAN call is active.");
    // The session is active but names no device, so the check for a call passes now and the one
    // for a reachable device is reached.
    LanCallSession call;
    call.callId = u"call-1"_s;
    call.status = LanCallStatus::active;
    Probe::setActiveCall(sender, call);
    EXPECT_EQ(callError(), u"Call device is no longer reachable.");
}

// A receiver whose receive folder became a plain file: Accept cannot make
// the folder, so the offer stays to be answered and says why, while the
// sender waits; Save as into another folder takes the file, Reject declines
// it. With nobody to ask the transfer fails on the receiving side, and the
// sender is told it failed there, not that it was declined.
TEST_F(TransfersTest, AnOfferWhoseFolderCannotBeMadeIsAnsweredAgain)
{
    ControllerSide senderSide, receiverSide;
    const QString inbox = receiverSide.path(u"inbox"_s);
    TransferAppController &receiver = receiving(receiverSide, [&](AppSettings &settings) {
        settings.receiveDirectoryPath = inbox;
        settings.batchReceivePolicy = BatchReceivePolicy::askEach;
    });
    TransferAppController &sender = senderSide.started();
    // Done after the start on purpose: a receive folder that cannot be made during start-up would
    // fail the start itself, and no offer would get this far.
    ASSERT_TRUE(QDir(inbox).removeRecursively());
    writeFile(inbox, "a file where the folder was");
    const QString file = senderSide.path(u"offer.txt"_s);
    writeBytes(file, 12345, 'o');
    const QString unusable = u"The save folder cannot be used."_s;
    const QString elsewhere = receiverSide.path(u"elsewhere"_s);

    for (const bool saveElsewhere : {true, false}) {
        SCOPED_TRACE(saveElsewhere);
        QCoro::Task<void> send = sender.sendFile(deviceOf(receiver), file);
        const QString id = sender.transfers().first().id;
        ASSERT_TRUE(waitUntil(
            [&] { return hasStatus(receiver, id, FileTransferStatus::awaitingDecision); }));
        // Accepting with just the id uses the folder from the settings, which is now a plain file.
        receiver.acceptTransfer(id);
        ASSERT_TRUE(waitUntil([&] {
            const auto task = transferOf(receiver, id);
            return task && task->errorMessage == unusable;
        }));
        // The failed accept must leave both sides as they were, the receiver still asking and the
        // sender still waiting, so that a second answer is possible. Only the error message is
        // new.
        EXPECT_EQ(transferOf(receiver, id)->status, FileTransferStatus::awaitingDecision);
        EXPECT_EQ(transferOf(sender, id)->status, FileTransferStatus::waitingForReceiver);
        if (saveElsewhere) {
            // The second answer names another file name and folder. The folder does not exist yet
            // and is made for it.
            receiver.acceptTransfer(id, u"kept.txt"_s, elsewhere);
            await(std::move(send));
            EXPECT_EQ(transferOf(sender, id)->status, FileTransferStatus::completed);
            EXPECT_TRUE(
                waitUntil([&] { return hasStatus(receiver, id, FileTransferStatus::completed); }));
            EXPECT_EQ(sha256Of(elsewhere + u"/kept.txt"_s), sha256Of(file));
        } else {
            receiver.rejectTransfer(id);
            await(std::move(send));
            EXPECT_EQ(transferOf(sender, id)->status, FileTransferStatus::rejected);
            // A rejected offer leaves the receiver's list, while the sender keeps its record with
            // the status rejected.
            EXPECT_FALSE(transferOf(receiver, id));
        }
    }

    // Taken without asking (an image): failed here, told so on both sides.
    const QString image = senderSide.path(u"photo.png"_s);
    writeBytes(image, 2000, 'p');
    // An image from sendImage() is taken without a question even under the askEach policy, so
    // nobody can choose another folder.
    await(sender.sendImage(deviceOf(receiver), image, QString()));
    const FileTransferTask sent = sender.transfers().first();
    EXPECT_EQ(sent.status, FileTransferStatus::failed);
    // The failure at the receiver comes back as an HTTP 500, which gives the status failed. A
    // refusal would have given rejected.
    EXPECT_TRUE(sent.errorMessage && sent.errorMessage->contains(u"HTTP 500"_s))
        << sent.errorMessage.value_or(QString()).toStdString();
    ASSERT_TRUE(
        waitUntil([&] { return hasStatus(receiver, sent.id, FileTransferStatus::failed); }));
    EXPECT_EQ(transferOf(receiver, sent.id)->errorMessage, unusable);
}

// A receiver that asks: accepting lets the file in, rejecting ends the
// sender's record rejected and removes the offer from the receiver's list.
TEST_F(TransfersTest, TheReceiverAcceptsOrRejectsAnOffer)
{
    ControllerSide senderSide, receiverSide;
    TransferAppController &receiver = receiving(receiverSide, [](AppSettings &settings) {
        settings.batchReceivePolicy = BatchReceivePolicy::askEach;
    });
    TransferAppController &sender = senderSide.started();
    const QString file = senderSide.path(u"offer.txt"_s);
    writeBytes(file, 12345, 'o');

    for (const bool accept : {true, false}) {
        QCoro::Task<void> send = sender.sendFile(deviceOf(receiver), file);
        const QString id = sender.transfers().first().id;
        // The offer has to be on the receiver's list before it can be answered, as the answer is
        // given by the id both sides share.
        ASSERT_TRUE(waitUntil(
            [&] { return hasStatus(receiver, id, FileTransferStatus::awaitingDecision); }));
        if (accept)
            receiver.acceptTransfer(id);
        else
            receiver.rejectTransfer(id);
        // The send ends only after the receiver has answered, so awaiting it before accepting or
        // rejecting would leave the test waiting.
        await(std::move(send));
        EXPECT_EQ(transferOf(sender, id)->status,
                  accept ? FileTransferStatus::completed : FileTransferStatus::rejected);
        if (accept)
            EXPECT_TRUE(
                waitUntil([&] { return hasStatus(receiver, id, FileTransferStatus::completed); }));
        else
            EXPECT_FALSE(transferOf(receiver, id));
    }
}
