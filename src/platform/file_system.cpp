#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

FileSystemError::FileSystemError(const QString &text, const QString &path)
    : VantrelError(text), _path(path)
{
}

void ensureDirectory(const QString &path)
{
    if (!QDir().mkpath(path))
        throw FileSystemError(QStringLiteral("Cannot create folder."), path);
}

void writeFileAtomically(const QString &path, const QByteArray &contents)
{
    ensureDirectory(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileSystemError(QStringLiteral("Cannot write file: ") + reason, path);
    }
    if (!file.commit())
        throw FileSystemError(QStringLiteral("Cannot write file: ") + file.errorString(), path);
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("Cannot read file: ") + file.errorString(), path);
    return data;
}

bool entryExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString unusedFilePath(const QString &folder, const QString &name,
                       const file_names::Numbering &numbering,
                       const std::function<bool(const QString &)> &alsoTaken)
{
    const QDir dir(folder);
    const auto taken = [&](const QString &candidate) {
        const QString path = dir.filePath(candidate);
        return entryExists(path) || (alsoTaken && alsoTaken(path));
    };
    return dir.filePath(file_names::unusedName(name, taken, numbering));
}

} // namespace vantrel
