// The parent side of scenario tests: two to six whole programs
// (tests/tools/program_peer), each in its own network namespace, driven as
// people drive them, by the object names of what they show. A step answers
// with an assertion result that carries the program's error and its last log
// lines; when a test fails, every program's window is saved as a PNG under
// build/scenario-shots/<suite>.<test>/ and its log tail printed.
//
// A target that defines VANTREL_PROGRAM_PEER (the program's path) and
// VANTREL_SCENARIO_SHOTS (the folder for the failure pictures) gets
// scenarioPrograms() with both.
#pragma once

#include "platform/json.h"
#include "support/netns_harness.h"

#include <QList>
#include <QPointF>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel::test {

// Where the program is and what every copy of it is started with.
struct ProgramSetup
{
    QString program;
    // Failure pictures go to a folder named after the test inside it.
    QString shotsFolder;
    QStringList options;
};

#if defined(VANTREL_PROGRAM_PEER) && defined(VANTREL_SCENARIO_SHOTS)
inline ProgramSetup scenarioPrograms(QStringList options = {})
{
    return {QStringLiteral(VANTREL_PROGRAM_PEER), QStringLiteral(VANTREL_SCENARIO_SHOTS),
            std::move(options)};
}
#endif

class ProgramPeer
{
public:
    ProgramPeer(const NetnsHarness &net, int index, const ProgramSetup &setup);

    int index() const { return _index; }
    // Waits for the program's controller to start; false with error() set.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Ends the program as a crash does (SIGKILL): no goodbye reaches anyone.
    void crash();
    // Starts the program again on the same home (folder, identity and
    // namespace) and waits for it as start() does.
    bool startAgain(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    const QString &id() const { return _id; }
    // The port its HTTP service listens on.
    int port() const { return _port; }
    const QString &error() const { return _error; }

    // Runs one command (see program_peer.cpp) and gives its result line, or
    // {"ok": false, "error": ...} when none came within the bound.
    Json command(Json command, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // A person's steps; each fails with the program's reason and log tail.
    // A click first waits (20 s at most) for its target to show, enabled.
    ::testing::AssertionResult click(const QString &name);
    ::testing::AssertionResult clickHotspot(const QString &name, const QString &tooltip);
    ::testing::AssertionResult type(const QString &name, const QString &text, bool clear = false);
    // A drag with the left button held through points given as fractions
    // of the widget ({0.5, 0.5} its centre), once it shows, enabled.
    ::testing::AssertionResult drag(const QString &name, const QList<QPointF> &points);
    // Waits in the program for a condition (program_peer's "wait"). Bounds
    // here and below grow by the sanitizer build's slowdown.
    ::testing::AssertionResult
    waitFor(Json condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    ::testing::AssertionResult
    waitShown(const QString &name, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until the game summary of `screen` has `equals` at `path`.
    ::testing::AssertionResult
    waitState(const QString &screen, const QString &path, const Json &equals,
              std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // What the program shows; {"found": false} or {} when it is not there.
    Json read(const QString &name);
    Json state(const QString &screen);
    // Waits for the program to list a device.
    bool seesDevice(const QString &deviceId,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Saves the program's window; answers whether the picture was written.
    bool shot(const QString &path);
    // The last lines the program printed, for a failure message.
    QString logTail(int lines = 40) const;

private:
    ::testing::AssertionResult press(Json selector);
    ::testing::AssertionResult step(Json command, std::chrono::milliseconds timeout);

    void launch();

    const NetnsHarness &_net;
    ProgramSetup _setup;
    int _index;
    QString _folder;
    std::unique_ptr<NetnsProcess> _process;
    QString _id;
    int _port = 0;
    QString _error;
    int _nextId = 1;
};

// A person makes a group named `group` from the chat's group list and, in
// its chat, invites it to the game `package` with the game button.
::testing::AssertionResult inviteNewGroup(ProgramPeer &host, const QString &group,
                                          const QString &package);
// A member opens the group's chat and presses its invitation's "Join game".
::testing::AssertionResult joinGroupInvitation(ProgramPeer &member, const QString &group);

class ProgramPeers
{
public:
    ProgramPeers(int count, ProgramSetup setup);
    ~ProgramPeers();

    bool isReady() const { return _net.isReady(); }
    QString error() const { return _net.error(); }
    const NetnsHarness &net() const { return _net; }

    // Starts every program and waits until each lists all the others.
    ::testing::AssertionResult start();
    int size() const { return int(_peers.size()); }
    ProgramPeer &operator[](int index) { return *_peers.at(index); }

    // Pictures of every window and the log tails, under the test's name.
    void saveDiagnostics();

private:
    NetnsHarness _net;
    ProgramSetup _setup;
    std::vector<std::unique_ptr<ProgramPeer>> _peers;
};

} // namespace vantrel::test
