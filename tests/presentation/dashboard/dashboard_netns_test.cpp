// The dashboard on a live controller in one network namespace and a peer
// controller in another: what the peer sends shows in the open conversation.
#include "support/json_line_peer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::eventText;
using test::isEvent;
using test::JsonLinePeer;
using test::NetnsHarness;

const QString dashboardProgram = QStringLiteral(VANTREL_DASHBOARD_PEER);
const QString controllerProgram = QStringLiteral(VANTREL_CONTROLLER_PEER);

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

TEST(DashboardNetns, AMessageFromAPeerShowsInItsConversation)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    JsonLinePeer dashboard;
    JsonLinePeer peer;
    ASSERT_TRUE(dashboard.start(net, 0, dashboardProgram, net.peerFolder(0) + u"/app"_s))
        << dashboard.error.toStdString();
    ASSERT_TRUE(peer.start(net, 1, controllerProgram, net.peerFolder(1) + u"/app"_s))
        << peer.error.toStdString();

    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "device") && eventText(event, "id") == peer.id;
    })) << dashboard.log().toStdString();
    ASSERT_TRUE(peer.waitFor([&](const Json &event) {
        return isEvent(event, "device") && eventText(event, "id") == dashboard.id;
    })) << peer.log().toStdString();

    const Json opened = dashboard.command(Json{{"cmd", "select"}, {"device", peer.id}});
    ASSERT_EQ(opened["ok"], true) << dashboard.log().toStdString();
    EXPECT_EQ(peer.command(
                  Json{{"cmd", "send"}, {"to", dashboard.id}, {"text", "hello dashboard"}})["ok"],
              true)
        << peer.log().toStdString();
    EXPECT_TRUE(dashboard.waitFor([&](const Json &event) {
        return timelineShows(event, u"hello dashboard"_s) && !eventText(event, "title").isEmpty();
    })) << dashboard.log().toStdString();
}

} // namespace
} // namespace vantrel
