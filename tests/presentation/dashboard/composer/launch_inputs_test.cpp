// Launch inputs: the action dialog once per set of files, the sends from the
// banner and the dialog with the hand-back to the shell, stale files, the
// launch text and the connection payload.
#include "composer_fixture.h"

#include "presentation/dashboard/composer/send_to_devices_dialog.h"
#include "presentation/dashboard/dashboard_action_card.h"
#include "presentation/dashboard/pending_launch_files_banner.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/device_registry_panel.h"

#include <QToolButton>

#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using namespace test;
using namespace composer_test;

// Adds two real files to the composer fixture. The temporary folder belongs to the derived part,
// so it is removed before the dashboard in the base is destroyed.
struct LaunchInputsTest : ::testing::Test, ComposerFixture
{
    QTemporaryDir dir;
    QString a, b;

    // The files have to exist on disk, because launch paths that lead to no file are dropped
    // before they become pending.
    LaunchInputsTest()
    {
        a = makeFile(dir.filePath(u"a.txt"_s));
        b = makeFile(dir.filePath(u"b.txt"_s));
    }

    // Takes the place of make in these tests: the inputs must be in the config when the dashboard
    // is built. Text and payload are left empty when a test is about files alone.
    TransferDashboard &launchWith(QStringList files, QString text = {}, QString payload = {})
    {
        TransferDashboard::Config config;
        config.launchFiles = std::make_shared<const QStringList>(std::move(files));
        config.launchText = std::move(text);
        config.launchConnectionPayload = std::move(payload);
        return make(std::move(config));
    }

    // Waits up to two seconds, as the dialog opens on its own some time after the dashboard is
    // built. Returns null when none came, so callers that go on using it assert first.
    LaunchFilesActionDialog *openDialog()
    {
        LaunchFilesActionDialog *found = nullptr;
        waitUntil(
            [&] {
                // A rejected dialog can remain a child of the dashboard for a while, so visibility
                // decides and not mere existence.
                for (auto *dialog : dashboard->findChildren<LaunchFilesActionDialog *>()) {
                    if (dialog->isVisible())
                        found = dialog;
                }
                return found != nullptr;
            },
            std::chrono::seconds(2));
        return found;
    }
    // Does not wait, unlike openDialog, so it suits checks that nothing opened. Let the views
    // settle before calling it.
    int openDialogs() const
    {
        int count = 0;
        for (auto *dialog : dashboard->findChildren<LaunchFilesActionDialog *>())
            count += dialog->isVisible() ? 1 : 0;
        return count;
    }
};

TEST_F(LaunchInputsTest, TheActionDialogShowsOncePerSetOfFiles)
{
    // Three paths go in and two become pending, because the third does not exist.
    launchWith({a, b, dir.filePath(u"missing.txt"_s)});
    LaunchFilesActionDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(state().pendingLaunchFiles, (QStringList{a, b}));
    EXPECT_TRUE(state().isLaunchFilesDialogOpen);
    // The rows are share, one device, group and several devices, in that order. The fixture's
    // three devices and one group satisfy the conditions of the last three.
    const auto &rows = dialog->choices()->rows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[1].enabled && rows[2].enabled && rows[3].enabled);
    EXPECT_EQ(rows[3].subtitle, u"Select all"_s);
    dialog->reject();
    settleViews();
    EXPECT_FALSE(state().isLaunchFilesDialogOpen);

    // The same files again: no dialog; the banner's options: the dialog.
    launch->queueLaunchFilesActionPrompt(false);
    settleViews();
    EXPECT_EQ(openDialogs(), 0);
    launch->queueLaunchFilesActionPrompt(true);
    ASSERT_TRUE(openDialog());
    // The dialog from the request before is still open here, so even a forced request must not add
    // a second.
    launch->queueLaunchFilesActionPrompt(true);
    settleViews();
    EXPECT_EQ(openDialogs(), 1) << "never two at once";
    openDialog()->reject();
    settleViews();

    // Dismissed files hand back; the same files later bring the dialog back.
    launch->clearPendingLaunchFiles();
    // Clearing reports the paths to the shell once, in their original order.
    EXPECT_EQ(consumed, (QStringList{a, b}));
    EXPECT_TRUE(state().pendingLaunchFiles.isEmpty());
    // The new config replaces the old one, so the callback has to be passed again. The paths are
    // the same as before; the dialog returns because clearing also dropped the memory of having
    // shown them.
    dashboard->updateConfig(
        {.launchFiles = std::make_shared<const QStringList>(QStringList{a, b}),
         .onLaunchFilesConsumed = [this](const QStringList &p) { consumed += p; }});
    EXPECT_TRUE(openDialog());
}

