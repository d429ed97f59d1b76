// The composer's actions against a recording controller seam: which
// operation each action calls with which files, resolver and fast LAN mode,
// the busy flags and error lines, folders and drops, and live annotation ids.
#include "composer_fixture.h"

#include "presentation/kit/round_button.h"
#include "presentation/kit/scene_widget.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/device_registry_panel.h"
#include "support/workspace_temp_root.h"

#include <QCameraDevice>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMediaDevices>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using namespace test;
using namespace composer_test;

struct ComposerActionsTest : ::testing::Test, ComposerFixture
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

// Each file action: what reaches the controller, which resolver it carries,
// and whether the one-shot fast LAN choice was used up.
TEST_F(ComposerActionsTest, FileActionsReachTheControllerWithTheirResolverAndMode)
{
    make();
    const QString a = makeFile(path(u"a.txt"_s));
    const QString b = makeFile(path(u"b.txt"_s));
    const QString one = makeFile(path(u"one.png"_s));
    const QString two = makeFile(path(u"two.png"_s));
    const QString clip = makeFile(path(u"clip.mp4"_s));
    const QString movie = makeFile(path(u"movie.webm"_s));
    makeFile(path(u"tree/B.txt"_s));
    makeFile(path(u"tree/a.txt"_s));
    makeFile(path(u"tree/sub/c.txt"_s));

    struct Case
    {
        const char *name;
        bool group;
        std::function<void(ScriptedFilePicker &)> script;
        std::function<QCoro::Task<void>(ComposerActions &)> run;
        QStringList calls;
        QString resolver; // of the last sendFiles; empty when none
        bool fastLanLeft; // the one-shot choice is still on afterwards
    };
    const QList<Case> cases = {
        {"files",
         false,
         [&](ScriptedFilePicker &p) {
             p.files = {a, b};
         },
         [](ComposerActions &c) { return c.sendFile(); },
         {u"files device:a [a.txt,b.txt] fastLan"_s},
         u"prompt"_s,
         false},
        {"files cancelled",
         false,
         [](ScriptedFilePicker &p) { p.files = {}; },
         [](ComposerActions &c) { return c.sendFile(); },
         {},
         {},
         true},
        {"files to group",
         true,
         [&](ScriptedFilePicker &p) { p.files = {a}; },
         [](ComposerActions &c) { return c.sendFile(); },
         {u"files group:g1 [a.txt] fastLan"_s},
         u"prompt"_s,
         false},
        {"one image goes through the editor",
         false,
         [&](ScriptedFilePicker &p) { p.images = {one}; },
         [](ComposerActions &c) { return c.sendImage(); },
         {u"image a one.png note:"_s},
         {},
         true},
        {"two images are one batch without a PIN",
         false,
         [&](ScriptedFilePicker &p) {
             p.images = {one, two};
         },
         [](ComposerActions &c) { return c.sendImage(); },
         {u"files device:a [one.png,two.png] fastLan"_s},
         u"none"_s,
         false},
        {"videos one by one",
         false,
         [&](ScriptedFilePicker &p) {
             p.videos = {clip, movie};
         },
         [](ComposerActions &c) { return c.sendVideo(); },
         {u"video a clip.mp4"_s, u"video a movie.webm"_s},
         {},
         true},
        {"videos to a group",
         true,
         [&](ScriptedFilePicker &p) { p.videos = {clip}; },
         [](ComposerActions &c) { return c.sendVideo(); },
         {u"groupVideo g1 clip.mp4"_s},
         {},
         true},
        {"folder in code-unit order",
         false,
         [&](ScriptedFilePicker &p) { p.folder = path(u"tree"_s); },
         [](ComposerActions &c) { return c.sendFolder(); },
         {u"files device:a [B.txt,a.txt,c.txt] fastLan root:tree"_s},
         u"prompt"_s,
         false},
        {"folder cancelled",
         false,
         [](ScriptedFilePicker &p) { p.folder = std::nullopt; },
         [](ComposerActions &c) { return c.sendFolder(); },
         {},
         {},
         true},
        {"dropped file and folder",
         false,
         {},
         [&](ComposerActions &c) {
             return c.sendDroppedFiles(
                 {{a, false}, {path(u"gone.txt"_s), false}, {path(u"tree/sub"_s), true}});
         },
         {u"files device:a [a.txt,c.txt] fastLan"_s},
         u"prompt"_s,
         false},
        {"photo goes through the editor",
         false,
         {},
         [&](ComposerActions &c) { return c.takePhoto(); },
         {u"image a one.png note:"_s},
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        *picker = ScriptedFilePicker();
        if (c.script)
            c.script(*picker);
        camera->picture = one;
        seam->calls.clear();
        seam->resolvers.clear();
        if (c.group)
            selectGroup();
        else
            selectDevice();
        dashboard->updateState(
            [](TransferDashboard::State &s) { s.nextFileTransferFastLan = true; });
        await(c.run(*actions));
        QStringList expected = c.calls;
        if (c.group) {
            // Images to a group go through sendGroupImage; nothing else differs.
            expected.replaceInStrings(u"image a"_s, u"groupImage g1"_s);
        }
        EXPECT_EQ(seam->calls, expected);
        EXPECT_EQ(state().nextFileTransferFastLan, c.fastLanLeft);
        EXPECT_FALSE(state().isSendingFiles);
        EXPECT_FALSE(state().fileError.has_value()) << state().fileError->toStdString();
        if (!c.resolver.isEmpty()) {
            ASSERT_FALSE(seam->resolvers.isEmpty());
            EXPECT_EQ(resolverKind(seam->resolvers.last(), dashboard.get()), c.resolver);
        }
    }
}

// The frame: nothing without a conversation or while a file action runs; a
// failure becomes the file error and the busy flag goes off.
TEST_F(ComposerActionsTest, TheFileFrameGuardsAndReportsFailures)
{
    make();
    picker->files = {makeFile(path(u"a.txt"_s))};
    await(actions->sendFile());
    EXPECT_TRUE(seam->calls.isEmpty()) << "no conversation open";

    selectDevice();
    picker->filesGate = Completer<QStringList>();
    auto first = actions->sendFile();
    EXPECT_TRUE(state().isSendingFiles);
    await(actions->sendFolder());
    await(actions->sendDroppedFiles({DroppedItem{picker->files.first(), false}}));
    EXPECT_EQ(picker->opened, 1) << "a second file action waits for none";
    EXPECT_TRUE(seam->calls.isEmpty());
    picker->filesGate->complete(picker->files);
    await(std::move(first));
    picker->filesGate.reset();
    EXPECT_EQ(seam->calls.size(), 1);
    EXPECT_FALSE(state().isSendingFiles);

    seam->gate.reset();
    seam->failure = u"This device is blocked."_s;
    await(actions->sendFile());
    EXPECT_EQ(state().fileError, u"This device is blocked."_s);
    EXPECT_FALSE(state().isSendingFiles);
    // The next action clears the old error first.
    seam->failure.reset();
    await(actions->sendFile());
    EXPECT_FALSE(state().fileError.has_value());
}

// A send that the controller has handed over (its transfers recorded, one
// waiting for the receiver's answer) holds no file action: the next file,
// image, video or voice message goes at once, to this conversation or
// another, and a failure that comes later still shows.
TEST_F(ComposerActionsTest, ASendWaitingForTheReceiverHoldsUpNoOtherFileAction)
{
    make();
    selectDevice();
    const QString a = makeFile(path(u"a.txt"_s));
    const QString clip = makeFile(path(u"clip.mp4"_s));
    seam->gate = Completer<void>();
    seam->gatedPrefix = u"files device:a"_s;
    picker->files = {a};
    await(actions->sendFile());
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_TRUE(waitUntil([&] { return dashboard->composer()->attachmentButton()->isEnabled(); }));

    struct Case
    {
        const char *name;
        bool group;
        std::function<QCoro::Task<void>(ComposerActions &)> run;
        QString call;
    };
    const QList<Case> cases = {
        {"another file here", false, [](ComposerActions &c) { return c.sendFile(); },
         u"files device:a [a.txt] default"_s},
        {"a file to a group", true, [](ComposerActions &c) { return c.sendFile(); },
         u"files group:g1 [a.txt] default"_s},
        {"a video", false, [](ComposerActions &c) { return c.sendVideo(); }, u"video a clip.mp4"_s},
        {"a drop", false,
         [a](ComposerActions &c) {
             return c.sendDroppedFiles({DroppedItem{a, false}});
         },
         u"files device:a [a.txt] default"_s},
    };
    picker->videos = {clip};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.group)
            selectGroup();
        else
            selectDevice();
        const qsizetype before = seam->calls.size();
        await(c.run(*actions));
        ASSERT_EQ(seam->calls.size(), before + 1);
        EXPECT_EQ(seam->calls.last(), c.call);
        EXPECT_FALSE(state().isSendingFiles);
    }

    // Every waiting send ends; the one that fails says so.
    seam->failure = u"Some group members could not be reached: Noah"_s;
    seam->gate->complete();
    ASSERT_TRUE(waitUntil([&] { return state().fileError.has_value(); }));
    EXPECT_EQ(state().fileError, u"Some group members could not be reached: Noah"_s);
    EXPECT_FALSE(state().isSendingFiles);
}

