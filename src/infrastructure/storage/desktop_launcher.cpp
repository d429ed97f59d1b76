/*
 * Starts desktop programs and asks the file manager to show files. The platform is chosen at
 * compile time, and fileManager() tells callers which way of showing a file applies. openUrl()
 * detaches its program, while runProgram() suspends its coroutine until the program ends.
 */
#include "infrastructure/storage/desktop_launcher.h"

#include "platform/async.h"
#include "platform/errors.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QProcess>
#include <qcoro/qcorosignal.h>

namespace vantrel {

namespace {

constexpr int fileManagerCallTimeoutMs = 5000;

} // namespace

PlatformDesktopLauncher::PlatformDesktopLauncher(QString dbusConnection)
    : _dbusConnection(std::move(dbusConnection))
{
}

DesktopLauncher::FileManager PlatformDesktopLauncher::fileManager() const
{
#ifdef Q_OS_WIN
    return FileManager::explorer;
#else
    return FileManager::freedesktop;
#endif
}

QCoro::Task<bool> PlatformDesktopLauncher::openUrl(QUrl url)
{
#ifdef Q_OS_WIN
    // explorer.exe opens a file with the application registered for it.
    co_return QProcess::startDetached(QStringLiteral("explorer.exe"),
                                      {QDir::toNativeSeparators(url.toLocalFile())});
#else
    // True means only that xdg-open was started, not that the file was opened. Full encoding keeps
    // a space as %20.
    co_return QProcess::startDetached(QStringLiteral("xdg-open"),
                                      {url.toString(QUrl::FullyEncoded)});
#endif
}

QCoro::Task<int> PlatformDesktopLauncher::runProgram(QString program, QStringList arguments)
{
    // Lives in the coroutine frame, so it outlasts both waits below.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // A program that cannot start reports an error and never "started".
    Completer<bool> started;
    Completer<void> finished;
    QObject::connect(&process, &QProcess::started, [started]() mutable { started.complete(true); });
    QObject::connect(&process, &QProcess::errorOccurred,
                     [started](QProcess::ProcessError error) mutable {
                         // Other errors, such as a crash, come after the start and are left to the
                         // finished signal.
                         if (error == QProcess::FailedToStart)
                             started.complete(false);
                     });
    QObject::connect(&process, &QProcess::finished, [finished]() mutable { finished.complete(); });
    process.start(QIODevice::NotOpen);
    // The start is awaited first because a program that fails to start never emits finished, and
    // waiting for that would not end.
    if (!co_await started)
        throw VantrelError(
            QStringLiteral("Could not start %1: %2").arg(program, process.errorString()));
    co_await finished;
    // After a crash the exit code means nothing, so -1 stands for it.
    co_return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QCoro::Task<bool> PlatformDesktopLauncher::showItemsInFileManager(QStringList fileUris)
{
    QDBusConnection bus = _dbusConnection.isEmpty() ? QDBusConnection::sessionBus()
                                                    : QDBusConnection(_dbusConnection);
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes the URIs and a startup id, which is left empty.
    call << fileUris << QString();
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, fileManagerCallTimeoutMs));
    // Waits only if the reply is not there yet. No answer within 5000 ms ends the call as an
    // error, which gives false.
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return !watcher.isError();
}

std::shared_ptr<DesktopLauncher> PlatformDesktopLauncher::instance()
{
    static const auto launcher = std::make_shared<PlatformDesktopLauncher>();
    return launcher;
}

} // namespace vantrel
