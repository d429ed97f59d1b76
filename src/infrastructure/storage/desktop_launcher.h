// The desktop calls behind opening a local file and showing it in its folder,
// kept behind one small interface so that tests can record them.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vantrel {

class DesktopLauncher
{
public:
    // Which file manager shows a file in its folder.
    enum class FileManager
    {
        // explorer.exe "/select,<path>".
        explorer,
        // org.freedesktop.FileManager1 over D-Bus, else xdg-open of the folder.
        freedesktop,
    };

    virtual ~DesktopLauncher() = default;
    virtual FileManager fileManager() const = 0;
    // Asks the desktop to open the URL with its default application; gives
    // whether the request was accepted.
    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
    // Runs the program with an argument list (no shell, the parent's
    // environment) and waits for its end; gives its exit code. Throws
    // VantrelError when the program cannot start.
    virtual QCoro::Task<int> runProgram(QString program, QStringList arguments) = 0;
    // org.freedesktop.FileManager1.ShowItems; false when no file manager answers.
    virtual QCoro::Task<bool> showItemsInFileManager(QStringList fileUris) = 0;
};

class PlatformDesktopLauncher : public DesktopLauncher
{
public:
    // `dbusConnection` names a connection made with QDBusConnection::connectToBus;
    // empty means the session bus.
    explicit PlatformDesktopLauncher(QString dbusConnection = {});

    FileManager fileManager() const override;
    QCoro::Task<bool> openUrl(QUrl url) override;
    QCoro::Task<int> runProgram(QString program, QStringList arguments) override;
    QCoro::Task<bool> showItemsInFileManager(QStringList fileUris) override;

    static std::shared_ptr<DesktopLauncher> instance();

private:
    QString _dbusConnection;
};

} // namespace vantrel