// Folders and drops that hold nothing to send, or cannot be read.
TEST_F(ComposerActionsTest, EmptyMissingAndUnreadableFoldersEndWithTheirText)
{
    make();
    selectDevice();
    QDir().mkpath(path(u"empty/inner/deeper"_s));
    picker->folder = path(u"empty"_s);
    await(actions->sendFolder());
    EXPECT_EQ(snackText(dashboard.get()), u"No sendable files were dropped"_s);

    picker->folder = path(u"missing"_s);
    await(actions->sendFolder());
    EXPECT_EQ(state().fileError, u"Folder is no longer available"_s);

    makeFile(path(u"locked/inner/secret.txt"_s));
    makeFile(path(u"locked/open.txt"_s));
    QFile::setPermissions(path(u"locked/inner"_s), QFileDevice::WriteOwner);
    const bool unreadable = !QDir(path(u"locked/inner"_s)).isReadable();
    if (unreadable) {
        picker->folder = path(u"locked"_s);
        await(actions->sendFolder());
        ASSERT_TRUE(state().fileError.has_value());
        EXPECT_TRUE(state().fileError->contains(u"Cannot read folder"_s));
    }
    QFile::setPermissions(path(u"locked/inner"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(seam->calls.isEmpty()) << "nothing half-sent";

    dashboard->closeConversation();
    await(actions->sendDroppedFiles({DroppedItem{path(u"locked/open.txt"_s), false}}));
    EXPECT_EQ(snackText(dashboard.get()), u"Select an online device before dropping files"_s);
    EXPECT_FALSE(state().isDraggingFiles);
}

TEST_F(ComposerActionsTest, TextAndStickersUseTheMessageFrame)
{
    make();
    selectDevice();
    dashboard->composer()->setText(u"  hello  "_s);
    await(actions->sendMessage());
    EXPECT_EQ(seam->calls, QStringList{u"message a hello text"_s});
    EXPECT_EQ(dashboard->composer()->text(), QString()) << "cleared after a send";

    seam->calls.clear();
    dashboard->composer()->setText(u"   "_s);
    await(actions->sendMessage());
    EXPECT_TRUE(seam->calls.isEmpty()) << "a blank text sends nothing";

    seam->failure = u"Local identity is not ready yet."_s;
    dashboard->composer()->setText(u"kept"_s);
    await(actions->sendMessage());
    EXPECT_EQ(dashboard->composer()->text(), u"kept"_s);
    EXPECT_EQ(state().messageError, u"Local identity is not ready yet."_s);
    seam->failure.reset();

    // A group text that reached some members is not kept for a second send.
    selectGroup();
    seam->partialGroupFailure = true;
    dashboard->composer()->setText(u"to all"_s);
    await(actions->sendMessage());
    EXPECT_EQ(dashboard->composer()->text(), QString());
    EXPECT_EQ(state().messageError, u"Some group members could not be reached: Noah"_s);
    seam->partialGroupFailure = false;

    // The two busy flags are independent.
    seam->calls.clear();
    seam->gate = Completer<void>();
    seam->gatedPrefix = u"files"_s;
    picker->files = {makeFile(path(u"a.txt"_s))};
    auto files = actions->sendFile();
    await(actions->sendSticker(u"🙂"_s));
    EXPECT_EQ(seam->calls.last(), u"groupSticker g1 🙂"_s)
        << "a sticker goes while files are busy";
    seam->gatedPrefix = u"groupSticker"_s;
    auto sticker = actions->sendSticker(u"👍"_s);
    await(actions->sendSticker(u"🎉"_s));
    EXPECT_FALSE(seam->calls.join(u'|').contains(u"🎉"_s)) << "ignored while a sticker is busy";
    seam->gate->complete();
    await(std::move(files));
    await(std::move(sticker));
    EXPECT_FALSE(state().isSendingMessage);
}

// A draft belongs to its conversation: another conversation opens with its
// own draft (none at first), so Enter never sends one person's text to
// another, and a send that ends after the person moved on clears only the
// draft it sent. Text shared before any conversation opens goes to the first.
TEST_F(ComposerActionsTest, EachConversationKeepsItsOwnDraft)
{
    TransferDashboard::Config config;
    config.launchText = u"shared words"_s;
    make(std::move(config));
    const auto shown = [this] { return dashboard->composer()->text(); };
    selectDevice(u"a"_s);
    EXPECT_EQ(shown(), u"shared words"_s);
    dashboard->composer()->setText(u"for Mia"_s);
    selectDevice(u"b"_s);
    EXPECT_EQ(shown(), QString());
    await(actions->sendMessage());
    EXPECT_TRUE(seam->calls.isEmpty());
    dashboard->composer()->setText(u"for Noah"_s);
    selectGroup();
    EXPECT_EQ(shown(), QString());
    dashboard->closeConversation();
    EXPECT_EQ(shown(), QString());
    selectDevice(u"a"_s);
    EXPECT_EQ(shown(), u"for Mia"_s);

    seam->gate = Completer<void>();
    seam->gatedPrefix = u"message"_s;
    auto sending = actions->sendMessage();
    selectDevice(u"b"_s);
    EXPECT_EQ(shown(), u"for Noah"_s);
    seam->gate->complete();
    await(std::move(sending));
    EXPECT_EQ(seam->calls, QStringList{u"message a for Mia text"_s});
    EXPECT_EQ(shown(), u"for Noah"_s);
    selectDevice(u"a"_s);
    EXPECT_EQ(shown(), QString());
}

// A send's outcome belongs to the conversation it went to: while a message
// to one device is still on its way, the person opens another conversation
// and sends there at once; the first send's failure then waits in its own
// conversation, beside the draft it did not send, never beside another's.
// A file send's late failure does the same.
TEST_F(ComposerActionsTest, ASendsOutcomeStaysWithItsConversation)
{
    make();
    const TransferStrings en(TransferLanguage::english);
    const auto shownErrors = [this] {
        settleViews();
        return dashboard->composer()->errorTexts();
    };
    selectDevice(u"a"_s);
    seam->gate = Completer<void>();
    seam->gatedPrefix = u"message a"_s;
    dashboard->composer()->setText(u"for Mia"_s);
    auto toMia = actions->sendMessage();
    EXPECT_TRUE(state().isSendingMessage);

    selectDevice(u"b"_s);
    EXPECT_FALSE(state().isSendingMessage);
    dashboard->composer()->setText(u"for Noah"_s);
    settleViews();
    EXPECT_TRUE(dashboard->composer()->sendButton()->isEnabled());
    await(actions->sendMessage());
    EXPECT_EQ(seam->calls.last(), u"message b for Noah text"_s) << "not held by Mia's send";

    seam->failure = u"Connection to the peer timed out."_s;
    seam->gate->complete();
    await(std::move(toMia));
    EXPECT_EQ(shownErrors(), QStringList());
    EXPECT_FALSE(state().messageError.has_value());
    selectDevice(u"a"_s);
    EXPECT_EQ(dashboard->composer()->text(), u"for Mia"_s);
    EXPECT_EQ(shownErrors(), QStringList{en.peerUnreachable()});
    EXPECT_FALSE(state().isSendingMessage);

    seam->failure.reset();
    seam->gate = Completer<void>();
    seam->gatedPrefix = u"files device:b"_s;
    selectDevice(u"b"_s);
    picker->files = {makeFile(path(u"a.txt"_s))};
    await(actions->sendFile());
    selectDevice(u"c"_s);
    seam->failure = u"The device is not answering."_s;
    seam->gate->complete();
    EXPECT_EQ(shownErrors(), QStringList());
    selectDevice(u"b"_s);
    EXPECT_EQ(shownErrors(), QStringList{en.peerUnreachable()});
}

// Clicks never leave a keyboard outline behind: not on the registry tab that
// was clicked, not where focus lands when the sticker button turns disabled
// under the sticker it sent (the title bar's refresh button). The next Tab
// shows it again.
TEST_F(ComposerActionsTest, AfterClicksNoControlShowsTheKeyboardOutline)
{
    make();
    selectDevice();
    dashboard->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return dashboard->isActiveWindow(); }));
    // Whether the focused control draws its focus now: a painted bar says
    // which of its buttons it outlines; any other control is compared with
    // itself drawn without focus.
    const auto outlined = [] {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            return false;
        if (auto *painted = qobject_cast<SceneWidget *>(focused))
            return painted->visibleFocusAction() >= 0;
        return drawsFocus(focused);
    };

    RegistrySegmentedControl *tabs = dashboard->registryPanel()->segments();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(1).center().toPoint());
    settleViews();
    EXPECT_EQ(state().registryTab, DeviceRegistryTab::trusted);
    EXPECT_TRUE(tabs->hasFocus());
    EXPECT_FALSE(outlined());

    seam->gate = Completer<void>();
    seam->gatedPrefix = u"sticker"_s;
    QTest::mouseClick(dashboard->composer()->stickerButton(), Qt::LeftButton);
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && !menu->actions().isEmpty();
    }));
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(menu->actions().first()).center());
    ASSERT_TRUE(waitUntil([&] { return !QApplication::activePopupWidget(); }));
    settleViews();
    // The window is active again once the menu is gone, as on a desktop.
    dashboard->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return dashboard->isActiveWindow(); }));
    EXPECT_TRUE(state().isSendingMessage);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_FALSE(outlined()) << QApplication::focusWidget()->metaObject()->className();
    seam->gate->complete();
    ASSERT_TRUE(waitUntil([&] { return !state().isSendingMessage; }));
    EXPECT_FALSE(outlined());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(outlined()) << QApplication::focusWidget()->metaObject()->className();
}

