// Writes a ZIP archive whose entries are stored uncompressed, with UTF-8
// names and no times, extra fields or data descriptors. Each file's CRC-32 is
// computed while it is copied and patched into its local header afterwards,
// so a file that changes during the copy still gives a consistent entry.
// Anything the classic format cannot hold (no ZIP64 here) is refused before
// it is written: a refused archive is never left looking complete.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace vantrel {

class StoredZipWriter
{
public:
    // 0xFFFFFFFF itself is the ZIP64 escape value, so sizes and offsets must
    // stay below it; counts and name lengths are 16-bit fields.
    static constexpr quint64 maxSizeOrOffset = 0xFFFFFFFEull;
    static constexpr qsizetype maxEntries = 65535;
    static constexpr qsizetype maxNameBytes = 65535;

    static QString fileTooLargeText();
    static QString archiveTooLargeText();

    // Creates (or truncates) the archive; throws FileSystemError.
    explicit StoredZipWriter(const QString &archivePath);

    // Appends one file under `name` ("/"-separated). Throws VantrelError with
    // the size texts above, FileSystemError when a file cannot be read or
    // written.
    void addFile(const QString &name, const QString &sourcePath);
    // Writes the central directory and the end record and closes the file.
    void finish();

    // The CRC-32 of ZIP (reflected 0xEDB88320), continued from `crc`
    // (start with 0, as zlib's crc32 does).
    static quint32 crc32(quint32 crc, QByteArrayView bytes);

private:
    struct CentralEntry
    {
        QByteArray nameBytes;
        quint32 crc32 = 0;
        quint32 size = 0;
        quint32 localHeaderOffset = 0;
    };

    void write(const QByteArray &bytes);
    static QByteArray localHeader(const CentralEntry &entry);
    static QByteArray centralHeader(const CentralEntry &entry);

    QFile _file;
    QList<CentralEntry> _entries;
};

} // namespace vantrel
