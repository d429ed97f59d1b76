// Settings, profile and identity changes while the controller runs: what is
// saved, what survives a restart, what reaches the running services, and the
// discovery switches.
#include "controller_fixture.h"

#include "support/peer_http_fixture.h"
#include "support/temp_folder.h"

#include "infrastructure/peer/transfer_client.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Probe = TransferAppControllerProbe;

// Numbers the content, so message(14) reads "m14" and a test can tell from the text alone which
// messages were kept. The id is new on each call, while the sender stays the same.
IncomingMessage message(int number)
{
    IncomingMessage message;
    message.id = IncomingMessage::newId();
    message.deviceId = u"peer"_s;
    message.deviceName = u"Peer"_s;
    message.content = u"m%1"_s.arg(number);
    message.receivedAt = QDateTime::currentDateTimeUtc();
    return message;
}

// Reads the settings back from the file on disk instead of asking the controller, so an
// expectation on the result shows that the value was saved and not just held in memory.
AppSettings storedSettings(const ControllerSide &side)
{
    return AppSettings::fromJson(parseJson(readFile(side.settingsStore->settingsFile())));
}

// The error text of an awaited operation, empty when it succeeded.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    // The task's result is dropped, since callers want just the error. An exception not derived
    // from std::exception passes through and fails the test.
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return QString();
}

// GoogleTest builds a new fixture object for each test, so settings, history and identity written
// through `side` in one test do not carry over into another.
class SettingsControlsTest : public ::testing::Test
{
protected:
    ControllerSide side;

    // Change notifications after everything queued so far has run.
    int changesAfterSettling()
    {
        // Notifications may still be queued when an awaited call returns. Reading the counter
        // without settling first could miss them here and count them towards a later step.
        settle();
        return side.changes;
    }
};

} // namespace

// A limit below the range stores 10 and rewrites the history file at once;
// the values come back after a restart.
TEST_F(SettingsControlsTest, HistoryLimitIsClampedTheFilesRewrittenAndKeptAcrossARestart)
{
    // The settings have to be on disk before started(), because the controller loads them as it
    // starts. A limit of 20 leaves room for the 15 messages below, so nothing is dropped before
    // the limit is lowered.
    AppSettings settings = side.quietSettings();
    settings.historyLimit = 20;
    side.writeSettings(settings);
    TransferAppController &controller = side.started();
    for (int i = 0; i < 15; ++i)
        Probe::rememberMessage(controller, message(i));
    ASSERT_EQ(controller.messages().size(), 15);

    // 5 lies below the range and becomes 10, so five of the 15 messages go, from memory and from
    // the file. No flushStores() comes before the file is read: the awaited call has to have
    // written it.
    await(controller.updateHistorySettings(5, true));
    EXPECT_EQ(controller.settings().historyLimit, 10);
    EXPECT_EQ(controller.messages().size(), 10);
    EXPECT_EQ(storedSettings(side).historyLimit, 10);
    const Json stored = parseJson(readFile(side.historyStore->messagesFile()));
    ASSERT_EQ(stored.size(), 10u);
    // The newest message comes first: m0 to m14 were remembered in that order, so index 0 holds
    // m14 and m0 to m4 are the ones dropped.
    EXPECT_EQ(stored[0]["content"], "m14");

    // The upper end of the range is 500. Raising the limit does not bring back what was dropped,
    // which is why ten messages are still expected after the restart.
    await(controller.updateHistorySettings(1000, true));
    EXPECT_EQ(controller.settings().historyLimit, 500);
    // Language codes are trimmed and lowercased before they are stored, so this one comes back as
    // "zh-hans". The room server address and voice pack id below are just trimmed.
    await(controller.updateLanguageCode(u"  ZH-Hans "_s));
    await(controller.updateRoomServerUrl(u" https://rooms.example/api "_s));
    await(controller.updateTransferSettings(FileTransferSecurityMode::fastLan));
    await(controller.updateGuandanVoicePackId(u" pack-2 "_s));
    await(controller.updateGuandanReducedMotion(true));

    // Destroys the first controller before another is started on the same stores. The reference
    // `controller` dangles from here on, so the checks below go through `restarted`.
    side.controller.reset();
    TransferAppController &restarted = side.started();
    EXPECT_EQ(restarted.settings().historyLimit, 500);
    EXPECT_EQ(restarted.settings().languageCode, u"zh-hans");
    EXPECT_EQ(restarted.roomServerUrl(), u"https://rooms.example/api");
    EXPECT_TRUE(restarted.canCreateRemoteRoom());
    EXPECT_EQ(restarted.settings().defaultFileTransferSecurityMode,
              FileTransferSecurityMode::fastLan);
    EXPECT_EQ(restarted.settings().guandanVoicePackId, u"pack-2");
    EXPECT_TRUE(restarted.settings().guandanReducedMotion);
    EXPECT_EQ(restarted.messages().size(), 10);
}

