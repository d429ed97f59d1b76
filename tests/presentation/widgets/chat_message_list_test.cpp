/*
 * Tests for the timeline of a chat, which shows messages and file transfers as rows painted from
 * scenes. A Fixture applies a model to a visible list, finds a row by its key, "m:" or "t:" and
 * the id, and then reads the texts and hotspots of its scene or triggers one of its actions.
 * Requests to the owner are noted in ListCalls, links and the clipboard go through Platform, and
 * players can be replaced by FakePlayback. Some effects arrive only after events have been
 * handled, which is why settleViews or waitUntil often stands between an action and its check.
 */
#include "presentation/kit/painted_scene.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/advanced_receive_dialog.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/image_note_dialog.h"
#include "presentation/widgets/transfer_bubbles.h"
#include "support/await.h"
#include "view_fixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Entries in log name the action and, where there is one, the id it was given, so one comparison
// checks order and target together. Values that came along are kept in the other fields, which
// hold those of the last call only.
struct ListCalls
{
    QStringList log;
    // Without a value the list passed no name, as in a plain accept. That is not the same as an
    // empty name, and the folder below works alike.
    std::optional<QString> acceptedName;
    std::optional<QString> acceptedFolder;
    QString note;
    std::optional<GameLaunchInvite> joined;
};

// Fills in the callbacks but leaves onJoinGameInvite unset, so no invitation can be joined until a
// test adds it. calls is captured by reference and has to outlive the list.
ChatMessageList::Callbacks recordList(ListCalls &calls)
{
    ChatMessageList::Callbacks callbacks;
    callbacks.onAcceptTransfer = [&calls](const QString &id, std::optional<QString> name,
                                          std::optional<QString> folder) {
        calls.log.append(u"accept "_s + id);
        calls.acceptedName = name;
        calls.acceptedFolder = folder;
    };
    callbacks.onRejectTransfer = [&calls](const QString &id) {
        calls.log.append(u"reject "_s + id);
    };
    // The coroutine callbacks take their id by value. A coroutine keeps its own copy of such a
    // parameter, while a reference could outlive the caller's string.
    callbacks.onRetryTransfer = [&calls](QString id) -> QCoro::Task<void> {
        calls.log.append(u"retry "_s + id);
        co_return;
    };
    callbacks.onDeleteMessage = [&calls](QString id) -> QCoro::Task<void> {
        calls.log.append(u"delete message "_s + id);
        co_return;
    };
    callbacks.onDeleteTransfer = [&calls](QString id) -> QCoro::Task<void> {
        calls.log.append(u"delete transfer "_s + id);
        co_return;
    };
    callbacks.onUpdateImageNote = [&calls](const QString &id, const QString &note) {
        calls.log.append(u"note "_s + id);
        calls.note = note;
    };
    const auto batch = [&calls](const char *name) {
        return [&calls, name](const QString &id) {
            calls.log.append(QString::fromLatin1(name) + u' ' + id);
        };
    };
    callbacks.onAcceptBatch = batch("acceptBatch");
    callbacks.onRejectBatch = batch("rejectBatch");
    callbacks.onPauseBatch = batch("pauseBatch");
    callbacks.onResumeBatch = batch("resumeBatch");
    callbacks.onCancelBatch = batch("cancelBatch");
    callbacks.onRetryFailedBatch = batch("retryFailedBatch");
    callbacks.onRefreshDevices = [&calls]() -> QCoro::Task<void> {
        calls.log.append(u"refresh"_s);
        co_return;
    };
    callbacks.onProbeOfflinePeer = [&calls]() -> QCoro::Task<void> {
        calls.log.append(u"probe"_s);
        co_return;
    };
    return callbacks;
}

// The order of the members matters. list is built from platform.actions and its callbacks write
// into calls, so it has to come last: it is then made after them and destroyed before them.
struct Fixture
{
    Platform platform;
    ListCalls calls;
    std::unique_ptr<ChatMessageList> list;

    explicit Fixture(MediaPlaybackFactory players = {})
        : list(std::make_unique<ChatMessageList>(nullptr, platform.actions, std::move(players)))
    {
        list->setCallbacks(recordList(calls));
        // A fixed size makes row widths and the set of rows in view the same in each run. The list
        // is shown because painting and media players depend on what is visible.
        list->resize(800, 700);
        list->show();
    }

    // Hands over a new model in the default language and does not add to the last one. Tests that
    // grow a conversation therefore pass all its messages again.
    void apply(QList<IncomingMessage> messages, QList<FileTransferTask> transfers = {})
    {
        ChatMessageList::Model model;
        model.messages = std::move(messages);
        model.transfers = std::move(transfers);
        list->apply(model);
    }

