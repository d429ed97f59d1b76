#include "dashboard_host.h"
#include "platform/errors.h"
#include "presentation/dashboard/call_and_management_bindings.h"
#include "presentation/dashboard/management/create_group_dialog.h"
#include "presentation/dashboard/management/management_actions.h"
#include "presentation/dashboard/management/management_dialogs.h"
#include "presentation/dashboard/management/management_operations.h"
#include "presentation/dashboard/people_lists.h"
#include "presentation/dashboard/transfers_panel.h"
#include "presentation/widgets/face_to_face_group_dialog.h"
#include "support/scripted_face_to_face_app.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::DashboardHost;
using test::lanDevice;
using test::settleViews;
using test::snackText;
using test::waitUntil;

// Answers queries from public lists that a test fills in, and logs each changing operation before
// it can wait or fail. A failed attempt therefore still appears in calls, which is how retries are
// counted.
class RecordingManagementOperations : public ManagementOperations
{
public:
    QStringList calls;
    QList<RemoteDevice> visible;
    QList<TrustedDevice> trusted;
    QList<GroupConversation> groupList;
    // Empty stands for an identity that is not known yet, which is the state a fixture starts in.
    std::optional<DeviceIdentity> localIdentity;
    QList<RemoteDevice> blocked;
    test::ScriptedFaceToFaceApp faceToFace;
    // The next operation of this name throws this sentence as a state error.
    QHash<QString, QString> failures;
    // While set, createGroup logs its call and then waits until the test completes this, which
    // keeps the dialog in its creating state long enough to be examined. holdBlock does the same
    // for blockDevice.
    std::optional<Completer<void>> holdCreate;
    std::optional<Completer<void>> holdBlock;
    // Runs once a group was made, as the controller records it.
    std::function<void(const GroupConversation &)> onGroupCreated;

    QList<RemoteDevice> devices() const override { return visible; }
    QList<TrustedDevice> trustedDevices() const override { return trusted; }
    QList<GroupConversation> groups() const override { return groupList; }
    std::optional<DeviceIdentity> identity() const override { return localIdentity; }
    // Derived from the blocked list on every call, so the ids cannot drift from the devices that
    // blockDevice and unblockDevice add and remove.
    QStringList blockedDeviceIds() const override
    {
        QStringList ids;
        for (const RemoteDevice &d : blocked)
            ids.append(d.id);
        return ids;
    }
    QList<RemoteDevice> blockedDevices() const override { return blocked; }
    FaceToFaceAppController *faceToFaceApp() override { return &faceToFace; }

    // The order is log, wait, fail, build, announce. A held call can thus still fail afterwards,
    // and a failed one neither builds nor announces a group.
    QCoro::Task<GroupConversation> createGroup(QList<RemoteDevice> devices, QString name) override
    {
        QStringList ids;
        for (const RemoteDevice &d : devices)
            ids.append(d.id);
        calls.append(u"createGroup "_s + name + u": "_s + ids.join(u','));
        if (holdCreate) {
            // The coroutine waits on its own copy, which shares its completion with the original:
            // the test completes holdCreate and this copy resumes.
            const Completer<void> hold = *holdCreate;
            co_await hold;
        }
        fail(u"createGroup"_s);
        GroupConversation group;
        group.id = u"group-new"_s;
        // Trimming happens here and not in the log, so calls shows the name exactly as the dialog
        // sent it. A name of two spaces gives a group called LAN group.
        group.name = name.trimmed().isEmpty() ? u"LAN group"_s : name.trimmed();
        // Runs before the result is returned, so the group is already in the dashboard's published
        // state when the caller goes on to select it.
        if (onGroupCreated)
            onGroupCreated(group);
        co_return group;
    }
    QCoro::Task<void> blockDevice(RemoteDevice device) override
    {
        calls.append(u"block "_s + device.id);
        if (holdBlock) {
            const Completer<void> hold = *holdBlock;
            co_await hold;
        }
        // The device joins the blocked list only after this line, so a failing block leaves the
        // list as it was.
        fail(u"block"_s);
        blocked.append(device);
        co_return;
    }
    QCoro::Task<void> unblockDevice(QString id) override
    {
        calls.append(u"unblock "_s + id);
        fail(u"unblock"_s);
        blocked.removeIf([&](const RemoteDevice &d) { return d.id == id; });
        co_return;
    }
    QCoro::Task<void> clearConversationHistory(QString key, bool isGroup) override
    {
        // The suffix records which kind of conversation the key was said to belong to, since a
        // device id and a group id look alike in the log.
        calls.append(u"clear "_s + key + (isGroup ? u" group"_s : u" device"_s));
        co_return;
    }
    QCoro::Task<void> clearAllChatHistory() override
    {
        calls.append(u"clearAll"_s);
        co_return;
    }

private:
    // Taking the entry out of the table makes each failure happen once. A second attempt at the
    // same operation succeeds unless the test sets the failure again.
    void fail(const QString &name)
    {
        if (failures.contains(name))
            throw StateError(failures.take(name));
    }
};

