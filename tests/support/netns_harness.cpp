/*
 * Builds a small network of Linux namespaces with the ip program and runs programs inside it. The
 * harness constructor makes one namespace and one temporary folder per peer, joins them by a cable
 * or a bridge, then gives each an address and a default route; a failed step leaves its reason in
 * _error and _ready false. Later calls change addresses, routes and neighbour entries of that
 * running network. NetnsProcess starts a program in a peer through `ip netns exec` and gathers its
 * output as lines while the event loop runs or a wait is under way.
 */
#include "support/netns_harness.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace vantrel::test {

namespace {

constexpr char namespacePrefix[] = "vtnet-";

// The usual system paths come before PATH, which may lack the sbin folders. The result is empty
// when ip is found nowhere, which the harness constructor checks before running anything.
QString ipProgram()
{
    for (const char *candidate : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (QFileInfo::exists(QString::fromLatin1(candidate)))
            return QString::fromLatin1(candidate);
    }
    return QStandardPaths::findExecutable(QStringLiteral("ip"));
}

// Tells apart the harnesses of one process, whose namespace names share the same pid.
int nextHarnessNumber()
{
    static std::atomic<int> counter{0};
    return counter++;
}

} // namespace

NetnsHarness::NetnsHarness(int peerCount)
{
    if (geteuid() != 0) {
        _error = QStringLiteral("network namespaces need root");
        return;
    }
    if (ipProgram().isEmpty()) {
        _error = QStringLiteral("iproute2 (ip) is not installed");
        return;
    }
    // Comes after the root check, because deleting namespaces needs root too.
    removeStaleNamespaces();

    // The pid in the name lets removeStaleNamespaces() of a later run tell whether the owner still
    // lives. Process 4242's first harness gets the base vtnet-4242-0-, so peer 1 is vtnet-4242-0-1
    // and the bridge's namespace vtnet-4242-0-hub.
    const QString base = QStringLiteral("%1%2-%3-")
                             .arg(QString::fromLatin1(namespacePrefix))
                             .arg(getpid())
                             .arg(nextHarnessNumber());
    for (int peer = 0; peer < peerCount; ++peer) {
        const QString name = base + QString::number(peer);
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), name}))
            return;
        // Recorded as soon as it exists, so the destructor deletes it even if a later step makes
        // the constructor return early.
        _namespaces.append(name);
        auto folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid()) {
            _error = QStringLiteral("cannot make a temporary folder");
            return;
        }
        _folders.push_back(std::move(folder));
    }

    const QString eth0 = QStringLiteral("eth0");
    // Two peers need just one veth pair. Each end is created directly in its own namespace, which
    // lets both be called eth0 without clashing with each other or with a device of the host.
    if (peerCount == 2) {
        if (!ip({QStringLiteral("link"), QStringLiteral("add"), eth0, QStringLiteral("netns"),
                 _namespaces[0], QStringLiteral("type"), QStringLiteral("veth"),
                 QStringLiteral("peer"), QStringLiteral("name"), eth0, QStringLiteral("netns"),
                 _namespaces[1]}))
            return;
    } else {
        // Any other count goes through a bridge in a namespace of its own: peer 0's eth0 is cabled
        // to port p0 there, peer 1's to p1, and so on. The peers still see a plain eth0, so the
        // steps after this are the same for both layouts.
        _hub = base + QStringLiteral("hub");
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), _hub}) ||
            !ip({QStringLiteral("-n"), _hub, QStringLiteral("link"), QStringLiteral("add"),
                 QStringLiteral("br0"), QStringLiteral("type"), QStringLiteral("bridge")}) ||
            !ip({QStringLiteral("-n"), _hub, QStringLiteral("link"), QStringLiteral("set"),
                 QStringLiteral("br0"), QStringLiteral("up")}))
            return;
        for (int peer = 0; peer < peerCount; ++peer) {
            const QString port = QStringLiteral("p%1").arg(peer);
            if (!ip({QStringLiteral("link"), QStringLiteral("add"), eth0, QStringLiteral("netns"),
                     _namespaces[peer], QStringLiteral("type"), QStringLiteral("veth"),
                     QStringLiteral("peer"), QStringLiteral("name"), port, QStringLiteral("netns"),
                     _hub}) ||
                !ip({QStringLiteral("-n"), _hub, QStringLiteral("link"), QStringLiteral("set"),
                     port, QStringLiteral("master"), QStringLiteral("br0"), QStringLiteral("up")}))
                return;
        }
    }

    // The order matters: the kernel refuses a route through a device that is down, so eth0 comes
    // up before its default route is added. That route names no gateway, so addresses outside the
    // /24 are also looked for directly on the link.
    for (int peer = 0; peer < peerCount; ++peer) {
        const QString ns = _namespaces[peer];
        if (!ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"),
                 QStringLiteral("lo"), QStringLiteral("up")}) ||
            !ip({QStringLiteral("-n"), ns, QStringLiteral("addr"), QStringLiteral("add"),
                 address(peer) + QStringLiteral("/24"), QStringLiteral("dev"), eth0}) ||
            !ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), eth0,
                 QStringLiteral("up")}) ||
            !ip({QStringLiteral("-n"), ns, QStringLiteral("route"), QStringLiteral("add"),
                 QStringLiteral("default"), QStringLiteral("dev"), eth0}))
            return;
    }
    _ready = true;
}