    // Looked up for each use, because a row's number can change when messages or transfers join.
    int rowOf(const QString &key) const { return list->timelineModel()->rowOf(key); }
    // The scene is const, so tests fetch it again after a change and do not hold on to an earlier
    // one.
    std::shared_ptr<const Scene> scene(const QString &key) const
    {
        return list->sceneOf(rowOf(key));
    }
    // A hotspot that is there but disabled counts as not offered. The key has to name an existing
    // row, as the scene is used unchecked.
    bool offers(const QString &key, int action) const
    {
        const SceneHotspot *spot = scene(key)->hotspot(action);
        return spot && spot->enabled;
    }
    // Opens the row's menu, notes its entries with "--" for a separator, and closes it so that no
    // popup is left for the next step. A row without a menu gives an empty list.
    QStringList menu(const QString &key)
    {
        QMenu *menu = list->openMenu(rowOf(key), QPoint(10, 10));
        QStringList entries;
        if (!menu)
            return entries;
        for (QAction *action : menu->actions())
            entries.append(action->isSeparator() ? u"--"_s : action->text());
        menu->close();
        return entries;
    }
    // Returns nothing because ASSERT_TRUE and FAIL leave the function they stand in. They do not
    // end the calling test, which goes on with its next line.
    void choose(const QString &key, const QString &entry)
    {
        QMenu *menu = list->openMenu(rowOf(key), QPoint(10, 10));
        ASSERT_TRUE(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        FAIL() << "no entry " << entry.toStdString();
    }
};

// A player whose state the test sets.
class FakePlayback : public MediaPlayback
{
public:
    // Writing to these fields tells nobody. The list hears of a new state through changed, which
    // play, pause and become emit.
    State current = State::initializing;
    bool playing = false;
    qint64 position = 0;
    // 65'000 ms reads as 1:05 in the bubble.
    qint64 duration = 65'000;
    // seek only notes the wanted position. It neither moves position nor emits changed, so a test
    // sees the bare request.
    QList<qint64> seeks;

    State state() const override { return current; }
    bool isPlaying() const override { return playing; }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return duration; }
    qreal aspectRatio() const override { return 16.0 / 9; }
    QImage videoFrame() const override { return {}; }
    void play() override
    {
        playing = true;
        Q_EMIT changed();
    }
    void pause() override
    {
        playing = false;
        Q_EMIT changed();
    }
    void seek(qint64 at) override { seeks.append(at); }
    // The state is set before the signal goes out, because a directly connected slot runs inside
    // the emit and would otherwise read the old one.
    void become(State state)
    {
        current = state;
        Q_EMIT changed();
    }
};

} // namespace

// The empty note and the list view take turns, and a single message is enough to swap them.
TEST(ChatMessageList, AnEmptyConversationSaysSo)
{
    Fixture f;
    f.apply({});
    EXPECT_TRUE(f.list->emptyState()->isVisible());
    EXPECT_FALSE(f.list->listView()->isVisible());
    EXPECT_EQ(f.list->emptyState()->findChild<QLabel *>(u"emptyMessagesText"_s)->text(),
              u"No messages yet"_s);
    f.apply({textMessage(u"a"_s, u"hi"_s)});
    EXPECT_TRUE(f.list->listView()->isVisible());
}

