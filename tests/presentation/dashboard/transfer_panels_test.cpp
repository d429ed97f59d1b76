// The transfers panel's rows and actions per state, its batch rows, and the
// received files panel's search, labels and file buttons.
#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/dashboard_painting.h"
#include "presentation/dashboard/received_files_panel.h"
#include "presentation/dashboard/transfer_panel_rows.h"
#include "presentation/dashboard/transfers_panel.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/theme.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::kEnglish;
using test::reachableSend;
using test::transferTask;

// Builds transfer tasks with the test helpers, changes the few fields a case is about, and
// compares what the row functions or a whole panel make of them. Functions such as
// transferPanelActions and fittedParts are called directly with a task or a width. A panel is
// sized, shown and handed a complete list through apply; its rows are then read by index from
// rowModel or sceneOf, so the expected indexes depend on that list's order. Buttons are pressed
// through triggerAction, and PanelFixture turns the callbacks they reach into strings that a test
// compares in order.
constexpr auto send = FileTransferDirection::send;
constexpr auto receive = FileTransferDirection::receive;

TEST(TransfersPanelTest, EachStateOffersItsActions)
{
    // Several cases share a status and differ in one respect. A queued send can be cancelled while
    // a queued receive offers nothing; a failed send offers Retry when built by reachableSend and
    // nothing when built by transferTask. The order within each list counts too, since whole lists
    // are compared.
    const struct
    {
        FileTransferTask task;
        QList<int> actions;
    } cases[] = {
        {transferTask(u"1"_s, send, FileTransferStatus::waitingForReceiver),
         {panelPause, panelCancel}},
        {transferTask(u"2"_s, send, FileTransferStatus::queued), {panelCancel}},
        {transferTask(u"3"_s, receive, FileTransferStatus::queued), {}},
        {transferTask(u"4"_s, receive, FileTransferStatus::transferring),
         {panelPause, panelCancel}},
        {reachableSend(u"5"_s, FileTransferStatus::paused), {panelResume, panelCancel}},
        {transferTask(u"6"_s, receive, FileTransferStatus::awaitingDecision),
         {panelAccept, panelSaveAs, panelReject}},
        {reachableSend(u"7"_s, FileTransferStatus::failed), {panelRetry}},
        {transferTask(u"8"_s, send, FileTransferStatus::failed), {}},
        {[] {
             FileTransferTask t = transferTask(u"9"_s, receive, FileTransferStatus::completed);
             // The path is merely set and no file is created for it here, so the two buttons rest
             // on the task having a local path. Case 10 is the same completed receive without one
             // and offers none.
             t.localPath = u"/tmp/x"_s;
             return t;
         }(),
         {panelOpenFile, panelShowInFolder}},
        {transferTask(u"10"_s, receive, FileTransferStatus::completed), {}},
    };
    // The check does not stop the loop on failure, so the other cases still run, and the printed
    // id tells which case failed.
    for (const auto &c : cases)
        EXPECT_EQ(transferPanelActions(c.task), c.actions) << c.task.id.toStdString();
}

TEST(TransfersPanelTest, MetaLineAndBytes)
{
    FileTransferTask task = transferTask(u"t"_s, send, FileTransferStatus::transferring);
    // Sizes step by 1024: 1024 of 2048 bytes reads as "1.0 KB / 2.0 KB", and the 2'097'152 resumed
    // bytes below, 2 × 1024 × 1024, as "2.0 MB resumed".
    task.totalBytes = 2048;
    task.transferredBytes = 1024;
    task.batchId = u"b"_s;
    // The index is printed as it stands, so 2 of 5 becomes "2/5" with nothing added: batch
    // positions count from 1.
    task.batchIndex = 2;
    task.batchSize = 5;
    task.resumedBytes = 2'097'152;
    task.securityMode = FileTransferSecurityMode::fastLan;
    EXPECT_EQ(transferPanelMetaLine(task, kEnglish),
              u"To Mia \u00B7 LAN \u00B7 Fast LAN \u00B7 Transferring \u00B7 2/5 \u00B7 2.0 MB "
              u"resumed"_s);
    EXPECT_EQ(transferPanelBytesText(task, kEnglish), u"1.0 KB / 2.0 KB"_s);
    // From here just the status changes. While queued, the status word replaces the byte counts
    // although 1024 bytes are still recorded.
    task.status = FileTransferStatus::queued;
    EXPECT_EQ(transferPanelBytesText(task, kEnglish), u"Queued"_s);
    // transferredBytes is still 1024 here, so the expected "2.0 KB" has to come from totalBytes.
    task.status = FileTransferStatus::completed;
    EXPECT_EQ(transferPanelBytesText(task, kEnglish), u"2.0 KB"_s);

    FileTransferTask folder = transferTask(u"f"_s, receive, FileTransferStatus::completed);
    folder.itemKind = FileTransferItemKind::folder;
    // Checking the beginning alone pins the translated direction word and the name, and leaves the
    // rest of the line free to differ between languages.
    EXPECT_TRUE(transferPanelMetaLine(folder, TransferStrings(TransferLanguage::chinese))
                    .startsWith(u"来自 Mia"_s));
    EXPECT_TRUE(transferPanelMetaLine(folder, TransferStrings(TransferLanguage::spanish))
                    .startsWith(u"From Mia"_s));
}

