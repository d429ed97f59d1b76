/*
 * Turns local paths into requests to a DesktopLauncher. Opening and sharing end in the same
 * openUrl() call and give its answer, while revealing picks a route by file manager and gives true
 * on each route that returns. The coroutines take path and launcher by value, so both last through
 * a suspension.
 */
#include "infrastructure/storage/local_file_launching.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace vantrel {

QCoro::Task<bool> launchLocalPath(QString path, std::shared_ptr<DesktopLauncher> launcher)
{
    co_return co_await launcher->openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QCoro::Task<bool> revealLocalPathInFolder(QString path, std::shared_ptr<DesktopLauncher> launcher)
{
    // Absolute paths only: a path that begins with "-" would read as an option.
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    if (launcher->fileManager() == DesktopLauncher::FileManager::explorer) {
        // Switch and path form one argument with backslashes: C:/a/b.txt becomes
        // /select,C:\a\b.txt.
        const QString select = u"/select,"_s + QDir::toNativeSeparators(absolute);
        // Lists are built outside co_await: g++ 12 cannot keep an initializer list there.
        QStringList arguments;
        arguments.append(select);
        co_await launcher->runProgram(u"explorer.exe"_s, arguments);
        co_return true;
    }
    const QString uri = QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded);
    QStringList uris;
    uris.append(uri);
    if (co_await launcher->showItemsInFileManager(uris))
        co_return true;
    // Reached only when the file manager refused: the folder is opened without the file being
    // selected.
    QStringList arguments;
    arguments.append(info.absolutePath());
    co_await launcher->runProgram(u"xdg-open"_s, arguments);
    co_return true;
}

QCoro::Task<bool> shareLocalPathWithOtherApp(QString path,
                                             std::shared_ptr<DesktopLauncher> launcher)
{
    co_return co_await launchLocalPath(std::move(path), std::move(launcher));
}

} // namespace vantrel