// A device that answers a send with an error status never has its reply
// shown: the composer tells the failure in words, in the interface language,
// and a snack bar's text of the same failure leaves the reply out.
TEST_F(ComposerActionsTest, AFailedSendIsToldInWordsNotWithTheDevicesReply)
{
    make();
    selectDevice();
    const QString reply = uR"({"error":"content_required"})"_s;
    seam->httpFailure = HttpStatusError(u"Message"_s, 400, reply);
    dashboard->composer()->setText(u"hello"_s);
    await(actions->sendMessage());
    settleViews();
    EXPECT_EQ(dashboard->composer()->errorTexts(),
              QStringList{TransferStrings(TransferLanguage::english).peerRefused()});
    EXPECT_EQ(failureDisplayText(*seam->httpFailure), u"Message failed with HTTP 400."_s);

    source->state.languageCode = u"zh"_s;
    source->publish();
    settleViews();
    EXPECT_EQ(dashboard->composer()->errorTexts(),
              QStringList{TransferStrings(TransferLanguage::chinese).peerRefused()});
}

// The editor opens with the call's id and the file's SHA-256 only for an
// image of the one-to-one conversation with the peer of an active call.
TEST_F(ComposerActionsTest, AnnotatingAMessageImageSharesOnlyWithTheActiveCallPeer)
{
    make();
    const QString image = makeFile(path(u"pic.png"_s), "picture bytes");
    const QString sha = QString::fromLatin1(
        QCryptographicHash::hash("picture bytes", QCryptographicHash::Sha256).toHex());
    LanCallSession call;
    call.callId = u"call-1"_s;
    call.deviceId = u"a"_s;
    call.status = LanCallStatus::active;

    struct Case
    {
        const char *name;
        LanCallStatus status;
        QString messageDevice;
        std::optional<QString> groupId;
        bool shared;
    };
    const QList<Case> cases = {
        {"active call with the peer", LanCallStatus::active, u"a"_s, std::nullopt, true},
        {"ringing call", LanCallStatus::ringing, u"a"_s, std::nullopt, false},
        {"another device", LanCallStatus::active, u"b"_s, std::nullopt, false},
        {"group image", LanCallStatus::active, u"a"_s, u"g1"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        call.status = c.status;
        seam->call = call;
        seam->sessionIds.clear();
        seam->assetIds.clear();
        IncomingMessage message = kindMessage(u"m1"_s, MessageKind::image, image, 1);
        message.deviceId = c.messageDevice;
        message.groupId = c.groupId;
        message.imageNote = u"note"_s;
        selectDevice(c.messageDevice);
        if (c.groupId)
            selectGroup();
        await(actions->annotateMessageImage(message));
        ASSERT_EQ(seam->sessionIds.size(), 1);
        EXPECT_EQ(seam->sessionIds.first(), c.shared ? std::optional(u"call-1"_s) : std::nullopt);
        EXPECT_EQ(seam->assetIds.first(), c.shared ? std::optional(sha) : std::nullopt);
    }
    EXPECT_EQ(editorOpened.last(), u"pic.png note:note"_s);

    // A missing image, and a failure of the send, show as snack bars.
    IncomingMessage missing = kindMessage(u"m2"_s, MessageKind::image, path(u"gone.png"_s), 2);
    await(actions->annotateMessageImage(missing));
    EXPECT_EQ(snackText(dashboard.get()), u"Media file is unavailable"_s);
    seam->failure = u"This device is blocked."_s;
    IncomingMessage fromA = kindMessage(u"m3"_s, MessageKind::image, image, 3);
    fromA.deviceId = u"a"_s;
    selectDevice();
    await(actions->annotateMessageImage(fromA));
    EXPECT_EQ(snackText(dashboard.get()),
              TransferStrings(TransferLanguage::english).deviceBlockedHere());
}

// Both retries carry the prompt; the batch retry's failure shows as a snack bar.
// A drawn-on picture goes out as the editor's export, which stays on disk
// while a sent message or transfer shows it; one that nothing refers to
// (the send failed before anything was recorded) is removed.
TEST_F(ComposerActionsTest, AnAnnotatedExportStaysWhileSomethingSentShowsIt)
{
    WorkspaceTempRoot temp;
    make();
    selectDevice();
    picker->images = {makeFile(path(u"photo.png"_s))};
    editorExport = QByteArray("drawn");
    struct Case
    {
        const char *name;
        bool inUse;
        std::optional<QString> failure;
        qsizetype kept;
    };
    const Case cases[] = {
        {"sent and shown", true, std::nullopt, 1},
        {"refused before any record", false, u"This device is blocked."_s, 0},
    };
    for (const Case &c : cases) {
        const QStringList before = temp.leftovers(u"vantrel_annotated_*"_s);
        seam->filesInUse = c.inUse;
        seam->failure = c.failure;
        await(actions->sendImage());
        EXPECT_TRUE(seam->calls.last().startsWith(u"image a annotated-"_s)) << c.name;
        EXPECT_EQ(temp.leftovers(u"vantrel_annotated_*"_s).size() - before.size(), c.kept)
            << c.name;
    }
}

TEST_F(ComposerActionsTest, RetriesCarryThePrompt)
{
    TransferDashboard &view = make();
    await(actions->retryTransferWithReceivePin(u"t1"_s));
    EXPECT_EQ(resolverKind(seam->resolvers.last(), &view), u"prompt"_s);
    await(actions->retryFailedTransfersInBatchWithReceivePin(u"b1"_s));
    EXPECT_EQ(resolverKind(seam->resolvers.last(), &view), u"prompt"_s);
    EXPECT_EQ(seam->calls, (QStringList{u"retry t1"_s, u"retryBatch b1"_s}));
}

TEST_F(ComposerActionsTest, TheFastLanToggleFlipsWithoutAGuard)
{
    make();
    actions->toggleNextFileTransferFastLan();
    EXPECT_TRUE(state().nextFileTransferFastLan);
    EXPECT_EQ(actions->consumeOneShotTransferSecurityMode(), FileTransferSecurityMode::fastLan);
    EXPECT_EQ(actions->consumeOneShotTransferSecurityMode(), std::nullopt);
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

// Without a camera the photo action ends with the camera's failure as the
// file error; the one-shot choice is not touched.
TEST_F(ComposerActionsTest, APhotoWithoutACameraShowsWhy)
{
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    make();
    selectDevice();
    auto *real = new ComposerActions(dashboard.get(), {seam, picker, CameraPicker::platform()});
    await(real->takePhoto());
    EXPECT_EQ(state().fileError, u"No camera is available on this device."_s);
    EXPECT_FALSE(state().isSendingFiles);
    EXPECT_TRUE(seam->calls.isEmpty());
}

// A picker that answers after the dashboard has closed sends nothing.
TEST_F(ComposerActionsTest, FilesPickedAfterTheDashboardClosedAreNotSent)
{
    make();
    selectDevice();
    picker->filesGate = Completer<QStringList>();
    auto sending = actions->sendFile();
    ASSERT_TRUE(state().isSendingFiles);
    dashboard.reset();
    picker->filesGate->complete(QStringList{makeFile(path(u"a.txt"_s))});
    await(std::move(sending));
    EXPECT_TRUE(seam->calls.isEmpty());
}

} // namespace
} // namespace vantrel
