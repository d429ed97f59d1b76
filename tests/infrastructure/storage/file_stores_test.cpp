/*
 * Checks the settings store and the history store against real files in temporary folders. Both
 * follow the same pattern: save a value, inspect the bytes, load it back, then damage the file or
 * make a save fail and check what remains. Absent files load as defaults or empty lists, while
 * damaged ones throw FormatError and keep their bytes. A save that runs out of room throws
 * FileSystemError and leaves the previous document in place, which FileSizeLimit provokes by
 * capping file growth. The stores differ on JSON of the wrong shape: settings fall back to
 * defaults, history refuses it.
 */
#include "infrastructure/storage/file_app_settings_store.h"
#include "infrastructure/storage/file_transfer_history_store.h"
#include "platform/errors.h"
#include "platform/file_system.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// While alive, files of this process cannot grow past `bytes`: a write past
// it fails as on a full disk.
class FileSizeLimit
{
public:
    // The limit applies to the whole process, so hold an instance just around the save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Set before the limit, because by default SIGXFSZ ends the process. Ignored, it lets the
        // oversized write return an error that the store can report.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &_old);
        // Starts from the current limits and lowers the soft one alone. Lowering the hard limit
        // could not be undone by an unprivileged process.
        rlimit limited = _old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit is lifted while the signal is still ignored, so there
        // is no moment with a low limit and the default handler.
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

// Includes hidden files, so a leftover temporary file with a leading dot would show up too.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The time is fixed, in UTC and with 5 milliseconds, so a round trip that dropped the fraction or
// shifted the zone would fail the comparison.
IncomingMessage message(const QString &id)
{
    IncomingMessage m;
    m.id = id;
    m.deviceId = u"d1"_s;
    m.deviceName = u"Phone"_s;
    m.content = u"hello "_s + id;
    m.receivedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30, 1, 5), Qt::UTC);
    return m;
}

// Sets optional-looking fields such as batch and port too, so the round trip covers more than the
// id.
FileTransferTask transfer(const QString &id)
{
    FileTransferTask t;
    t.id = id;
    t.deviceId = u"d1"_s;
    t.deviceName = u"Phone"_s;
    t.fileName = u"f.bin"_s;
    t.totalBytes = 10;
    t.createdAt = QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC);
    t.remotePort = 4000;
    t.batchId = u"b"_s;
    t.batchSize = 2;
    return t;
}

} // namespace

TEST(FileAppSettingsStore, MissingOrNonObjectDocumentLoadsDefaultsWithoutCreatingAnything)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"support/nested"_s);
    FileAppSettingsStore store(folder);
    EXPECT_EQ(test::await(store.load()), AppSettings{});
    // Loading must not leave traces; the folder appears with the first save.
    EXPECT_FALSE(QFileInfo::exists(folder));

    ensureDirectory(folder);
    // Each of these is valid JSON but not an object, so it counts as having no settings. Text that
    // does not parse is handled differently and throws.
    for (const QByteArray &document :
         {QByteArray("[1,2]"), QByteArray("\"text\""), QByteArray("42")}) {
        test::writeFile(store.settingsFile(), document);
        EXPECT_EQ(test::await(store.load()), AppSettings{}) << document.toStdString();
    }

    // The file has to go first so that a folder can take its name. A folder in that place is
    // treated like a missing file.
    QFile::remove(store.settingsFile());
    ensureDirectory(store.settingsFile());
    EXPECT_EQ(test::await(store.load()), AppSettings{});
}

TEST(FileAppSettingsStore, SaveCreatesTheFolderAndWritesAnIndentedDocument)
{
    QTemporaryDir dir;
    FileAppSettingsStore store(dir.filePath(u"a/b"_s));
    const AppSettings settings =
        AppSettings{}.copyWith({.historyLimit = 250, .languageCode = u"fr"_s});
    test::await(store.save(settings));
    EXPECT_EQ(store.settingsFile(), dir.filePath(u"a/b/settings.json"_s));
    const QByteArray text = test::readFile(store.settingsFile());
    // Fixes the indentation and the order of the first keys, with the default server address
    // written out as an empty string.
    EXPECT_TRUE(text.startsWith("{\n  \"roomServerUrl\": \"\",\n  \"languageCode\": \"fr\","))
        << text.toStdString();
    EXPECT_EQ(test::await(store.load()), settings);
}

