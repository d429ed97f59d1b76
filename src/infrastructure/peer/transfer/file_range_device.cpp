/*
 * Maps positions in a byte range onto a file by adding the range's offset, and ends reads where
 * the range ends.
 */
#include "infrastructure/peer/transfer/file_range_device.h"

namespace vantrel {

FileRangeDevice::FileRangeDevice(const QString &path, qint64 offset, qint64 length, QObject *parent)
    : QIODevice(parent), _file(path), _offset(offset), _length(length)
{
}

bool FileRangeDevice::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !_file.open(QIODevice::ReadOnly) || !_file.seek(_offset))
        return false;
    return QIODevice::open(mode);
}

void FileRangeDevice::close()
{
    _file.close();
    QIODevice::close();
}

bool FileRangeDevice::seek(qint64 position)
{
    if (position < 0 || position > _length || !_file.seek(_offset + position))
        return false;
    return QIODevice::seek(position);
}

qint64 FileRangeDevice::readData(char *data, qint64 maxSize)
{
    // Counted from the file's own position: offset 100, length 50 and the file at 130 leave 20
    // bytes.
    const qint64 left = _length - (_file.pos() - _offset);
    if (left <= 0)
        return -1;
    return _file.read(data, qMin(maxSize, left));
}

} // namespace vantrel
