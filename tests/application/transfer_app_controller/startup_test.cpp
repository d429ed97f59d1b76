// Start-up of the controller: the named steps, their limits on a fake clock,
// the loading of settings and history, the receive folder and the prune.
#include "controller_fixture.h"

#include "support/http_fixture.h"
#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"

#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Probe = TransferAppControllerProbe;

// Turns an absent status into an empty string, so a test can compare or print it without
// unwrapping. A controller with no status then fails a comparison with a label like any other
// mismatch.
QString statusOf(const TransferAppController &controller)
{
    return controller.statusText().value_or(QString());
}

// Every field but the id, the name made from it and the status is fixed, so two calls with the
// same arguments give equal records. The history tests lean on this to compare a loaded record
// with a newly built one. The speed is not zero, so a test can see whether loading clears it.
FileTransferTask storedTransfer(const QString &id, FileTransferStatus status)
{
    FileTransferTask task;
    task.id = id;
    task.deviceId = u"peer"_s;
    task.deviceName = u"Peer"_s;
    task.fileName = id + u".bin"_s;
    task.totalBytes = 100;
    task.transferredBytes = 40;
    task.status = status;
    task.createdAt = QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC);
    task.speedBytesPerSecond = 500;
    return task;
}

IncomingMessage storedMessage(int number)
{
    IncomingMessage message;
    // Pads the number to two digits, so 1 gives m01 and 11 gives m11. The number is also the
    // minute of receivedAt and so has to stay between 0 and 59, or the time is invalid.
    message.id = u"m%1"_s.arg(number, 2, 10, QLatin1Char('0'));
    message.deviceId = u"peer"_s;
    message.deviceName = u"Peer"_s;
    message.content = u"text %1"_s.arg(number);
    message.receivedAt = QDateTime(QDate(2024, 4, 1), QTime(8, number), Qt::UTC);
    return message;
}

} // namespace

TEST(ControllerStartup, EndsListeningOnItsPortAndTheServiceAnswersPeers)
{
    ControllerSide side;
    TransferAppController &controller = side.started();
    // An absent port becomes 0 and fails the assertion below, which ends the test before the port
    // is put into texts and addresses.
    const int port = controller.localPort().value_or(0);
    ASSERT_GT(port, 0);
    EXPECT_EQ(statusOf(controller), u"Local network ready. Listening on port %1"_s.arg(port));
    EXPECT_FALSE(controller.isStarting());
    EXPECT_EQ(controller.localEndpoint(), fixtureHostAddress + u':' + QString::number(port));
    EXPECT_EQ(controller.identity()->instanceId, controller.runtimeInstanceId());
    // value(0) gives a default entry when no call was recorded, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(side.alerts->calls.value(0), u"initialize");

    // With -w curl prints the status code after the body, so a single comparison covers both. A
    // path the service does not know is enough to show that it is up and answering requests.
    const CurlResult answer =
        runCurl({u"-w"_s, u" %{http_code}"_s, u"http://127.0.0.1:%1/nope"_s.arg(port)});
    EXPECT_EQ(answer.out, R"({"error":"not_found"} 404)");
}

// Each step shows its label while it runs and gives up after 8 seconds of the
// clock with the time-out text; the held step finishing later changes nothing,
// and a later start runs the steps again.
TEST(ControllerStartup, EveryStepShowsItsLabelAndTimesOutAfterEightSeconds)
{
    struct Case
    {
        QString label;
        // A function and not a gate, because each case gets its own ControllerSide, which does not
        // exist yet when the table is built. The lambdas name Gate & as their return type; a
        // deduced one would be a copy, and enabling it would hold nothing.
        std::function<Gate &(ControllerSide &)> gate;
    };
    const QList<Case> cases{
        {u"Loading settings"_s,
         [](ControllerSide &s) -> Gate & { return s.settingsStore->loadGate; }},
        {u"Loading local history"_s,
         [](ControllerSide &s) -> Gate & { return s.historyStore->loadGate; }},
        {u"Preparing network access"_s, [](ControllerSide &s) -> Gate & { return s.networkGate; }},
        {u"Loading local identity"_s,
         [](ControllerSide &s) -> Gate & { return s.identityStore->loadGate; }},
        {u"Opening receive folder"_s,
         [](ControllerSide &s) -> Gate & { return s.receiveFolderGate; }},
    };
    for (const Case &step : cases) {
        SCOPED_TRACE(step.label.toStdString());
        ControllerSide side;
        Gate &gate = step.gate(side);
        // The gate is armed before the controller is made, so start() cannot get past this step.
        gate.enabled = true;
        TransferAppController &controller = side.make();
        // The task is kept and not awaited here: the step is held, and only the clock moved
        // further down ends it.
        auto first = controller.start();
        ASSERT_TRUE(waitUntil([&] { return statusOf(controller) == step.label; }));
        // A second start while the first runs returns at once.
        await(controller.start(), 1s);

        // 7999 ms and then 1 ms more pin the limit to exactly 8000 ms. The settle() in between
        // gives a time-out that fires too early the chance to show.
        side.clock->advance(7999ms);
        settle();
        EXPECT_TRUE(controller.isStarting());
        EXPECT_EQ(statusOf(controller), step.label);
        side.clock->advance(1ms);
        await(std::move(first));
        EXPECT_EQ(statusOf(controller),
                  u"Startup failed: TimeoutException after 0:00:08.000000: "_s + step.label);
        EXPECT_FALSE(controller.isStarting());
        EXPECT_FALSE(controller.isStarted());
        EXPECT_FALSE(controller.localPort());

        gate.open();
        settle();
        EXPECT_FALSE(controller.isStarted());
        // The identity has its own accessor, so a late result that was wrongly taken up would be
        // visible here even though the controller is not started.
        if (step.label == u"Loading local identity") {
            EXPECT_FALSE(controller.identity());
        }

        // The gate is open by now, so this start has to run through all the steps. It also shows
        // that the time-out left nothing behind that blocks a new start.
        await(controller.start());
        EXPECT_TRUE(controller.isStarted()) << statusOf(controller).toStdString();
    }
}

