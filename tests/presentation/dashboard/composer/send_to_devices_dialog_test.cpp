// The several-devices dialog: all devices ticked at first, the three-state
// select-all control, the can-send rule, and its answer.
#include "composer_fixture.h"

#include "presentation/dashboard/composer/send_to_devices_dialog.h"
#include "presentation/dashboard/people_lists.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using namespace test;
using namespace composer_test;

// The third device uses the nearby scheme, so that one list covers the ordinary rows and the one
// labelled "Nearby".
QList<RemoteDevice> threeDevices()
{
    RemoteDevice nearby = lanDevice(u"c"_s, u"Ava"_s);
    nearby.scheme = u"offline-nearby"_s;
    return {lanDevice(u"a"_s, u"Mia"_s), lanDevice(u"b"_s, u"Noah"_s), nearby};
}

TEST(SendToDevicesDialogTest, SelectAllIsThreeStateAndSendNeedsFilesAndTwoDevices)
{
    // No preset files are given, so the send button stays disabled throughout and the steps can
    // look at the selection alone.
    SendToDevicesDialog dialog(threeDevices(), std::nullopt, kEnglish);
    dialog.show();
    EXPECT_EQ(dialog.selectedIds().size(), 3);
    EXPECT_EQ(dialog.selectAllBox()->checkState(), Qt::Checked);
    EXPECT_FALSE(dialog.sendButton()->isEnabled()) << "no files yet";
    EXPECT_EQ(dialog.countLine()->text(), u"No files selected"_s);

    // The steps build on each other: each starts from the selection the one before left, so their
    // order matters.
    struct Step
    {
        const char *name;
        std::function<void()> act;
        Qt::CheckState box;
        qsizetype selected;
        bool hint;
    };
    // The selection goes 3, 2, 3, 0, 3, 1, 2. A partly ticked box selects all when tapped, a full
    // one clears and an empty one fills again. The hint shows at 0 and 1, below the two devices a
    // send needs.
    const QList<Step> steps = {
        {"untick one", [&] { dialog.setDeviceSelected(u"b"_s, false); }, Qt::PartiallyChecked, 2,
         false},
        {"label selects all again",
         [&] { QTest::mouseClick(dialog.selectAllControl(), Qt::LeftButton); }, Qt::Checked, 3,
         false},
        {"tap while all ticked clears", [&] { dialog.selectAllBox()->click(); }, Qt::Unchecked, 0,
         true},
        {"box from clear selects all", [&] { dialog.selectAllBox()->click(); }, Qt::Checked, 3,
         false},
        {"down to one device",
         [&] {
             dialog.setDeviceSelected(u"a"_s, false);
             dialog.setDeviceSelected(u"b"_s, false);
         },
         Qt::PartiallyChecked, 1, true},
        {"a row's tap ticks it",
         [&] {
             // Goes through the row's own action and not setDeviceSelected, so the wiring from a
             // tap to the selection is covered as well.
             dialog.deviceRow(u"a"_s)->triggerAction(1);
             settleViews();
         },
         Qt::PartiallyChecked, 2, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(dialog.selectAllBox()->checkState(), step.box);
        EXPECT_EQ(dialog.selectedIds().size(), step.selected);
        EXPECT_EQ(dialog.hintLine()->isVisible(), step.hint);
        EXPECT_FALSE(dialog.sendButton()->isEnabled()) << "still no files";
    }
    EXPECT_TRUE(dialog.deviceRow(u"c"_s)->scene().texts().contains(u"Nearby"_s));
}

// One file is counted in the singular the catalogue has for it; more in the plural.
TEST(SendToDevicesDialogTest, OneFileIsCountedInTheSingular)
{
    // The paths need not exist, since the line depends on how many there are.
    const struct
    {
        QStringList files;
        QString line;
    } cases[] = {
        {{u"/tmp/a.txt"_s}, u"1 file ready to send"_s},
        {{u"/tmp/a.txt"_s, u"/tmp/b.txt"_s}, u"2 files selected"_s},
    };
    for (const auto &c : cases) {
        SendToDevicesDialog dialog(threeDevices(), c.files, kEnglish);
        EXPECT_EQ(dialog.countLine()->text(), c.line);
    }
}

// The composer fixture with a folder for real files. Each test calls make itself, because some set
// up the seam or build a dialog of their own.
struct SendToDevicesFlow : ::testing::Test, ComposerFixture
{
    QTemporaryDir dir;
};

// Preset files answer true once sent; files chosen in the dialog answer
// false; a failure keeps the dialog open with its text.
TEST_F(SendToDevicesFlow, AnswersTrueOnlyForThePresetFiles)
{
    make();
    const QString preset = makeFile(dir.filePath(u"preset.txt"_s));
    const QString chosen = makeFile(dir.filePath(u"chosen.txt"_s));
    // Sets the one-shot transfer choice, so that the check after the loop can show it was used up.
    dashboard->updateState([](TransferDashboard::State &s) { s.nextFileTransferFastLan = true; });

    struct Case
    {
        const char *name;
        QStringList pick;
        bool fail;
        bool answer;
    };
    // Answers say whether the preset files went out. Cancelling the picker leaves them in place,
    // hence true; choosing another file replaces them, hence false although a send took place.
    const QList<Case> cases = {
        {"preset", {}, false, true},
        {"picker cancelled keeps preset", {}, false, true},
        {"chosen replaces preset", {chosen}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        picker->files = c.pick;
        seam->calls.clear();
        // The task finishes when the dialog closes, so it is held here and awaited after the send.
        auto showing = actions->showSendToDevicesDialog(source->state.devices, QStringList{preset});
        SendToDevicesDialog *dialog = nullptr;
        // The search takes the dialog as soon as it exists, which can be before it is shown; a
        // second wait below covers that.
        ASSERT_TRUE(
            waitUntil([&] { return (dialog = dashboard->findChild<SendToDevicesDialog *>()); }));
        EXPECT_EQ(dialog->summaryLine()->text(), u"preset.txt"_s);
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        test::expectOwnSurface(dialog);
        // Both other cases open the picker. With an empty pick it behaves as if cancelled.
        if (std::string_view(c.name) != "preset")
            await(dialog->chooseFiles());
        // Leaves a and b ticked, just enough to send, which gives the "devices:a,b" expected in
        // the recorded line.
        dialog->setDeviceSelected(u"c"_s, false);
        EXPECT_TRUE(dialog->canSend());
        await(dialog->sendFiles());
        EXPECT_EQ(await(std::move(showing)), c.answer);
        ASSERT_EQ(seam->calls.size(), 1);
        EXPECT_TRUE(seam->calls.first().startsWith(u"files devices:a,b ["_s))
            << seam->calls.first().toStdString();
        EXPECT_FALSE(state().isSendingFiles);
        EXPECT_EQ(state().mobileTab, MobileTab::files);
        // Carries out pending deletions now. Otherwise the search in the next round could find
        // this round's closed dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_FALSE(state().nextFileTransferFastLan) << "the first send used the one-shot choice";

    // The dialog must stay open on this failure, so the task is still waiting after the send has
    // ended.
    seam->failure = u"This device is blocked."_s;
    auto showing = actions->showSendToDevicesDialog(source->state.devices, QStringList{preset});
    SendToDevicesDialog *dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = dashboard->findChild<SendToDevicesDialog *>()); }));
    await(dialog->sendFiles());
    EXPECT_TRUE(dialog->isVisible());
    // Compared with the catalogue's wording for a blocked device, because the dialog translates
    // what the seam threw.
    EXPECT_EQ(dialog->errorLine()->text(),
              TransferStrings(TransferLanguage::english).deviceBlockedHere());
    EXPECT_TRUE(dialog->sendButton()->isEnabled());
    // Closing after the failure answers false even though the preset files are still in the
    // dialog: they were not sent.
    dialog->closeButton()->click();
    EXPECT_FALSE(await(std::move(showing)));
}

