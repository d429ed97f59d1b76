/*
 * Drives whole programs over lines of JSON: commands go to a program's input, events and results
 * come back as output lines. A ProgramPeer owns one process; its click, type, drag and wait
 * methods end in step(), which sends through command() and turns the result into a test assertion.
 * ProgramPeers launches the set, waits for each to be ready and then to list the others, and
 * collects pictures and logs after a failure. The functions at the end chain such steps into a
 * group invitation and its acceptance.
 */
#include "support/program_peers.h"

#include "support/await.h"
#include "support/json_lines.h"

#include <QDir>
#include <QProcessEnvironment>

#include <functional>
#include <iostream>

using namespace Qt::StringLiterals;

namespace vantrel::test {

namespace {

// A missing key and a value that is not a string both give an empty text, so an odd line does not
// throw here.
QString textOf(const Json &object, const char *key)
{
    return object.contains(key) && object[key].is_string() ? object[key].get<QString>() : QString();
}

QString currentTestName()
{
    // GoogleTest gives null outside a running test; the fallback still yields a folder name.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return u"scenario"_s;
    return QString::fromUtf8(info->test_suite_name()) + u'.' + QString::fromUtf8(info->name());
}

} // namespace

ProgramPeer::ProgramPeer(const NetnsHarness &net, int index, const ProgramSetup &setup)
    : _net(net), _setup(setup), _index(index), _folder(net.peerFolder(index) + u"/home"_s)
{
    launch();
}

void ProgramPeer::launch()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    _process = std::make_unique<NetnsProcess>(_net, _index, _setup.program,
                                              QStringList{u"--data"_s, _folder} + _setup.options,
                                              environment);
}

void ProgramPeer::crash()
{
    _process->kill();
}

bool ProgramPeer::startAgain(std::chrono::milliseconds timeout)
{
    crash();
    // The new process has seen no commands, so numbering restarts with it. launch() replaces the
    // old process object, and start() refreshes the id and port.
    _nextId = 1;
    launch();
    return start(timeout);
}

bool ProgramPeer::start(std::chrono::milliseconds timeout)
{
    timeout *= sanitizerSlowdown;
    std::optional<Json> ready;
    const bool started = _process->waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            // Waiting for either event lets a reported failure end the wait at once rather than at
            // the timeout.
            if (event && (isEvent(*event, "ready") || isEvent(*event, "startFailed")))
                ready = event;
            return ready.has_value();
        },
        timeout);
    if (!started || !isEvent(*ready, "ready")) {
        _error = u"program %1 did not start:\n"_s.arg(_index) + logTail();
        return false;
    }
    _id = textOf(*ready, "id");
    _port = ready->value("port", 0);
    return true;
}

Json ProgramPeer::command(Json command, std::chrono::milliseconds timeout)
{
    const int id = _nextId++;
    command["id"] = id;
    _process->writeLine(compactJson(command));
    std::optional<Json> result;
    _process->waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            // The id ties a result to its request: if command 4 timed out and its result arrives
            // during command 5, this check passes over it. Ids start at 1, so a result without an
            // id, read as 0, matches none.
            if (event && isEvent(*event, "result") && event->value("id", 0) == id)
                result = event;
            return result.has_value();
        },
        timeout);
    if (result)
        return *result;
    return Json{{"ok", false},
                {"error", _process->isRunning() ? "no result in time" : "the program ended"}};
}

::testing::AssertionResult ProgramPeer::step(Json command, std::chrono::milliseconds timeout)
{
    // Kept as text first, because the command is moved away before a failure message needs it.
    const QByteArray asked = compactJson(command);
    const Json result = this->command(std::move(command), timeout);
    if (result.value("ok", false))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "program " << _index << ": " << asked.toStdString()
           << " failed: " << textOf(result, "error").toStdString() << "\n--- its last lines:\n"
           << logTail().toStdString();
}

::testing::AssertionResult ProgramPeer::click(const QString &name)
{
    return press(Json{{"name", name}});
}