// Holds one dashboard, its operations and the actions under test. The callbacks set up in the
// constructor capture this object's address, so a fixture must stay where it was created and not
// be copied or moved.
struct ManagementFixture
{
    DashboardHost host;
    std::shared_ptr<RecordingManagementOperations> operations =
        std::make_shared<RecordingManagementOperations>();
    QStringList probes;
    ManagementActions *actions;

    explicit ManagementFixture(QString language = u"en"_s) : host(std::move(language))
    {
        // These are copies of the host's starting lists. Later changes to the source do not reach
        // them: showDevices updates both sides, while addGroup changes only the source.
        operations->visible = host.source->state.devices;
        operations->groupList = host.source->state.groups;
        ManagementActions::Launchers launchers;
        // Replaces the real probe with one that notes the name and language it was given and
        // finishes at once, so nothing is opened.
        launchers.offlinePeerProbe = [this](QWidget *, TransferStrings strings,
                                            QString name) -> QCoro::Task<void> {
            probes.append(name +
                          (strings.language() == TransferLanguage::chinese ? u" zh"_s : u" en"_s));
            co_return;
        };
        actions = new ManagementActions(host.dashboard.get(), operations, launchers);
        operations->onGroupCreated = [this](const GroupConversation &group) { addGroup(group); };
    }

    void addGroup(const GroupConversation &group)
    {
        host.source->state.groups.append(group);
        host.source->publish();
    }

    // The devices the dashboard shows.
    void showDevices(int count)
    {
        host.source->state.devices.clear();
        for (int i = 1; i <= count; ++i)
            host.source->state.devices.append(lanDevice(u"d%1"_s.arg(i), u"Device %1"_s.arg(i)));
        operations->visible = host.source->state.devices;
        host.source->publish();
        settleViews();
    }

    // Returns the dialog and hands the pending task back through the parameter. The caller must
    // end the dialog and then await that task; awaiting it first would block, because it finishes
    // only when the dialog does.
    CreateGroupDialog *openCreateGroup(QCoro::Task<void> &running)
    {
        running = actions->showCreateGroupDialog();
        return host.openDialog<CreateGroupDialog>(u"createGroupDialog"_s);
    }
};

TEST(CreateGroupDialog, EveryOfferedDeviceStartsSelectedUnderTheNextDefaultName)
{
    ManagementFixture f;
    f.showDevices(3);
    // An already finished task serves as a placeholder that openCreateGroup assigns over.
    QCoro::Task<void> running = []() -> QCoro::Task<void> { co_return; }();
    auto *dialog = f.openCreateGroup(running);
    ASSERT_TRUE(dialog);
    // Three devices are shown and the proposed name ends in 4.
    EXPECT_EQ(dialog->nameField()->text(), u"LAN group 4"_s);
    EXPECT_EQ(dialog->selectedIds(), (QSet<QString>{u"d1"_s, u"d2"_s, u"d3"_s}));
    EXPECT_EQ(dialog->selectedCountLabel()->text(), u"3 members selected"_s);
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    EXPECT_TRUE(dialog->noticeText().isEmpty());
    EXPECT_LE(dialog->width(), CreateGroupDialog::kMaxWidth);
    dialog->closeButton()->click();
    test::await(std::move(running));
    // Closing the dialog counts as cancelling: no operation was called and no conversation was
    // opened.
    EXPECT_TRUE(f.operations->calls.isEmpty());
    EXPECT_TRUE(f.host.state().selection.isEmpty());
}