// Switching history off empties the three files; what is in memory stays
// until the application closes.
TEST_F(SettingsControlsTest, HistoryOffEmptiesTheFilesButKeepsTheShownHistory)
{
    TransferAppController &controller = side.started();
    for (int i = 0; i < 3; ++i)
        Probe::rememberMessage(controller, message(i));
    // Remembering a message does not promise that it is on disk yet. Flushing first puts three
    // entries in the file, so the empty array found later must come from switching history off.
    await(controller.flushStores());
    ASSERT_EQ(parseJson(readFile(side.historyStore->messagesFile())).size(), 3u);

    await(controller.updateHistorySettings(100, false));
    EXPECT_EQ(controller.messages().size(), 3);
    for (const QString &file :
         {side.historyStore->messagesFile(), side.historyStore->transfersFile(),
          side.historyStore->groupsFile()})
        EXPECT_EQ(parseJson(readFile(file)), Json::array()) << file.toStdString();
}

// Values already held change nothing, not even a save; the room server
// address alone is saved every time.
TEST_F(SettingsControlsTest, UnchangedValuesAreNotSavedExceptTheRoomServer)
{
    TransferAppController &controller = side.started();
    // Normalises to "en". The baselines are taken after this call, so whether it saves or notifies
    // does not matter to the counts compared below.
    await(controller.updateLanguageCode(u"EN "_s));
    const int saves = side.settingsStore->saves;
    const int changes = changesAfterSettling();

    // The arguments from here to the receive settings must equal what the controller holds once
    // trimmed: " en" is "en" again, and a folder of blanks counts as no folder. If the fixture's
    // starting settings change, these values have to follow.
    await(controller.updateDiscoverySettings(false, false));
    await(controller.updateLanguageCode(u" en"_s));
    await(controller.updateHistorySettings(controller.settings().historyLimit, true));
    await(controller.updateTransferSettings(FileTransferSecurityMode::secure));
    await(controller.updateGuandanVoicePackId(u""_s));
    await(controller.updateReceiveSettings(BatchReceivePolicy::askOnce, u"  "_s, std::nullopt,
                                           std::nullopt, false));
    EXPECT_EQ(side.settingsStore->saves, saves);
    EXPECT_EQ(changesAfterSettling(), changes);

    await(controller.updateRoomServerUrl(u""_s));
    EXPECT_EQ(side.settingsStore->saves, saves + 1);
    EXPECT_EQ(changesAfterSettling(), changes + 1);
}

// A failed save reaches the caller; the new value is held, nobody is told.
TEST_F(SettingsControlsTest, AFailedSaveReachesTheCallerWithoutANotification)
{
    TransferAppController &controller = side.started();
    const int changes = changesAfterSettling();
    // Set after the start and after the baseline count, so the failure hits just the update under
    // test.
    side.settingsStore->failSaves = u"Disk full."_s;
    EXPECT_EQ(failureOf(controller.updateLanguageCode(u"fr"_s)), u"Disk full.");
    // The new value goes into memory before the save and is not rolled back when the save fails.
    EXPECT_EQ(controller.settings().languageCode, u"fr");
    EXPECT_EQ(changesAfterSettling(), changes);
}