::testing::AssertionResult ProgramPeer::clickHotspot(const QString &name, const QString &tooltip)
{
    return press(Json{{"name", name}, {"hotspot", tooltip}});
}

::testing::AssertionResult ProgramPeer::press(Json selector)
{
    // As a person does: looks for it until it shows and can be pressed.
    Json shown = selector;
    // The wait works on a copy, so these two conditions are not sent along with the click.
    shown["visible"] = true;
    shown["enabled"] = true;
    selector["cmd"] = "click";
    // A list rebuilt between the look and the press shows the new widget a
    // turn of its event loop later: look again, as a person would.
    for (int attempt = 0;; ++attempt) {
        if (auto found = waitFor(shown); !found)
            return found;
        auto pressed = step(selector, std::chrono::seconds(30));
        // Only a refusal whose message holds "is shown" is tried again, and at most three presses
        // are made (attempts 0, 1 and 2); other failures return at once.
        if (pressed || attempt == 2 ||
            std::string(pressed.message()).find("is shown") == std::string::npos)
            return pressed;
    }
}

::testing::AssertionResult ProgramPeer::type(const QString &name, const QString &text, bool clear)
{
    return step(Json{{"cmd", "type"}, {"name", name}, {"text", text}, {"clear", clear}},
                std::chrono::seconds(30));
}

::testing::AssertionResult ProgramPeer::drag(const QString &name, const QList<QPointF> &points)
{
    // A drag does not go through press(), so it waits for the widget itself and is sent once.
    if (auto found = waitFor(Json{{"name", name}, {"visible", true}, {"enabled", true}}); !found)
        return found;
    Json path = Json::array();
    for (const QPointF &point : points)
        path.push_back(Json::array({point.x(), point.y()}));
    return step(Json{{"cmd", "drag"}, {"name", name}, {"points", path}}, std::chrono::seconds(30));
}

::testing::AssertionResult ProgramPeer::waitFor(Json condition, std::chrono::milliseconds timeout)
{
    // A whole program runs several times slower under the sanitizers.
    timeout *= sanitizerSlowdown;
    condition["cmd"] = "wait";
    // With a 20 s bound and a slowdown of 3, the program is told 60000 ms and step() waits 70 s,
    // so the program's own reason can arrive before the pipe gives up.
    condition["timeoutMs"] = qint64(timeout.count());
    // The program answers at its bound; the pipe gets a little longer.
    return step(std::move(condition), timeout + std::chrono::seconds(10));
}

::testing::AssertionResult ProgramPeer::waitShown(const QString &name,
                                                  std::chrono::milliseconds timeout)
{
    return waitFor(Json{{"name", name}, {"visible", true}}, timeout);
}

::testing::AssertionResult ProgramPeer::waitState(const QString &screen, const QString &path,
                                                  const Json &equals,
                                                  std::chrono::milliseconds timeout)
{
    return waitFor(Json{{"state", screen}, {"path", path}, {"equals", equals}}, timeout);
}

Json ProgramPeer::read(const QString &name)
{
    const Json result = command(Json{{"cmd", "read"}, {"name", name}});
    // A failed command becomes a plain answer, so a caller can test for absence without a failed
    // assertion.
    return result.value("ok", false) ? result : Json{{"found", false}};
}

Json ProgramPeer::state(const QString &screen)
{
    const Json result = command(Json{{"cmd", "state"}, {"name", screen}});
    return result.value("ok", false) && result.contains("state") ? result["state"] : Json::object();
}

bool ProgramPeer::seesDevice(const QString &deviceId, std::chrono::milliseconds timeout)
{
    timeout *= sanitizerSlowdown;
    return _process->waitForLine(
        [&](const QByteArray &line) {
            const auto event = eventOf(line);
            return event && isEvent(*event, "device") && textOf(*event, "id") == deviceId;
        },
        timeout);
}

bool ProgramPeer::shot(const QString &path)
{
    return command(Json{{"cmd", "shot"}, {"path", path}}, std::chrono::seconds(10))
        .value("ok", false);
}

