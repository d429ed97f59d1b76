// Two services over loopback with real files: a sender's FileSender against a
// receiving TransferReceiver, in both security modes and through pauses,
// cancels, refusals, PINs and a receiver restart.
#include "infrastructure/peer/transfer/file_sender.h"
#include "infrastructure/peer/transfer/file_transfer_errors.h"
#include "infrastructure/peer/transfer/transfer_resume_store.h"
#include "platform/crypto.h"
#include "platform/file_names.h"
#include "platform/lan_address.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"
#include "support/await.h"
#include "support/temp_folder.h"
#include "support/transfer_peers_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kib = 1024;

// Keeps chunks between 16 and 64 KiB, so files of a few hundred KiB need several and there is a
// point between chunks at which to pause or cancel. A file below 16 KiB fits a single chunk, which
// the one-chunk tests rely on. The short poll interval keeps waits for a paused receiver brief.
FileSendTuning smallChunks()
{
    FileSendTuning tuning;
    tuning.minChunkBytes = 16 * kib;
    tuning.maxChunkBytes = 64 * kib;
    tuning.resumePollInterval = std::chrono::milliseconds(20);
    return tuning;
}

// Holds one temporary folder with the source files and, below it, the receive folder, plus one
// identity for each side. Services are started by the tests themselves, because a second one on
// the same folder and identity plays the part of a restarted receiver.
class FileTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        receiveFolder = dir.filePath(u"received"_s);
        QDir().mkpath(receiveFolder);
        senderIdentity = DeviceIdentity::create(u"sender"_s);
        receiverIdentity = DeviceIdentity::create(u"receiver"_s);
    }

    TransferReceiveSettings
    settings(BatchReceivePolicy policy = BatchReceivePolicy::acceptAll) const
    {
        TransferReceiveSettings s;
        s.receiveDirectory = receiveFolder;
        s.batchPolicy = policy;
        return s;
    }

    // Each call gives a new service with the same receiver identity; what it knows of earlier
    // transfers can come only from the receive folder.
    std::unique_ptr<TransferReceiverService> startReceiver(TransferReceiveSettings s)
    {
        return std::make_unique<TransferReceiverService>(receiverIdentity, std::move(s));
    }

    // Writes random bytes, so a misplaced or repeated chunk changes the digest. The "source-"
    // prefix is part of the file's name and therefore shows up in the name the receiver saves
    // under.
    QString sourceFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(u"source-"_s + name);
        writeFile(path, secureRandomBytes(size));
        return path;
    }

    // Without a control of its own the transfer gets a new one that nobody pauses or cancels. A
    // callback passed in replaces the default recording, so `progress` stays untouched unless that
    // callback appends to it. The service is held by reference and must outlive the returned task.
    QCoro::Task<void> send(const TransferReceiverService &service, QString path, QString taskId,
                           FileSendOptions options = {},
                           std::shared_ptr<FileTransferControl> control = nullptr,
                           std::function<void(qint64)> onProgress = {})
    {
        return FileSender::sendFile(
            service.device(), control ? control : std::make_shared<FileTransferControl>(), path,
            std::nullopt, onProgress ? onProgress : [this](qint64 n) { progress.append(n); },
            senderIdentity, u"127.0.0.1:1"_s, taskId, options, smallChunks());
    }

    static QByteArray digestOf(const QString &path) { return crypto::sha256File(path); }

    QTemporaryDir dir;
    QString receiveFolder;
    DeviceIdentity senderIdentity;
    DeviceIdentity receiverIdentity;
    // Running totals of bytes as the sender reports them, not the size of each step. Tests that
    // send more than once clear it in between.
    QList<qint64> progress;
};

// Catches only E and what derives from it; an error of another type passes through and fails the
// test, so the caller checks the type as well as the text. A transfer that succeeds yields "no
// failure", which matches none of the expected texts.
template<typename E> QString failureOf(QCoro::Task<void> task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error.text();
    }
    return u"no failure"_s;
}

} // namespace