TEST(FileAppSettingsStore, DamagedDocumentFailsTheLoadAndStaysUntouched)
{
    QTemporaryDir dir;
    FileAppSettingsStore store(dir.path());
    test::await(store.save(AppSettings{}));
    const QByteArray whole = test::readFile(store.settingsFile());
    // A document cut in half, a string where a boolean belongs, and bytes that are not valid
    // UTF-8.
    const QByteArray cases[] = {whole.left(whole.size() / 2),
                                QByteArray(R"({"saveHistory":"yes"})"), QByteArray("\xff\xfe{}")};
    for (const QByteArray &damaged : cases) {
        test::writeFile(store.settingsFile(), damaged);
        EXPECT_THROW(test::await(store.load()), FormatError) << damaged.toStdString();
        // The damaged text must stay on disk, so that a failed load does not turn into lost
        // settings.
        EXPECT_EQ(test::readFile(store.settingsFile()), damaged);
    }
}

TEST(FileAppSettingsStore, SaveThatCannotFinishLeavesTheOldDocumentWhole)
{
    QTemporaryDir dir;
    FileAppSettingsStore store(dir.path());
    const AppSettings old = AppSettings{}.copyWith({.roomServerUrl = u"https://old.example"_s});
    test::await(store.save(old));
    // The exact bytes to find again after the failed save.
    const QByteArray before = test::readFile(store.settingsFile());

    AppSettings bigger = old;
    // 400 ids of 32 characters make 12800 characters before quotes and indentation, well past the
    // 4096 bytes allowed below, so the write has to fail part way.
    bigger.blockedDeviceIds = QStringList(400, u"0123456789abcdef0123456789abcdef"_s);
    {
        // Lives to the end of this block, so the checks after it run under the normal limit.
        FileSizeLimit limit(4096);
        EXPECT_THROW(test::await(store.save(bigger)), FileSystemError);
    }
    EXPECT_EQ(test::readFile(store.settingsFile()), before);
    // The failed save must also clear away whatever partial file it had begun.
    EXPECT_EQ(entries(dir.path()), QStringList{u"settings.json"_s});
    EXPECT_EQ(test::await(store.load()), old);
}

TEST(FileTransferHistoryStore, MissingFilesLoadEmptyAndEmptyListsRoundTrip)
{
    QTemporaryDir dir;
    FileTransferHistoryStore store(dir.filePath(u"history"_s));
    EXPECT_TRUE(test::await(store.loadMessages()).isEmpty());
    EXPECT_TRUE(test::await(store.loadTransfers()).isEmpty());
    EXPECT_TRUE(test::await(store.loadGroups()).isEmpty());
    // A folder where a history file belongs holds no history.
    ensureDirectory(store.groupsFile());
    EXPECT_TRUE(test::await(store.loadGroups()).isEmpty());

    test::await(store.saveMessages({}));
    // An empty list is written as a real document, not expressed by leaving the file out.
    EXPECT_EQ(test::readFile(store.messagesFile()), QByteArray("[]"));
    EXPECT_TRUE(test::await(store.loadMessages()).isEmpty());
    EXPECT_EQ(QFileInfo(store.messagesFile()).fileName(), u"messages.json"_s);
    EXPECT_EQ(QFileInfo(store.transfersFile()).fileName(), u"transfers.json"_s);
    EXPECT_EQ(QFileInfo(store.groupsFile()).fileName(), u"groups.json"_s);
}

