// Small helpers for tests that use real files.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// Replaces any earlier contents. The folder must already exist, because QFile does not create it;
// a file that cannot be opened throws.
inline void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    file.write(contents);
}

// The picture encoded as PNG.
inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that is missing or cannot be opened gives an empty array, just as an empty file does.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct ProcessResult
{
    // Stays -1 when the program could not be started; runProgram() also reports -1 for a crash.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a real program (openssl, python3, curl...) with an argument list.
inline ProcessResult runProgram(const QString &program, const QStringList &arguments,
                                const QByteArray &input = {}, int timeoutMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {};
    if (!input.isEmpty())
        process.write(input);
    // Signals end of input, without which a program that reads its standard input to the end would
    // keep waiting.
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace vantrel::test