// Parts on one line: the part to keep shows whole while the others give way
// in turn (those between it and the first part, then those after it, then
// letters of the first part, then the first part itself, with no separator
// left before it), and only then is it cut itself.
TEST(TransfersPanelTest, AFittedLineKeepsItsStatusWholeAndWhoItIsWithNext)
{
    const QFont font = Theme::font(TextStyle::small);
    const QFontMetricsF metrics(font);
    const QString dot = u" \u00B7 "_s;
    const QStringList parts{u"Noah's iPhone"_s, u"LAN"_s, u"Needs approval"_s, u"photos/2024"_s};
    // One pixel of slack is added, so a text measured as just fitting is not cut over a fraction
    // of a pixel.
    const auto width = [&](const QString &text) { return metrics.horizontalAdvance(text) + 1; };
    const struct
    {
        // Widths are measured from a sample of the expected line instead of being written as
        // pixels, so the cases hold for whichever font the theme resolves to. The fragments in
        // shown must appear and those in gone must not: "pho" in shown with "photos/2024" in gone
        // means that part is cut but not dropped. In the last case the width of "Needs" has to
        // hold an ellipsis as well, so just "Nee" is asked for.
        qreal width;
        QStringList shown;
        QStringList gone;
    } cases[] = {
        {width(parts.join(dot)), parts, {}},
        {width(u"Noah's iPhone · LAN · Needs approval · pho…"_s),
         {u"Noah's iPhone"_s, u"LAN"_s, u"Needs approval"_s},
         {u"photos/2024"_s}},
        {width(u"Noah's iPhone · Needs approval · pho…"_s),
         {u"Noah's iPhone"_s, u"Needs approval"_s, u"pho"_s},
         {u"LAN"_s, u"photos/2024"_s}},
        {width(u"Noah's iPhone · Needs approval"_s),
         {u"Noah's iPhone"_s, u"Needs approval"_s},
         {u"LAN"_s, u"pho"_s, u"…"_s}},
        {width(u"Noah's i… · Needs approval"_s),
         {u"Noah's i"_s, u"Needs approval"_s},
         {u"Noah's iPhone"_s, u"LAN"_s}},
        {width(u"Noa… · Needs approval"_s), {u"Noa"_s, u"Needs approval"_s}, {u"LAN"_s}},
        {width(u"Needs approval · …"_s), {u"Needs approval · …"_s}, {u"Noa"_s, u"LAN"_s}},
        {width(u"Needs approval"_s), {u"Needs approval"_s}, {u"Noa"_s, u"…"_s}},
        {width(u"Needs"_s), {u"Nee"_s}, {u"Needs approval"_s, u"Noa"_s}},
    };
    for (const auto &c : cases) {
        // The 2 is the index of the part to keep, "Needs approval".
        const QString shown = fittedParts(parts, 2, dot, font, c.width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
        // Both sides are trimmed, so a leading dot is caught whether or not the space before it
        // survived the cut.
        EXPECT_FALSE(shown.trimmed().startsWith(dot.trimmed()))
            << "a separator with nothing before it";
        for (const QString &part : c.shown)
            EXPECT_TRUE(shown.contains(part)) << part.toStdString();
        for (const QString &part : c.gone)
            EXPECT_FALSE(shown.contains(part)) << part.toStdString();
    }
}

// A Chinese row begins with its direction word, which is no part of the
// name: the name keeps letters of its own, the channel words show only
// beside the whole name, and a wider row never shows less of it.
TEST(TransfersPanelTest, AWiderLineNeverShowsLessOfTheName)
{
    const QFont font = Theme::font(TextStyle::small);
    const QFontMetricsF metrics(font);
    const QString dot = u" \u00B7 "_s;
    const QString lead = u"来自 "_s;
    const QString name = u"丽丽的 iPhone 15 Pro"_s;
    const QStringList parts{lead + name, u"局域网"_s, u"安全加密"_s, u"Needs approval"_s};
    // The sweep starts where the kept part fits exactly and nothing else does. Anything narrower
    // would cut the status itself and break the endsWith check below.
    const qreal narrowest = metrics.horizontalAdvance(u"Needs approval"_s);
    qsizetype before = 0;
    // Widths grow by a single pixel up to the full line, so each result is compared with its
    // nearest narrower neighbour and a brief step backwards cannot be skipped over.
    for (qreal width = narrowest; width <= metrics.horizontalAdvance(parts.join(dot)) + 1;
         width += 1) {
        // Index 3 keeps the status. The last argument, 3 for the two characters and the space of
        // the direction word, tells how much of the first part does not count as name.
        const QString shown = fittedParts(parts, 3, dot, font, width, lead.size());
        SCOPED_TRACE(shown.toStdString() + " at " + std::to_string(int(width)));
        ASSERT_TRUE(shown.endsWith(u"Needs approval"_s));
        // Once the name has been dropped, the first section is the status itself. It does not
        // start with the direction word, so letters stays 0.
        const QString first = shown.section(dot, 0, 0);
        qsizetype letters = 0;
        if (first.startsWith(lead)) {
            // The ellipsis is taken out before counting: "来自 丽丽的…" loses its three leading
            // characters and the mark, which leaves 3 letters, the least that is accepted.
            letters = first.mid(lead.size()).remove(u'…').size();
            EXPECT_GE(letters, 3) << "the direction word with next to no name";
        }
        EXPECT_GE(letters, before) << "less of the name than on a narrower line";
        if (shown.contains(u"局域网"_s)) {
            EXPECT_TRUE(shown.startsWith(lead + name)) << "channel words beside a cut name";
        }
        before = letters;
    }
    // The widest line must show all 17 characters of the name. Without this check, a line that
    // never showed the name at all would pass the comparisons above.
    EXPECT_EQ(before, name.size());
}

// Rows as a phone shows them: the sender's name gives way, the status does
// not, down to the narrowest window, where the status stands alone.
TEST(TransfersPanelTest, NarrowRowsShowTheirStatusWhole)
{
    test::Platform platform;
    FileTransferTask waiting = transferTask(u"w"_s, receive, FileTransferStatus::awaitingDecision);
    FileTransferTask done = transferTask(u"d"_s, receive, FileTransferStatus::completed, 40);
    done.localPath = u"/home/me/Vantrel/report.pdf"_s;
    for (FileTransferTask *task : {&waiting, &done})
        task->deviceName = u"Noah's iPhone in the living room"_s;
    // Kept in the order of the list passed to apply: the waiting task first, the completed one
    // second.
    const QStringList statuses{u"Needs approval"_s, u"Completed"_s};
    // Picks the first text that holds the status or a separator dot. Accepting the dot means a
    // line whose status was cut is still found and printed by the failing check; with no match,
    // the empty string fails it as well.
    const auto metaLine = [](const QStringList &texts, const QString &status) {
        for (const QString &text : texts) {
            if (text.contains(status) || text.contains(u'\u00B7'))
                return text;
        }
        return QString();
    };

    // About what a 360-pixel window leaves the panels.
    for (const int width : {388, 340}) {
        SCOPED_TRACE(width);
        ReceivedFilesPanel received(nullptr, platform.actions);
        received.resize(width, 600);
        received.show();
        received.apply({{waiting, done}, TransferLanguage::english, true});
        TransfersPanel transfers(nullptr, platform.actions);
        transfers.resize(width, 600);
        transfers.show();
        transfers.apply({{waiting, done}, TransferLanguage::english, std::nullopt});
        // Lets pending show and resize events run, so the rows are read at this width.
        QCoreApplication::processEvents();
        for (int row = 0; row < 2; ++row) {
            // The two panels order the same tasks differently. The received files put the
            // completed one first, hence 1 - row, while the transfers panel keeps the order it was
            // given.
            const QString line = metaLine(received.sceneOf(row)->texts(), statuses[1 - row]);
            EXPECT_TRUE(line.contains(statuses[1 - row])) << line.toStdString();
            EXPECT_FALSE(line.trimmed().startsWith(u'\u00B7')) << line.toStdString();
            // The texts are joined because the status may stand in whichever of the row's texts;
            // the bar keeps neighbouring texts from running together into a false match.
            const QString lines = transfers.sceneOf(row)->texts().join(u'|');
            EXPECT_TRUE(lines.contains(statuses[row])) << lines.toStdString();
        }
    }
}

// A new fixture object is made for each test, so calls starts empty and no row state carries over.
struct PanelFixture : ::testing::Test
{
    // Declared before the panel because the panel is constructed from platform.actions; members
    // are built in this order and destroyed in reverse, so the platform outlives the panel.
    test::Platform platform;
    TransfersPanel panel{nullptr, platform.actions};
    QStringList calls;

    PanelFixture()
    {
        TransfersPanel::Callbacks callbacks;
        const auto record = [this](const QString &name) {
            // The name is captured by copy, as record's reference parameter is gone by the time a
            // button is pressed. A call is stored as name and id, for example "pause out".
            return [this, name](const QString &id) { calls.append(name + u' ' + id); };
        };
        // Accept carries two optional values, so it is recorded apart from the others. An absent
        // value is written as "-": accepting task "in" with neither name nor folder gives "accept
        // in - -".
        callbacks.onAccept = [this](const QString &id, std::optional<QString> name,
                                    std::optional<QString> folder) {
            calls.append(u"accept "_s + id + u' ' + name.value_or(u"-"_s) + u' ' +
                         folder.value_or(u"-"_s));
        };
        callbacks.onReject = record(u"reject"_s);
        callbacks.onPause = record(u"pause"_s);
        callbacks.onResume = record(u"resume"_s);
        callbacks.onCancel = record(u"cancel"_s);
        callbacks.onRetry = record(u"retry"_s);
        callbacks.onAcceptBatch = record(u"acceptBatch"_s);
        callbacks.onRejectBatch = record(u"rejectBatch"_s);
        panel.setCallbacks(callbacks);
        panel.resize(560, 800);
        panel.show();
    }
};

// Three files received in one batch, all awaiting a decision.
QList<FileTransferTask> receivedBatch()
{
    QList<FileTransferTask> tasks;
    for (int i = 1; i <= 3; ++i) {
        FileTransferTask t = transferTask(u"r"_s + QString::number(i), receive,
                                          FileTransferStatus::awaitingDecision);
        // The shared id is what ties the tasks into one row; their own ids are r1, r2 and r3.
        t.batchId = u"batch"_s;
        t.batchIndex = i;
        t.batchSize = 3;
        tasks.append(t);
    }
    return tasks;
}

TEST_F(PanelFixture, BatchRowSummarisesUntilDetailsOpen)
{
    FileTransferTask single = transferTask(u"single"_s, send, FileTransferStatus::paused);
    QList<FileTransferTask> transfers = receivedBatch();
    // Placed inside the batch, giving r1, single, r2, r3. Collapsed, that is two rows: the batch
    // where its first task stood, then the single one.
    transfers.insert(1, single);
    panel.apply({transfers, TransferLanguage::english, std::nullopt});
    ASSERT_EQ(panel.rowModel()->rowCount(), 2);
    const auto batch = panel.sceneOf(0);
    const QString texts = batch->texts().join(u'|');
    EXPECT_TRUE(texts.contains(u"Receiving from Mia"_s)) << texts.toStdString();
    EXPECT_TRUE(texts.contains(u"Needs approval"_s));
    EXPECT_TRUE(texts.contains(u"3 tasks"_s)) << texts.toStdString();
    EXPECT_TRUE(texts.contains(u"LAN 3"_s));
    // All three tasks await a decision, so the batch offers the answers to that and neither Pause
    // nor Cancel.
    EXPECT_TRUE(batch->hotspot(panelBatchAccept));
    EXPECT_TRUE(batch->hotspot(panelBatchReject));
    EXPECT_FALSE(batch->hotspot(panelBatchPause));
    EXPECT_FALSE(batch->hotspot(panelBatchCancel));

    panel.triggerAction(0, panelBatchAccept);
    // One call with the batch's id is expected, not one for each of its three tasks.
    EXPECT_EQ(calls, QStringList{u"acceptBatch batch"_s});

    // Details open: each task at its own place, the single one between.
    panel.triggerAction(0, panelBatchToggle);
    // Five rows: the batch row at 0, then r1, single, r2 and r3. Row 3 is therefore r2, which
    // offers its own Save as.
    ASSERT_EQ(panel.rowModel()->rowCount(), 5);
    EXPECT_EQ(panel.rowModel()->rowAt(1).task.id, u"r1"_s);
    EXPECT_EQ(panel.rowModel()->rowAt(2).task.id, u"single"_s);
    EXPECT_TRUE(panel.sceneOf(3)->hotspot(panelSaveAs));

    // A batch that leaves and returns starts collapsed.
    panel.apply({{single}, TransferLanguage::english, std::nullopt});
    // The batch id is the same as when the details were open, so an open state kept from before
    // would give five rows here instead of two.
    panel.apply({transfers, TransferLanguage::english, std::nullopt});
    EXPECT_EQ(panel.rowModel()->rowCount(), 2);
}

TEST_F(PanelFixture, RowButtonsReachTheirCallbacks)
{
    QList<FileTransferTask> transfers{
        transferTask(u"in"_s, receive, FileTransferStatus::awaitingDecision),
        transferTask(u"out"_s, send, FileTransferStatus::transferring)};
    panel.apply({transfers, TransferLanguage::english, std::nullopt});
    panel.triggerAction(0, panelAccept);
    panel.triggerAction(0, panelReject);
    panel.triggerAction(1, panelPause);
    panel.triggerAction(1, panelCancel);
    // Comparing the whole list checks the order as well, and that no press reached a second
    // callback.
    EXPECT_EQ(calls,
              (QStringList{u"accept in - -"_s, u"reject in"_s, u"pause out"_s, u"cancel out"_s}));
    // isHidden tells whether the label itself was hidden, whatever the visibility of its parents,
    // which isVisible would mix in.
    EXPECT_TRUE(panel.emptyLabel()->isHidden());

    panel.apply({{}, TransferLanguage::english, std::nullopt});
    EXPECT_FALSE(panel.emptyLabel()->isHidden());
    EXPECT_EQ(panel.emptyLabel()->text(), u"No file transfers yet"_s);
}

TEST_F(PanelFixture, OpeningAFileThatIsGoneSaysSo)
{
    FileTransferTask done = transferTask(u"done"_s, receive, FileTransferStatus::completed);
    // Nothing may exist at this path: the task still counts as completed with a saved file, so the
    // open action is tried and has to notice that the file is gone.
    done.localPath = u"/nonexistent/vantrel/file.pdf"_s;
    panel.apply({{done}, TransferLanguage::english, std::nullopt});
    panel.triggerAction(0, panelOpenFile);
    test::settleViews();
    EXPECT_EQ(test::snackText(&panel), kEnglish.fileNoLongerAvailable());
    EXPECT_TRUE(platform.launcher->opened.isEmpty());
}

TEST(ReceivedFilesTest, LabelsIconsAndTimes)
{
    // "Photo.JPEG" checks that the ending is matched without regard to case. "notes.tar.gz"
    // expects the plain file icon, although "backup.7z" gets the archive one.
    const struct
    {
        QString name;
        IconKind icon;
    } icons[] = {{u"Photo.JPEG"_s, IconKind::image},   {u"clip.webm"_s, IconKind::videocam},
                 {u"song.m4a"_s, IconKind::audioFile}, {u"doc.pdf"_s, IconKind::pdf},
                 {u"backup.7z"_s, IconKind::archive},  {u"notes.tar.gz"_s, IconKind::file}};
    for (const auto &c : icons)
        EXPECT_EQ(receivedFileIcon(c.name), c.icon) << c.name.toStdString();

    // Given in local time, so the expected text does not depend on the time zone of the machine
    // running the test.
    const QDateTime time(QDate(2025, 3, 5), QTime(9, 7), Qt::LocalTime);
    EXPECT_EQ(formatReceivedFileTime(time, kEnglish), u"03/05 09:07"_s);
    EXPECT_EQ(formatReceivedFileTime(time, TransferStrings(TransferLanguage::chinese)),
              u"03月05日 09:07"_s);

    FileTransferTask web = transferTask(u"w"_s, receive, FileTransferStatus::completed);
    web.remoteScheme = u"web"_s;
    EXPECT_EQ(receivedFileChannelLabel(web, kEnglish), kEnglish.webChannel());
    // With the scheme back at http the label is LAN even though the platform says WEB: the scheme
    // decides, not the platform.
    web.remoteScheme = u"http"_s;
    web.devicePlatform = u"WEB"_s;
    EXPECT_EQ(receivedFileChannelLabel(web, kEnglish), kEnglish.lanChannel());
}

// The same file received twice is saved the second time as "big200 (1).bin":
// each row shows the name it was saved under, so two rows never look alike.
TEST(ReceivedFilesTest, ADuplicateIsListedUnderItsSavedName)
{
    test::Platform platform;
    ReceivedFilesPanel panel(nullptr, platform.actions);
    panel.resize(640, 400);
    panel.show();
    FileTransferTask first = transferTask(u"1"_s, receive, FileTransferStatus::completed);
    first.fileName = u"big200.bin"_s;
    first.localPath = u"/home/me/Vantrel/big200.bin"_s;
    // The copy keeps the file name "big200.bin", so the "(1)" in the expected title can come from
    // the saved path alone.
    FileTransferTask second = first;
    second.id = u"2"_s;
    second.localPath = u"/home/me/Vantrel/big200 (1).bin"_s;
    second.createdAt = first.createdAt.addSecs(60);
    FileTransferTask waiting = transferTask(u"3"_s, receive, FileTransferStatus::awaitingDecision);
    waiting.fileName = u"offer.txt"_s;
    // A minute older than the first, while the second is a minute newer, which fixes the
    // newest-first order. This one has no saved path, so its title is the offered file name.
    waiting.createdAt = first.createdAt.addSecs(-60);
    panel.apply({{first, second, waiting}, TransferLanguage::english, false});
    QStringList titles;
    for (int row = 0; row < panel.rowModel()->rowCount(); ++row) {
        const QStringList texts = panel.sceneOf(row)->texts();
        const auto name = std::find_if(texts.begin(), texts.end(), [](const QString &text) {
            return text.endsWith(u".bin"_s) || text.endsWith(u".txt"_s);
        });
        // A row without a recognisable name adds an empty title, so it shows up in the comparison
        // below instead of shifting the others.
        titles.append(name != texts.end() ? *name : QString());
    }
    EXPECT_EQ(titles, (QStringList{u"big200 (1).bin"_s, u"big200.bin"_s, u"offer.txt"_s}));
}

// A transfer the other device turned down shows why in words, not its reply.
TEST(TransfersPanelTest, AFailureIsToldInWords)
{
    FileTransferTask failed = transferTask(u"f"_s, send, FileTransferStatus::failed);
    failed.errorMessage = uR"(Offer failed with HTTP 400: {"error":"invalid_transfer_offer"})"_s;
    // The row is filled in by hand and built directly, so no panel or platform is needed.
    TransferPanelRow row;
    row.task = failed;
    row.first = true;
    const QStringList texts = buildTransferPanelRow(row, 600, kEnglish, std::nullopt).texts();
    // Asked of the list, contains wants one text equal to the whole message. The next check joins
    // the texts first, so it also finds the raw code inside a longer text.
    EXPECT_TRUE(texts.contains(kEnglish.peerRefused())) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.join(u'|').contains(u"invalid_transfer_offer"_s));

    // An offer whose folder could not be made still waits for an answer, and
    // says why in the person's language.
    const TransferStrings chinese(TransferLanguage::chinese);
    FileTransferTask waiting = transferTask(u"w"_s, receive, FileTransferStatus::awaitingDecision);
    waiting.errorMessage = u"The save folder cannot be used."_s;
    row.task = waiting;
    const QStringList shown = buildTransferPanelRow(row, 600, chinese, std::nullopt).texts();
    EXPECT_TRUE(shown.contains(chinese.saveFolderUnavailable())) << shown.join(u'|').toStdString();
    // The error message leaves the actions as they are: the offer can still be accepted, saved
    // elsewhere or rejected.
    EXPECT_EQ(transferPanelActions(waiting), (QList<int>{panelAccept, panelSaveAs, panelReject}));
}