QString ProgramPeer::logTail(int lines) const
{
    const QList<QByteArray> &all = _process->lines();
    // With 100 lines and a tail of 40 this starts at index 60; with fewer lines than asked, at 0.
    const qsizetype from = std::max<qsizetype>(0, all.size() - lines);
    QString tail;
    for (qsizetype i = from; i < all.size(); ++i)
        tail += QString::fromUtf8(all.at(i)) + u'\n';
    const QByteArray error = _process->standardError().right(4000);
    if (!error.isEmpty())
        tail += u"stderr: "_s + QString::fromUtf8(error) + u'\n';
    tail += _process->isRunning() ? u"(running)"_s : u"(ended)"_s;
    return tail;
}

ProgramPeers::ProgramPeers(int count, ProgramSetup setup) : _net(count), _setup(std::move(setup)) {}

// The body runs before the members go, so programs still running can be asked for pictures. _peers
// is declared after _net and so destroyed first, which each peer's reference to the harness needs.
ProgramPeers::~ProgramPeers()
{
    if (::testing::Test::HasFailure())
        saveDiagnostics();
}

::testing::AssertionResult ProgramPeers::start()
{
    if (!_net.isReady())
        return ::testing::AssertionFailure() << _net.error().toStdString();
    // All are launched before the first wait, so they start up side by side.
    for (int i = 0; i < _net.peerCount(); ++i)
        _peers.push_back(std::make_unique<ProgramPeer>(_net, i, _setup));
    for (auto &peer : _peers) {
        if (!peer->start())
            return ::testing::AssertionFailure() << peer->error().toStdString();
    }
    // Discovery is checked in both directions, as one program listing another does not prove the
    // reverse: three programs make six waits.
    for (auto &peer : _peers) {
        for (auto &other : _peers) {
            if (other != peer && !peer->seesDevice(other->id()))
                return ::testing::AssertionFailure()
                       << "program " << peer->index() << " never listed program " << other->index()
                       << ":\n"
                       << peer->logTail().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

void ProgramPeers::saveDiagnostics()
{
    const QString folder = QDir(_setup.shotsFolder).filePath(currentTestName());
    QDir().mkpath(folder);
    for (auto &peer : _peers) {
        const QString path = QDir(folder).filePath(u"program-%1.png"_s.arg(peer->index()));
        // A program that has ended or does not answer within 10 s gives no picture; its log is
        // printed all the same.
        const bool saved = peer->shot(path);
        std::cerr << "--- program " << peer->index() << " ("
                  << (saved ? path.toStdString() : std::string("no picture")) << "), last lines:\n"
                  << peer->logTail(60).toStdString() << '\n';
    }
}

::testing::AssertionResult inviteNewGroup(ProgramPeer &host, const QString &group,
                                          const QString &package)
{
    // The steps are held as functions so that each runs only after the one before succeeded; the
    // first failure ends the chain and is returned with its program's log. The package name
    // completes the object name of the entry to click.
    for (const auto &step : std::initializer_list<std::function<::testing::AssertionResult()>>{
             [&] { return host.clickHotspot(u"workspaceRail"_s, u"Devices"_s); },
             [&] { return host.clickHotspot(u"groupList"_s, u"Create group"_s); },
             [&] { return host.type(u"groupName"_s, group, true); },
             [&] { return host.click(u"create"_s); }, [&] { return host.click(u"gameButton"_s); },
             [&] { return host.click(u"game-picker-package-"_s + package); }}) {
        if (auto done = step(); !done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult joinGroupInvitation(ProgramPeer &member, const QString &group)
{
    // Each click waits for its target, so the group and its invitation may still be on their way
    // to this member when the call is made.
    if (auto shown = member.clickHotspot(u"workspaceRail"_s, u"Devices"_s); !shown)
        return shown;
    if (auto opened = member.clickHotspot(u"groupList"_s, group); !opened)
        return opened;
    return member.clickHotspot(u"chatTimeline"_s, u"Join game"_s);
}

} // namespace vantrel::test
