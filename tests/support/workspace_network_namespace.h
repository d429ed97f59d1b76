// Moves the test's main thread into a network namespace of its own for the
// test's lifetime, with loopback up and extra addresses on it, so that code
// which refuses loopback targets can be pointed at a private address that
// exists only inside the test. Needs CAP_SYS_ADMIN; `error()` says why not.
// Threads started while the namespace is active (Qt's network threads
// included) live in it too: the thread's peer network manager drops its
// network thread on the way in and out, so its next request starts one in
// the namespace it is made in. Only for the tests of the infrastructure layer.
#pragma once

#include "infrastructure/peer/peer_network_manager.h"
#include "support/temp_folder.h"

#include <QNetworkAccessManager>
#include <QString>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace vantrel::test {

class WorkspaceNetworkNamespace
{
public:
    WorkspaceNetworkNamespace()
    {
        _original = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        if (_original < 0) {
            _error = QStringLiteral("cannot open the current network namespace");
            return;
        }
        if (::unshare(CLONE_NEWNET) != 0) {
            _error = QStringLiteral("unshare(CLONE_NEWNET) needs CAP_SYS_ADMIN");
            return;
        }
        _entered = true;
        peerNetworkManager().clearConnectionCache();
        if (runProgram(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                              QStringLiteral("lo"), QStringLiteral("up")})
                .exitCode != 0)
            _error = QStringLiteral("ip link set lo up failed (iproute2 missing?)");
    }
    ~WorkspaceNetworkNamespace()
    {
        if (_entered) {
            (void)::setns(_original, CLONE_NEWNET);
            peerNetworkManager().clearConnectionCache();
        }
        if (_original >= 0)
            ::close(_original);
    }
    WorkspaceNetworkNamespace(const WorkspaceNetworkNamespace &) = delete;
    WorkspaceNetworkNamespace &operator=(const WorkspaceNetworkNamespace &) = delete;

    bool ready() const { return _entered && _error.isEmpty(); }
    const QString &error() const { return _error; }

    // Adds an address such as "10.77.0.1/32" to loopback.
    bool addAddress(const QString &cidr)
    {
        return runProgram(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"),
                                                 cidr, QStringLiteral("dev"), QStringLiteral("lo")})
                   .exitCode == 0;
    }

private:
    int _original = -1;
    bool _entered = false;
    QString _error;
};

} // namespace vantrel::test
