/*
 * Finds an avatar picture and stores a copy of it under the support directory. A picker yields a
 * path, chooseAvatarImagePath() trims it and turns a blank into nothing, and
 * copyAvatarImageToSupportDirectory() checks and copies the file. The list of accepted extensions
 * feeds both the dialog's filter and the copy's name.
 */
#include "presentation/dashboard/settings/profile_avatar_files.h"

#include "platform/file_system.h"
#include "presentation/kit/dialogs.h"
#include "presentation/widgets/local_file_actions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace vantrel {

QStringList acceptedAvatarExtensions()
{
    return {u".png"_s, u".jpg"_s, u".jpeg"_s, u".gif"_s, u".webp"_s, u".bmp"_s};
}

QString avatarImageExtension(const QString &fileName)
{
    // "photo.JPG" gives ".jpg"; "photo", "photo." and "photo.tiff" all give ".png". Only the name
    // is chosen here, the picture is not converted.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return u".png"_s;
    const QString extension = fileName.mid(dot).toLower();
    return acceptedAvatarExtensions().contains(extension) ? extension : u".png"_s;
}

bool isReadableAvatarImage(const QString &path)
{
    QImageReader reader(path);
    return reader.canRead() && reader.size().isValid();
}

AvatarImagePicker desktopAvatarImagePicker()
{
    return [](QWidget *context) -> QCoro::Task<std::optional<QString>> {
        QFileDialog *dialog = makeFileDialog(context, QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QStringList patterns;
        for (const QString &extension : acceptedAvatarExtensions())
            patterns.append(u'*' + extension);
        // Gives "Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)", the form QFileDialog reads its
        // patterns from.
        dialog->setNameFilter(u"Images ("_s + patterns.join(u' ') + u')');
        auto choosing = runFileDialog(dialog);
        const QStringList paths = co_await std::move(choosing);
        if (paths.isEmpty())
            co_return std::nullopt;
        co_return paths.front();
    };
}

QCoro::Task<std::optional<QString>> chooseAvatarImagePath(AvatarImagePicker picker,
                                                          QWidget *context)
{
    if (!picker)
        co_return std::nullopt;
    // The picker is held by value, so a lambda's captures stay alive while its coroutine is
    // suspended.
    auto picking = picker(context);
    const std::optional<QString> path = co_await picking;
    if (!path || path->trimmed().isEmpty())
        co_return std::nullopt;
    co_return path->trimmed();
}

QString copyAvatarImageToSupportDirectory(const QString &source, const QString &supportDirectory,
                                          qint64 epochMs)
{
    // Both checks come before the folder is made, so a refused source leaves nothing behind.
    if (!QFileInfo(source).isFile())
        throw FileSystemError(u"The avatar image is no longer available."_s, source);
    if (!isReadableAvatarImage(source))
        throw ArgumentError(u"This image cannot be opened."_s);
    const QString folder = QDir(supportDirectory).filePath(kProfileAvatarFolder.toString());
    ensureDirectory(folder);
    // The name as the file system has it: "#", "?" or "%" are part of it.
    const QString extension = avatarImageExtension(fileNameFromPath(source));
    QString target;
    // If avatar_1000.png exists, 1000 moves on to 1001; avatar_1000.jpg would not count as taken.
    // isSymLink() is needed because exists() follows links and is false for a dangling one.
    for (qint64 ms = epochMs;; ++ms) {
        target = QDir::toNativeSeparators(
            QDir(folder).filePath(u"avatar_"_s + QString::number(ms) + extension));
        const QFileInfo taken(target);
        if (!taken.exists() && !taken.isSymLink())
            break;
    }
    if (!copyFileReplacing(source, target))
        throw FileSystemError(u"Could not copy the avatar image."_s, target);
    return target;
}

} // namespace vantrel