TEST_F(FileTransferTest, SecureAndFastLanFilesArriveWholeAcrossManyChunks)
{
    auto service = startReceiver(settings());
    for (const auto mode : {FileTransferSecurityMode::secure, FileTransferSecurityMode::fastLan}) {
        // Both modes share one service, so old updates are dropped; otherwise lastUpdate could
        // return the completed task of the mode before.
        service->updates.clear();
        progress.clear();
        const QString name = toWire(mode) + u".bin"_s;
        // That is 307207 bytes, not a multiple of the 16 KiB floor, so the odd 7 bytes have to
        // arrive too.
        const QString source = sourceFile(name, 300 * kib + 7);
        FileSendOptions options;
        options.securityMode = mode;
        await(send(*service, source, u"task-"_s + toWire(mode), options));

        const auto completed = service->lastUpdate(FileTransferStatus::completed);
        ASSERT_TRUE(completed);
        EXPECT_EQ(completed->securityMode, mode);
        EXPECT_EQ(digestOf(*completed->localPath), digestOf(source));
        EXPECT_EQ(QFileInfo(*completed->localPath).fileName(), u"source-"_s + name);
        EXPECT_EQ(progress.last(), 300 * kib + 7);
        // Chunks grew from the floor: more than one progress report.
        EXPECT_GT(progress.size(), 5);
    }
}

TEST_F(FileTransferTest, FolderItemsLandUnderTheirRootAndDuplicatesGetNumbers)
{
    auto service = startReceiver(settings());
    const QString source = sourceFile(u"notes.txt"_s, 1000);
    FileSendOptions options;
    options.itemKind = FileTransferItemKind::folder;
    options.rootName = u"Docs"_s;
    // Mixes both separators with "." and ".." parts. The ".." is dropped and does not cancel the
    // part before it: the result is a/b/c, where resolving it would give b/c.
    options.relativePath = u"a\\..\\b/./c"_s;
    await(send(*service, source, u"first"_s, options));
    // A different task id makes this a second file of the same name; offering "first" again would
    // be answered as already completed.
    await(send(*service, source, u"second"_s, options));

    // The sender already drops "." and ".." parts.
    const QDir folder(QDir(receiveFolder).filePath(u"Docs/a/b/c"_s));
    EXPECT_EQ(readFile(folder.filePath(u"source-notes.txt"_s)), readFile(source));
    EXPECT_EQ(readFile(folder.filePath(u"source-notes (1).txt"_s)), readFile(source));
}

TEST_F(FileTransferTest, EmptyFileCompletesWithoutChunks)
{
    auto service = startReceiver(settings());
    const QString source = sourceFile(u"empty.dat"_s, 0);
    await(send(*service, source, u"empty"_s));
    const auto completed = service->lastUpdate(FileTransferStatus::completed);
    ASSERT_TRUE(completed);
    // There are no bytes to write, yet the file itself must still be created at its final path.
    EXPECT_TRUE(QFile::exists(*completed->localPath));
    EXPECT_EQ(QFileInfo(*completed->localPath).size(), 0);
}