// Also cleans up after a constructor that returned early, since it deletes what was recorded so
// far. The temporary folders go afterwards, with the members.
NetnsHarness::~NetnsHarness()
{
    for (const QString &name : std::as_const(_namespaces))
        ip({QStringLiteral("netns"), QStringLiteral("delete"), name});
    if (!_hub.isEmpty())
        ip({QStringLiteral("netns"), QStringLiteral("delete"), _hub});
}

QString NetnsHarness::address(int peer) const
{
    return QStringLiteral("10.231.0.%1").arg(peer + 1);
}

// Returns the addresses with their %eth0 scope, which a link-local address needs before a socket
// can use it. A failure returns an empty list, though the addresses added before it stay on the
// device. The suffix counts in hexadecimal: the tenth address of the harness is fe80::1:a.
QStringList NetnsHarness::addLinkLocalAddresses(int peer, int count)
{
    QStringList added;
    for (int i = 0; i < count; ++i) {
        // Numbered across the harness: each address is one no other peer has.
        const QString address = QStringLiteral("fe80::1:%1").arg(++_linkLocalAddresses, 0, 16);
        // nodad skips duplicate address detection, during which a new address is still tentative
        // and can't be bound.
        if (!ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("-6"),
                 QStringLiteral("addr"), QStringLiteral("add"), address + QStringLiteral("/64"),
                 QStringLiteral("dev"), QStringLiteral("eth0"), QStringLiteral("nodad")}))
            return {};
        added.append(address + QStringLiteral("%eth0"));
    }
    return added;
}

bool NetnsHarness::addAddress(int peer, const QString &address)
{
    return ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("addr"),
               QStringLiteral("add"), address + QStringLiteral("/24"), QStringLiteral("dev"),
               QStringLiteral("eth0")});
}

bool NetnsHarness::removeAddress(int peer, const QString &address)
{
    return ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("addr"),
               QStringLiteral("del"), address + QStringLiteral("/24"), QStringLiteral("dev"),
               QStringLiteral("eth0")});
}

// Stops at the first step that fails, so the peer may be left without `from` and without `to`.
bool NetnsHarness::renumber(int peer, const QString &from, const QString &to)
{
    // The last address going takes the device's routes with it.
    return removeAddress(peer, from) && addAddress(peer, to) &&
           ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("route"),
               QStringLiteral("replace"), QStringLiteral("default"), QStringLiteral("dev"),
               QStringLiteral("eth0")});
}

// Makes `peer` send its packets for `address` to the network card of `toPeer`, whoever really
// holds that address. It reads the card's MAC address and pins it in the neighbour table of
// `peer`; being permanent, the entry isn't replaced by ARP answers until stopDiverting() removes
// it.
bool NetnsHarness::divert(int peer, const QString &address, int toPeer)
{
    const ProcessResult link = runProgram(
        ipProgram(), {QStringLiteral("-n"), _namespaces.at(toPeer), QStringLiteral("-br"),
                      QStringLiteral("link"), QStringLiteral("show"), QStringLiteral("eth0")});
    static const QRegularExpression mac(QStringLiteral("([0-9a-f]{2}(:[0-9a-f]{2}){5})"));
    const QRegularExpressionMatch found = mac.match(QString::fromUtf8(link.out));
    // Also catches a failed ip command, whose output holds no MAC address.
    if (!found.hasMatch()) {
        _error = QStringLiteral("no link address of eth0: ") + QString::fromUtf8(link.err);
        return false;
    }
    return ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("neigh"),
               QStringLiteral("replace"), address, QStringLiteral("lladdr"), found.captured(1),
               QStringLiteral("dev"), QStringLiteral("eth0"), QStringLiteral("nud"),
               QStringLiteral("permanent")});
}

// With the pinned entry gone, the next packet to `address` makes the kernel ask the link again who
// has it.
bool NetnsHarness::stopDiverting(int peer, const QString &address)
{
    return ip({QStringLiteral("-n"), _namespaces.at(peer), QStringLiteral("neigh"),
               QStringLiteral("del"), address, QStringLiteral("dev"), QStringLiteral("eth0")});
}

QString NetnsHarness::peerFolder(int peer) const
{
    return _folders.at(peer)->path();
}

QString NetnsHarness::execProgram() const
{
    return ipProgram();
}

// Arguments for ip, not for the program: running `ls -l` in a peer becomes `netns exec <namespace>
// ls -l`.
QStringList NetnsHarness::execArguments(int peer, const QString &program,
                                        const QStringList &arguments) const
{
    return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), namespaceName(peer),
                       program} +
           arguments;
}

ProcessResult NetnsHarness::run(int peer, const QString &program, const QStringList &arguments,
                                int timeoutMs) const
{
    return runProgram(execProgram(), execArguments(peer, program, arguments), {}, timeoutMs);
}