// Another file action's busy flag stays on while the dialog's send ends.
TEST_F(SendToDevicesFlow, TheDialogsSendLeavesAnotherActionBusy)
{
    make();
    selectDevice();
    // Holds the file picker open, so the first action stays busy for as long as the test needs.
    picker->filesGate = Completer<QStringList>();
    const QStringList files{makeFile(dir.filePath(u"a.txt"_s))};
    // Started and left waiting at the picker; it is awaited at the end, once the gate is
    // completed.
    auto running = actions->sendFile();
    auto showing = actions->showSendToDevicesDialog(source->state.devices, files);
    SendToDevicesDialog *dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = dashboard->findChild<SendToDevicesDialog *>()); }));
    await(dialog->sendFiles());
    EXPECT_TRUE(await(std::move(showing)));
    // The flag belongs to both actions, so the dialog's end must not switch it off while the other
    // one is still running.
    EXPECT_TRUE(state().isSendingFiles) << "the file picker is still open";
    picker->filesGate->complete(files);
    await(std::move(running));
    EXPECT_FALSE(state().isSendingFiles);
}

// While its send runs every control waits; closing the dialog then answers
// false, and the send still ends.
TEST_F(SendToDevicesFlow, ClosingDuringASendLetsItFinish)
{
    make();
    // Built directly, so the test can supply its own send operation. As a local with the dashboard
    // as parent it goes first, while the parent is still alive.
    SendToDevicesDialog dialog(threeDevices(), QStringList{makeFile(dir.filePath(u"a"_s))},
                               kEnglish, dashboard.get());
    Completer<void> gate;
    bool finished = false;
    SendToDevicesDialog::Operations operations;
    // The coroutine refers to the test's locals, so the test may not return before it has ended;
    // the wait for finished sees to that.
    operations.send = [&](QStringList, QList<RemoteDevice>) -> QCoro::Task<void> {
        Completer<void> waiting = gate;
        co_await waiting;
        finished = true;
    };
    dialog.setOperations(std::move(operations));
    dialog.show();
    // Starts the send without waiting for it. It runs at once up to the gate, so the dialog is
    // already sending on the next line.
    spawn(dialog.sendFiles());
    ASSERT_TRUE(dialog.isSending());
    for (QWidget *control :
         {static_cast<QWidget *>(dialog.chooseFilesButton()), dialog.selectAllControl(),
          static_cast<QWidget *>(dialog.closeButton()),
          static_cast<QWidget *>(dialog.sendButton())})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Calls the handler directly, past the disabled control, to check that the selection is
    // guarded during a send and not just greyed out.
    dialog.tapSelectAll();
    EXPECT_EQ(dialog.selectedIds().size(), 3) << "the selection cannot change";

    // The dialog is closed before the gate opens, so the send ends after the answer is already
    // settled.
    dialog.reject();
    gate.complete();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The send did complete, but a dialog closed beforehand does not count as sent.
    EXPECT_FALSE(dialog.sent());
}