// The address step differs from the five steps above: running out of time does not fail the start,
// it goes on with the loopback address.
TEST(ControllerStartup, AnAddressThatDoesNotComeWithinTwoSecondsIsLoopback)
{
    ControllerSide side;
    side.addressGate.enabled = true;
    TransferAppController &controller = side.make();
    auto starting = controller.start();
    ASSERT_TRUE(waitUntil([&] { return statusOf(controller) == u"Resolving local address"; }));
    // Neither value is there while the address is still being looked up, so callers must cope with
    // both being absent during start-up.
    EXPECT_FALSE(controller.localPort());
    EXPECT_FALSE(controller.localEndpoint());
    side.clock->advance(2s);
    await(std::move(starting));
    ASSERT_TRUE(controller.isStarted());
    const QString loopback = u"127.0.0.1:"_s + QString::number(controller.localPort().value_or(0));
    EXPECT_EQ(controller.localEndpoint(), loopback);

    // The address coming late changes nothing (and frees the wait on it).
    side.addressGate.open();
    settle();
    EXPECT_EQ(controller.localEndpoint(), loopback);
}

TEST(ControllerStartup, ANetworkThatIsNotReadyStopsStartUpUntilTheNextRefresh)
{
    ControllerSide side;
    // The message given with the false flag becomes the status as it stands, without the "Startup
    // failed" prefix that a failing step gets.
    side.readiness = PlatformNetworkReadiness{false, u"Allow local network access."_s};
    TransferAppController &controller = side.make();
    await(controller.start());
    EXPECT_EQ(statusOf(controller), u"Allow local network access.");
    EXPECT_FALSE(controller.isStarted());
    EXPECT_FALSE(controller.localPort());

    // After this the test does not call start() again: refreshNearbyDevices() by itself has to
    // bring a controller that never started online.
    side.readiness.reset();
    await(controller.refreshNearbyDevices());
    EXPECT_TRUE(controller.isStarted());
}

// Discovery starts after the service without being waited for; its failure
// replaces the final status.
TEST(ControllerStartup, DiscoveryThatCannotStartIsReportedAfterTheServiceIsOnline)
{
    ControllerSide side;
    AppSettings settings = side.quietSettings();
    settings.lanDiscoveryEnabled = true;
    side.writeSettings(settings);
    // Not a multicast group: joining it fails.
    side.environment.mdnsChannels.multicastGroup = QHostAddress(u"127.0.0.1"_s);
    TransferAppController &controller = side.started();
    EXPECT_TRUE(controller.isStarted());
    // The failure comes in after started() has returned, so the status is polled. Only its
    // beginning is compared, because the rest depends on how the join failed.
    ASSERT_TRUE(waitUntil([&] {
        return statusOf(controller)
            .startsWith(
                u"Local service is online. Nearby discovery is unavailable: Could not join"_s);
    })) << statusOf(controller).toStdString();
}

TEST(ControllerStartup, AReceiveFolderThatCannotBeMadeFailsStartUp)
{
    ControllerSide side;
    // A plain file in the place of a parent folder makes the path impossible to create whatever
    // rights the test runs with.
    writeFile(side.path(u"taken"_s), "a file, not a folder");
    AppSettings settings = side.quietSettings();
    settings.receiveDirectoryPath = side.path(u"taken/inside"_s);
    side.writeSettings(settings);
    TransferAppController &controller = side.make();
    await(controller.start());
    EXPECT_TRUE(statusOf(controller).startsWith(u"Startup failed: "_s))
        << statusOf(controller).toStdString();
    EXPECT_FALSE(controller.isStarted());

    // The counterpart: three missing levels below an existing folder are all created, so a missing
    // parent alone is no reason to fail. A second side is used to start from a clean state.
    ControllerSide fresh;
    settings.receiveDirectoryPath = fresh.path(u"new/nested/folder"_s);
    fresh.writeSettings(settings);
    fresh.started();
    EXPECT_TRUE(QFileInfo(fresh.path(u"new/nested/folder"_s)).isDir());
}