TEST_F(FileTransferTest, SenderPauseHoldsTheUploadUntilResume)
{
    auto service = startReceiver(settings());
    const QString source = sourceFile(u"paused.bin"_s, 200 * kib);
    auto control = std::make_shared<FileTransferControl>();
    bool done = false;
    qint64 atPause = -1;
    auto onProgress = [&](qint64 n) {
        progress.append(n);
        // Skips a report of 0 bytes and fires once only, so the pause comes when some bytes, but
        // not the whole file, have gone out.
        if (atPause < 0 && n > 0) {
            atPause = n;
            control->pause();
        }
    };
    // The coroutine reaches its captures through this closure, so the lambda must be a named
    // object that outlives the transfer; calling a temporary one would leave them dangling at the
    // first suspension.
    auto task = [&]() -> QCoro::Task<void> {
        co_await send(*service, source, u"pause-me"_s, {}, control, onProgress);
        done = true;
    };
    auto running = task();
    ASSERT_TRUE(waitUntil([&] { return atPause > 0; }));
    // Let the loop turn over many times: nothing moves while paused.
    const auto updatesAtPause = service->updates.size();
    // This waits 100 ms of real time, while the stall further down is measured on the service's
    // own clock, which moves only when the test advances it.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(done);
    EXPECT_EQ(progress.last(), atPause);
    EXPECT_EQ(service->updates.size(), updatesAtPause);

    // The receiver is never told of the pause: once no byte has come for a
    // few seconds it shows the upload paused, and running again with the
    // first bytes after the resume.
    service->clock->advance(TransferReceiver::stalledUploadDelay - std::chrono::seconds(1));
    EXPECT_EQ(service->updates.size(), updatesAtPause);
    service->clock->advance(std::chrono::seconds(1));
    ASSERT_EQ(service->updates.size(), updatesAtPause + 1);
    const FileTransferTask stalled = service->updates.last();
    EXPECT_EQ(stalled.status, FileTransferStatus::paused);
    EXPECT_EQ(stalled.speedBytesPerSecond, 0);
    EXPECT_EQ(stalled.transferredBytes, atPause);
    service->clock->advance(TransferReceiver::stalledUploadDelay * 2);
    EXPECT_EQ(service->updates.size(), updatesAtPause + 1) << "shown once";

    control->resume();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The stalled update sits at index updatesAtPause, so the one after it is the first since the
    // resume.
    EXPECT_EQ(service->updates.at(updatesAtPause + 1).status, FileTransferStatus::transferring);
    EXPECT_EQ(digestOf(*service->lastUpdate(FileTransferStatus::completed)->localPath),
              digestOf(source));
}

TEST_F(FileTransferTest, ReceiverPauseThenCancelEndsTheSenderAndRefusesTheTaskForGood)
{
    auto service = startReceiver(settings());
    const QString source = sourceFile(u"cancelled.bin"_s, 200 * kib);
    std::optional<QString> failure;
    bool pausedByReceiver = false;
    auto onProgress = [&](qint64 n) {
        if (!pausedByReceiver && n > 0) {
            pausedByReceiver = true;
            // The callback is a plain function and cannot await, so the pause runs as a task of
            // its own while the sender carries on; the test then waits for the paused update
            // instead of assuming it has happened.
            spawn(service->receiver->pauseTransfer(u"cancel-me"_s));
        }
    };
    // The error is caught inside the coroutine and kept in `failure`, so the test can wait for it
    // with waitUntil while it works on the receiver.
    auto task = [&]() -> QCoro::Task<void> {
        try {
            co_await send(*service, source, u"cancel-me"_s, {}, nullptr, onProgress);
        } catch (const VantrelError &error) {
            failure = error.text();
        }
    };
    auto running = task();
    ASSERT_TRUE(
        waitUntil([&] { return service->lastUpdate(FileTransferStatus::paused).has_value(); }));
    // Cancelling must also work from the paused state, and the sender, which is waiting for the
    // receiver to go on, has to learn of it by itself.
    EXPECT_TRUE(await(service->receiver->cancelTransfer(u"cancel-me"_s)));
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, u"The transfer was cancelled."_s);
    const auto cancelled = service->lastUpdate(FileTransferStatus::cancelled);
    ASSERT_TRUE(cancelled);
    // A cancel on the receiving side removes the partial file. A cancel by the sender keeps it, as
    // the restart test below depends on.
    EXPECT_FALSE(QFile::exists(*cancelled->localPath));

    // The same task offered again is refused, and a cancel from the sender
    // of a cancelled task still succeeds.
    EXPECT_TRUE(failureOf<TransferHttpError>(send(*service, source, u"cancel-me"_s))
                    .startsWith(u"Transfer offer failed with HTTP 410: "_s));
    await(FileSender::cancelFileTransfer(service->device(), u"cancel-me"_s));
    // A task id the receiver has never seen is no error either; await would rethrow one and fail
    // the test.
    await(FileSender::cancelFileTransfer(service->device(), u"never-heard-of"_s));
}

