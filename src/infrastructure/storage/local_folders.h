// The folders the application keeps its documents and received files in, and
// the key by which two paths count as the same local file.
#pragma once

#include "infrastructure/storage/standard_folders.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// How long each standard-folder request may take.
inline constexpr std::chrono::milliseconds standardFolderWait{3000};

// The application-support folder, created with its parents; when the platform
// gives none or it cannot be created, "vantrel" in the temporary folder.
// Only an error creating that fallback is passed on.
QCoro::Task<QString> resolveAppSupportDirectory(
    std::shared_ptr<StandardFolders> folders = PlatformStandardFolders::instance());

// "Vantrel" in the user's Downloads folder, else in the Documents folder,
// created with its parents. A Downloads request that gives nothing or takes
// longer than `wait` falls back to Documents; a Documents request that takes
// longer fails (TimeoutError), and one that gives nothing fails (FileSystemError).
QCoro::Task<QString> resolveReceiveDirectory(
    std::shared_ptr<StandardFolders> folders = PlatformStandardFolders::instance(),
    std::chrono::milliseconds wait = standardFolderWait);

// The trimmed path with every symbolic link resolved (its absolute form when
// that fails); nothing for a blank path or where no file exists (a folder
// counts as no file).
std::optional<QString> localFileIdentityPath(const QString &path);

} // namespace vantrel
