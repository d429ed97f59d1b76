// The face-to-face group dialog over a scripted application controller: the
// QR code read back by an independent decoder, the participant list, a single
// creation that closes with its group, refresh and copy, and a session that
// could not start.
#include "presentation/kit/qr_code_view.h"
#include "presentation/widgets/face_to_face_group_dialog.h"
#include "support/qr_reader.h"
#include "support/scripted_face_to_face_app.h"
#include "support/temp_folder.h"
#include "view_fixtures.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the group dialog against a scripted app, a recording clipboard and a clock that the test
// moves by hand. Most tests build a Host, open a dialog from it, feed devices in through the
// scripted app, and then read the widgets, the controller's session and the app's log of calls.
// The session starts while the dialog opens, so whatever decides its start, such as the identity
// or the window size, has to be set before open(). Creation is asynchronous: a test holds it with
// a Completer placed before the click and releases it when the state in between has been checked.
const QDateTime kStart = QDateTime(QDate(2026, 5, 4), QTime(9, 0));

// The device is stamped one second after the Host clock's start, so it counts as seen during a
// session opened on that clock. A test on another clock has to overwrite lastSeenAt.
RemoteDevice phone(const QString &id, const QString &name)
{
    RemoteDevice device;
    device.id = id;
    device.name = name;
    device.platform = u"android"_s;
    device.host = u"10.0.0.7"_s;
    device.port = 4100;
    device.avatarEmoji = u"🦊"_s;
    device.lastSeenAt = kStart.addSecs(1);
    return device;
}

// The Host must outlive the dialogs it opens: they are children of its window and their clock
// reads its members. Tests declare the dialog after the Host, so it is destroyed first and the
// window has no child left to delete.
struct Host
{
    ScriptedFaceToFaceApp app;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    // Read again at each call of the dialog's clock, so changing it after open() moves the
    // dialog's time without waiting.
    QDateTime now = kStart;
    QWidget window;

    Host()
    {
        DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
        identity.name = u"Host"_s;
        app.identity = identity;
        window.resize(1280, 800);
        window.show();
    }

    std::unique_ptr<FaceToFaceGroupDialog> open(const QString &name = u"Picnic"_s)
    {
        FaceToFaceGroupDialog::Options options;
        options.clipboard = clipboard;
        options.clock = [this] { return now; };
        // A platform sentence that the dialog must replace with its own wording; a test below
        // looks for that wording.
        options.hotspotError = [] { return std::optional<QString>(u"Hotspot busy"_s); };
        auto dialog =
            std::make_unique<FaceToFaceGroupDialog>(app, kEnglish, name, options, &window);
        dialog->show();
        return dialog;
    }
};

} // namespace

TEST(FaceToFaceGroupDialog, TheQrCodeReadsBackAsTheInvitationAtEverySize)
{
    Host setup;
    auto dialog = setup.open();
    const auto &session = dialog->controller()->session();
    ASSERT_TRUE(session);
    EXPECT_EQ(dialog->qrCode()->width(), 260) << "a large window gives the largest code";
    EXPECT_EQ(dialog->joinCode()->text(), session->joinCode);
    // The session opens at 09:00 and lasts 300 seconds, so the line reads "Expires at 09:05".
    EXPECT_EQ(dialog->expiry()->text(),
              u"Expires at "_s + kStart.addSecs(300).toLocalTime().toString(u"HH:mm"_s));
    const auto read = test::readQrCodeWithZbar(dialog->qrCode()->grab().toImage());
    // The skip comes after the checks of size, code and expiry, so those run even where the
    // decoder is not installed.
    if (!read)
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    EXPECT_EQ(*read, session->invitePayload);

    // The smallest square still reads.
    QrCodeView small;
    small.setSide(FaceToFaceGroupDialog::qrSideFor({300, 480}));
    small.setText(session->invitePayload);
    EXPECT_EQ(small.width(), 190);
    // The decoder is known to be installed here, so an empty result means an unreadable code and
    // fails the comparison.
    EXPECT_EQ(test::readQrCodeWithZbar(small.grab().toImage()), session->invitePayload);
}

