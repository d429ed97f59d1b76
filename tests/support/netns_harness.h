// A private network of Linux network namespaces for multi-device tests: two
// peers are joined by one veth pair, more by a bridge in a hub namespace. Each
// peer namespace has "lo" and "eth0" up, the address 10.231.0.<peer + 1>/24
// and a default route on eth0 (so broadcasts and multicast leave through it),
// and its own temporary folder for application data.
//
// Needs root and iproute2. When namespaces cannot be made, isReady() is false
// and error() says why: the test skips with that reason.
#pragma once

#include "support/temp_folder.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel::test {

class NetnsHarness
{
public:
    explicit NetnsHarness(int peerCount = 2);
    ~NetnsHarness();
    NetnsHarness(const NetnsHarness &) = delete;
    NetnsHarness &operator=(const NetnsHarness &) = delete;

    bool isReady() const { return _ready; }
    const QString &error() const { return _error; }

    int peerCount() const { return int(_namespaces.size()); }
    QString namespaceName(int peer) const { return _namespaces.at(peer); }
    QString address(int peer) const;
    // A folder of this peer's own (application support, received files).
    QString peerFolder(int peer) const;
    // Gives the peer's eth0 `count` more IPv6 link-local addresses (as many
    // as a device on a link may take), answered with their interface
    // ("fe80::1:a%eth0"); empty when the system refuses them.
    QStringList addLinkLocalAddresses(int peer, int count);
    // The peer's eth0 takes (or gives up) another IPv4 address of the network
    // ("10.231.0.N"); false with the reason in error() when the system refuses.
    bool addAddress(int peer, const QString &address);
    bool removeAddress(int peer, const QString &address);
    // The peer's address `from` gives way to `to`, as when a device gets a
    // new lease: its routes stay.
    bool renumber(int peer, const QString &from, const QString &to);
    // From now on the peer sends what it sends to `address` to the link of
    // `toPeer` instead, as a device does whose neighbour table another device
    // has lied to; until `stopDiverting`.
    bool divert(int peer, const QString &address, int toPeer);
    bool stopDiverting(int peer, const QString &address);

    // The program and arguments that run `program` inside the peer's namespace.
    QString execProgram() const;
    QStringList execArguments(int peer, const QString &program, const QStringList &arguments) const;
    // Runs a program inside the namespace to its end.
    ProcessResult run(int peer, const QString &program, const QStringList &arguments,
                      int timeoutMs = 30000) const;

private:
    bool ip(const QStringList &arguments);
    void removeStaleNamespaces();

    bool _ready = false;
    QString _error;
    int _linkLocalAddresses = 0;
    QString _hub;
    QStringList _namespaces;
    std::vector<std::unique_ptr<QTemporaryDir>> _folders;
};

// A long-running program inside a namespace whose output is read line by line.
// The program is killed when this object goes.
class NetnsProcess
{
public:
    NetnsProcess(const NetnsHarness &harness, int peer, const QString &program,
                 const QStringList &arguments,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~NetnsProcess();

    bool isRunning() const { return _process.state() != QProcess::NotRunning; }
    // Complete lines written to standard output so far.
    const QList<QByteArray> &lines() const { return _lines; }
    // Runs the event loop until a line satisfies `predicate`, the process
    // ends or the time-out passes; answers whether such a line came.
    bool waitForLine(const std::function<bool(const QByteArray &)> &predicate,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));
    QByteArray standardError() const { return _error; }
    // Writes one line to the program's standard input.
    void writeLine(const QByteArray &line);
    // Closes standard input (the program's cue to end) and waits for it.
    int finish(int timeoutMs = 10000);
    // Ends the program at once, as a crash does (SIGKILL): it cleans nothing up.
    void kill();

private:
    void readOutput();

    QProcess _process;
    QByteArray _pending;
    QList<QByteArray> _lines;
    QByteArray _error;
};

} // namespace vantrel::test