// The dialog's send ends once the controller holds the transfers: it closes
// as sent and the files tab shows them while they wait for their receivers;
// nothing stays busy, and a failure that comes later shows as the file error.
TEST_F(SendToDevicesFlow, TheDialogClosesOnceTheControllerHoldsTheTransfers)
{
    make();
    // No prefix is set, so this gate holds the file send that the dialog is about to start.
    seam->gate = Completer<void>();
    auto showing = actions->showSendToDevicesDialog(source->state.devices,
                                                    QStringList{makeFile(dir.filePath(u"a"_s))});
    SendToDevicesDialog *dialog = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (dialog = dashboard->findChild<SendToDevicesDialog *>()); }));
    // Returns while the seam's call is still waiting at the gate: the dialog waits for the
    // transfers to be handed over, not for their end.
    await(dialog->sendFiles());
    EXPECT_TRUE(await(std::move(showing)));
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_EQ(state().mobileTab, MobileTab::files);
    // The call is recorded although it has not finished, as the seam logs each line before it
    // waits.
    EXPECT_EQ(seam->calls.size(), 1);

    // Set while the call is already waiting. The seam looks at it once the gate opens, so this
    // running call is the one that fails.
    seam->failure = u"This device is blocked."_s;
    seam->gate->complete();
    // The dialog is gone by now, so the late failure has to reach the user through the dashboard's
    // state, with the thrown text as it is.
    ASSERT_TRUE(waitUntil([&] { return state().fileError.has_value(); }));
    EXPECT_EQ(state().fileError, u"This device is blocked."_s);
}

} // namespace
} // namespace vantrel
