// A receiving service killed with SIGKILL at a random moment of a transfer
// and started again on the same folders: the sender resumes from what the
// new service reports, and the file that lands is the sender's, byte for
// byte. Acknowledged chunks whose writes were still pending must never be
// counted as received.
#include "infrastructure/peer/transfer/file_sender.h"
#include "platform/crypto.h"
#include "platform/file_system.h"
#include "platform/secure_random.h"
#include "support/await.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <signal.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString receiverTool = QStringLiteral(VANTREL_TRANSFER_RECEIVER_PEER);

class ReceiverProcess
{
public:
    ReceiverProcess(const QString &folder, const QString &identityFile)
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(receiverTool, {u"--folder"_s, folder, u"--identity"_s, identityFile});
        while (!_process.canReadLine() && _process.waitForReadyRead(15000)) {
        }
        const auto ready = QRegularExpression(u"^ready port=(\\d+) key=(\\S+)$"_s)
                               .match(QString::fromUtf8(_process.readLine().trimmed()));
        if (ready.hasMatch()) {
            device.id = u"receiver"_s;
            device.name = device.id;
            device.host = u"127.0.0.1"_s;
            device.port = quint16(ready.captured(1).toUInt());
            device.publicKey = ready.captured(2);
            device.version = 2;
        }
    }
    ~ReceiverProcess()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.closeWriteChannel();
            if (!_process.waitForFinished(10000))
                _process.kill();
            _process.waitForFinished(10000);
        }
    }

    bool isReady() const { return device.port != 0; }
    void killHard() { ::kill(pid_t(_process.processId()), SIGKILL); }
    bool waitUntilGone()
    {
        return _process.state() == QProcess::NotRunning || _process.waitForFinished(10000);
    }

    RemoteDevice device;

private:
    QProcess _process;
};

// Many chunks, each small enough that a kill lands in every phase of one:
// on the wire, being opened, answered with its write still pending.
FileSendTuning crashTuning()
{
    FileSendTuning tuning;
    tuning.minChunkBytes = 128 * 1024;
    tuning.maxChunkBytes = 512 * 1024;
    tuning.stepTimeout = 10s;
    tuning.resumePollInterval = 20ms;
    tuning.firstCompletionRetryDelay = 20ms;
    tuning.secondCompletionRetryDelay = 20ms;
    return tuning;
}

QString onlyReceivedFile(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        files.append(it.next());
    return files.size() == 1 ? files.first() : QString();
}

} // namespace

// Sends `size` bytes `rounds` times, killing the receiver somewhere in each
// send, then sends again to a new receiver on the same folder: exactly one
// file lands, the sender's, byte for byte.
static void killReceiversAndResume(qint64 size, int rounds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(u"source.bin"_s);
    writeFile(source, secureRandomBytes(size));
    const QByteArray expected = crypto::sha256File(source);
    const DeviceIdentity sender = DeviceIdentity::create(u"sender"_s);
    QRandomGenerator random(QRandomGenerator::global()->generate());

    for (int round = 0; round < rounds; ++round) {
        const QString folder = dir.filePath(u"received-%1"_s.arg(round));
        QDir().mkpath(folder);
        const QString identity = dir.filePath(u"identity-%1.json"_s.arg(round));
        const QString taskId = u"crash-%1"_s.arg(round);
        // Somewhere between the first chunk and the last few, plus up to a
        // few milliseconds so the kill also falls between the answer and
        // the next chunk.
        const qint64 killAt = qint64(random.bounded(size * 7 / 10));
        const int delayMs = random.bounded(4);
        SCOPED_TRACE("round " + std::to_string(round) + " kill at " + std::to_string(killAt) +
                     " + " + std::to_string(delayMs) + " ms");

        {
            ReceiverProcess first(folder, identity);
            ASSERT_TRUE(first.isReady());
            bool killed = false;
            QTimer kill;
            kill.setSingleShot(true);
            QObject::connect(&kill, &QTimer::timeout, [&first] { first.killHard(); });
            const auto onProgress = [&](qint64 received) {
                if (killed || received < killAt)
                    return;
                killed = true;
                kill.start(delayMs);
            };
            bool finished = false;
            try {
                await(FileSender::sendFile(first.device, std::make_shared<FileTransferControl>(),
                                           source, std::nullopt, onProgress, sender, QString(),
                                           taskId, {}, crashTuning()),
                      60s);
                finished = true;
            } catch (const std::exception &) {
                // The receiver died under the sender: expected.
            }
            ASSERT_TRUE(killed);
            // On a busy machine the rest of the file can go through before
            // the kill lands: then there is nothing to resume.
            if (kill.isActive()) {
                kill.stop();
                first.killHard();
            }
            ASSERT_TRUE(first.waitUntilGone());
            if (finished) {
                const QString received = onlyReceivedFile(folder);
                ASSERT_FALSE(received.isEmpty());
                EXPECT_EQ(crypto::sha256File(received), expected);
                continue;
            }
        }

        ReceiverProcess second(folder, identity);
        ASSERT_TRUE(second.isReady());
        qint64 resumedFrom = -1;
        const auto onProgress = [&](qint64 received) {
            if (resumedFrom < 0)
                resumedFrom = received;
        };
        await(FileSender::sendFile(second.device, std::make_shared<FileTransferControl>(), source,
                                   std::nullopt, onProgress, sender, QString(), taskId, {},
                                   crashTuning()),
              60s);
        const QString received = onlyReceivedFile(folder);
        ASSERT_FALSE(received.isEmpty());
        EXPECT_EQ(crypto::sha256File(received), expected);
        // What the new service reported was on disk: never past the file.
        EXPECT_GE(resumedFrom, 0);
        EXPECT_LE(resumedFrom, size);
    }
}

TEST(TransferCrash, AReceiverKilledAtAnyMomentLosesNoAcknowledgedByte)
{
    killReceiversAndResume(6 * 1024 * 1024 + 321, 5);
}

// A file of one chunk: the kill lands while it is offered, uploaded or
// completed, and the new receiver neither loses it nor keeps two copies.
TEST(TransferCrash, AOneChunkFileSurvivesAKilledReceiverOnce)
{
    killReceiversAndResume(100 * 1024 + 5, 4);
}
