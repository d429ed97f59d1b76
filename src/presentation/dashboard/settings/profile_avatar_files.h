// The avatar picture chosen in the settings: the picker that finds it and the
// copy kept in "profile_avatars" of the application-support folder, which the
// identity then points to (the original may move or vanish later).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vantrel {

// The folder of the copies inside the application-support folder.
inline constexpr QStringView kProfileAvatarFolder = u"profile_avatars";

// The extensions a copy keeps, compared in lower case; any other name gets ".png".
QStringList acceptedAvatarExtensions();

// ".png", ".jpg", ".jpeg", ".gif", ".webp" or ".bmp" from the text after the
// last dot of the name, lower-cased; ".png" for anything else.
QString avatarImageExtension(const QString &fileName);

// Whether the file holds a picture the application can show.
bool isReadableAvatarImage(const QString &path);

// Opens a picker for one image file; gives nothing when the user cancels.
using AvatarImagePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *context)>;

// The desktop's file dialog filtered to the accepted image types.
AvatarImagePicker desktopAvatarImagePicker();

// The picker's path trimmed; nothing when it was cancelled or blank.
QCoro::Task<std::optional<QString>> chooseAvatarImagePath(AvatarImagePicker picker,
                                                          QWidget *context);

// Copies `source` to "<support>/profile_avatars/avatar_<ms><ext>" (the folder
// made with its parents) and gives the copy's path. `epochMs` names the copy;
// a name that is taken moves on to the next millisecond, so an avatar in use
// is never overwritten. The copy appears whole or not at all. Throws
// FileSystemError when the source cannot be read or the copy not written, and
// ArgumentError when the source is no picture.
QString copyAvatarImageToSupportDirectory(const QString &source, const QString &supportDirectory,
                                          qint64 epochMs);

} // namespace vantrel
