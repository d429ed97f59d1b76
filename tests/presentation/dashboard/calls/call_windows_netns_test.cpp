// Video calls between two whole applications in separate network namespaces:
// the called side is the dashboard, whose call panel offers accept and then
// shows the caller's video in its stage, with a test picture for a camera or
// without camera and microphone.
#include "support/controller_process.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel {
namespace {

using test::ControllerProcess;
using test::isEvent;
using test::NetnsHarness;
using test::text;

// Starts a dashboard process and a second controller process in one pair of namespaces, steers
// both with JSON commands and judges them by the events they report. Both tests take the same
// path: start the two, wait until they know each other, call from the second side, wait for the
// dashboard's window, accept, check both ends and hang up from the dashboard. The order matters
// because a call is addressed by the device id, and accepting needs a call that has already
// arrived.
const QString dashboardProgram = QStringLiteral(VANTREL_DASHBOARD_PEER);

TEST(CallWindowsNetns, AnAcceptedVideoCallShowsThePeersVideoInTheCallPanel)
{
    NetnsHarness net;
    // A machine where the namespaces cannot be set up skips the test with the harness's reason
    // instead of failing it.
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess dashboard;
    // The program has to be chosen before start(). The caller keeps the default of
    // ControllerProcess.
    dashboard.program = dashboardProgram;
    ControllerProcess caller;
    // Index 0 is the dashboard's side and index 1 the caller's, for the folder as well as the
    // address used below.
    ASSERT_TRUE(dashboard.start(net, 0, net.peerFolder(0) + u"/app"_s,
                                {u"--tone"_s, u"440"_s, u"--camera"_s}))
        << dashboard.error.toStdString();
    ASSERT_TRUE(caller.start(net, 1, net.peerFolder(1) + u"/app"_s,
                             {u"--tone"_s, u"1000"_s, u"--camera"_s}))
        << caller.error.toStdString();
    // Discovery is awaited in both directions. The caller needs the dashboard's id as its call
    // target, and the dashboard has to know who is ringing.
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "device") && text(event, "id") == caller.id;
    })) << dashboard.log().toStdString();
    ASSERT_TRUE(caller.seesDevice(dashboard.id, net.address(0))) << caller.log().toStdString();

    ASSERT_EQ(caller.command(Json{{"cmd", "call"}, {"to", dashboard.id}, {"kind", "video"}})["ok"],
              true)
        << caller.log().toStdString();
    // The accept command goes out after this event, so it cannot overtake the incoming call.
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "callWindow") && text(event, "form") == u"panel" &&
               event["incoming"] == true &&
               text(event, "status").startsWith(u"Incoming video call from "_s);
    })) << dashboard.log().toStdString();

    ASSERT_EQ(dashboard.command(Json{{"cmd", "acceptCall"}})["ok"], true)
        << dashboard.log().toStdString();
    // The caller's 960 x 540 test picture fills the stage.
    EXPECT_TRUE(dashboard.waitFor([&](const Json &event) {
        // The form is "panel" while ringing and after accepting, so "incoming" turning false is
        // what tells the two apart. The frame size shows that the caller's picture has crossed the
        // network.
        return isEvent(event, "callWindow") && text(event, "form") == u"panel" &&
               event["incoming"] == false && text(event, "shows") == u"video" &&
               event["frame"] == Json::array({960, 540});
    })) << dashboard.log().toStdString()
        << "\n---\n"
        << caller.log().toStdString();
    EXPECT_TRUE(caller.waitForCall("active")) << caller.log().toStdString();

    ASSERT_EQ(dashboard.command(Json{{"cmd", "endCall"}})["ok"], true);
    // Hanging up on the called side has to reach the caller too, while the dashboard takes its own
    // panel away.
    EXPECT_TRUE(caller.waitForCall("none")) << caller.log().toStdString();
    EXPECT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "callWindow") && text(event, "form") == u"none";
    }));
}

// Two copies without a camera whose microphones fail once they stream: the
// call connects, the stage shows the caller's black frames, and the panel
// says what is missing.
TEST(CallWindowsNetns, AVideoCallWithoutCameraOrMicrophoneConnectsAndSaysWhatIsMissing)
{
    NetnsHarness net;
    if (!net.isReady())
        GTEST_SKIP() << net.error().toStdString();
    ControllerProcess dashboard;
    dashboard.program = dashboardProgram;
    ControllerProcess caller;
    // Neither side gets --camera, so both lack a picture source as well as a working microphone.
    ASSERT_TRUE(dashboard.start(net, 0, net.peerFolder(0) + u"/app"_s,
                                {u"--tone"_s, u"440"_s, u"--broken-microphone"_s}))
        << dashboard.error.toStdString();
    ASSERT_TRUE(caller.start(net, 1, net.peerFolder(1) + u"/app"_s,
                             {u"--tone"_s, u"1000"_s, u"--broken-microphone"_s}))
        << caller.error.toStdString();
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "device") && text(event, "id") == caller.id;
    })) << dashboard.log().toStdString();
    ASSERT_TRUE(caller.seesDevice(dashboard.id, net.address(0))) << caller.log().toStdString();

    ASSERT_EQ(caller.command(Json{{"cmd", "call"}, {"to", dashboard.id}, {"kind", "video"}})["ok"],
              true)
        << caller.log().toStdString();
    ASSERT_TRUE(dashboard.waitFor([&](const Json &event) {
        // The panel's form and status text are left to the test above; here an incoming call is
        // enough to go on.
        return isEvent(event, "callWindow") && event["incoming"] == true;
    })) << dashboard.log().toStdString();
    ASSERT_EQ(dashboard.command(Json{{"cmd", "acceptCall"}})["ok"], true)
        << dashboard.log().toStdString();
    // One single event has to meet all the conditions, so the notice must stand beside running
    // video. The black frames have the same 960 x 540 as the test picture, and the microphone's
    // sentence comes before the camera's.
    EXPECT_TRUE(dashboard.waitFor([&](const Json &event) {
        return isEvent(event, "callWindow") && text(event, "form") == u"panel" &&
               text(event, "status").startsWith(u"In video call with "_s) &&
               text(event, "shows") == u"video" && event["frame"] == Json::array({960, 540}) &&
               text(event, "notice") == u"No microphone to record from. No camera is available."_s;
    })) << dashboard.log().toStdString()
        << "\n---\n"
        << caller.log().toStdString();
    EXPECT_TRUE(caller.waitForCall("active")) << caller.log().toStdString();
    ASSERT_EQ(dashboard.command(Json{{"cmd", "endCall"}})["ok"], true);
    EXPECT_TRUE(caller.waitForCall("none")) << caller.log().toStdString();
}

} // namespace
} // namespace vantrel
