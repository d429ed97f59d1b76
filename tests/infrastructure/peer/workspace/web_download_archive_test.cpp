// The download archive checked by readers we did not write: unzip -t and
// python3's zipfile; its entry names; and refusals that leave nothing behind.
#include "infrastructure/peer/workspace/stored_zip_writer.h"
#include "infrastructure/peer/workspace/web_download_archive.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "support/oracles.h"
#include "support/temp_folder.h"
#include "support/workspace_temp_root.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Makes the parent folders first, because opening a file for writing does not create them.
// Returning the path lets callers create a file and name it in one expression.
QString makeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, contents);
    return path;
}

// Keeps the order of the entries, so comparing the result checks the order as well as the names.
QStringList names(const QList<WebDownloadArchive::Entry> &entries)
{
    QStringList out;
    for (const auto &entry : entries)
        out.append(entry.name);
    return out;
}

} // namespace

TEST(StoredZipWriter, Crc32MatchesTheStandardCheckValue)
{
    // The first argument is the value so far, and 0 starts a new checksum.
    EXPECT_EQ(StoredZipWriter::crc32(0, "123456789"), 0xCBF43926u);
    // Continuing over pieces gives the same value as one pass.
    EXPECT_EQ(StoredZipWriter::crc32(StoredZipWriter::crc32(0, "1234"), "56789"), 0xCBF43926u);
}

TEST(WebDownloadArchive, UnzipAndPythonReadTwoItemsWithUtf8NamesCleanly)
{
    WorkspaceTempRoot tempRoot;
    QTemporaryDir source;
    // The pattern repeats every 251 bytes, which does not divide any power of two. A block of such
    // a size that was lost, doubled or swapped would therefore change the hash.
    QByteArray binary;
    for (int i = 0; i < 300000; ++i)
        binary.append(char(i % 251));
    const QString first = makeFile(source.filePath(QStringLiteral("résumé.txt")), "bonjour\n");
    const QString folder = source.filePath(QStringLiteral("照片"));
    makeFile(folder + QStringLiteral("/夏天/数据.bin"), binary);

    const QString archive =
        WebDownloadArchive::create({first, folder}, QStringLiteral("bundle.zip"));
    EXPECT_TRUE(archive.startsWith(QDir::tempPath() + QStringLiteral("/vantrel_web_download_")));
    EXPECT_TRUE(archive.endsWith(QStringLiteral("/bundle.zip")));
    // Stored: the files plus 76 bytes and twice the name per entry, plus 22.
    const qint64 expected = 8 + 300000 + 22 + 2 * 76 + 2 * QByteArray("résumé.txt").size() +
                            2 * QByteArray("照片/夏天/数据.bin").size();
    // In a ZIP each entry has a 30-byte local header and a 46-byte directory record, both holding
    // the name, and the end record takes 22 bytes. The names are 12 and 24 bytes in UTF-8, so the
    // sum is 8 + 300000 + 22 + 152 + 24 + 48 = 300254. An extra field or a data descriptor would
    // break the match.
    EXPECT_EQ(QFileInfo(archive).size(), expected);

    const auto unzip = runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    EXPECT_EQ(unzip.exitCode, 0) << unzip.out.constData() << unzip.err.constData();
    EXPECT_TRUE(unzip.out.contains("No errors detected")) << unzip.out.constData();

    // Flag 0x800 marks a name as UTF-8 and compress_type 0 means stored. testzip() reads every
    // entry against its CRC and returns None when all match.
    const QString script = QStringLiteral(
        "import sys, zipfile, hashlib\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    assert i.flag_bits & 0x800 and i.compress_type == 0\n"
        "    print(i.filename, len(z.read(i)), hashlib.sha256(z.read(i)).hexdigest())\n");
    const auto python = runProgram(systemPython(), {QStringLiteral("-c"), script, archive});
    ASSERT_EQ(python.exitCode, 0) << python.err.constData();
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(binary, QCryptographicHash::Sha256).toHex());
    // The lines follow the order in which the items were passed, and the folder's own name starts
    // the path of its file.
    EXPECT_EQ(
        QString::fromUtf8(python.out),
        QStringLiteral("résumé.txt 8 %1\n照片/夏天/数据.bin 300000 %2\n")
            .arg(QString::fromLatin1(
                     QCryptographicHash::hash("bonjour\n", QCryptographicHash::Sha256).toHex()),
                 sha));

    // The pattern matches the folder around the archive, so removing bundle.zip alone would not be
    // enough.
    WebDownloadArchive::remove(archive);
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());
}