// Checks each row against all eight actions, so one offered by mistake fails just like one that is
// missing. Numbers for recovery actions are the sum of transferRecovery and the recovery's own
// number.
TEST(ChatMessageList, EachTransferOffersTheActionsOfItsState)
{
    FileTransferTask awaiting = transferTask(u"in"_s, FileTransferDirection::receive,
                                             FileTransferStatus::awaitingDecision, 1);
    FileTransferTask paused = reachableSend(u"paused"_s, FileTransferStatus::paused);
    paused.createdAt = paused.createdAt.addSecs(60);
    // The offline-nearby scheme brings the probe of the peer in addition to the network retry. The
    // rejected LAN transfer below gets the retry alone.
    FileTransferTask failedNearby =
        reachableSend(u"nearby"_s, FileTransferStatus::failed, u"offline-nearby"_s);
    failedNearby.createdAt = failedNearby.createdAt.addSecs(120);
    FileTransferTask failedLan = reachableSend(u"lan"_s, FileTransferStatus::rejected);
    failedLan.createdAt = failedLan.createdAt.addSecs(180);
    FileTransferTask done =
        transferTask(u"done"_s, FileTransferDirection::receive, FileTransferStatus::completed, 40);
    done.localPath = u"/recv/report.pdf"_s;
    // A transfer under way offers none of the eight actions.
    FileTransferTask moving = reachableSend(u"moving"_s, FileTransferStatus::transferring);
    moving.createdAt = moving.createdAt.addSecs(600);

    Fixture f;
    f.apply({}, {awaiting, paused, failedNearby, failedLan, done, moving});
    const struct
    {
        const char16_t *key;
        std::vector<int> offered;
    } cases[] = {
        {u"t:in", {transferAccept, transferSaveAs, transferReject}},
        {u"t:paused", {transferRetry}},
        {u"t:nearby",
         {transferRetry, transferRecovery + recoveryRetryNetwork,
          transferRecovery + recoveryProbe}},
        {u"t:lan", {transferRetry, transferRecovery + recoveryRetryNetwork}},
        {u"t:done", {transferOpenFile, transferShowInFolder}},
        {u"t:moving", {}},
    };
    const std::vector<int> all{transferAccept,
                               transferSaveAs,
                               transferReject,
                               transferRetry,
                               transferOpenFile,
                               transferShowInFolder,
                               transferRecovery + recoveryRetryNetwork,
                               transferRecovery + recoveryProbe};
    for (const auto &c : cases) {
        const QString key = QString::fromUtf16(c.key);
        for (int action : all) {
            const bool expected =
                std::find(c.offered.begin(), c.offered.end(), action) != c.offered.end();
            EXPECT_EQ(f.offers(key, action), expected) << key.toStdString() << " action " << action;
        }
    }
    EXPECT_TRUE(f.scene(u"t:nearby"_s)->texts().contains(u"Checking offline peer providers..."_s));
    EXPECT_TRUE(f.scene(u"t:lan"_s)->texts().contains(u"LAN transfer can resume"_s));

    // The callbacks only log and the model stays as it was, so the row still awaits a decision and
    // can be rejected after it was accepted.
    f.list->triggerAction(f.rowOf(u"t:in"_s), transferAccept);
    f.list->triggerAction(f.rowOf(u"t:in"_s), transferReject);
    f.list->triggerAction(f.rowOf(u"t:paused"_s), transferRetry);
    f.list->triggerAction(f.rowOf(u"t:nearby"_s), transferRecovery + recoveryProbe);
    f.list->triggerAction(f.rowOf(u"t:lan"_s), transferRecovery + recoveryRetryNetwork);
    settleViews();
    EXPECT_EQ(f.calls.log, (QStringList{u"accept in"_s, u"reject in"_s, u"retry paused"_s,
                                        u"probe"_s, u"refresh"_s}));
    // A plain accept passes neither a name nor a folder, so the receiver's defaults are left to
    // the owner of the callback.
    EXPECT_FALSE(f.calls.acceptedName);
    EXPECT_FALSE(f.calls.acceptedFolder);
}

// Covers a dialog with the name cleared and no folder chosen, and one with both filled in. A
// cleared name has to arrive as no name, not as an empty one, and "  renamed.pdf " arrives without
// its blanks.
TEST(ChatMessageList, SaveAsAcceptsWithWhatWasFilledIn)
{
    const struct
    {
        const char16_t *name;
        std::optional<QString> folder;
        std::optional<QString> expectedName;
    } cases[] = {
        {u"", std::nullopt, std::nullopt},
        {u"  renamed.pdf ", u"/data/inbox"_s, u"renamed.pdf"_s},
    };
    for (const auto &c : cases) {
        Fixture f;
        // This is what the folder chooser will answer. Without a value nothing was chosen, and the
        // dialog's folder field has to stay empty.
        f.platform.folder = c.folder;
        f.apply({}, {transferTask(u"in"_s, FileTransferDirection::receive,
                                  FileTransferStatus::awaitingDecision)});
        f.list->triggerAction(0, transferSaveAs);
        auto *dialog = f.list->findChild<AdvancedReceiveDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nameField()->text(), u"report.pdf"_s);
        dialog->nameField()->setText(QString::fromUtf16(c.name));
        dialog->folderButton()->click();
        settleViews();
        EXPECT_EQ(dialog->folderField()->text(), c.folder.value_or(QString()));
        dialog->acceptButton()->click();
        settleViews();
        EXPECT_EQ(f.calls.log, QStringList{u"accept in"_s});
        EXPECT_EQ(f.calls.acceptedName, c.expectedName);
        EXPECT_EQ(f.calls.acceptedFolder, c.folder);
    }
}

// The status line joins route, status, security and size, and adds the speed only while data
// moves: 2048 / 1024 gives "2.0 KB/s". The paused task still holds that speed, yet its line ends
// with the size.
TEST(ChatMessageList, TransferStatusAndBatchLinesReadAsWords)
{
    FileTransferTask task = reachableSend(u"t"_s, FileTransferStatus::transferring);
    task.speedBytesPerSecond = 2048;
    EXPECT_EQ(transferStatusLine(task, TransferStrings(TransferLanguage::english)),
              u"LAN · Transferring · Secure encrypted · 1.5\u00A0KB 2.0\u00A0KB/s"_s);
    task.remoteScheme = u"offline-nearby"_s;
    task.status = FileTransferStatus::paused;
    task.securityMode = FileTransferSecurityMode::fastLan;
    EXPECT_EQ(transferStatusLine(task, TransferStrings(TransferLanguage::english)),
              u"Nearby · Paused · Fast LAN · 1.5\u00A0KB"_s);
    // Names three devices at most. Of five, A, B and C are written out and the other 5 - 3 = 2
    // become "+2".
    EXPECT_EQ(batchDeviceLine({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}), u"A, B, C +2"_s);
    EXPECT_EQ(batchDeviceLine({u"A"_s, u"B"_s}), u"A, B"_s);
}

