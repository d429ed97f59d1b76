// A throw-away D-Bus session bus (dbus-daemon with the session policy and no
// service activation) for tests of desktop services. Connections made through
// it are dropped, and the daemon stopped, when it goes away.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrel::test {

class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    static bool isAvailable();
    // Empty when the daemon did not start.
    const QString &address() const { return _address; }
    // A named connection to this bus (QDBusConnection::connectToBus).
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir _folder;
    QProcess _daemon;
    QString _address;
    QStringList _connections;
};

} // namespace vantrel::test