TEST(FaceToFaceGroupDialog, SizesFollowTheWindowAndTheParticipants)
{
    EXPECT_EQ(FaceToFaceGroupDialog::qrSideFor({300, 480}), 190);
    // A value between the two ends shows that the side follows the window instead of switching
    // between 190 and 260.
    EXPECT_EQ(FaceToFaceGroupDialog::qrSideFor({800, 360}), 232);
    EXPECT_EQ(FaceToFaceGroupDialog::qrSideFor({1280, 800}), 260);
    // Two and three rows take 72 each, giving 144 and 216. Four would need 288 and stop at 260,
    // while a single row gets 88 and an empty list keeps 72.
    const std::pair<int, int> heights[] = {{0, 72},  {1, 88},  {2, 144},
                                           {3, 216}, {4, 260}, {9, 260}};
    for (const auto &[count, height] : heights)
        EXPECT_EQ(FaceToFaceGroupDialog::participantListHeight(count), height) << count;
}

// The dialog is at most 620 wide, and never wider than the window it opens
// from, so a narrow window shows it whole, QR code included.
TEST(FaceToFaceGroupDialog, TheDialogFitsTheWindowItOpensFrom)
{
    // A narrow window loses 48 in width: 600 gives 552 and 420 gives 372. At 668 the result is
    // exactly 620, the point where the upper limit takes over.
    const struct
    {
        int window;
        int dialog;
    } cases[] = {{1280, 620}, {668, 620}, {600, 552}, {420, 372}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        Host setup;
        // Resized before open(), because the dialog takes its width from the window it opens from.
        setup.window.resize(c.window, 760);
        auto dialog = setup.open();
        settleViews();
        EXPECT_EQ(dialog->width(), c.dialog);
        EXPECT_LE(dialog->qrCode()->width() + 2 * 24, dialog->width());
    }
}

TEST(FaceToFaceGroupDialog, CreatesTheGroupOnceWithTheDevicesThatJoined)
{
    Host setup;
    // A name of blanks falls back to the default, which then also appears in the createGroup call.
    auto dialog = setup.open(u"   "_s);
    EXPECT_EQ(dialog->controller()->session()->name, u"Nearby group"_s);
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_EQ(dialog->statusLine()->text(),
              u"Scan this QR or enter the 4-digit code from another device before creating the "
              "group."_s);
    EXPECT_EQ(dialog->participantList()->height(), 72);
    // The hotspot's failure in words, never the platform's sentence.
    EXPECT_EQ(dialog->findChild<QLabel *>(u"hotspotError"_s)->text(),
              u"The local-only hotspot could not be stopped."_s);

    setup.app.show({phone(u"p1"_s, u"Mia's phone"_s)});
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    EXPECT_TRUE(dialog->statusLine()->isHidden());
    EXPECT_EQ(dialog->participantList()->height(), 88);
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"participant-p1"_s));

    // Keeps the creation pending, so the second click arrives while the first is still at work.
    // Without the hold the two clicks would not be sure to overlap.
    setup.app.holdCreate = Completer<void>();
    dialog->createButton()->click();
    dialog->createButton()->click();
    EXPECT_TRUE(dialog->isCreating());
    EXPECT_FALSE(dialog->closeButton()->isEnabled());
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    setup.app.holdCreate->complete();
    ASSERT_TRUE(waitUntil([&] { return dialog->result() == QDialog::Accepted; }));
    // Comparing the whole log proves both the order, which is create, trust, then greet, and that
    // the second click created nothing.
    EXPECT_EQ(setup.app.calls, (QStringList{u"createGroup Nearby group: p1"_s, u"trust p1"_s,
                                            u"send group-1 text Nearby group created."_s}));
    ASSERT_TRUE(dialog->createdGroup());
    EXPECT_EQ(dialog->createdGroup()->id, u"group-1"_s);
    EXPECT_EQ(setup.app.cleared, QStringList{dialog->controller()->session()->id})
        << "closing withdraws the invitation";
}

TEST(FaceToFaceGroupDialog, AGreetingThatMissesSomeoneStillClosesWithTheGroup)
{
    Host setup;
    // The raw reason "refused" is part of the failure, but the message shown below names just the
    // person.
    setup.app.greetingFailure = u"Some group members could not be reached: Mia's phone: refused"_s;
    auto dialog = setup.open();
    setup.app.show({phone(u"p1"_s, u"Mia's phone"_s)});
    dialog->createButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->result() == QDialog::Accepted; }));
    EXPECT_EQ(dialog->createdGroup()->id, u"group-1"_s);
    // Looked up on the window, since the dialog has already closed with its group.
    EXPECT_EQ(snackText(&setup.window),
              TransferStrings(TransferLanguage::english).groupMembersUnreachable(u"Mia's phone"_s));
    EXPECT_EQ(setup.app.calls.count(u"createGroup Picnic: p1"_s), 1);
}