// One device would need 72 and is raised to 96, two need 144, four need 288, and five would need
// 360 and are cut to 304. Twelve rows want 864, so the list has to scroll.
TEST(CreateGroupDialog, TheMemberListIs72PerDeviceBetween96And304)
{
    const QList<std::pair<int, int>> cases{{1, 96}, {2, 144}, {4, 288}, {5, 304}, {12, 304}};
    for (const auto &[count, height] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(CreateGroupDialog::memberListHeight(count), height);
    }
    ManagementFixture f;
    f.showDevices(12);
    QCoro::Task<void> running = []() -> QCoro::Task<void> { co_return; }();
    auto *dialog = f.openCreateGroup(running);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->memberList()->height(), 304);
    EXPECT_GT(dialog->memberList()->widget()->height(), 304) << "twelve rows scroll";
    EXPECT_EQ(dialog->tiles().size(), 12);
    dialog->reject();
    test::await(std::move(running));
}

// The disabled button is not the only way in. The Return key and a direct call to createGroup
// bypass it, so the dialog has to check for an empty selection itself.
TEST(CreateGroupDialog, WithNoMemberSelectedNothingCanBeCreated)
{
    ManagementFixture f;
    QCoro::Task<void> running = []() -> QCoro::Task<void> { co_return; }();
    auto *dialog = f.openCreateGroup(running);
    ASSERT_TRUE(dialog);
    // The fixture's starting devices are a and b, so these two calls empty the selection.
    dialog->toggleMember(u"a"_s, false);
    dialog->toggleMember(u"b"_s, false);
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_EQ(dialog->noticeText(), u"Select at least one member."_s);
    EXPECT_EQ(dialog->selectedCountLabel()->text(), u"0 members selected"_s);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    test::await(dialog->createGroup());
    settleViews();
    EXPECT_TRUE(f.operations->calls.isEmpty());

    // Selecting one again allows it; the tile's own tap does the same.
    dialog->toggleMember(u"b"_s, true);
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    EXPECT_TRUE(dialog->noticeText().isEmpty());
    dialog->reject();
    test::await(std::move(running));
}

TEST(CreateGroupDialog, CreatingSendsTheTypedNameAndSelectsTheNewGroup)
{
    ManagementFixture f;
    f.host->updateState([](TransferDashboard::State &s) {
        s.mobileTab = MobileTab::files;
        s.desktopSection = DesktopSection::receivedFiles;
    });
    f.host->selectDevice(f.host.source->state.devices[0]);
    // The tab and section are set again after the device is selected, so the checks at the end
    // measure what creating the group changes, whatever selecting a device does to them.
    f.host->updateState([](TransferDashboard::State &s) {
        s.mobileTab = MobileTab::files;
        s.desktopSection = DesktopSection::receivedFiles;
    });
    QCoro::Task<void> running = []() -> QCoro::Task<void> { co_return; }();
    auto *dialog = f.openCreateGroup(running);
    ASSERT_TRUE(dialog);
    dialog->nameField()->setText(u"  "_s);
    dialog->toggleMember(u"a"_s, false);

    // The hold must be in place before the click. Without it the operation could finish before the
    // disabled controls and the refused close are looked at.
    f.operations->holdCreate.emplace();
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->isCreating(); }));
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    EXPECT_FALSE(dialog->nameField()->isEnabled());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible()) << "Escape does not close while creating";
    f.operations->holdCreate->complete();
    test::await(std::move(running));

    // The two typed spaces sit between the word's own space and the colon, which proves the dialog
    // passes the name on untrimmed. Only b is listed because a was deselected.
    EXPECT_EQ(f.operations->calls, QStringList{u"createGroup   : b"_s});
    ASSERT_TRUE(f.host.state().selection.group);
    EXPECT_EQ(f.host.state().selection.group->id, u"group-new"_s);
    EXPECT_EQ(f.host.state().selection.group->name, u"LAN group"_s);
    EXPECT_FALSE(f.host.state().selection.device);
    EXPECT_EQ(f.host.state().mobileTab, MobileTab::conversations);
    EXPECT_EQ(f.host.state().desktopSection, DesktopSection::receivedFiles)
        << "the wide section stays";
}