// In a window 420 wide a file card's status line wraps rather than cut the
// size it ends with.
TEST(ChatMessageList, AFileCardShowsItsWholeStatusLineWhenNarrow)
{
    Fixture f;
    f.list->resize(420, 700);
    FileTransferTask task = reachableSend(u"t"_s, FileTransferStatus::failed);
    // 314'572'800 / 1024 / 1024 is exactly 300. A failed transfer shows no speed, so this size
    // ends the line and would be the first part to be cut.
    task.totalBytes = 314'572'800;
    f.apply({}, {task});
    settleViews();
    const QString line = transferStatusLine(task, TransferStrings(TransferLanguage::english));
    ASSERT_TRUE(line.endsWith(u"300.0\u00A0MB"_s));
    // Compares with the full line, so a text shortened to fit would not be found.
    EXPECT_TRUE(f.scene(u"t:t"_s)->texts().contains(line));
}

// However narrow the card, a wrapped status line never parts a size from
// its unit ("190.7" at a line's end, "MB" at the next one's start).
TEST(ChatMessageList, AWrappedStatusLineKeepsEachSizeWithItsUnit)
{
    FileTransferTask task = reachableSend(u"t"_s, FileTransferStatus::transferring);
    // 200'000'000 / 1'048'576 is about 190.7, and the speed below is exactly 4.5 of the same unit.
    // These are the two numbers looked for at the end of a line.
    task.totalBytes = 200'000'000;
    task.speedBytesPerSecond = 4'718'592;
    const QFont font = Theme::font(TextStyle::small);
    for (const TransferLanguage language :
         {TransferLanguage::english, TransferLanguage::spanish, TransferLanguage::chinese}) {
        const QString line = transferStatusLine(task, TransferStrings(language));
        // Small steps make the break fall at many different places in the text, which one or two
        // widths would not do.
        for (qreal width = 60; width < 420; width += 3) {
            const TextBlock block = TextBlock::wrapped(line, font, width);
            // A block can come without a layout. It then has no lines to look at, and the pointer
            // must not be followed.
            if (!block.layout)
                continue;
            for (int i = 0; i < block.layout->lineCount(); ++i) {
                const QTextLine wrapped = block.layout->lineAt(i);
                // The blank at a break still belongs to the line before it, so it is removed
                // first. trimmed also takes off a no-break space, so a number parted right behind
                // one is found too.
                const QString text = line.mid(wrapped.textStart(), wrapped.textLength()).trimmed();
                EXPECT_FALSE(text.endsWith(u"190.7"_s) || text.endsWith(u"4.5"_s))
                    << "width " << width << ": " << text.toStdString();
            }
        }
    }
}

// First checks the rule on bare summaries, where counts and direction decide, and then that a
// press in the timeline reaches the callback with the batch's id.
TEST(ChatMessageList, BatchActionsFollowTheCountsOfTheBatch)
{
    // The item count stays at 4 in all cases, so only direction and the five counts make the
    // difference. retryable goes into continuableCount.
    const auto summary = [](FileTransferDirection direction, int awaiting, int active, int queued,
                            int paused, int retryable) {
        FileTransferBatchSummary s;
        s.direction = direction;
        s.itemCount = 4;
        s.awaitingDecisionCount = awaiting;
        s.activeCount = active;
        s.queuedCount = queued;
        s.pausedCount = paused;
        s.continuableCount = retryable;
        return s;
    };
    const struct
    {
        FileTransferBatchSummary summary;
        // In the order accept, reject, pause, resume, retryFailed, cancel. Items awaiting a
        // decision are counted as active too: 2 active with 2 awaiting leaves nothing in motion
        // and so no pause, whereas 1 active with none awaiting can be paused.
        BatchActions expected;
    } cases[] = {
        // Only decisions pending: accept and reject, nothing to pause.
        {summary(FileTransferDirection::receive, 2, 2, 0, 0, 0),
         {true, true, false, false, false, false}},
        // One paused, nothing active: resume and cancel.
        {summary(FileTransferDirection::send, 0, 0, 0, 1, 0),
         {false, false, false, true, false, true}},
        {summary(FileTransferDirection::send, 0, 1, 1, 0, 1),
         {false, false, true, false, true, true}},
        // A sent batch has no decisions to make.
        {summary(FileTransferDirection::send, 1, 1, 0, 0, 0),
         {false, false, false, false, false, false}},
    };
    for (const auto &c : cases) {
        const BatchActions actual = batchActionsFor(c.summary);
        // Compared field by field, so a failure names the action that is wrong.
        EXPECT_EQ(actual.accept, c.expected.accept);
        EXPECT_EQ(actual.reject, c.expected.reject);
        EXPECT_EQ(actual.pause, c.expected.pause);
        EXPECT_EQ(actual.resume, c.expected.resume);
        EXPECT_EQ(actual.retryFailed, c.expected.retryFailed);
        EXPECT_EQ(actual.cancel, c.expected.cancel);
    }
    FileTransferBatchSummary paused = summary(FileTransferDirection::send, 0, 0, 0, 1, 0);
    EXPECT_TRUE(batchStatusLine(paused, TransferStrings(TransferLanguage::english))
                    .endsWith(u" · Paused"_s));

    // Pressed in the timeline, they name the batch.
    Fixture f;
    QList<FileTransferTask> items;
    for (int i = 0; i < 2; ++i) {
        FileTransferTask task = transferTask(u"b%1"_s.arg(i), FileTransferDirection::receive,
                                             FileTransferStatus::awaitingDecision);
        // The shared id makes the timeline fold both transfers into one row, which the row count
        // below confirms before row 0 is used as the batch. batchIndex counts from 1.
        task.batchId = u"batch-9"_s;
        task.batchSize = 2;
        task.batchIndex = i + 1;
        items.append(task);
    }
    f.apply({}, items);
    ASSERT_EQ(f.list->timelineModel()->rowCount(), 1);
    EXPECT_TRUE(f.list->sceneOf(0)->texts().contains(u"Receiving from Mia"_s));
    f.list->triggerAction(0, batchAccept);
    // Both items still await a decision, so pause is not offered, and triggerAction has to drop it
    // without calling onPauseBatch.
    f.list->triggerAction(0, batchPause);
    EXPECT_EQ(f.calls.log, QStringList{u"acceptBatch batch-9"_s}) << "pause is not offered";
    EXPECT_EQ(f.list->openMenu(0, QPoint()), nullptr) << "a batch has no menu";
}