TEST(FaceToFaceGroupDialog, ClosingWhileCreatingStillCreatesButHandsBackNothing)
{
    Host setup;
    setup.app.holdCreate = Completer<void>();
    auto shown = showFaceToFaceGroupDialog(&setup.window, u"Picnic"_s, kEnglish, setup.app);
    FaceToFaceGroupDialog *dialog = nullptr;
    // The assignment inside the condition is intended: the search gives null until the dialog
    // exists, and the pointer stays set once the wait ends.
    ASSERT_TRUE(
        waitUntil([&] { return dialog = setup.window.findChild<FaceToFaceGroupDialog *>(); }));
    // This dialog runs on the real clock.
    RemoteDevice late = phone(u"p1"_s, u"Mia's phone"_s);
    late.lastSeenAt = QDateTime::currentDateTime();
    setup.app.show({late});
    ASSERT_TRUE(dialog->createButton()->isEnabled());
    dialog->createButton()->click();
    dialog->reject(); // Escape, or the window closed
    // The empty result arrives while the creation is still held, so it cannot depend on how the
    // creation ends.
    EXPECT_FALSE(await(std::move(shown)));
    setup.app.holdCreate->complete();
    // Three calls are create, trust and greet, which run to their end after the dialog has gone.
    ASSERT_TRUE(waitUntil([&] { return setup.app.calls.size() == 3; }));
    EXPECT_EQ(setup.app.calls.last(), u"send group-1 text Nearby group created."_s);
}

TEST(FaceToFaceGroupDialog, RefreshMovesTheExpiryAndCopyPutsTheInvitationOnTheClipboard)
{
    Host setup;
    auto dialog = setup.open();
    const QString code = dialog->joinCode()->text();
    // Refreshing 200 seconds in gives 200 + 300 = 500 seconds after the start, so the line moves
    // from 09:05 to 09:08.
    setup.now = kStart.addSecs(200);
    dialog->refreshButton()->click();
    EXPECT_EQ(dialog->expiry()->text(),
              u"Expires at "_s + kStart.addSecs(500).toLocalTime().toString(u"HH:mm"_s));
    // A refresh prolongs the invitation under the same code, so a code already read out to someone
    // does not change.
    EXPECT_EQ(dialog->joinCode()->text(), code);
    EXPECT_EQ(snackText(dialog.get()), u"Group invite refreshed"_s);
    dialog->copyButton()->click();
    EXPECT_EQ(setup.clipboard->text, dialog->controller()->session()->invitePayload);
    EXPECT_EQ(snackText(dialog.get()), u"Copied"_s);

    // A refresh that fails shows why; a later success does not hide it.
    setup.app.endpoint.reset();
    // With no endpoint the refresh fails, and the reason takes the place of the status line.
    dialog->refreshButton()->click();
    EXPECT_EQ(dialog->statusLine()->text(),
              TransferStrings(TransferLanguage::english).identityStarting());
    setup.app.endpoint = u"10.0.0.2:4000"_s;
    dialog->refreshButton()->click();
    EXPECT_EQ(dialog->error(), TransferStrings(TransferLanguage::english).identityStarting());
}

TEST(FaceToFaceGroupDialog, ASessionThatCannotStartLeavesOnlyItsReasonAndClose)
{
    Host setup;
    // Removed before open(), because the session is started while the dialog opens.
    setup.app.identity.reset();
    auto dialog = setup.open();
    EXPECT_FALSE(dialog->controller()->session());
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"invitePanel"_s)->isHidden());
    EXPECT_EQ(dialog->statusLine()->text(),
              TransferStrings(TransferLanguage::english).identityStarting());
    EXPECT_FALSE(dialog->createButton()->isEnabled());
    EXPECT_TRUE(dialog->closeButton()->isEnabled());
    // A session that failed to start must not have announced anything either.
    EXPECT_TRUE(setup.app.published.isEmpty());
}
