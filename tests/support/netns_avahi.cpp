/*
 * Runs a private D-Bus daemon and an avahi-daemon that works inside one peer's network namespace.
 * The constructor writes both configurations into the peer's folder, starts the bus, then the
 * responder, and waits for its start-up message; browse() reuses the saved environment to reach
 * that same bus. The harness is kept by reference, so it must outlive this object.
 */
#include "support/netns_avahi.h"

#include "support/await.h"
#include "support/temp_folder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vantrel::test {

using namespace Qt::StringLiterals;

QString NetnsAvahi::missingTools()
{
    for (const char *tool : {"avahi-daemon", "avahi-browse", "dbus-daemon"}) {
        const QString name = QString::fromLatin1(tool);
        // /usr/sbin gets a search of its own, since a user's PATH may leave it out.
        if (QStandardPaths::findExecutable(name).isEmpty() &&
            QStandardPaths::findExecutable(name, {u"/usr/sbin"_s}).isEmpty())
            return name + u" is not installed"_s;
    }
    return QString();
}

NetnsAvahi::NetnsAvahi(const NetnsHarness &net, int peer) : _net(net), _peer(peer)
{
    const QString folder = net.peerFolder(peer);
    // A socket with a path in the file system can be reached from another network namespace, so
    // the bus itself runs outside the peer's.
    const QString busSocket = folder + u"/bus.sock"_s;
    writeFile(folder + u"/bus.conf"_s, QString(uR"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)"_s + busSocket + uR"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/><allow own="*"/>
    <allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
)"_s)
                                           .toUtf8());
    writeFile(folder + u"/avahi.conf"_s,
              "[server]\nuse-ipv6=no\nallow-interfaces=eth0\nenable-dbus=yes\n"
              "[publish]\npublish-addresses=no\npublish-hinfo=no\npublish-workstation=no\n");

    _bus.start(u"dbus-daemon"_s, {u"--nofork"_s, u"--nopidfile"_s,
                                  QString(u"--config-file="_s + folder + u"/bus.conf"_s)});
    // A started process may not be listening yet; the socket file shows that the bus has bound its
    // address. On failure _daemon stays null and isReady() stays false.
    if (!_bus.waitForStarted() || !waitUntil([&] { return QFileInfo::exists(busSocket); })) {
        _error = u"dbus-daemon did not start"_s;
        return;
    }
    _environment = QProcessEnvironment::systemEnvironment();
    _environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, QString(u"unix:path="_s + busSocket));

    // The daemon's pid file goes to a private /run/avahi-daemon (ip netns exec
    // gives each command its own mount namespace).
    _daemon = std::make_unique<NetnsProcess>(
        net, peer, u"sh"_s,
        QStringList{u"-c"_s,
                    u"mkdir -p /run/avahi-daemon && mount -t tmpfs none /run/avahi-daemon && "
                    "exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f \"$1\" 2>&1"_s,
                    u"sh"_s, QString(folder + u"/avahi.conf"_s)},
        _environment);
    // This depends on the shell's 2>&1: waitForLine() looks at standard output, while avahi logs
    // to standard error.
    _ready = _daemon->waitForLine(
        [](const QByteArray &line) { return line.contains("Server startup complete"); });
    if (!_ready)
        _error = QString::fromUtf8(_daemon->lines().join('\n'));
}

NetnsAvahi::~NetnsAvahi()
{
    // The responder goes first, while its bus still runs. The shell's exec gave its place to
    // avahi-daemon, so the kill reaches the daemon itself.
    _daemon.reset();
    _bus.kill();
    _bus.waitForFinished();
}

std::unique_ptr<NetnsProcess> NetnsAvahi::browse(const QString &serviceType) const
{
    return std::make_unique<NetnsProcess>(_net, _peer, u"avahi-browse"_s,
                                          QStringList{u"--resolve"_s, u"--parsable"_s, serviceType},
                                          _environment);
}

} // namespace vantrel::test