TEST(WebDownloadArchive, EntryNamesAreCleanedAndMadeUnique)
{
    QTemporaryDir source;
    // Three files share a name in different folders, and the later ones become "a (1).txt" and "a
    // (2).txt".
    const QString a1 = makeFile(source.filePath(QStringLiteral("one/a.txt")), "1");
    const QString a2 = makeFile(source.filePath(QStringLiteral("two/a.txt")), "2");
    const QString a3 = makeFile(source.filePath(QStringLiteral("three/a.txt")), "3");
    // The leading dot does not start an extension, so the number goes at the end: ".profile (1)".
    const QString p1 = makeFile(source.filePath(QStringLiteral("one/.profile")), "p");
    const QString p2 = makeFile(source.filePath(QStringLiteral("two/.profile")), "p");
    const QString photos = source.filePath(QStringLiteral("Photos"));
    makeFile(photos + QStringLiteral("/x/y.jpg"), "y");
    // A folder that holds only another folder gives no entry. The missing file in the list below
    // is also passed over without an error.
    const QString empty = source.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty + QStringLiteral("/inner"));

    const auto entries = WebDownloadArchive::entriesFor(
        {a1, a2, a3, p1, p2, photos, empty, source.filePath(QStringLiteral("missing.txt"))});
    EXPECT_EQ(names(entries), (QStringList{u"a.txt"_s, u"a (1).txt"_s, u"a (2).txt"_s,
                                           u".profile"_s, u".profile (1)"_s, u"Photos/x/y.jpg"_s}));

    // The set is shared by all cases, so their order matters. The last case repeats the one before
    // it and gets "(1)" in front of its final extension.
    QSet<QString> taken;
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"x\\y.jpg", "x/y.jpg"},
        {"../../etc/passwd", "etc/passwd"},
        {"a:b*c?.txt", "a_b_c_.txt"},
        {"", "file"},
        {"dir/report.tar.gz", "dir/report.tar.gz"},
        {"dir/report.tar.gz", "dir/report.tar (1).gz"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebDownloadArchive::uniqueEntryName(QString::fromUtf8(c.in), taken),
                  QString::fromUtf8(c.out))
            << c.in;

    EXPECT_EQ(file_names::fileName(u"/home/me/résumé.pdf"_s, file_names::downloads()),
              u"résumé.pdf");
    // Both kinds of slash separate folders here, and "/" leaves no name at all, so the fallback is
    // used.
    EXPECT_EQ(file_names::fileName(u"C:\\docs\\a|b.txt"_s, file_names::downloads()), u"a_b.txt");
    EXPECT_EQ(file_names::fileName(u"/"_s, file_names::downloads()), u"received-file");
}

TEST(WebDownloadArchive, RefusalsLeaveNoTemporaryFolder)
{
    WorkspaceTempRoot tempRoot;
    QTemporaryDir source;
    const QString empty = source.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty + QStringLiteral("/inner"));
    // The message is checked too, which EXPECT_THROW would not do.
    try {
        WebDownloadArchive::create({empty}, QStringLiteral("x.zip"));
        FAIL() << "an archive without entries was made";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Download files are no longer available.");
    }
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());

    // 0xFFFFFFFF bytes would need ZIP64 (the value is its escape marker):
    // refused after a first small entry was already written.
    const QString small = makeFile(source.filePath(QStringLiteral("small.txt")), "small");
    const QString huge = source.filePath(QStringLiteral("huge.bin"));
    {
        // The block closes the file before the archive code reads it. Setting only the size avoids
        // writing 4294967295 bytes to disk.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(0xFFFFFFFFll))); // sparse
    }
    try {
        WebDownloadArchive::create({small, huge}, QStringLiteral("x.zip"));
        FAIL() << "a 4 GB entry was written";
    } catch (const VantrelError &error) {
        EXPECT_EQ(error.text(), u"Web download archives do not support files over 4 GB yet.");
    }
    // The folder with the half-written archive must go as well, not just one that never received
    // an entry.
    EXPECT_TRUE(tempRoot.leftovers(u"vantrel_web_download_*"_s).isEmpty());
}

TEST(StoredZipWriter, RefusesNamesAndCountsTheFormatCannotHold)
{
    QTemporaryDir folder;
    // An empty source keeps the 65,535 additions below cheap.
    const QString source = makeFile(folder.filePath(QStringLiteral("s")), "");
    StoredZipWriter writer(folder.filePath(QStringLiteral("a.zip")));
    try {
        // The format stores the name length in 16 bits, so 65535 is the most it can hold. The
        // refusal must leave the writer usable, since the loop then fills it completely.
        writer.addFile(QString(65536, u'n'), source);
        FAIL() << "a 65,536-byte name was written";
    } catch (const VantrelError &error) {
        EXPECT_EQ(error.text(), u"Web download archive is too large.");
    }
    for (int i = 0; i < StoredZipWriter::maxEntries; ++i)
        writer.addFile(QString::number(i), source);
    // A refused entry must not spoil those already written, which the count read by python
    // confirms.
    EXPECT_THROW(writer.addFile(QStringLiteral("one too many"), source), VantrelError);
    // Must come before the reading, because a ZIP's directory stands at the end of the file.
    writer.finish();
    const auto python = runProgram(
        systemPython(),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))"),
         folder.filePath(QStringLiteral("a.zip"))});
    EXPECT_EQ(python.out.trimmed(), "65535") << python.err.constData();
}