// Missing files and folders are no pending files: no banner, no dialog.
TEST_F(LaunchInputsTest, LaunchArgumentsThatAreNoFilesBringNothingUp)
{
    // One path does not exist and the other exists but is a folder, which covers both reasons for
    // dropping a path.
    launchWith({dir.filePath(u"missing.txt"_s), dir.path()});
    settleViews();
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_TRUE(state().pendingLaunchFiles.isEmpty());
    EXPECT_FALSE(dashboard->pendingLaunchFilesBanner()->isVisible());
}

TEST_F(LaunchInputsTest, ChoicesFollowTheDevicesAndGroups)
{
    // The dialog is built from bare counts here, so no dashboard is needed. Each case lists the
    // four rows in order, with an empty subtitle where a row has no reason to give.
    struct Case
    {
        qsizetype devices;
        qsizetype groups;
        QList<bool> enabled;
        QStringList subtitles;
    };
    // With no devices and no groups only sharing is left. One device and one group enable their
    // own rows, but several devices still asks for at least two.
    const QList<Case> cases = {
        {0,
         0,
         {true, false, false, false},
         {u""_s, u"No online devices are available."_s, u"No groups are available."_s,
          u"Select at least two devices."_s}},
        {1, 1, {true, true, true, false}, {u""_s, u""_s, u""_s, u"Select at least two devices."_s}},
    };
    for (const Case &c : cases) {
        LaunchFilesActionDialog dialog({a}, c.devices, c.groups, kEnglish);
        QList<bool> enabled;
        QStringList subtitles;
        for (const auto &row : dialog.choices()->rows()) {
            enabled.append(row.enabled);
            subtitles.append(row.subtitle);
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(subtitles, c.subtitles);
    }
}

TEST_F(LaunchInputsTest, SendingFromTheBannerAndThePickers)
{
    launchWith({a, b});
    // The dialog that opens by itself is closed first, so that the steps below start from the
    // banner.
    openDialog()->reject();
    settleViews();

    // Without a conversation: a snack bar and nothing sent.
    await(launch->sendPendingLaunchFiles());
    // Nothing is selected yet, so there is no target to fall back on and the seam must stay
    // untouched.
    EXPECT_EQ(snackText(dashboard.get()),
              u"Select an online device or group before sending these files"_s);
    EXPECT_TRUE(seam->calls.isEmpty());

    // A failed send keeps the files pending with the error.
    seam->failure = u"This device is blocked."_s;
    await(launch->sendPendingLaunchFilesToDevice(source->state.devices.first()));
    // The seam's exception ends up in the state as text; it does not reach the awaiting caller.
    EXPECT_EQ(state().fileError, u"This device is blocked."_s);
    EXPECT_EQ(state().pendingLaunchFiles.size(), 2);
    EXPECT_TRUE(consumed.isEmpty());
    // Without this the group send below would fail as well and leave the files pending.
    seam->failure.reset();

    // To a group picked from the dialog: the group opens, the files go back.
    launch->queueLaunchFilesActionPrompt(true);
    LaunchFilesActionDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Actions count from 1 while rows count from 0, so action 3 is rows[2], the group choice.
    // Action 1 in the picker below is likewise its first row.
    dialog->choices()->triggerAction(3);
    LaunchTargetPicker *picker = nullptr;
    // The target picker opens only after the first dialog has given its answer, hence the wait.
    ASSERT_TRUE(waitUntil([&] {
        picker = dashboard->findChild<LaunchTargetPicker *>();
        return picker && picker->isVisible();
    }));
    EXPECT_EQ(picker->rows()->rows().first().subtitle, u"0 members selected"_s);
    picker->rows()->triggerAction(1);
    // The pending list empties when the send has succeeded, which makes it the signal that the
    // checks below may run.
    ASSERT_TRUE(waitUntil([&] { return state().pendingLaunchFiles.isEmpty(); }));
    EXPECT_EQ(seam->calls.last(), u"files group:g1 [a.txt,b.txt] default"_s);
    // Runs the resolver that was passed along and cancels the dialog it opens, which shows that a
    // receiver's PIN request would reach the user.
    EXPECT_EQ(resolverKind(seam->resolvers.last(), dashboard.get()), u"prompt"_s);
    // The earlier failed send handed nothing back, so the two paths appear exactly once.
    EXPECT_EQ(consumed, (QStringList{a, b}));
    ASSERT_TRUE(state().selection.group.has_value());
    EXPECT_EQ(state().mobileTab, MobileTab::files);
    EXPECT_FALSE(state().isSendingFiles);
    // An empty signature means the same files count as new if they are launched again.
    EXPECT_TRUE(state().lastLaunchFilesSignature.isEmpty());
}

TEST_F(LaunchInputsTest, VanishedFilesGoBackWithANotice)
{
    launchWith({a});
    openDialog()->reject();
    settleViews();
    // A target is needed here: without one the send would stop at the notice about choosing a
    // device, before it looks at the files.
    selectDevice();
    QFile::remove(a);
    await(launch->sendPendingLaunchFiles());
    EXPECT_EQ(snackText(dashboard.get()), u"No launch files are still available"_s);
    // The shell gets the path back even though the file is gone, so it does not keep offering it.
    EXPECT_EQ(consumed, QStringList{a});
    EXPECT_TRUE(state().pendingLaunchFiles.isEmpty());
    EXPECT_TRUE(seam->calls.isEmpty());
}

TEST_F(LaunchInputsTest, SeveralDevicesClearThePendingFilesOnlyWhenTheyWereSent)
{
    launchWith({a});
    openDialog()->reject();
    settleViews();
    // The cancelled round comes first because it has to leave the file pending for the round that
    // sends it.
    for (const bool send : {false, true}) {
        // The task ends only when the dialog closes, so it is kept and awaited after the dialog
        // was used. Awaiting it here would wait for a click that cannot come.
        auto sending = launch->sendPendingLaunchFilesToMultipleDevices(source->state.devices);
        SendToDevicesDialog *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // The dialog of the cancelled round may still be a child of the dashboard, so the
            // visible one is picked.
            for (auto *open : dashboard->findChildren<SendToDevicesDialog *>()) {
                if (open->isVisible())
                    dialog = open;
            }
            return dialog != nullptr;
        }));
        if (send)
            await(dialog->sendFiles());
        else
            dialog->reject();
        await(std::move(sending));
        EXPECT_EQ(state().pendingLaunchFiles.isEmpty(), send);
        EXPECT_EQ(consumed.isEmpty(), !send);
    }
}