// The sender reads and seals the next chunk ahead; a receiver pause in
// between sends it back to the receiver's length, and the file still ends
// whole (checked by the receiver's running digest and here).
TEST_F(FileTransferTest, ReceiverPauseAndResumeMidTransferEndsWhole)
{
    auto service = startReceiver(settings());
    const QString source = sourceFile(u"resumed.bin"_s, 400 * kib + 3);
    bool paused = false;
    auto onProgress = [&](qint64 n) {
        progress.append(n);
        // Waits for 100 KiB of the 400, so the pause falls in the middle of the file with chunks
        // both behind and ahead of it.
        if (!paused && n >= 100 * kib) {
            paused = true;
            spawn(service->receiver->pauseTransfer(u"pause-resume"_s));
        }
    };
    bool done = false;
    auto task = [&]() -> QCoro::Task<void> {
        co_await send(*service, source, u"pause-resume"_s, {}, nullptr, onProgress);
        done = true;
    };
    auto running = task();
    // The resume must not overtake the pause, which was only spawned, so the paused update is
    // awaited first.
    ASSERT_TRUE(
        waitUntil([&] { return service->lastUpdate(FileTransferStatus::paused).has_value(); }));
    EXPECT_TRUE(await(service->receiver->resumeTransfer(u"pause-resume"_s)));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // No chunk was refused on the way (a retry would hide a wrong one).
    EXPECT_FALSE(service->lastUpdate(FileTransferStatus::failed).has_value());
    const auto completed = service->lastUpdate(FileTransferStatus::completed);
    ASSERT_TRUE(completed);
    EXPECT_EQ(digestOf(*completed->localPath), digestOf(source));
}

TEST_F(FileTransferTest, SenderCancelWhilePausedEndsAtOnce)
{
    auto service = startReceiver(settings());
    auto control = std::make_shared<FileTransferControl>();
    // Paused before the transfer starts, so the sender is held right away and the cancel has to
    // wake it; if it did not, waitUntil would run out and `failure` would stay empty.
    control->pause();
    std::optional<QString> failure;
    auto task = [&]() -> QCoro::Task<void> {
        try {
            co_await send(*service, sourceFile(u"x.bin"_s, 10), u"x"_s, {}, control);
        } catch (const FileTransferCancelledError &error) {
            failure = error.text();
        }
    };
    auto running = task();
    control->cancel();
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }));
    // The receiver has nothing to show for this task, so the pause took hold before an offer could
    // be recorded there.
    EXPECT_TRUE(service->updates.isEmpty());
}

TEST_F(FileTransferTest, UserDecisionRejectionTimeOutAndRememberedBatch)
{
    auto service = startReceiver(settings(BatchReceivePolicy::askOnce));
    // Short enough for the unanswered fourth item to run into it, while the handlers answer the
    // others from within the update signal.
    service->receiver->setDecisionTimeout(std::chrono::milliseconds(200));
    const QString source = sourceFile(u"report.pdf"_s, 500);
    FileSendOptions batch;
    batch.batchId = u"batch-1"_s;
    // The remembered answer covers as many items as the batch announces. With 3, the rejection of
    // b1 also settles b2 and b3, and b4 is asked about again although it carries the same batch
    // id.
    batch.batchSize = 3;

    // The user rejects the first item of a batch...
    QObject::connect(service->receiver.get(), &TransferReceiver::transferUpdated,
                     service->receiver.get(), [&](const FileTransferTask &task) {
                         if (task.status == FileTransferStatus::awaitingDecision &&
                             task.id == u"b1")
                             service->receiver->rejectTransfer(task.id);
                     });
    EXPECT_EQ(failureOf<FileTransferRejectedError>(send(*service, source, u"b1"_s, batch)),
              u"The receiver rejected the file."_s);
    // ...which answers the next two at once, media included, without asking.
    const QString photo = sourceFile(u"photo.jpg"_s, 100);
    // Marks where the updates of b2 and b3 begin, so the earlier question about b1 is left out of
    // the check below.
    const auto asked = service->updates.size();
    EXPECT_EQ(failureOf<FileTransferRejectedError>(send(*service, photo, u"b2"_s, batch)),
              u"The receiver rejected the file."_s);
    EXPECT_EQ(failureOf<FileTransferRejectedError>(send(*service, source, u"b3"_s, batch)),
              u"The receiver rejected the file."_s);
    EXPECT_FALSE(std::any_of(service->updates.begin() + asked, service->updates.end(),
                             [](const FileTransferTask &t) {
                                 return t.status == FileTransferStatus::awaitingDecision;
                             }));

    // Nobody answers the fourth: the time-out rejects it.
    EXPECT_EQ(failureOf<FileTransferRejectedError>(send(*service, source, u"b4"_s, batch)),
              u"The receiver rejected the file."_s);
    // The latest question belongs to b4, which shows that it was put to the user and rejected for
    // want of an answer, not by the remembered one.
    EXPECT_TRUE(service->lastUpdate(FileTransferStatus::awaitingDecision)->id == u"b4");

    // An accepted one lands under the name and in the folder the user chose.
    QObject::connect(service->receiver.get(), &TransferReceiver::transferUpdated,
                     service->receiver.get(), [&](const FileTransferTask &task) {
                         // The accepted name "../renamed.pdf" keeps only its last part, so the
                         // file stays inside the chosen folder. That folder does not exist yet;
                         // the receiver has to make it.
                         if (task.status == FileTransferStatus::awaitingDecision &&
                             task.id == u"single")
                             service->receiver->acceptTransfer(task.id, u"../renamed.pdf"_s,
                                                               dir.filePath(u"chosen"_s));
                     });
    // Sent without batch options, so no remembered answer applies and the user is asked.
    await(send(*service, source, u"single"_s));
    EXPECT_EQ(readFile(dir.filePath(u"chosen/renamed.pdf"_s)), readFile(source));
}

