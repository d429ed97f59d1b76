/*
 * Writes a ZIP archive whose files are stored without compression, going straight to disk so that
 * large files are never held in memory. Each added file gets a local header, its bytes, and then a
 * second pass over the header with the real size and checksum. The entries collected on the way
 * become the central directory, which finish() writes behind the last file. All steps share the
 * archive's write position, so files are added one after another and finish() comes last.
 */
#include "infrastructure/peer/workspace/stored_zip_writer.h"

#include "platform/errors.h"
#include "platform/file_system.h"

#include <QtEndian>
#include <array>

namespace vantrel {

namespace {

constexpr qint64 copyPieceBytes = 1024 * 1024;
constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NamesFlag = 0x0800;

// Computed at compile time: each entry is the CRC remainder of one byte value, worked out bit by
// bit from the lowest, so that crc32() can take a whole byte per step.
constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<quint32, 256> crcTable = makeCrcTable();

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

QString StoredZipWriter::fileTooLargeText()
{
    return QStringLiteral("Web download archives do not support files over 4 GB yet.");
}

QString StoredZipWriter::archiveTooLargeText()
{
    return QStringLiteral("Web download archive is too large.");
}

// Inverting on entry and on exit cancels out between calls, so a checksum can be continued piece
// by piece: start with 0 and pass each result to the next call.
quint32 StoredZipWriter::crc32(quint32 crc, QByteArrayView bytes)
{
    crc = ~crc;
    for (const char byte : bytes)
        crc = crcTable[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

StoredZipWriter::StoredZipWriter(const QString &archivePath) : _file(archivePath)
{
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileSystemError(QStringLiteral("Could not create the archive."), archivePath);
}

void StoredZipWriter::write(const QByteArray &bytes)
{
    if (_file.write(bytes) != bytes.size())
        throw FileSystemError(QStringLiteral("Could not write the archive."), _file.fileName());
}

// The length is 30 bytes plus the name, whatever the size and CRC are. addFile() relies on this to
// overwrite the placeholder header exactly.
QByteArray StoredZipWriter::localHeader(const CentralEntry &entry)
{
    QByteArray out;
    out.reserve(30 + entry.nameBytes.size());
    put32(out, 0x04034b50);
    put16(out, versionNeeded);
    put16(out, utf8NamesFlag);
    put16(out, 0); // stored
    put16(out, 0); // time
    put16(out, 0); // date
    put32(out, entry.crc32);
    // Compressed and uncompressed size, which are equal for stored data.
    put32(out, entry.size);
    put32(out, entry.size);
    put16(out, quint16(entry.nameBytes.size()));
    put16(out, 0);
    out.append(entry.nameBytes);
    return out;
}

// Repeats the local header's values and adds the offset at which that header starts, by which a
// reader finds the file.
QByteArray StoredZipWriter::centralHeader(const CentralEntry &entry)
{
    QByteArray out;
    out.reserve(46 + entry.nameBytes.size());
    put32(out, 0x02014b50);
    put16(out, versionNeeded); // made by
    put16(out, versionNeeded);
    put16(out, utf8NamesFlag);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, entry.crc32);
    put32(out, entry.size);
    put32(out, entry.size);
    put16(out, quint16(entry.nameBytes.size()));
    put16(out, 0); // extra
    put16(out, 0); // comment
    put16(out, 0); // disk
    put16(out, 0); // internal attributes
    put32(out, 0); // external attributes
    put32(out, entry.localHeaderOffset);
    out.append(entry.nameBytes);
    return out;
}

// The entry joins the list only after its data and final header are written, so the directory
// never names a file whose copy failed.
void StoredZipWriter::addFile(const QString &name, const QString &sourcePath)
{
    if (_entries.size() >= maxEntries)
        throw VantrelError(archiveTooLargeText());
    CentralEntry entry;
    entry.nameBytes = name.toUtf8();
    if (entry.nameBytes.size() > maxNameBytes)
        throw VantrelError(archiveTooLargeText());

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Could not read a file for the archive."), sourcePath);
    // Refuses a file already too large before anything is written; the check in the loop catches
    // one that grows while it is copied.
    if (quint64(source.size()) > maxSizeOrOffset)
        throw VantrelError(fileTooLargeText());
    const qint64 headerOffset = _file.pos();
    if (quint64(headerOffset) > maxSizeOrOffset)
        throw VantrelError(archiveTooLargeText());
    entry.localHeaderOffset = quint32(headerOffset);

    // The header goes out with placeholders; size and CRC are what was really
    // copied, patched in once the copy has ended.
    write(localHeader(entry));
    quint64 copied = 0;
    quint32 crc = 0;
    while (true) {
        const QByteArray piece = source.read(copyPieceBytes);
        // An empty piece means either the end of the file or a read error, and only error() tells
        // them apart.
        if (piece.isEmpty()) {
            if (source.error() != QFileDevice::NoError)
                throw FileSystemError(QStringLiteral("Could not read a file for the archive."),
                                      sourcePath);
            break;
        }
        copied += quint64(piece.size());
        if (copied > maxSizeOrOffset)
            throw VantrelError(fileTooLargeText());
        crc = crc32(crc, piece);
        write(piece);
    }
    entry.crc32 = crc;
    entry.size = quint32(copied);

    // The position has to return here after the patch, or the next file would overwrite this one's
    // data.
    const qint64 end = _file.pos();
    if (!_file.seek(headerOffset))
        throw FileSystemError(QStringLiteral("Could not write the archive."), _file.fileName());
    write(localHeader(entry));
    if (!_file.seek(end))
        throw FileSystemError(QStringLiteral("Could not write the archive."), _file.fileName());
    _entries.append(std::move(entry));
}

// Closes the archive, so no file can be added afterwards. With no entries it writes just the
// 22-byte end record.
void StoredZipWriter::finish()
{
    const qint64 directoryStart = _file.pos();
    if (quint64(directoryStart) > maxSizeOrOffset)
        throw VantrelError(archiveTooLargeText());
    for (const CentralEntry &entry : std::as_const(_entries))
        write(centralHeader(entry));
    const qint64 directorySize = _file.pos() - directoryStart;
    // Checked before the end record is built, because its size and offset fields hold only 32
    // bits.
    if (quint64(directorySize) > maxSizeOrOffset || quint64(_file.pos()) > maxSizeOrOffset)
        throw VantrelError(archiveTooLargeText());

    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    // Entries on this disk and entries in total, the same number in a single-part archive.
    put16(end, quint16(_entries.size()));
    put16(end, quint16(_entries.size()));
    put32(end, quint32(directorySize));
    put32(end, quint32(directoryStart));
    put16(end, 0);
    write(end);
    // Data may still sit in QFile's buffer, so a full disk can show up only here.
    if (!_file.flush())
        throw FileSystemError(QStringLiteral("Could not write the archive."), _file.fileName());
    _file.close();
}

} // namespace vantrel