TEST_F(LaunchInputsTest, TextFillsOnlyAnEmptyComposerAndAPayloadConnectsOnce)
{
    // Both values carry outer spaces, which must be gone from the composer text, from the
    // connection and from the text shown in the manual field.
    launchWith({}, u"  shared words "_s, u"  192.168.1.20:5000 "_s);
    settleViews();
    EXPECT_EQ(dashboard->composer()->text(), u"shared words"_s);
    EXPECT_EQ(connected, QStringList{u"192.168.1.20:5000"_s});
    EXPECT_EQ(manualTexts, QStringList{u"192.168.1.20:5000"_s});

    // Text the user has typed is kept when launch text arrives later, and blank launch text
    // changes nothing either.
    dashboard->composer()->setText(u"typed"_s);
    launch->applyLaunchText(u"other"_s);
    launch->applyLaunchText(u"   "_s);
    EXPECT_EQ(dashboard->composer()->text(), u"typed"_s);

    const QString link = u"vantrel://connect?host=10.0.0.2&port=5000"_s;
    const struct
    {
        QString payload;
        // A running total that includes the connection made at launch, so it starts at 1 and not
        // at 0.
        int connects;
        QString shown;
    } steps[] = {{u"192.168.1.20:5000"_s, 1, u"192.168.1.20:5000"_s},
                 {u" "_s, 1, u"192.168.1.20:5000"_s},
                 {link, 2, u"10.0.0.2:5000"_s},
                 {u" "_s + link, 2, u"10.0.0.2:5000"_s},
                 {u"192.168.1.20:5000"_s, 3, u"192.168.1.20:5000"_s}};
    // The launch payload again connects nothing, and neither does a blank one. The link raises the
    // total to 2, and the same link with a leading space stays at 2 because it is trimmed before
    // the comparison. The first address then connects again, giving 3: just the latest payload is
    // remembered, not each one ever seen.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.payload.toStdString());
        launch->queueLaunchConnectionPayload(step.payload);
        settleViews();
        EXPECT_EQ(connected.size(), step.connects);
        EXPECT_EQ(manualTexts.last(), step.shown) << "the field shows the decoded endpoint";
    }
    // Index 1 is the second connection, the one the link caused. The decoded host and port serve
    // for display.
    EXPECT_EQ(connected[1], link) << "the link itself is what connects";
}

