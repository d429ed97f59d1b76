// A read-only view of a byte range of a file, so a chunk streams from disk
// into a request without being held in memory.
#pragma once

#include <QFile>
#include <QIODevice>

namespace vantrel {

class FileRangeDevice : public QIODevice
{
public:
    FileRangeDevice(const QString &path, qint64 offset, qint64 length, QObject *parent = nullptr);

    // Opens the file and moves to the range; false when it cannot be read.
    bool open(OpenMode mode) override;
    void close() override;
    qint64 size() const override { return _length; }
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;
    bool atEnd() const override { return pos() >= _length; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile _file;
    qint64 _offset;
    qint64 _length;
};

} // namespace vantrel