bool NetnsHarness::ip(const QStringList &arguments)
{
    const ProcessResult result = runProgram(ipProgram(), arguments);
    if (result.exitCode == 0)
        return true;
    // Keeps the first failure, as later ones are often just its consequences.
    if (_error.isEmpty())
        _error = QStringLiteral("ip %1 failed: %2")
                     .arg(arguments.join(u' '), QString::fromUtf8(result.err).trimmed());
    return false;
}

// Namespaces left behind by a test process that died before cleaning up.
void NetnsHarness::removeStaleNamespaces()
{
    const ProcessResult list =
        runProgram(ipProgram(), {QStringLiteral("netns"), QStringLiteral("list")});
    // Group 1 is the whole name and group 2 the pid. The name ends at the first space, because ip
    // may print an id after it, as in `vtnet-4242-0-1 (id: 3)`.
    static const QRegularExpression pattern(
        QStringLiteral("^(%1(\\d+)-\\S+)").arg(QString::fromLatin1(namespacePrefix)));
    for (const QByteArray &line : list.out.split('\n')) {
        const auto match = pattern.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const pid_t owner = match.captured(2).toInt();
        // Signal 0 sends nothing and just asks whether the process exists, so the namespaces of
        // other test programs running now are left alone.
        if (owner != getpid() && kill(owner, 0) != 0)
            runProgram(ipProgram(),
                       {QStringLiteral("netns"), QStringLiteral("delete"), match.captured(1)});
    }
}

NetnsProcess::NetnsProcess(const NetnsHarness &harness, int peer, const QString &program,
                           const QStringList &arguments, const QProcessEnvironment &environment)
{
    // Such a program is mostly killed at its test's end, before any leak
    // check of its own: under the sanitizers it takes the quick allocation
    // stacks, as the full ones only slow every allocation of a whole program.
    // One that ends on its own is still checked, with shorter stacks.
    QProcessEnvironment programEnvironment = environment;
    // Appended after a colon, so the options already set are kept.
    if (const QString sanitizer = environment.value(u"ASAN_OPTIONS"_s); !sanitizer.isEmpty())
        programEnvironment.insert(u"ASAN_OPTIONS"_s, sanitizer + u":fast_unwind_on_malloc=1"_s);
    _process.setProcessEnvironment(programEnvironment);
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
    QObject::connect(&_process, &QProcess::readyReadStandardError,
                     [this] { _error += _process.readAllStandardError(); });
    _process.start(harness.execProgram(), harness.execArguments(peer, program, arguments));
}

NetnsProcess::~NetnsProcess()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

// Moves whole lines, without their line ends, to _lines; an unfinished one waits in _pending for
// its rest. After `a\nb` arrives, _lines gains `a` and _pending holds `b`.
void NetnsProcess::readOutput()
{
    _pending += _process.readAllStandardOutput();
    qsizetype end;
    while ((end = _pending.indexOf('\n')) >= 0) {
        _lines.append(_pending.left(end));
        _pending.remove(0, end + 1);
    }
}

// Looks through the lines gathered since the program started, including those an earlier call
// already matched, then waits for new ones. The wait ends at a match, at the program's end or at
// the deadline.
bool NetnsProcess::waitForLine(const std::function<bool(const QByteArray &)> &predicate,
                               std::chrono::milliseconds timeout)
{
    qsizetype checked = 0;
    // `checked` moves past the lines that failed, so each is tested once per call. It stays on a
    // line that matched, which is why the last found() reports the match again.
    const auto found = [&] {
        for (; checked < _lines.size(); ++checked) {
            if (predicate(_lines.at(checked)))
                return true;
        }
        return false;
    };
    if (found())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto output = QObject::connect(&_process, &QProcess::readyReadStandardOutput, &loop, [&] {
        readOutput();
        if (found())
            loop.quit();
    });
    const auto finished =
        QObject::connect(&_process, &QProcess::finished, &loop, &QEventLoop::quit);
    deadline.start(timeout);
    // A program that has already ended sends no further finished signal, so the loop would just
    // sit until the deadline.
    if (_process.state() != QProcess::NotRunning)
        loop.exec();
    QObject::disconnect(output);
    QObject::disconnect(finished);
    // Picks up output that came with the program's end, before the last look.
    readOutput();
    return found();
}

void NetnsProcess::writeLine(const QByteArray &line)
{
    _process.write(line + '\n');
}

void NetnsProcess::kill()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.kill();
    _process.waitForFinished(5000);
    // Lines written just before the kill still reach _lines.
    readOutput();
}

// Closing standard input lets a program that reads to its end finish by itself. Returns its exit
// code, or -1 when the wait fails and it is killed.
int NetnsProcess::finish(int timeoutMs)
{
    _process.closeWriteChannel();
    if (!_process.waitForFinished(timeoutMs)) {
        _process.kill();
        _process.waitForFinished(5000);
        return -1;
    }
    readOutput();
    return _process.exitCode();
}

} // namespace vantrel::test