// What the menu holds depends on what can be done with the item. Without a local path only Delete
// remains, and a folder lacks the "Open with" and "Save as" that a file has.
TEST(ChatMessageList, TransferMenusDependOnThePathStatusAndKind)
{
    FileTransferTask noPath = reachableSend(u"none"_s, FileTransferStatus::failed);
    noPath.localPath.reset();
    FileTransferTask folder = transferTask(u"folder"_s, FileTransferDirection::receive,
                                           FileTransferStatus::completed, 31);
    folder.localPath = u"/recv/Trip"_s;
    folder.itemKind = FileTransferItemKind::folder;
    FileTransferTask file =
        transferTask(u"file"_s, FileTransferDirection::receive, FileTransferStatus::completed, 32);
    file.localPath = u"/recv/report.pdf"_s;
    Fixture f;
    f.apply({}, {noPath, folder, file});
    EXPECT_EQ(f.menu(u"t:none"_s), QStringList{u"Delete"_s});
    EXPECT_EQ(f.menu(u"t:folder"_s),
              (QStringList{u"Copy file"_s, u"Copy file path"_s, u"Open file"_s, u"File location"_s,
                           u"--"_s, u"Delete"_s}));
    EXPECT_EQ(f.menu(u"t:file"_s),
              (QStringList{u"Copy file"_s, u"Copy file path"_s, u"Open file"_s, u"Open with"_s,
                           u"Save as"_s, u"File location"_s, u"--"_s, u"Delete"_s}));
    f.choose(u"t:file"_s, u"Copy file path"_s);
    EXPECT_EQ(f.platform.clipboard->text, u"/recv/report.pdf"_s);
    EXPECT_EQ(snackText(f.list.get()), u"Copied"_s);
}