TEST(FileTransferHistoryStore, ListsRoundTripInOrder)
{
    QTemporaryDir dir;
    FileTransferHistoryStore store(dir.path());
    // The ids are deliberately out of order: t2, t1, t3 must come back the same way, which shows
    // that neither saving nor loading sorts them.
    const QList<FileTransferTask> tasks{transfer(u"t2"_s), transfer(u"t1"_s), transfer(u"t3"_s)};
    const QList<IncomingMessage> messages{message(u"m1"_s), message(u"m2"_s)};
    GroupConversation group;
    group.id = GroupConversation::newId();
    group.createdAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    // Uses the same fixed time for both fields, so the group does not depend on when the test
    // runs.
    group.updatedAt = group.createdAt;
    group.members = {GroupMember{.id = u"d1"_s}};
    test::await(store.saveTransfers(tasks));
    test::await(store.saveMessages(messages));
    test::await(store.saveGroups({group}));
    EXPECT_EQ(test::await(store.loadTransfers()), tasks);
    EXPECT_EQ(test::await(store.loadMessages()), messages);
    EXPECT_EQ(test::await(store.loadGroups()), QList<GroupConversation>{group});
    EXPECT_TRUE(test::readFile(store.messagesFile()).startsWith("[\n  {\n    \"id\": \"m1\","));
}

TEST(FileTransferHistoryStore, LoadIsAllOrNothingAndLeavesTheFileUntouched)
{
    QTemporaryDir dir;
    FileTransferHistoryStore store(dir.path());
    test::await(store.saveMessages({message(u"m1"_s)}));
    const QByteArray good = test::readFile(store.messagesFile());
    // Builds a list whose first message is good and whose second lacks its content. Loading must
    // reject the whole list, because returning the good entry alone would drop the other at the
    // next save.
    Json oneBad = parseJson(good);
    Json noContent = oneBad[0];
    noContent.erase("content");
    oneBad.push_back(noContent);

    // Covers a cut-off ending, the list with one bad entry, an object in place of the array, and
    // entries that are not objects.
    const QByteArray damaged[] = {good.left(good.size() - 3), indentedJson(oneBad),
                                  QByteArray("{}"), QByteArray("[1]"), QByteArray("[null]")};
    for (const QByteArray &text : damaged) {
        test::writeFile(store.messagesFile(), text);
        EXPECT_THROW(test::await(store.loadMessages()), FormatError) << text.toStdString();
        EXPECT_EQ(test::readFile(store.messagesFile()), text);
    }

    // A single group outside an array is refused, even though it looks like an entry.
    test::writeFile(store.groupsFile(), R"({"id":"group-0011223344556677"})");
    EXPECT_THROW(test::await(store.loadGroups()), FormatError);
    Json badTask = transfer(u"t"_s).toJson();
    // Byte counts are whole numbers, so 1.5 is refused instead of being rounded.
    badTask["totalBytes"] = 1.5;
    test::writeFile(store.transfersFile(), indentedJson(Json::array({badTask})));
    EXPECT_THROW(test::await(store.loadTransfers()), FormatError);
}

TEST(FileTransferHistoryStore, SaveThatCannotFinishLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    FileTransferHistoryStore store(dir.path());
    const QList<FileTransferTask> old{transfer(u"t1"_s)};
    test::await(store.saveTransfers(old));
    const QByteArray before = test::readFile(store.transfersFile());
    QList<FileTransferTask> many;
    // Fifty tasks need to average just 82 bytes each to pass the limit, as 50 * 82 is 4100.
    for (int i = 0; i < 50; ++i)
        many.append(transfer(FileTransferTask::newId()));
    {
        FileSizeLimit limit(4096);
        EXPECT_THROW(test::await(store.saveTransfers(many)), FileSystemError);
    }
    EXPECT_EQ(test::readFile(store.transfersFile()), before);
    // The old file is the sole entry left, with no partial copy beside it.
    EXPECT_EQ(entries(dir.path()), QStringList{u"transfers.json"_s});
    EXPECT_EQ(test::await(store.loadTransfers()), old);
}
