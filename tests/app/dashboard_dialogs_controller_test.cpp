// The dashboard's history, block and call actions bound to a real controller
// in a temporary profile, as the application binds them.
#include "application/transfer_app_controller/controller_fixture.h"
#include "platform/json.h"
#include "presentation/dashboard/call_and_management_bindings.h"
#include "presentation/dashboard/local_summary.h"
#include "presentation/dashboard/management/create_group_dialog.h"
#include "presentation/dashboard/management/management_dialogs.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/texts/transfer_strings.h"
#include "support/await.h"
#include "support/offline_transport_pair.h"
#include "support/temp_folder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Probe = TransferAppControllerProbe;

// Reads the history store's messages file from disk, so a test can check what was persisted apart
// from what the controller holds in memory. A stored message without a "content" key yields an
// empty string instead of being skipped, so the list keeps one entry for each message, in file
// order.
QStringList storedContents(const ControllerSide &side)
{
    QStringList contents;
    const Json stored = parseJson(readFile(side.historyStore->messagesFile()));
    for (const Json &message : stored)
        contents.append(QString::fromStdString(message.value("content", std::string())));
    return contents;
}

// Starts each test with two remembered devices, "a" and "b", and one received message from each.
// The tests call the bound actions through points, the way a menu or button would, and then
// compare the controller, the stored file and what the dashboard shows.
struct DashboardOverController : ::testing::Test
{
    ControllerSide side;
    // Member initializers run in declaration order, so side has to stay above this line. The
    // pointer is borrowed from side, which also outlives the dashboard declared below it.
    TransferAppController *controller = &side.started();
    std::unique_ptr<TransferDashboard> dashboard;
    TransferDashboard::EntryPoints points;

    void SetUp() override
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Both hosts lie in the range reserved for documentation, so no real machine is expected
        // to answer at them.
        Probe::rememberDevice(*controller,
                              announcedDevice(u"a"_s, u"192.0.2.10"_s, 4000, u"key-a"_s, now));
        Probe::rememberDevice(*controller,
                              announcedDevice(u"b"_s, u"192.0.2.11"_s, 4000, u"key-b"_s, now));
        Probe::rememberMessage(*controller, incoming(u"a"_s, u"from a"_s));
        Probe::rememberMessage(*controller, incoming(u"b"_s, u"from b"_s));
        TransferDashboard::Config config;
        config.onGameEntry = [] {};
        dashboard = std::make_unique<TransferDashboard>(controller, config);
        // The actions take the dashboard's pointer, so they can be bound only after it is built.
        // Points is then handed over without a move and stays filled for the tests to call
        // directly.
        bindCallAndManagementActions(points, dashboard.get(), controller);
        dashboard->setEntryPoints(points);
        dashboard->resize(1100, 760);
        dashboard->show();
        // The snapshot is awaited because the devices may show up in it only after the event loop
        // has run. If they do not, this fatal failure keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return dashboard->snapshot().devices.size() == 2; }));
    }

    void TearDown() override
    {
        // Dialogs a test left open are rejected while the dashboard that owns them still exists.
        // The reset then destroys the dashboard ahead of the controller it points to.
        for (QDialog *dialog : dashboard->findChildren<QDialog *>())
            dialog->reject();
        dashboard.reset();
    }

    // A copy: selecting rebuilds the snapshot, which frees the list being walked.
    void open(const QString &id)
    {
        const QList<RemoteDevice> devices = dashboard->snapshot().devices;
        for (const RemoteDevice &device : devices) {
            if (device.id == id)
                dashboard->selectDevice(device);
        }
        ASSERT_TRUE(dashboard->state().selection.device);
    }

    // Closed dialogs linger until deleted; the shown one is the one asked.
    QDialog *shownDialog(const QString &name) const
    {
        for (QDialog *dialog : dashboard->findChildren<QDialog *>(name)) {
            if (dialog->isVisible())
                return dialog;
        }
        // Null means that no dialog of this name is visible yet. Callers poll until that changes,
        // since a dialog may open some time after the action that asks for it.
        return nullptr;
    }

    // Confirms the deletion and returns once the snack bar reports it, which the tests take as the
    // sign that the work is done. Text left from an earlier deletion would satisfy that wait at
    // once, so a second use in the same test must replace it first.
    void answerDelete()
    {
        QDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            dialog = shownDialog(u"deleteChatHistoryDialog"_s);
            return dialog != nullptr;
        }));
        dialog->findChild<QPushButton *>(u"delete"_s)->click();
        ASSERT_TRUE(waitUntil([&] {
            return SnackBarHost::of(dashboard.get())->currentText() == u"Chat history deleted"_s;
        }));
    }
};

