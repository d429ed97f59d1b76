/*
 * Runs a dbus-daemon of its own in a temporary folder and hands out named connections to it. The
 * constructor writes the configuration, starts the daemon and reads its address; connect() uses
 * that address and notes the name, so that the destructor can drop each connection before it stops
 * the daemon.
 */
#include "support/private_session_bus.h"

#include "support/temp_folder.h"

#include <QStandardPaths>

namespace vantrel::test {

bool PrivateSessionBus::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

PrivateSessionBus::PrivateSessionBus()
{
    if (!_folder.isValid() || !isAvailable())
        return;
    // The session bus's own policy, without service activation; the socket
    // lives in the temporary folder and goes with it.
    const QString config = _folder.filePath(QStringLiteral("bus.conf"));
    writeFile(config,
              R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN")"
              R"( "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">)"
              R"(<busconfig><type>session</type><listen>unix:dir=)" +
                  _folder.path().toUtf8() +
                  R"(</listen><auth>EXTERNAL</auth>)"
                  R"(<policy context="default"><allow send_destination="*" eavesdrop="true"/>)"
                  R"(<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>)");
    // Without forking, the daemon stays the process that QProcess can stop; the address goes to
    // descriptor 1, its standard output, where it is read below.
    _daemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--config-file=") + config});
    if (!_daemon.waitForStarted() || !_daemon.waitForReadyRead(10000))
        return;
    _address = QString::fromUtf8(_daemon.readLine().trimmed());
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString &name : std::as_const(_connections))
        QDBusConnection::disconnectFromBus(name);
    _daemon.terminate();
    // terminate() is only a request; after five seconds the daemon is killed and waited for.
    if (!_daemon.waitForFinished(5000)) {
        _daemon.kill();
        _daemon.waitForFinished();
    }
}

QDBusConnection PrivateSessionBus::connect(const QString &name)
{
    _connections.append(name);
    return QDBusConnection::connectToBus(_address, name);
}

} // namespace vantrel::test