TEST(ControllerStartup, HistoryLoadsUpToTheLimitAndInterruptedTransfersFail)
{
    ControllerSide side;
    AppSettings settings = side.quietSettings();
    // Twelve messages are stored against a limit of 10. The list is cut at its end, so m00 to m09
    // stay and m10 and m11 drop out; the order in the file decides, not the time in receivedAt.
    settings.historyLimit = 10;
    side.writeSettings(settings);
    QList<IncomingMessage> messages;
    for (int i = 0; i < 12; ++i)
        messages.append(storedMessage(i));
    await(side.historyStore->saveMessages(messages));
    await(side.historyStore->saveTransfers(
        {storedTransfer(u"moving"_s, FileTransferStatus::transferring),
         storedTransfer(u"waiting"_s, FileTransferStatus::awaitingDecision),
         storedTransfer(u"held"_s, FileTransferStatus::paused),
         storedTransfer(u"done"_s, FileTransferStatus::completed)}));

    TransferAppController &controller = side.started();
    ASSERT_EQ(controller.messages().size(), 10);
    EXPECT_EQ(controller.messages().first().id, u"m00");
    EXPECT_EQ(controller.messages().last().id, u"m09");
    const QList<FileTransferTask> &transfers = Probe::transfers(controller);
    ASSERT_EQ(transfers.size(), 4);
    // The transferring and the awaitingDecision record both depended on a connection that ended
    // with the earlier run, so they load as failed with a reason to show.
    for (const FileTransferTask &task : transfers.first(2)) {
        EXPECT_EQ(task.status, FileTransferStatus::failed);
        EXPECT_EQ(task.errorMessage, u"Transfer interrupted before the app closed.");
    }
    // A paused record keeps its status and can still be resumed, but the stored speed of 500 is
    // cleared, since nothing is moving.
    EXPECT_EQ(transfers[2].status, FileTransferStatus::paused);
    EXPECT_EQ(transfers[2].speedBytesPerSecond, 0);
    // An ended record must come back unchanged. The whole record is compared, so its speed of 500
    // has to survive too.
    EXPECT_EQ(transfers[3], storedTransfer(u"done"_s, FileTransferStatus::completed));
}

TEST(ControllerStartup, WithHistoryOffTheFilesAreEmptiedAndNothingIsShown)
{
    ControllerSide side;
    AppSettings settings = side.quietSettings();
    settings.saveHistory = false;
    side.writeSettings(settings);
    // Stored before the start, so there is something to empty; with no earlier history the check
    // on the messages file would prove little.
    await(side.historyStore->saveMessages({storedMessage(1)}));
    TransferAppController &controller = side.started();
    EXPECT_TRUE(controller.messages().isEmpty());
    // Each file has to exist and hold an empty array, including the transfers and groups files
    // that this test never wrote.
    for (const QString &file :
         {side.historyStore->messagesFile(), side.historyStore->transfersFile(),
          side.historyStore->groupsFile()})
        EXPECT_EQ(parseJson(readFile(file)), Json::array()) << file.toStdString();
}

// A history file that cannot be read stays as it is until the list it holds
// changes; the other files load.
TEST(ControllerStartup, AMalformedHistoryFileIsKeptAndTheOthersStillLoad)
{
    ControllerSide side;
    // The closing bracket is missing, so the text does not parse as a whole. It is compared byte
    // for byte after the start to show that loading did not rewrite it.
    writeFile(side.historyStore->messagesFile(), "[{\"id\": 7}");
    GroupConversation group;
    group.id = u"group-00000000000000aa"_s;
    group.name = u"Kept"_s;
    group.createdAt = group.updatedAt = QDateTime(QDate(2024, 4, 1), QTime(8, 0), Qt::UTC);
    await(side.historyStore->saveGroups({group}));

    TransferAppController &controller = side.started();
    EXPECT_TRUE(controller.messages().isEmpty());
    ASSERT_EQ(controller.groups().size(), 1);
    EXPECT_EQ(controller.groups().first().name, u"Kept");
    EXPECT_EQ(readFile(side.historyStore->messagesFile()), "[{\"id\": 7}");

    IncomingMessage incoming = storedMessage(1);
    // The first change to the list gives up the unreadable file: what is written afterwards holds
    // just this one message.
    Probe::rememberMessage(controller, incoming);
    await(controller.flushStores());
    EXPECT_EQ(parseJson(readFile(side.historyStore->messagesFile())).size(), 1u);
}