// Runs the same action twice: with "a" open it removes just that conversation, and with nothing
// open it removes everything. Memory and file are compared after each run, as either could be
// cleared without the other.
TEST_F(DashboardOverController, DeletingHistoryClearsTheOpenConversationOrEverything)
{
    open(u"a"_s);
    points.confirmClearChatHistory();
    answerDelete();
    QStringList left;
    for (const IncomingMessage &message : controller->messages())
        left.append(message.content);
    EXPECT_EQ(left, QStringList{u"from b"_s});
    EXPECT_EQ(storedContents(side), QStringList{u"from b"_s});

    dashboard->closeConversation();
    // Overwrites the first deletion's notice. Otherwise answerDelete() would find the expected
    // text already there and return before the second deletion had finished.
    SnackBarHost::of(dashboard.get())->show(u"-"_s);
    points.confirmClearChatHistory();
    answerDelete();
    EXPECT_TRUE(controller->messages().isEmpty());
    EXPECT_TRUE(storedContents(side).isEmpty());
}

// Follows one device through a block and an unblock. The controller's list, the dashboard's
// selection and its snapshot are awaited one by one, because they need not change in the same pass
// of the event loop.
TEST_F(DashboardOverController, BlockingTheOpenDeviceClosesItAndUnblockingBringsItBack)
{
    open(u"a"_s);
    points.toggleDeviceBlock();
    ASSERT_TRUE(waitUntil([&] { return controller->blockedDeviceIds() == QStringList{u"a"_s}; }));
    ASSERT_TRUE(waitUntil([&] { return !dashboard->state().selection.device; }));
    ASSERT_TRUE(waitUntil([&] { return dashboard->snapshot().devices.size() == 1; }));

    // The blocked devices dialog lists it and unblocks it.
    points.showBlockedDevicesDialog();
    BlockedDevicesDialog *blocked = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        blocked = qobject_cast<BlockedDevicesDialog *>(shownDialog(u"blockedDevicesDialog"_s));
        return blocked != nullptr;
    }));
    // Taken while "a" is still listed, as the baseline for the comparison after the unblock. The
    // list's minimum height shrinks with its rows, so a smaller value shows that the row is gone.
    const int listedHeight = blocked->list()->minimumHeight();
    await(blocked->unblock(u"a"_s));
    EXPECT_TRUE(controller->blockedDeviceIds().isEmpty());
    EXPECT_LT(blocked->list()->minimumHeight(), listedHeight) << "the device left the list";
    ASSERT_TRUE(waitUntil([&] { return dashboard->snapshot().devices.size() == 2; }));
}

// Plants an active call with "b" straight into the controller, then tries to call "a". The refusal
// must reach the snack bar with the controller's own reason in it, not just a general failure
// text.
TEST_F(DashboardOverController, ASecondCallWhileOneRunsShowsTheControllersReason)
{
    LanCallSession call;
    call.callId = u"running"_s;
    call.deviceId = u"b"_s;
    call.status = LanCallStatus::active;
    Probe::setActiveCall(*controller, call);
    open(u"a"_s);
    points.startLanCall(LanCallKind::audio);
    // EXPECT rather than ASSERT lets the test go on after a timeout, so the planted call is still
    // cleared below before the fixture is torn down.
    EXPECT_TRUE(waitUntil([&] {
        return SnackBarHost::of(dashboard.get())->currentText() ==
               u"LAN call failed: Another LAN call is already in progress."_s;
    }));
    Probe::setActiveCall(*controller, std::nullopt);
}

} // namespace