TEST(CreateGroupDialog, AFailureStaysInTheDialogAndCanBeRetried)
{
    ManagementFixture f;
    // The operation throws this technical sentence, while the dialog is expected to show the
    // translated identityStarting text in its place.
    f.operations->failures[u"createGroup"_s] = u"Local identity is not ready yet."_s;
    QCoro::Task<void> running = []() -> QCoro::Task<void> { co_return; }();
    auto *dialog = f.openCreateGroup(running);
    ASSERT_TRUE(dialog);
    dialog->nameField()->setText(u"Trip"_s);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog->errorText().has_value(); }));
    EXPECT_EQ(dialog->noticeText(), TransferStrings(TransferLanguage::english).identityStarting());
    EXPECT_FALSE(dialog->isCreating());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->nameField()->text(), u"Trip"_s);
    EXPECT_EQ(dialog->selectedIds().size(), 2);

    // Changing the selection clears the error; the retry goes through.
    dialog->toggleMember(u"a"_s, false);
    EXPECT_FALSE(dialog->errorText());
    dialog->createButton()->click();
    // The task from opening the dialog is still pending after the failed attempt and ends only
    // when the retry closes the dialog.
    test::await(std::move(running));
    EXPECT_EQ(f.operations->calls,
              (QStringList{u"createGroup Trip: a,b"_s, u"createGroup Trip: b"_s}));
    ASSERT_TRUE(f.host.state().selection.group);
}