// An acceptance whose folder cannot be made (a plain file stands where the
// receive folder was) is asked about again with the reason on the task; when
// nobody answers then, the transfer fails here and the sender hears that it
// failed on this side (500), never that it was declined. An offer accepted
// without asking fails the same way at once.
TEST_F(FileTransferTest, AnAcceptanceWhoseFolderCannotBeMadeFailsHereNotAsADecline)
{
    ASSERT_TRUE(QDir(receiveFolder).removeRecursively());
    writeFile(receiveFolder, "a file where the folder was");
    const QString unusable = QString::fromUtf16(TransferReceiver::unusableSaveFolder);
    const QString source = sourceFile(u"report.pdf"_s, 500);
    for (const auto policy : {BatchReceivePolicy::askEach, BatchReceivePolicy::acceptAll}) {
        auto service = startReceiver(settings(policy));
        // Under askEach the second question goes unanswered on purpose, and the send ends only
        // when this time-out does.
        service->receiver->setDecisionTimeout(std::chrono::milliseconds(300));
        QObject::connect(service->receiver.get(), &TransferReceiver::transferUpdated,
                         service->receiver.get(), [&](const FileTransferTask &task) {
                             // Accepts only while the task carries no error. Accepting the
                             // repeated question too would fail on the same folder again, and the
                             // test is about what happens when nobody answers it.
                             if (task.status == FileTransferStatus::awaitingDecision &&
                                 !task.errorMessage)
                                 service->receiver->acceptTransfer(task.id);
                         });
        const QString failure = failureOf<TransferHttpError>(send(*service, source, u"f"_s));
        EXPECT_TRUE(failure.contains(u"HTTP 500"_s)) << failure.toStdString();
        const auto failed = service->lastUpdate(FileTransferStatus::failed);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->errorMessage, unusable);
        // A rejected status on this side would go with a decline to the sender, which is what must
        // not happen here.
        EXPECT_FALSE(service->lastUpdate(FileTransferStatus::rejected));
        const auto asked = service->lastUpdate(FileTransferStatus::awaitingDecision);
        if (policy == BatchReceivePolicy::askEach) {
            ASSERT_TRUE(asked);
            EXPECT_EQ(asked->errorMessage, unusable) << "asked again, saying why";
        } else {
            // With acceptAll nobody is asked, neither before nor after the folder fails, so there
            // is no awaitingDecision update at all.
            EXPECT_FALSE(asked);
        }
    }
}