// The lists are written off the event loop; a controller that goes (the
// program quits) first writes every change it made, also a transfer change
// held back to save the list less often.
TEST(ControllerStartup, ChangesMadeJustBeforeTheControllerGoesAreOnDisk)
{
    ControllerSide side;
    TransferAppController &controller = side.started();
    Probe::rememberMessage(controller, storedMessage(1));
    Probe::rememberMessage(controller, storedMessage(2));
    Probe::rememberTransfer(controller, storedTransfer(u"t"_s, FileTransferStatus::transferring));
    FileTransferTask done = storedTransfer(u"t"_s, FileTransferStatus::completed);
    done.transferredBytes = done.totalBytes;
    Probe::rememberTransfer(controller, done);
    // Destroying the controller is the only thing that asks for the writes here; flushStores() is
    // left out on purpose, since the destructor has to do that work.
    side.controller.reset();

    // A separate store reads the folder again, so the result comes from the disk and not from a
    // list in memory. The message remembered last, m02, comes first.
    FileTransferHistoryStore reader(side.folder.path());
    const QList<IncomingMessage> messages = await(reader.loadMessages());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.first().id, u"m02");
    EXPECT_EQ(await(reader.loadTransfers()), QList<FileTransferTask>{done});
}

// Settings are read once, and an operation that needs them before start-up
// waits for that one read instead of working on (and saving) the defaults.
TEST(ControllerStartup, TrustBeforeStartUpWaitsForTheStoredSettings)
{
    ControllerSide side;
    AppSettings settings = side.quietSettings();
    // This address and the blocked id differ from the defaults. If trusting a device saved default
    // settings plus the new device, both would be gone from the file.
    settings.roomServerUrl = u"https://rooms.example"_s;
    settings.blockedDeviceIds = {u"blocked-one"_s};
    side.writeSettings(settings);
    side.settingsStore->loadGate.enabled = true;
    TransferAppController &controller = side.make();
    auto starting = controller.start();
    // Both tasks are pending while the gate holds the read. Opening it lets the one read serve
    // start-up and the trust operation.
    auto trusting = controller.trustDevice(
        announcedDevice(u"friend"_s, u"10.1.1.2"_s, 4000, u"key-friend"_s, side.clock->now()));
    side.settingsStore->loadGate.open();
    await(std::move(trusting));
    await(std::move(starting));
    // The qualified name calls the base class's load() directly, so the file is read without going
    // through an override in the fixture's store.
    const AppSettings stored = await(side.settingsStore->FileAppSettingsStore::load());
    EXPECT_EQ(stored.roomServerUrl, u"https://rooms.example");
    EXPECT_EQ(stored.blockedDeviceIds, QStringList{u"blocked-one"_s});
    ASSERT_EQ(stored.trustedDevices.size(), 1);
    EXPECT_EQ(stored.trustedDevices.first().id, u"friend");
}

// Devices only announcements keep are removed once quiet for more than 45
// seconds, at the next 5-second prune; the lasting record of a device the
// person knows (here: in a conversation) stays.
TEST(ControllerStartup, ThePruneRemovesQuietAnnouncedDevicesOnly)
{
    ControllerSide side;
    TransferAppController &controller = side.started();
    const QDateTime seen = side.clock->now();
    Probe::rememberDevice(controller,
                          announcedDevice(u"quiet"_s, u"10.1.1.2"_s, 4000, u"key-q"_s, seen));
    RemoteDevice lasting = announcedDevice(u"lasting"_s, u"10.1.1.3"_s, 4000, u"key-l"_s, seen);
    lasting.expiresWhenStale = false;
    Probe::rememberDevice(controller, lasting);
    // Seen first on a request, then announced: the record stays lasting.
    Probe::rememberDevice(controller,
                          announcedDevice(u"lasting"_s, u"10.1.1.3"_s, 4000, u"key-l"_s, seen));
    Probe::rememberMessage(controller, incoming(u"lasting"_s, u"hi"_s));
    ASSERT_EQ(controller.devices().size(), 2);

    // At exactly 45 seconds the age is not yet more than the limit and both devices stay. The next
    // prune, at 50 seconds, finds an age of 50 and removes the quiet one.
    side.clock->advance(45s);
    EXPECT_EQ(controller.devices().size(), 2);
    side.clock->advance(5s);
    ASSERT_EQ(controller.devices().size(), 1);
    EXPECT_EQ(controller.devices().first().id, u"lasting");
    EXPECT_FALSE(controller.devices().first().expiresWhenStale);
    // Removal takes the device out of the visible list only; the controller still knows it
    // afterwards.
    EXPECT_TRUE(Probe::knownDevices(controller).contains(u"quiet"_s));
}
