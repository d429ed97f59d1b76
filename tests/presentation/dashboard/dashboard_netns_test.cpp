// The dashboard on a live controller in one network namespace and a peer
// controller in another: what the peer sends shows in the open conversation,
// and Accept on an offered file saves it.
#include "support/controller_process.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::ControllerProcess;
using test::isEvent;
using test::NetnsHarness;
using test::text;

// Runs two real controller processes, each in its own network namespace, and follows them through
// the JSON events they emit. The test starts both, waits until each has seen the other, opens the
// peer's conversation, then passes a text and a file from the peer to the dashboard. Every step
// feeds the next: the ids come from start-up, the task id from a timeline event, and the saved
// path from a later one. The dashboard side runs the program set here, while the peer keeps the
// default of ControllerProcess.
const QString dashboardProgram = QStringLiteral(VANTREL_DASHBOARD_PEER);

// Matches by substring, so a row may carry more than the searched text, such as a time or a file
// size. Other kinds of event return before rows is read.
bool timelineShows(const Json &event, const QString &text)
{
    if (!isEvent(event, "timeline"))
        return false;
    for (const auto &row : event["rows"]) {
        if (row.get<QString>().contains(text))
            return true;
    }
    return false;
}

TEST(DashboardNetns, APeersMessageAndFileShowAndAcceptSavesTheFile)
{
    // Where the namespaces can't be set up, the test is skipped with the harness's reason instead
    // of failing.
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess dashboard;
    dashboard.program = dashboardProgram;
    ControllerProcess peer;
    ASSERT_TRUE(dashboard.start(net, 0, net.peerFolder(0) + u"/app"_s))
        << dashboard.error.toStdString();
    ASSERT_TRUE(peer.start(net, 1, net.peerFolder(1) + u"/app"_s)) << peer.error.toStdString();

    // Discovery is awaited in both directions, because the select command below names the peer's
    // id and the send command names the dashboard's id.
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "device") && text(event, "id") == peer.id;
    })) << dashboard.log().toStdString();
    ASSERT_TRUE(peer.waitFor([&](const Json &event) {
        return isEvent(event, "device") && text(event, "id") == dashboard.id;
    })) << peer.log().toStdString();

    const Json opened = dashboard.command(Json{{"cmd", "select"}, {"device", peer.id}});
    ASSERT_EQ(opened["ok"], true) << dashboard.log().toStdString();
    EXPECT_EQ(peer.command(
                  Json{{"cmd", "send"}, {"to", dashboard.id}, {"text", "hello dashboard"}})["ok"],
              true)
        << peer.log().toStdString();
    EXPECT_TRUE(dashboard.waitFor([&](const Json &event) {
        // The row and a non-empty title must arrive in the same event, so a timeline without its
        // conversation's title does not satisfy the wait.
        return timelineShows(event, u"hello dashboard"_s) && !text(event, "title").isEmpty();
    })) << dashboard.log().toStdString();

    // A file waits for the decision in the conversation; Accept saves it.
    const QString outbox = net.peerFolder(1) + u"/outbox"_s;
    ASSERT_TRUE(QDir().mkpath(outbox));
    QFile note(outbox + u"/note.txt"_s);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("a file for the dashboard\n");
    // Closing flushes the buffered text, so the peer finds the whole file when it reads the
    // folder.
    note.close();
    // The send ends only once the file is through: no waiting for its result here.
    peer.process->writeLine(compactJson(
        Json{{"cmd", "sendFolder"}, {"to", dashboard.id}, {"folder", outbox}, {"fastLan", false}}));
    QString taskId;
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        if (!timelineShows(event, u"note.txt"_s))
            return false;
        // The outbox holds one file, so the one waiting transfer is the one to accept. Its id is
        // kept for the command below.
        for (const auto &transfer : event["transfers"]) {
            if (transfer["status"] == "awaitingDecision")
                taskId = transfer["id"].get<QString>();
        }
        return !taskId.isEmpty();
    })) << dashboard.log().toStdString()
        << "\n---\n"
        << peer.log().toStdString();
    ASSERT_EQ(dashboard.command(Json{{"cmd", "accept"}, {"task", taskId}})["ok"], true)
        << dashboard.log().toStdString();
    QString saved;
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        if (!isEvent(event, "timeline"))
            return false;
        // The path is taken only from the accepted task and only once it is completed, so the file
        // read below is whole.
        for (const auto &transfer : event["transfers"]) {
            if (transfer["id"].get<QString>() == taskId && transfer["status"] == "completed")
                saved = transfer["path"].get<QString>();
        }
        return !saved.isEmpty();
    })) << dashboard.log().toStdString()
        << "\n---\n"
        << peer.log().toStdString();
    QFile received(saved);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << saved.toStdString();
    EXPECT_EQ(received.readAll(), QByteArray("a file for the dashboard\n"));
    // The file must land below the folder the dashboard was started with, not beside the peer's
    // copy.
    EXPECT_TRUE(saved.startsWith(net.peerFolder(0))) << saved.toStdString();
}

} // namespace
} // namespace vantrel