TEST_F(FileTransferTest, ReceivePinIsDemandedCheckedAndLocked)
{
    auto s = settings(BatchReceivePolicy::acceptAll);
    s.pinSalt = newPinSalt();
    // The settings hold the salt and the salted digest rather than the PIN, so the digest has to
    // be made with the very salt stored beside it.
    s.pinHash = pinDigest(u"4711"_s, s.pinSalt);
    s.requirePinForUntrustedDevices = true;
    auto service = startReceiver(s);
    const QString source = sourceFile(u"secret.txt"_s, 64);
    const auto withPin = [](const QString &pin) {
        FileSendOptions options;
        options.receivePin = pin;
        return options;
    };
    // Sending no PIN has its own answer, different from sending a wrong one, so a sender can tell
    // when to ask for it.
    EXPECT_EQ(failureOf<FileTransferReceivePinError>(send(*service, source, u"p"_s)),
              u"The receiver requires a PIN."_s);
    EXPECT_EQ(
        failureOf<FileTransferReceivePinError>(send(*service, source, u"p"_s, withPin(u"0000"_s))),
        u"The receiver PIN was incorrect."_s);
    // A right PIN before the lock clears the count.
    await(send(*service, source, u"p"_s, withPin(u" 4711 "_s)));
    // Four wrong PINs are merely incorrect and the fifth locks. Had the "0000" above still
    // counted, the fourth one here would be the fifth in all and this loop would already see the
    // lock.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            failureOf<FileTransferReceivePinError>(send(*service, source, u"q"_s, withPin(u"1"_s))),
            u"The receiver PIN was incorrect."_s);
    EXPECT_EQ(
        failureOf<FileTransferReceivePinError>(send(*service, source, u"q"_s, withPin(u"1"_s))),
        u"The receiver locked PIN attempts for this device."_s);
    // Once locked, the right PIN is refused like a wrong one.
    EXPECT_EQ(
        failureOf<FileTransferReceivePinError>(send(*service, source, u"q"_s, withPin(u"4711"_s))),
        u"The receiver locked PIN attempts for this device."_s);
    // Media by their name skip the PIN.
    await(send(*service, sourceFile(u"song.mp3"_s, 64), u"m"_s));
}

TEST_F(FileTransferTest, ARestartedReceiverResumesWhereTheFileEnds)
{
    const QString source = sourceFile(u"big.bin"_s, 256 * kib);
    // Doubles as a flag: 0 means not cancelled yet, and afterwards it holds the length at which
    // the sender stopped.
    qint64 partial = 0;
    {
        // The first service lives only in this block, so it is gone before the second one starts
        // on the same folder.
        auto service = startReceiver(settings());
        auto control = std::make_shared<FileTransferControl>();
        auto onProgress = [&](qint64 n) {
            if (n >= 64 * kib && partial == 0) {
                partial = n;
                control->cancel();
            }
        };
        EXPECT_EQ(failureOf<FileTransferCancelledError>(
                      send(*service, source, u"resume-me"_s, {}, control, onProgress)),
                  u"The transfer was cancelled."_s);
    }
    ASSERT_GT(partial, 0);
    auto service = startReceiver(settings());
    // The first run had its own callback, so `progress` is still empty here and its first entry is
    // what the new receiver reported: the length already on disk, not 0.
    await(send(*service, source, u"resume-me"_s));
    // The new service told the sender where the file ended, and went on from there.
    EXPECT_EQ(progress.first(), partial);
    EXPECT_EQ(service->updates.first().status, FileTransferStatus::transferring);
    EXPECT_EQ(service->updates.first().transferredBytes, partial);
    const auto completed = service->lastUpdate(FileTransferStatus::completed);
    ASSERT_TRUE(completed);
    EXPECT_EQ(digestOf(*completed->localPath), digestOf(source));
    // The record kept for resuming is removed once the file is complete.
    EXPECT_FALSE(QFile::exists(
        TransferResumeStore([&] { return receiveFolder; }).acceptedRecordFile(u"resume-me"_s)));
}