// The same record goes through the question twice. Cancel must leave the log empty, and only the
// second round may delete.
TEST(ChatMessageList, DeletingARecordAsksFirstAndReportsThroughTheWindow)
{
    Fixture f;
    f.apply({textMessage(u"a"_s, u"hello"_s)});
    EXPECT_EQ(f.menu(u"m:a"_s), (QStringList{u"Copy message"_s, u"--"_s, u"Delete"_s}));

    f.choose(u"m:a"_s, u"Delete"_s);
    auto *dialog = f.list->findChild<QDialog *>(u"deleteRecordDialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton *>(u"cancel"_s)->click();
    // findChild returns the first match by name, so a cancelled dialog still among the list's
    // children could be picked up below instead of the new one.
    settleViews();
    EXPECT_TRUE(f.calls.log.isEmpty());

    f.choose(u"m:a"_s, u"Delete"_s);
    dialog = f.list->findChild<QDialog *>(u"deleteRecordDialog"_s);
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton *>(u"delete"_s)->click();
    // The deletion runs after the dialog has been answered, hence the wait. The views are settled
    // once more because the note to the user comes after the callback.
    ASSERT_TRUE(waitUntil([&] { return !f.calls.log.isEmpty(); }));
    settleViews();
    EXPECT_EQ(f.calls.log, QStringList{u"delete message a"_s});
    EXPECT_EQ(snackText(f.list.get()), u"Record deleted"_s);
}

TEST(ChatMessageList, LinksOpenThroughTheLauncherAndFailuresAreShown)
{
    Fixture f;
    f.apply({kindMessage(u"web"_s, MessageKind::link, u"example.org/trip"_s, 1),
             kindMessage(u"file"_s, MessageKind::link, u"file:///etc/passwd"_s, 2)});
    EXPECT_TRUE(f.offers(u"m:web"_s, bubbleOpenLink));
    EXPECT_FALSE(f.offers(u"m:file"_s, bubbleOpenLink));
    EXPECT_FALSE(f.menu(u"m:file"_s).contains(u"Open link"_s));
    EXPECT_TRUE(f.scene(u"m:file"_s)->texts().contains(u"file:///etc/passwd"_s)) << "shown as text";

    // A click on the address itself has to open it just as the button does, which is tried further
    // down.
    f.list->triggerAction(f.rowOf(u"m:web"_s), bubbleLinkText);
    settleViews();
    ASSERT_EQ(f.platform.launcher->opened.size(), 1);
    EXPECT_EQ(f.platform.launcher->opened[0], QUrl(u"https://example.org/trip"_s));
    // From here on the launcher reports failure, and the user has to be told instead of seeing
    // nothing happen.
    f.platform.launcher->openAnswer = false;
    f.list->triggerAction(f.rowOf(u"m:web"_s), bubbleOpenLink);
    settleViews();
    EXPECT_EQ(snackText(f.list.get()), u"Could not open link"_s);
}

// Joining takes an invitation that has not expired and a callback to receive it. Content that does
// not parse as an invitation is shown as the text it is.
TEST(ChatMessageList, InvitationButtonsFollowExpiryAndTheJoinCallback)
{
    GameLaunchInvite valid;
    valid.packageId = u"color_clash"_s;
    valid.title = u"Color Clash"_s;
    valid.hostName = u"Mia"_s;
    valid.runtime = GameLaunchInviteRuntime::vrma;
    // Expiry is judged against the clock, so the times are built around now: 600 seconds ahead
    // outlasts the test, and one second back is already over.
    valid.createdAt = QDateTime::currentDateTime();
    valid.expiresAt = valid.createdAt.addSecs(600);
    GameLaunchInvite expired = valid;
    expired.expiresAt = valid.createdAt.addSecs(-1);
    Fixture f;
    f.apply({kindMessage(u"valid"_s, MessageKind::gameInvite, valid.toContent(), 1),
             kindMessage(u"old"_s, MessageKind::gameInvite, expired.toContent(), 2),
             kindMessage(u"broken"_s, MessageKind::gameInvite, u"{not json"_s, 3)});
    EXPECT_FALSE(f.offers(u"m:valid"_s, bubbleJoinInvite)) << "no join callback yet";
    EXPECT_TRUE(f.scene(u"m:broken"_s)->texts().contains(u"{not json"_s));

    ChatMessageList::Callbacks callbacks = recordList(f.calls);
    callbacks.onJoinGameInvite = [&](const GameLaunchInvite &invite) { f.calls.joined = invite; };
    // No apply follows, so the new callbacks alone have to bring the rows up to date. The join
    // button is expected in the very next line.
    f.list->setCallbacks(callbacks);
    EXPECT_TRUE(f.offers(u"m:valid"_s, bubbleJoinInvite));
    EXPECT_TRUE(f.scene(u"m:valid"_s)->texts().contains(u"Open game"_s));
    EXPECT_TRUE(f.scene(u"m:valid"_s)->texts().contains(u"VRMA"_s));
    // A built-in game is named in the list's language.
    GameLaunchInvite builtIn = valid;
    builtIn.runtime = GameLaunchInviteRuntime::nativeBuiltIn;
    for (const auto &[language, kind] : QList<std::pair<TransferLanguage, QString>>{
             {TransferLanguage::english, u"Built-in game"_s},
             {TransferLanguage::spanish, u"Juego integrado"_s},
             {TransferLanguage::chinese, u"内置游戏"_s}}) {
        Fixture other;
        // Built by hand because Fixture::apply has no way to set the language.
        ChatMessageList::Model model;
        model.language = language;
        model.messages = {kindMessage(u"b"_s, MessageKind::gameInvite, builtIn.toContent(), 1)};
        other.list->apply(model);
        EXPECT_TRUE(other.scene(u"m:b"_s)->texts().contains(kind)) << kind.toStdString();
    }
    EXPECT_FALSE(f.offers(u"m:old"_s, bubbleJoinInvite));
    EXPECT_TRUE(f.scene(u"m:old"_s)->texts().contains(u"Invite expired"_s));
    f.list->triggerAction(f.rowOf(u"m:valid"_s), bubbleJoinInvite);
    ASSERT_TRUE(f.calls.joined);
    EXPECT_EQ(f.calls.joined->packageId, u"color_clash"_s);

    // Expiry is judged again at the next update of the list.
    GameLaunchInvite soon = valid;
    // Long enough to be seen as valid at first and short enough to run out while the test waits.
    soon.expiresAt = QDateTime::currentDateTime().addMSecs(400);
    const QList<IncomingMessage> messages{
        kindMessage(u"soon"_s, MessageKind::gameInvite, soon.toContent(), 4)};
    f.apply(messages);
    // On a slow machine the 400 ms may be over before this line, and the button would then rightly
    // be missing.
    if (!soon.isExpired()) {
        EXPECT_TRUE(f.offers(u"m:soon"_s, bubbleJoinInvite));
    }
    ASSERT_TRUE(waitUntil([&] { return soon.isExpired(); }));
    // The messages are the same as before and only the time has moved on. The list must not skip
    // this update because its input looks unchanged.
    f.apply(messages);
    EXPECT_FALSE(f.offers(u"m:soon"_s, bubbleJoinInvite));
}

TEST(ChatMessageList, ImageNotesSaveTrimmedAndMissingPicturesShowTheirPlaceholder)
{
    QTemporaryDir folder;
    // The folder is real but gone.jpg is never written, so loading the picture has to fail.
    IncomingMessage picture =
        kindMessage(u"pic"_s, MessageKind::image, folder.filePath(u"gone.jpg"_s), 1);
    picture.imageNote = u"Old note"_s;
    Fixture f;
    f.apply({picture});
    // Painting asks for the picture; a missing file becomes the short placeholder.
    f.list->listView()->viewport()->repaint();
    // The failure is reported some time after painting, so the scene is fetched again at each try
    // until the image area has the placeholder's height of 120.
    ASSERT_TRUE(waitUntil([&] {
        const SceneHotspot *image = f.scene(u"m:pic"_s)->hotspot(bubbleImage);
        return image && image->rect.height() == 120;
    }));
    EXPECT_TRUE(f.scene(u"m:pic"_s)->texts().contains(u"Old note"_s));

    f.list->triggerAction(0, bubbleEditImageNote);
    auto *dialog = f.list->findChild<ImageNoteDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->noteField()->toPlainText(), u"Old note"_s);
    // Blanks are trimmed to an empty note, and this is still saved, which is how a user removes an
    // old one.
    dialog->noteField()->setPlainText(u"   "_s);
    dialog->saveButton()->click();
    EXPECT_EQ(f.calls.log, QStringList{u"note pic"_s});
    // note starts out empty as well, so it is the log entry above that proves the callback ran.
    EXPECT_EQ(f.calls.note, QString());

    // Copying a picture that is gone says so instead of "Copied".
    f.list->triggerAction(0, bubbleCopy);
    ASSERT_TRUE(waitUntil([&] { return !snackText(f.list.get()).isEmpty(); }));
    EXPECT_EQ(snackText(f.list.get()), u"File is no longer available"_s);
}