// This path moves the wide layout to the conversations section as well, unlike the ordinary create
// dialog, which leaves that section alone.
TEST(ManagementActions, TheFaceToFaceGroupIsNamedAfterTheGroupsAndSelectedOnceMade)
{
    ManagementFixture f;
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    identity.name = u"Host"_s;
    // The face-to-face app has its own identity, separate from localIdentity in the operations,
    // which stays empty in this test.
    f.operations->faceToFace.identity = identity;
    f.host->updateState(
        [](TransferDashboard::State &s) { s.desktopSection = DesktopSection::receivedFiles; });
    auto running = f.actions->showFaceToFaceGroupDialog();
    FaceToFaceGroupDialog *dialog = nullptr;
    // The dialog is looked up by type and may not be on screen yet, so the search is repeated
    // until it exists and is visible.
    ASSERT_TRUE(waitUntil([&] {
        dialog = f.host->findChild<FaceToFaceGroupDialog *>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->controller()->session()->name, u"LAN group 2"_s);
    f.operations->faceToFace.show({lanDevice(u"p1"_s, u"Phone"_s)});
    // The group is published by hand before the click, so the dashboard already knows group-1 when
    // the dialog's result is to be selected.
    GroupConversation made;
    made.id = u"group-1"_s;
    f.addGroup(made);
    dialog->createButton()->click();
    test::await(std::move(running));
    ASSERT_TRUE(f.host.state().selection.group);
    EXPECT_EQ(f.host.state().selection.group->id, u"group-1"_s);
    EXPECT_EQ(f.host.state().desktopSection, DesktopSection::conversations);
}

// A member's stored name dates from joining, so the list must prefer newer sources: the local
// identity for this device and the trusted list for someone who is away.
TEST(ManagementActions, GroupMembersShowOnlineMarksFromTheDevicesOfThatMoment)
{
    ManagementFixture f;
    GroupConversation group;
    group.id = u"g2"_s;
    group.name = u"Trip"_s;
    // The three ids take three paths: me is the local identity, a is among the devices shown, and
    // z is found only in the trusted list.
    for (const auto &[id, name] : QList<std::pair<QString, QString>>{
             {u"me"_s, u"This PC"_s}, {u"a"_s, u"Mia"_s}, {u"z"_s, u"Zoe"_s}}) {
        GroupMember member;
        member.id = id;
        member.name = name;
        group.members.append(member);
    }
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    identity.id = u"me"_s;
    identity.name = u"Renamed PC"_s;
    f.operations->localIdentity = identity;
    // Zoe renamed herself since she joined, and is away now.
    TrustedDevice zoe;
    zoe.id = u"z"_s;
    zoe.name = u"Zoe's phone"_s;
    f.operations->trusted = {zoe};
    f.host.source->state.groups.append(group);
    f.host.source->publish();
    settleViews();
    f.host->selectGroup(group);

    auto running = f.actions->showGroupMembersDialog();
    auto *dialog = f.host.openDialog<GroupMembersDialog>(u"groupMembersDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Group members"_s);
    test::expectOwnSurface(dialog);
    // Three rows: this device, Mia online, Zoe offline, each by its name now.
    EXPECT_GT(dialog->list()->minimumHeight(), 0);
    // The rows are painted, not built from labels, so the names are read from the scene's texts.
    // The old names must be absent too, or a row showing both would pass.
    const QStringList texts = dialog->list()->scene().texts();
    EXPECT_TRUE(texts.contains(u"Renamed PC"_s)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"Zoe's phone"_s));
    EXPECT_FALSE(texts.contains(u"This PC"_s));
    EXPECT_FALSE(texts.contains(u"Zoe"_s));
    dialog->reject();
    test::await(std::move(running));

    // Without an open group there is nothing to show.
    f.host->closeConversation();
    // Awaiting directly works only because no dialog opens. If one did, nobody would close it and
    // the task would not finish.
    test::await(f.actions->showGroupMembersDialog());
    // The dialog closed earlier may still exist as a child, so the check is that none is visible,
    // not that none is found.
    for (auto *open : f.host->findChildren<GroupMembersDialog *>())
        EXPECT_FALSE(open->isVisible());
}

TEST(ManagementActions, UnblockingInTheBlockedListRemovesTheDeviceUnlessItFails)
{
    ManagementFixture f;
    f.operations->blocked = {lanDevice(u"x"_s, u"Xavier"_s), lanDevice(u"y"_s, u"Yara"_s)};
    auto running = f.actions->showBlockedDevicesDialog();
    auto *dialog = f.host.openDialog<BlockedDevicesDialog>(u"blockedDevicesDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"Blocked devices"_s);

    test::await(dialog->unblock(u"x"_s));
    // Set between the two calls, so x is unblocked normally and y is the one that fails and stays
    // in the list.
    f.operations->failures[u"unblock"_s] = u"Settings could not be saved."_s;
    test::await(dialog->unblock(u"y"_s));
    EXPECT_EQ(f.operations->calls, (QStringList{u"unblock x"_s, u"unblock y"_s}));
    EXPECT_EQ(f.operations->blockedDeviceIds(), QStringList{u"y"_s});
    EXPECT_EQ(snackText(dialog), QString()) << "a failed unblock is not reported";
    dialog->reject();
    test::await(std::move(running));
}

// One action covers both directions and chooses by whether the device is already blocked. Only a
// successful block closes the conversation; unblocking or a failure keeps it, and a failure is
// reported in the snack bar.
TEST(ManagementActions, BlockingTheOpenDeviceClosesItsConversation)
{
    struct Case
    {
        const char *name;
        bool blockedBefore;
        std::optional<QString> failure;
        QStringList calls;
        bool selectionKept;
        QString snack;
    };
    const QList<Case> cases{
        {"block", false, std::nullopt, {u"block a"_s}, false, QString()},
        {"unblock", true, std::nullopt, {u"unblock a"_s}, true, QString()},
        {"block fails",
         false,
         u"Settings could not be saved."_s,
         {u"block a"_s},
         true,
         TransferStrings(TransferLanguage::english).actionFailed()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManagementFixture f;
        const RemoteDevice mia = f.host.source->state.devices[0];
        if (c.blockedBefore)
            f.operations->blocked = {mia};
        // The failure is filed under the operation the toggle will choose, since a failure under
        // the other name would not be triggered.
        if (c.failure)
            f.operations->failures[c.blockedBefore ? u"unblock"_s : u"block"_s] = *c.failure;
        f.host->selectDevice(mia);
        // The errors are set after selecting, so that fileError can show whether closing the
        // conversation also cleared what belonged to it.
        f.host->updateState([](TransferDashboard::State &s) {
            s.messageError = u"m"_s;
            s.fileError = u"f"_s;
        });
        test::await(f.actions->toggleDeviceBlock());
        EXPECT_EQ(f.operations->calls, c.calls);
        EXPECT_EQ(f.host.state().selection.device.has_value(), c.selectionKept);
        EXPECT_EQ(f.host.state().fileError.has_value(), c.selectionKept);
        EXPECT_EQ(snackText(f.host.dashboard.get()), c.snack);
    }
}

// The hold opens a gap between the request and its result, in which the user moves from a to b.
// The block must still apply to a, and its completion must not close b.
TEST(ManagementActions, BlockingADeviceThatIsNoLongerOpenLeavesTheSelection)
{
    ManagementFixture f;
    f.host->selectDevice(f.host.source->state.devices[0]);
    f.operations->holdBlock.emplace();
    auto blocking = f.actions->toggleDeviceBlock();
    f.host->selectDevice(f.host.source->state.devices[1]);
    f.operations->holdBlock->complete();
    test::await(std::move(blocking));
    EXPECT_EQ(f.operations->calls, QStringList{u"block a"_s});
    ASSERT_TRUE(f.host.state().selection.device);
    EXPECT_EQ(f.host.state().selection.device->id, u"b"_s);
}

// The question names its target, and the deletion follows it: a device, a group, or with nothing
// selected the whole history. Cancelling must call no operation and show no notice.
TEST(ManagementActions, DeletingHistoryActsOnTheSelectionTheQuestionNamed)
{
    struct Case
    {
        const char *name;
        std::function<void(ManagementFixture &)> select;
        QString message;
        bool confirm;
        QStringList calls;
    };
    const QList<Case> cases{
        {"device",
         [](ManagementFixture &f) { f.host->selectDevice(f.host.source->state.devices[0]); },
         u"Delete chat history with Mia? Saved local files will not be deleted."_s,
         true,
         {u"clear a device"_s}},
        {"group",
         [](ManagementFixture &f) { f.host->selectGroup(f.host.source->state.groups[0]); },
         u"Delete chat history with Family? Saved local files will not be deleted."_s,
         true,
         {u"clear g1 group"_s}},
        {"nothing",
         [](ManagementFixture &) {},
         u"Delete current chat history? Saved local files will not be deleted."_s,
         true,
         {u"clearAll"_s}},
        {"cancelled",
         [](ManagementFixture &f) { f.host->selectDevice(f.host.source->state.devices[0]); },
         u"Delete chat history with Mia? Saved local files will not be deleted."_s,
         false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManagementFixture f;
        c.select(f);
        auto running = f.actions->confirmClearChatHistory();
        auto *dialog = f.host.openDialog(u"deleteChatHistoryDialog"_s);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), u"Delete chat history"_s);
        QStringList texts;
        // The message is searched for among all labels of the dialog, so the test does not depend
        // on how they are arranged or named.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(c.message)) << texts.join(u'|').toStdString();
        dialog->findChild<QPushButton *>(c.confirm ? u"delete"_s : u"cancel"_s)->click();
        test::await(std::move(running));
        EXPECT_EQ(f.operations->calls, c.calls);
        EXPECT_EQ(snackText(f.host.dashboard.get()),
                  c.confirm ? u"Chat history deleted"_s : QString());
    }
}

// With nothing selected the same action clears everything. If the target were read again after the
// answer, a conversation that closed in between would turn deleting one chat into deleting all of
// them.
TEST(ManagementActions, AConversationClosingDuringTheQuestionDoesNotWidenTheDeletion)
{
    ManagementFixture f;
    f.host->selectDevice(f.host.source->state.devices[0]);
    auto running = f.actions->confirmClearChatHistory();
    auto *dialog = f.host.openDialog(u"deleteChatHistoryDialog"_s);
    ASSERT_TRUE(dialog);
    // Mia is blocked meanwhile: the dashboard closes her conversation.
    f.host.source->state.devices.removeFirst();
    f.host.source->state.blockedDeviceIds = {u"a"_s};
    f.host.source->publish();
    settleViews();
    // Confirms that the selection really is gone before delete is clicked; otherwise the final
    // check would prove nothing about the case at hand.
    ASSERT_FALSE(f.host.state().selection.device);
    dialog->findChild<QPushButton *>(u"delete"_s)->click();
    test::await(std::move(running));
    EXPECT_EQ(f.operations->calls, QStringList{u"clear a device"_s});
}

TEST(ManagementActions, FileHistoryListsTheOpenConversationsTransfersAndFollowsChanges)
{
    ManagementFixture f;
    FileTransferTask mine =
        test::transferTask(u"t1"_s, FileTransferDirection::send, FileTransferStatus::completed);
    // The dialog filters by the device a transfer belongs to, so of these two only the one for a
    // counts while Mia's conversation is open.
    mine.deviceId = u"a"_s;
    FileTransferTask other =
        test::transferTask(u"t2"_s, FileTransferDirection::receive, FileTransferStatus::completed);
    other.deviceId = u"b"_s;
    f.host.source->state.transfers = {mine, other};
    f.host.source->publish();
    settleViews();
    f.host->selectDevice(f.host.source->state.devices[0]);

    auto running = f.actions->showFileHistoryDialog();
    auto *dialog = f.host.openDialog<FileHistoryDialog>(u"fileHistoryDialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), u"File transfers"_s);
    EXPECT_LE(dialog->width(), FileHistoryDialog::kMaxWidth);
    EXPECT_LE(dialog->height(), FileHistoryDialog::kMaxHeight);
    EXPECT_EQ(dialog->panel()->rowModel()->rowCount(), 1);

    // The copy keeps device a and gets a new id, so it belongs to the open conversation and the
    // row count must rise from 1 to 2 without reopening the dialog.
    FileTransferTask later = mine;
    later.id = u"t3"_s;
    f.host.source->state.transfers.prepend(later);
    f.host.source->publish();
    settleViews();
    EXPECT_EQ(dialog->panel()->rowModel()->rowCount(), 2);

    // Its actions are the dashboard's own.
    dialog->panel()->callbacks().onCancel(u"t3"_s);
    // The call passes through the dashboard to its source, where it is logged, so the test waits
    // for the entry instead of expecting it at once.
    ASSERT_TRUE(waitUntil([&] { return f.host.source->calls.contains(u"cancel t3"_s); }));
    dialog->reject();
    test::await(std::move(running));
}

// The first run has no identity and falls back to the program's name; the second uses the name set
// in between. Both carry the language the dashboard was created with.
TEST(ManagementActions, TheOfflineProbeAdvertisesTheDeviceNameOrTheProgramsName)
{
    ManagementFixture f(u"zh"_s);
    test::await(f.actions->showOfflinePeerProbe());
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    identity.name = u"Desk"_s;
    f.operations->localIdentity = identity;
    test::await(f.actions->showOfflinePeerProbe());
    EXPECT_EQ(f.probes, (QStringList{u"Vantrel zh"_s, u"Desk zh"_s}));
}

TEST(ManagementActions, TheEntryPointsOpenTheirDialogs)
{
    ManagementFixture f;
    TransferDashboard::EntryPoints points;
    // The callbacks must be bound before setEntryPoints hands them to the dashboard. The call side
    // is given no object here, so startLanCall is checked for being set but is not invoked.
    bindCallAndManagementActions(points, nullptr, f.actions);
    f.host->setEntryPoints(points);
    ASSERT_TRUE(points.confirmClearChatHistory && points.showCreateGroupDialog &&
                points.showBlockedDevicesDialog && points.showFileHistoryDialog &&
                points.showFaceToFaceGroupDialog && points.showGroupMembersDialog &&
                points.toggleDeviceBlock && points.showOfflinePeerProbe);
    EXPECT_FALSE(points.startLanCall == nullptr);
    // An entry point hands back no task to await, so the dialog is rejected and the views are
    // settled before the fixture goes away.
    points.showBlockedDevicesDialog();
    auto *dialog = f.host.openDialog(u"blockedDevicesDialog"_s);
    ASSERT_TRUE(dialog);
    dialog->reject();
    settleViews();
}

} // namespace
} // namespace vantrel