// A file that goes as one chunk is hashed and sealed before its offer is
// answered; a receiver that already holds part of it gets only the rest.
TEST_F(FileTransferTest, OneChunkFilesArriveWholeAndResumeWhereTheReceiverStands)
{
    auto service = startReceiver(settings());
    for (const auto mode : {FileTransferSecurityMode::secure, FileTransferSecurityMode::fastLan}) {
        SCOPED_TRACE(toWire(mode).toStdString());
        progress.clear();
        // At 10243 bytes the file is below the 16 KiB floor of smallChunks, so the ordinary send
        // takes it in one chunk.
        const QString source = sourceFile(toWire(mode) + u".one"_s, 10 * kib + 3);
        FileSendOptions options;
        options.securityMode = mode;
        const QString taskId = u"one-"_s + toWire(mode);

        // A first run in smaller chunks is cancelled after its first one.
        FileSendTuning firstRun = smallChunks();
        // Lowers the floor to 4 KiB so that the same file needs several chunks and can be stopped
        // between them.
        firstRun.minChunkBytes = 4 * kib;
        auto control = std::make_shared<FileTransferControl>();
        const auto cancelAtFirstChunk = [&](qint64 n) {
            if (n > 0)
                control->cancel();
        };
        // Calls sendFile directly because the send helper always uses smallChunks. The task id has
        // to be the same as in the second run, or the receiver would take it for a new file.
        EXPECT_THROW(await(FileSender::sendFile(service->device(), control, source, std::nullopt,
                                                cancelAtFirstChunk, senderIdentity,
                                                u"127.0.0.1:1"_s, taskId, options, firstRun)),
                     FileTransferCancelledError);

        // Now the whole file fits one chunk: only what is missing goes.
        await(send(*service, source, taskId, options));
        ASSERT_FALSE(progress.isEmpty());
        // The receiver holds exactly the first 4 KiB chunk, and the second run starts counting
        // from there.
        EXPECT_EQ(progress.first(), 4 * kib);
        EXPECT_EQ(progress.last(), 10 * kib + 3);
        const auto completed = service->lastUpdate(FileTransferStatus::completed);
        ASSERT_TRUE(completed);
        EXPECT_EQ(digestOf(*completed->localPath), digestOf(source));

        // And a fresh one-chunk file goes whole at once.
        progress.clear();
        const QString fresh = sourceFile(toWire(mode) + u".fresh"_s, 12 * kib);
        await(send(*service, fresh, taskId + u"-fresh"_s, options));
        // Two reports only: the start at 0 and the end at 12288 bytes, with no step between.
        EXPECT_EQ(progress, (QList<qint64>{0, 12 * kib}));
        const auto freshCompleted = service->lastUpdate(FileTransferStatus::completed);
        ASSERT_TRUE(freshCompleted);
        EXPECT_EQ(digestOf(*freshCompleted->localPath), digestOf(fresh));
    }
}

// The next file of a folder is prepared while the current one is on the
// wire; its send must still carry the file as it is when its turn comes.
TEST_F(FileTransferTest, AFilePreparedAheadIsSentAsItIsWhenItsTurnComes)
{
    auto service = startReceiver(settings());
    const QString unchanged = sourceFile(u"unchanged.bin"_s, 12 * kib);
    const QString longer = sourceFile(u"longer.bin"_s, 12 * kib);
    const QString rewritten = sourceFile(u"rewritten.bin"_s, 12 * kib);
    const std::pair<QString, QString> files[] = {
        {unchanged, u"ahead-unchanged"_s},
        {longer, u"ahead-longer"_s},
        {rewritten, u"ahead-rewritten"_s},
    };
    // Uses the same identity, mode and tuning as the sends below, and 12 KiB files that fit one
    // chunk, so what is prepared here is fit for use if the file has not changed.
    for (const auto &[path, taskId] : files)
        FileSender::prepareAhead(service->device(), senderIdentity, path, taskId,
                                 FileTransferSecurityMode::secure, smallChunks());
    // This change shows in the length, 13 KiB instead of 12. The next file keeps its 12 KiB and
    // differs only in content and modification time.
    writeFile(longer, secureRandomBytes(13 * kib));
    writeFile(rewritten, secureRandomBytes(12 * kib));
    QFile touched(rewritten);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The rewrite may fall so close to the first write that the time stamp does not differ, so it
    // is moved 5 seconds ahead. ReadWrite opens the file without truncating it, which keeps the
    // new content.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
    touched.close();
    for (const auto &[path, taskId] : files) {
        await(send(*service, path, taskId));
        const auto completed = service->lastUpdate(FileTransferStatus::completed);
        ASSERT_TRUE(completed) << taskId.toStdString();
        // Confirms that the completed update belongs to this file and is not left over from the
        // one before.
        EXPECT_EQ(completed->id, taskId);
        EXPECT_EQ(digestOf(*completed->localPath), digestOf(path)) << taskId.toStdString();
    }
}