// The share choice reaches the links area's entry point when none was given here.
TEST_F(LaunchInputsTest, TheShareChoiceUsesTheLinksEntryPoint)
{
    launchWith({a});
    openDialog()->reject();
    settleViews();
    int shared = 0;
    // The current entry points are copied and one of them is replaced, so the bindings made by the
    // fixture stay in place.
    TransferDashboard::EntryPoints points = dashboard->entryPoints();
    points.createPendingLaunchShareLink = [&] { ++shared; };
    dashboard->setEntryPoints(points);
    // Removes the fixture's own share callback, which would otherwise answer the choice and leave
    // the entry point unused.
    launch->setServices({});
    launch->queueLaunchFilesActionPrompt(true);
    LaunchFilesActionDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    // Action 1 is the first row, the share choice.
    dialog->choices()->triggerAction(1);
    ASSERT_TRUE(waitUntil([&] { return shared == 1; }));
}

// Sending to several devices is offered, in the device list and the banner,
// only from two devices on.
TEST_F(LaunchInputsTest, SeveralDevicesAreOfferedFromTwoDevicesOn)
{
    launchWith({a});
    openDialog()->reject();
    settleViews();
    const QList<RemoteDevice> all = source->state.devices;
    // Runs on both sides of the limit: one device must hide the offer and two must show it.
    for (const qsizetype count : {qsizetype(1), qsizetype(2)}) {
        SCOPED_TRACE(count);
        source->state.devices = all.mid(0, count);
        // Changing the source's state is not enough by itself; publishing makes the dashboard take
        // it up.
        source->publish();
        settleViews();
        EXPECT_EQ(dashboard->registryPanel()->sendToMultipleButton()->isVisible(), count >= 2);
        EXPECT_EQ(dashboard->pendingLaunchFilesBanner()->model().canSendToMultipleDevices,
                  count >= 2);
    }
}

} // namespace
} // namespace vantrel
