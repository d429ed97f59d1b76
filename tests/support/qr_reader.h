// Reads a QR code in a picture with zbarimg, a reader this project did not
// write; nothing when zbarimg is not installed.
#pragma once

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

namespace vantrel::test {

inline std::optional<QString> readQrCodeWithZbar(const QImage &picture)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        return std::nullopt;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("qr.png"));
    picture.save(path);
    QProcess process;
    process.start(
        zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), path});
    process.waitForFinished(30000);
    QByteArray out = process.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace vantrel::test