// The completion's answer can be lost when the receiver dies right after
// completing: the sender offers the task again, to the same service or a
// restarted one, and must learn it is done instead of sending a second copy.
TEST_F(FileTransferTest, AnOfferOfACompletedTaskIsAnsweredCompletedAndLandsOnce)
{
    const QString source = sourceFile(u"once.bin"_s, 40 * kib + 1);
    {
        auto service = startReceiver(settings());
        await(send(*service, source, u"once"_s));
        progress.clear();
        await(send(*service, source, u"once"_s));
        // One report with the full 40961 bytes: the sender learns at the offer that the file is
        // complete and sends nothing.
        EXPECT_EQ(progress, QList<qint64>{40 * kib + 1});
    }
    // This service never saw the transfer, so it can know of the completion only from what was
    // left in the receive folder.
    auto restarted = startReceiver(settings());
    progress.clear();
    await(send(*restarted, source, u"once"_s));
    EXPECT_EQ(progress, QList<qint64>{40 * kib + 1});
    const QStringList files = QDir(receiveFolder).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{u"source-once.bin"_s});
    EXPECT_EQ(digestOf(QDir(receiveFolder).filePath(files.first())), digestOf(source));

    // A file changed since then is another file: it is taken as new.
    writeFile(QDir(receiveFolder).filePath(files.first()), secureRandomBytes(40 * kib + 1));
    // The new content has the same 40961 bytes, so the length alone does not make it count as the
    // completed file. The changed file is not overwritten; the new copy lands beside it.
    await(send(*restarted, source, u"once"_s));
    EXPECT_EQ(QDir(receiveFolder).entryList(QDir::Files).size(), 2);
}

TEST_F(FileTransferTest, FastLanRulesFollowTheAddress)
{
    const struct
    {
        QString host;
        bool privateLan;
    } cases[] = {
        {u"192.168.1.20"_s, true},
        {u"10.0.0.1"_s, true},
        {u"172.16.0.1"_s, true},
        {u"172.31.9.9"_s, true},
        {u"172.32.0.1"_s, false},
        {u"203.0.113.5"_s, false},
        {u"printer.local"_s, true},
        {u"localhost"_s, true},
        {u"::1"_s, true},
        {u"fe80::1"_s, true},
        {u"2001:db8::1"_s, false},
        {u"example.com"_s, false},
        // A URL's host keeps an IPv6 address in brackets; a mapped IPv4 address counts as IPv4.
        {u"[fe80::1]"_s, true},
        {u"[::1]"_s, true},
        {u"[2001:db8::1]"_s, false},
        {u"::ffff:192.168.1.20"_s, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPrivateLanHost(c.host), c.privateLan) << c.host.toStdString();
    RemoteDevice device;
    device.host = u"192.168.1.20"_s;
    EXPECT_TRUE(FileSender::canUseFastLanTransfer(device));
    // The address is still private; the https scheme alone rules out the fast mode.
    device.scheme = u"https"_s;
    EXPECT_FALSE(FileSender::canUseFastLanTransfer(device));
    // Backslashes count as separators, and empty, "." and ".." parts are dropped, which leaves a
    // and b. With nothing left, as in the next line, the result is an empty path and not an error.
    EXPECT_EQ(file_names::offeredRelativePath(u"\\a\\\\.\\..\\b"_s), u"a/b"_s);
    EXPECT_EQ(file_names::offeredRelativePath(u"./.."_s), u""_s);
}