namespace {

// A name of nothing but spaces counts as no name: the group is called "LAN group", not the "LAN
// group 3" that the field suggested. The new group must also become the open conversation and stay
// so.
TEST_F(DashboardOverController, ACreatedGroupWithABlankNameIsTheOpenConversation)
{
    points.showCreateGroupDialog();
    CreateGroupDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<CreateGroupDialog *>(shownDialog(u"createGroupDialog"_s));
        return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->nameField()->text(), u"LAN group 3"_s);
    dialog->nameField()->setText(u"   "_s);
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !controller->groups().isEmpty(); }));
    const GroupConversation group = controller->groups().first();
    EXPECT_EQ(group.name, u"LAN group"_s);
    ASSERT_TRUE(waitUntil([&] { return dashboard->state().selection.group.has_value(); }));
    // Gives updates already queued a chance to run, since a later refresh could drop the selection
    // just seen. The check is then repeated, and being fatal it also guards the dereference after
    // it.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(dashboard->state().selection.group) << "the next change keeps it open";
    EXPECT_EQ(dashboard->state().selection.group->id, group.id);
}

// The network layer's warnings reach the local card in the person's
// language, never as the system's sentence with its detail: a nearby link
// that cannot start, then another copy of the program using this identity.
TEST(LocalNetworkWarningOverController, TheLocalCardTellsItInThePersonsLanguage)
{
    // Each language gets its own profile, controller and dashboard, so a warning from one round
    // cannot satisfy the next.
    for (const QString &code : {u"zh"_s, u"es"_s, u"en"_s}) {
        SCOPED_TRACE(code.toStdString());
        OfflineTransportPair pair;
        // Makes advertising fail with a recognisable English sentence. Its word "Bluetooth" is
        // what the check below looks for, to show that the system's text did not leak onto the
        // card.
        pair.first()->failAdvertisingWith = u"Bluetooth is off."_s;
        ControllerSide side;
        AppSettings settings = side.quietSettings();
        settings.languageCode = code;
        side.writeSettings(settings);
        TransferAppController &controller = side.started({pair.first()});
        TransferDashboard::Config config;
        config.onGameEntry = [] {};
        TransferDashboard dashboard(&controller, config);
        dashboard.resize(1100, 760);
        dashboard.show();
        const TransferStrings strings(TransferLanguageCode::fromCode(code));
        // Reads the card's scene afresh on every call, so the waits see it change and a failure
        // message prints what it shows at that moment.
        const auto shown = [&] { return dashboard.localSummary()->scene().texts(); };
        EXPECT_TRUE(waitUntil([&] {
            return shown().contains(strings.offlinePeerDiscoveryWarning());
        })) << shown().join(u" | "_s).toStdString();
        EXPECT_FALSE(shown().join(u' ').contains(u"Bluetooth"_s));

        const DeviceIdentity own = *controller.identity();
        // The copy carries this device's own id and public key but a different instance id and
        // host, which is how another running program with the same identity would appear.
        RemoteDevice copy = announcedDevice(own.id, u"192.0.2.30"_s, 5000, own.publicKey,
                                            QDateTime::currentDateTimeUtc());
        copy.instanceId = u"another-run"_s;
        Probe::rememberDevice(controller, copy);
        // The same Chinese sentence in every interface language.
        const QString inUse = TransferStrings(TransferLanguage::chinese).identityInUseWarning();
        EXPECT_EQ(strings.localNetworkWarning(LocalNetworkWarningKind::identityInUse), inUse);
        EXPECT_TRUE(waitUntil([&] { return shown().contains(inUse); }))
            << shown().join(u" | "_s).toStdString();
    }
}

} // namespace