TEST(ChatMessageList, MediaBubblesFollowTheirPlayer)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"voice.m4a"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content does not matter because the player is a fake. The file only has to exist, unlike
    // lost.mp4, which is never created.
    file.write("audio");
    file.close();
    FakePlayback *player = nullptr;
    // The list owns the player through the returned pointer. The raw one kept here is for the test
    // to steer it and is good only as long as the list holds the player.
    Fixture f([&player](const QString &) {
        auto made = std::make_unique<FakePlayback>();
        player = made.get();
        return made;
    });
    f.apply({kindMessage(u"voice"_s, MessageKind::audio, path, 1),
             kindMessage(u"lost"_s, MessageKind::video, folder.filePath(u"lost.mp4"_s), 2)});
    // Fatal, because player is followed from here on.
    ASSERT_TRUE(waitUntil([&] { return player != nullptr; }))
        << "a visible media bubble makes its player";
    EXPECT_FALSE(f.offers(u"m:voice"_s, bubblePlayPause)) << "still initialising";
    EXPECT_TRUE(f.scene(u"m:lost"_s)->texts().contains(u"Media file is unavailable"_s));

    // No apply is called after this. The signal sent by become has to be enough to renew the row.
    player->become(MediaPlayback::State::ready);
    EXPECT_TRUE(f.offers(u"m:voice"_s, bubblePlayPause));
    EXPECT_TRUE(f.scene(u"m:voice"_s)->texts().contains(u"0:00 / 1:05"_s));
    f.list->triggerAction(f.rowOf(u"m:voice"_s), bubblePlayPause);
    EXPECT_TRUE(player->playing);
    EXPECT_TRUE(f.scene(u"m:voice"_s)->texts().contains(u"Pause"_s));
    // Takes a fraction of the duration and not a time: 0.5 of 65'000 ms gives 32'500.
    f.list->seek(f.rowOf(u"m:voice"_s), 0.5);
    EXPECT_EQ(player->seeks, QList<qint64>{32'500});

    // A player that breaks down later has to end in the same text as a file that was never there.
    player->become(MediaPlayback::State::failed);
    EXPECT_TRUE(f.scene(u"m:voice"_s)->texts().contains(u"Media file is unavailable"_s));
}

TEST(ChatMessageList, HostileTextKeepsTheLayout)
{
    // One word of 100'000 letters offers no blank to wrap at, so it has to be broken inside the
    // word or the bubble would run out of the window.
    IncomingMessage huge = textMessage(u"huge"_s, QString(100'000, u'w'));
    IncomingMessage spoof = textMessage(u"spoof"_s, u"fine"_s, false, u"peer-2"_s, 1);
    // U+202E reverses how the following letters are shown, so "gnp.exe" could pass for "exe.png".
    // The 300 accents all pile up on a single letter. Neither may stretch the row.
    spoof.deviceName = u"\u202Egnp.exe"_s + QString(300, QChar(0x0301));
    Fixture f;
    f.apply({huge, spoof});
    const qreal width = f.list->listView()->rowWidth();
    const auto hugeScene = f.scene(u"m:huge"_s);
    // A tall row shows that the long word went on to further lines and was not cut after the
    // first.
    EXPECT_GT(hugeScene->size.height(), 1000);
    EXPECT_LE(hugeScene->focusRect.width(), messageBubbleMaxWidth(width) + 1);
    EXPECT_LE(hugeScene->focusRect.right(), width);
    const auto spoofScene = f.scene(u"m:spoof"_s);
    EXPECT_LT(spoofScene->size.height(), 120);
    EXPECT_LE(spoofScene->focusRect.right(), width);
}

// A new message is followed only while the view stands at the bottom. Once the user has scrolled
// elsewhere, it must not pull the view away from what is being read.
TEST(ChatMessageList, TheNewestMessageStaysInViewUnlessTheUserScrolledAway)
{
    Fixture f;
    QList<IncomingMessage> messages;
    for (int i = 0; i < 200; ++i)
        messages.append(
            textMessage(u"m%1"_s.arg(i), u"message %1"_s.arg(i), i % 2, u"peer-1"_s, i % 60));
    f.apply(messages);
    QScrollBar *bar = f.list->listView()->verticalScrollBar();
    // The check for a maximum above 0 is needed, since a view not yet laid out has both values at
    // 0 and would pass as being at the bottom.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    messages.append(textMessage(u"new"_s, u"newest"_s, false, u"peer-1"_s, 59));
    f.apply(messages);
    // The row has to lie fully within the viewport. Its number is looked up at each try, so the
    // check holds while the rows are still being laid out.
    ASSERT_TRUE(waitUntil([&] {
        const QRect row =
            f.list->listView()->visualRect(f.list->timelineModel()->index(f.rowOf(u"m:new"_s)));
        return f.list->listView()->viewport()->rect().contains(row);
    }));

    bar->setValue(0);
    messages.append(textMessage(u"newer"_s, u"even newer"_s, false, u"peer-1"_s, 59));
    f.apply(messages);
    // Something that must not happen cannot be waited for, so the views get their chance to scroll
    // before the position is read.
    settleViews();
    EXPECT_EQ(bar->value(), 0);
}

TEST(ChatMessageList, OlderRowsJoinAboveWithoutMovingWhatIsInView)
{
    Fixture f;
    QList<IncomingMessage> messages;
    for (int i = 0; i < 1000; ++i) {
        messages.append(
            textMessage(u"m%1"_s.arg(i), u"message %1"_s.arg(i), i % 2, u"peer-1"_s, i % 60));
        // Moves each block of 60 messages one day on, because i % 60 starts over: m59 still has
        // day 0 and m60 has day 1.
        messages.last().receivedAt = messages.last().receivedAt.addDays(i / 60);
    }
    f.apply(messages);
    const ChatTimelineModel *model = f.list->timelineModel();
    // Only the first portion of the 1000 messages is in the timeline at the start. Without this
    // limit there would be no older rows left to join.
    EXPECT_EQ(model->rowCount(), ChatTimelineModel::kFirstRows);
    SceneListView *view = f.list->listView();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    // Scroll to the top: the row there keeps its place while older ones join.
    bar->setValue(0);
    // The newest 200 of the messages m0 to m999 begin with m800.
    const QString top = u"m:m800"_s;
    // Taken in viewport coordinates right after scrolling, as the place the row has to keep once
    // others stand above it.
    const int before = view->visualRect(model->index(model->rowOf(top))).top();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() > ChatTimelineModel::kFirstRows; }));
    settleViews();
    EXPECT_EQ(view->visualRect(model->index(model->rowOf(top))).top(), before);
    // Rows that join above push the content down. For m800 to stay where it was, the bar has to
    // move by their height, so it can no longer be at 0.
    EXPECT_GT(bar->value(), 0);
}