// The receive folder, policy and PIN reach the HTTP service together; a PIN
// given as none keeps the stored one; a folder that cannot be made fails after
// the save and leaves the service as it was.
TEST_F(SettingsControlsTest, ReceiveSettingsReachTheHttpService)
{
    TransferAppController &controller = side.started();
    // This pointer is used until the end of the test, so it relies on updates reconfiguring the
    // running service. An update that replaced the service would leave it dangling.
    LocalHttpServer *service = Probe::httpService(controller);
    ASSERT_TRUE(service);
    const QString folder = side.path(u"incoming/nested"_s);

    // The blanks around the path are trimmed, and neither "incoming" nor "nested" needs to exist
    // beforehand: the update makes the whole path.
    await(controller.updateReceiveSettings(BatchReceivePolicy::acceptTrusted,
                                           u"  "_s + folder + u" "_s, u"digest"_s, u"salt"_s,
                                           true));
    EXPECT_EQ(service->receiveDirectory(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(storedSettings(side).receiveDirectoryPath, folder);

    await(controller.updateReceiveSettings(BatchReceivePolicy::askEach, folder, std::nullopt,
                                           std::nullopt, true));
    EXPECT_EQ(controller.settings().receivePinHash, u"digest");
    EXPECT_EQ(controller.settings().receivePinSalt, u"salt");
    EXPECT_EQ(controller.settings().batchReceivePolicy, BatchReceivePolicy::askEach);

    // A regular file in the middle of the path makes creating the folder fail whatever rights the
    // test runs with, which a read-only folder would not do for root.
    writeFile(side.path(u"plain-file"_s), "not a folder");
    const QString impossible = side.path(u"plain-file/inside"_s);
    EXPECT_FALSE(failureOf(controller.updateReceiveSettings(BatchReceivePolicy::askEach, impossible,
                                                            std::nullopt, std::nullopt, true))
                     .isEmpty());
    EXPECT_EQ(storedSettings(side).receiveDirectoryPath, impossible);
    EXPECT_EQ(service->receiveDirectory(), folder);
}

// Switching LAN discovery off stops its services and drops the devices only
// announcements kept; on again makes new ones; BLE alone leaves mDNS running.
TEST_F(SettingsControlsTest, DiscoverySwitchesStopAndStartServices)
{
    // LAN discovery is switched on before the start, so both services exist from the beginning and
    // there is something for the switch to stop.
    AppSettings settings = side.quietSettings();
    settings.lanDiscoveryEnabled = true;
    side.writeSettings(settings);
    TransferAppController &controller = side.started();
    ASSERT_TRUE(Probe::mdnsService(controller));
    ASSERT_TRUE(Probe::hasBonjourService(controller));

    const QDateTime now = side.clock->now();
    Probe::rememberDevice(controller,
                          announcedDevice(u"announced"_s, u"10.1.1.20"_s, 4100, u"key-a"_s, now));
    RemoteDevice lasting = announcedDevice(u"lasting"_s, u"10.1.1.21"_s, 4100, u"key-l"_s, now);
    // This flag decides which device outlives the switch: "announced" expires when stale and is
    // dropped, while "lasting" stays in the list.
    lasting.expiresWhenStale = false;
    Probe::rememberDevice(controller, lasting);
    ASSERT_EQ(controller.devices().size(), 2);
    const int changes = changesAfterSettling();

    // The first argument is Bluetooth and the second LAN, so (false, true) below brings mDNS back
    // and (true, true) adds Bluetooth.
    await(controller.updateDiscoverySettings(false, false));
    EXPECT_FALSE(Probe::mdnsService(controller));
    EXPECT_FALSE(Probe::hasBonjourService(controller));
    ASSERT_EQ(controller.devices().size(), 1);
    EXPECT_EQ(controller.devices().first().id, u"lasting");
    EXPECT_GT(changesAfterSettling(), changes);
    EXPECT_FALSE(storedSettings(side).lanDiscoveryEnabled);

    await(controller.updateDiscoverySettings(false, true));
    // Fetched again because the earlier service was destroyed. The same pointer after the
    // Bluetooth change shows that mDNS was left alone.
    MdnsDiscoveryService *mdns = Probe::mdnsService(controller);
    ASSERT_TRUE(mdns);
    EXPECT_TRUE(Probe::hasBonjourService(controller));
    await(controller.updateDiscoverySettings(true, true));
    EXPECT_EQ(Probe::mdnsService(controller), mdns);
    EXPECT_TRUE(storedSettings(side).bluetoothDiscoveryEnabled);
}

// Blank texts keep the name and emoji; clearing the image wins over a new
// path; nothing changes before the identity is loaded.
TEST_F(SettingsControlsTest, ProfileChangesAreSavedAndKeepWhatIsLeftBlank)
{
    // The closed gate holds start() at loading the identity, which gives a controller that exists
    // but has no identity yet. It has to be closed before start() is called.
    side.identityStore->loadGate.enabled = true;
    TransferAppController &waiting = side.make();
    auto starting = waiting.start();
    EXPECT_EQ(failureOf(waiting.updateProfile(u"x"_s, std::nullopt, false, u"Name"_s)),
              u"Local identity is not ready yet.");
    EXPECT_EQ(failureOf(waiting.regenerateIdentity()), u"Local identity is not ready yet.");
    // The gate must open before the start is awaited, or the wait would not end. `starting` keeps
    // the suspended start alive until then.
    side.identityStore->loadGate.open();
    await(std::move(starting));
    TransferAppController &controller = *side.controller;
    // A copy, because the controller's own identity changes with the updates below and is compared
    // with this one.
    const DeviceIdentity before = *controller.identity();

    await(controller.updateProfile(u" 🎲 "_s, u" /pictures/me.png "_s, false, u"  Desk  "_s));
    EXPECT_EQ(controller.identity()->name, u"Desk");
    EXPECT_EQ(controller.identity()->avatarEmoji, u"🎲");
    EXPECT_EQ(controller.identity()->avatarImagePath, u"/pictures/me.png");

    // The true flag clears the image although a path is passed with it, while the blank emoji and
    // name leave "🎲" and "Desk" in place.
    await(controller.updateProfile(u"  "_s, u"/pictures/other.png"_s, true, u" "_s));
    const DeviceIdentity after = *controller.identity();
    EXPECT_EQ(after.name, u"Desk");
    EXPECT_EQ(after.avatarEmoji, u"🎲");
    EXPECT_FALSE(after.avatarImagePath);
    // A profile change must not touch the id or the key, unlike regenerateIdentity(), which
    // replaces both.
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.publicKey, before.publicKey);
    EXPECT_EQ(after.instanceId, controller.runtimeInstanceId());

    const Json stored = parseJson(readFile(side.identityStore->identityFile()));
    EXPECT_EQ(stored["name"], "Desk");
    // A cleared image may be stored either as a missing key or as null. contains() is asked first,
    // so the lookup runs just when the key is there.
    EXPECT_FALSE(stored.contains("avatarImagePath") && !stored["avatarImagePath"].is_null());
}

// A regenerated identity keeps the name and avatar, is on disk, and is what
// the HTTP service answers from then on.
TEST_F(SettingsControlsTest, ARegeneratedIdentityIsSavedAndAnsweredAtOnce)
{
    TransferAppController &controller = side.started();
    await(controller.updateProfile(u"🦊"_s, std::nullopt, false, u"Fox"_s));
    const DeviceIdentity before = *controller.identity();

    const DeviceIdentity fresh = await(controller.regenerateIdentity());
    EXPECT_NE(fresh.id, before.id);
    EXPECT_NE(fresh.publicKey, before.publicKey);
    EXPECT_NE(fresh.signingPublicKey, before.signingPublicKey);
    EXPECT_EQ(fresh.name, u"Fox");
    EXPECT_EQ(fresh.avatarEmoji, u"🦊");
    EXPECT_EQ(fresh.platform, before.platform);
    EXPECT_EQ(fresh.instanceId, controller.runtimeInstanceId());
    EXPECT_EQ(controller.identity()->id, fresh.id);
    EXPECT_EQ(controller.statusText(), u"Device identity regenerated");
    // Read without a flush in between: the new identity has to be on disk by the time the awaited
    // call returns.
    EXPECT_EQ(parseJson(readFile(side.identityStore->identityFile()))["id"],
              fresh.id.toStdString());

    // Asks over a real loopback connection, so the answer comes from the running HTTP service and
    // shows that it does not go on serving the identity it started with. localPort() must hold a
    // value here.
    const QString endpoint = u"127.0.0.1:%1"_s.arg(*controller.localPort());
    const RemoteDevice answer = await(TransferClient().fetchIdentity(endpoint));
    EXPECT_EQ(answer.id, fresh.id);
    EXPECT_EQ(answer.publicKey, fresh.publicKey);

    // The restarted controller has to take its id from the store, so a match shows that the saved
    // identity can be loaded again.
    side.controller.reset();
    EXPECT_EQ(side.started().identity()->id, fresh.id);
}
