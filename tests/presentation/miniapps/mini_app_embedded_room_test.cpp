// A mini-app room shared by two devices: the room a group invitation names
// on the room server, opened by two runtime screens with their pages in the
// window, and played through the sample's own buttons.
#ifdef VANTREL_HAS_WEB_VIEW

#include "infrastructure/peer/remote_room_client.h"
#include "support/await.h"
#include "support/mini_app_runtime.h"
#include "support/mini_app_web_view.h"
#include "support/room_server_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

bool roomJoinedByPage(MiniAppRuntimeScreen &screen)
{
    int joins = 0;
    for (const MiniAppBridgeEvent &event : screen.controller()->inspect().events) {
        if (event.method == u"room.join"_s)
            ++joins;
    }
    // The invitation's join first, then the page's own.
    return joins >= 2;
}

TEST(EmbeddedRuntimeView, TwoDevicesPlayTheActivitySuiteInTheRoomTheirInvitationNames)
{
    RoomServerFixture server;
    // The host asks the room server for the invitation's room.
    RemoteRoomClient client(server.url());
    const RemoteConnectionRoom room = await(client.createMiniAppRoom(u"host-device"_s));

    QTemporaryDir dir;
    QWidget hostWindow;
    QWidget guestWindow;
    const auto open = [&](QWidget &window, const QString &device) {
        const auto package =
            installSampleCopy(u"activity_suite"_s, dir.filePath(u"activity_suite-"_s + device));
        return showRuntimeScreen(window, package, server.url(),
                                 MiniAppRoomLaunchIntent{MiniAppRoomLaunchIntentKind::join,
                                                         room.roomId, device, room.roomKey});
    };
    MiniAppRuntimeScreen *host = open(hostWindow, u"host-device"_s);
    MiniAppRuntimeScreen *guest = open(guestWindow, u"guest-device"_s);
    for (MiniAppRuntimeScreen *screen : {host, guest}) {
        ASSERT_TRUE(waitUntil([&] { return screen->pageView() && roomJoinedByPage(*screen); },
                              std::chrono::seconds(60)));
        ASSERT_TRUE(waitUntil([&] {
            return visibleText(*screen).contains(u"Room "_s + room.roomId);
        })) << visibleText(*screen).toStdString();
    }

    ASSERT_TRUE(pressButton(*host, u"Next round"_s));
    // The guest hears the host's round once the room has it.
    ASSERT_TRUE(waitUntil(
        [&] {
            pressButton(*guest, u"Check room"_s);
            return visibleText(*guest).contains(u"Heard: {\"round\":1"_s);
        },
        std::chrono::seconds(30)))
        << visibleText(*guest).toStdString();
    // Two devices, each counted once: the invitation joined as the device and
    // the page under an id of its own.
    EXPECT_TRUE(visibleText(*guest).contains(u" · 2 here"_s)) << visibleText(*guest).toStdString();
    // Both pages went to the room on the server, neither to a room of its own.
    QStringList targets;
    for (const RoomServerRequest &request : server.requests())
        targets.append(QString::fromUtf8(request.target));
    EXPECT_EQ(targets.count(u"/rooms"_s), 1) << targets.join(u' ').toStdString();
    // The guest's round reaches the host, who does not hear its own.
    ASSERT_TRUE(pressButton(*guest, u"Next round"_s));
    ASSERT_TRUE(waitUntil(
        [&] {
            pressButton(*host, u"Check room"_s);
            return visibleText(*host).contains(u"Heard:"_s);
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(visibleText(*host).count(u"Heard:"_s), 1) << visibleText(*host).toStdString();
    EXPECT_TRUE(visibleText(*host).contains(u" · 2 here"_s)) << visibleText(*host).toStdString();
    delete host;
    delete guest;
}

} // namespace

#endif