TEST(ReceivedFilesTest, SearchFindsEveryFieldAndKeepsTheCount)
{
    test::Platform platform;
    ReceivedFilesPanel panel(nullptr, platform.actions);
    panel.resize(640, 700);
    panel.show();
    FileTransferTask failed = transferTask(u"f"_s, receive, FileTransferStatus::failed);
    failed.errorMessage = u"Checksum mismatch"_s;
    // A minute newer than the other task, so it comes first. The searches that find both rows
    // expect them in this order.
    failed.createdAt = failed.createdAt.addSecs(60);
    FileTransferTask grouped = transferTask(u"g"_s, receive, FileTransferStatus::completed);
    grouped.fileName = u"slides.key"_s;
    grouped.groupId = u"group-1"_s;
    grouped.groupName = u"Family"_s;
    grouped.localPath = u"/home/me/Vantrel/slides.key"_s;
    panel.apply({{grouped, failed}, TransferLanguage::chinese, false});
    // Newest first.
    EXPECT_EQ(panel.rowModel()->rowAt(0).task.id, u"f"_s);
    EXPECT_EQ(panel.countLabel()->text(),
              TransferStrings(TransferLanguage::chinese).receivedFilesCount(2));

    const struct
    {
        // The panel is in Chinese, yet "FAILED" must find the failed task. " checksum " is found
        // without its spaces, "/vantrel/" matches the saved path despite the capital, and "mi" is
        // in both "mismatch" and "Family". Spaces alone filter nothing. "nothing" has to stay
        // last, as the checks after the loop rely on its empty result.
        QString query;
        QStringList ids;
    } searches[] = {
        {u"FAILED"_s, {u"f"_s}},    {u" checksum "_s, {u"f"_s}}, {u"famil"_s, {u"g"_s}},
        {u"/vantrel/"_s, {u"g"_s}}, {u"mi"_s, {u"f"_s, u"g"_s}}, {u"   "_s, {u"f"_s, u"g"_s}},
        {u"nothing"_s, {}},
    };
    for (const auto &s : searches) {
        panel.searchField()->setText(s.query);
        QStringList shown;
        for (const ReceivedFileRow &row : panel.rowModel()->rows())
            shown.append(row.task.id);
        EXPECT_EQ(shown, s.ids) << s.query.toStdString();
    }
    EXPECT_TRUE(panel.showsEmptyState());
    EXPECT_EQ(panel.emptyText()->text(),
              TransferStrings(TransferLanguage::chinese).noReceivedFilesMatch());
    // Still 2 while no row is shown: the count is of the files received, not of those the search
    // found.
    EXPECT_EQ(panel.countLabel()->text(),
              TransferStrings(TransferLanguage::chinese).receivedFilesCount(2));
    panel.searchField()->clear();
    EXPECT_EQ(panel.rowModel()->rowCount(), 2);

    // A row offers its buttons only once its file can be opened.
    EXPECT_FALSE(panel.sceneOf(0)->hotspot(ReceivedFilesPanel::openFile));
    EXPECT_TRUE(panel.sceneOf(1)->hotspot(ReceivedFilesPanel::openFile));
    // The group's name stands for the sender.
    EXPECT_TRUE(panel.sceneOf(1)->texts().join(u'|').contains(u"Family"_s));

    panel.apply({{}, TransferLanguage::english, false});
    EXPECT_TRUE(panel.showsEmptyState());
    // With no files at all the text differs from the one for a search without a match.
    EXPECT_EQ(panel.emptyText()->text(), u"No received files yet"_s);
    EXPECT_EQ(panel.countLabel()->text(), u"0 files"_s);
}

} // namespace
} // namespace vantrel
