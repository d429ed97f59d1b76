// Where the dashboard offers the link actions: the local card in narrow
// windows, the rail in wide ones, each only while its endpoint is known; the
// manual connection card in the narrow chats tab.
#include "link_actions_fixture.h"

#include "presentation/dashboard/group_list.h"
#include "presentation/dashboard/local_summary.h"
#include "presentation/dashboard/workspace_rail.h"
#include "presentation/widgets/online_device_list.h"

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

using test::LinkActionsFixture;
using test::settleViews;

using LinkBindings = LinkActionsFixture;

// Each row sets the endpoints, builds a dashboard at its width, and asks the two painted views
// whether they offer a hotspot for every link action. The local endpoint governs copying the link
// and the plain QR code; the web endpoint governs the two web QR codes.
TEST_F(LinkBindings, LinkActionsFollowTheWidthAndTheKnownEndpoints)
{
    // The summary columns are false in both wide rows even though the local endpoint is known
    // there, because the rail takes over the actions at that width. The rail columns are read only
    // for rows at least 820 wide.
    const struct
    {
        const char *what;
        int width;
        bool local;
        bool web;
        bool summaryLocal;
        bool summaryWeb;
        bool railLocal;
        bool railWeb;
    } cases[] = {
        {"wide, both known", 1100, true, true, false, false, true, true},
        {"wide, web unknown", 1100, true, false, false, false, true, false},
        {"narrow, both known", 600, true, true, true, true, false, false},
        {"narrow, local unknown", 600, false, true, false, true, false, false},
        {"narrow, none known", 600, false, false, false, false, false, false},
    };
    for (const auto &c : cases) {
        // Both optionals are written for every row, so no endpoint is left over from the row
        // before, and they are in place before make is called.
        source->state.localEndpoint =
            c.local ? std::optional<QString>(u"10.0.0.2:5000"_s) : std::nullopt;
        source->state.localWebEndpoint =
            c.web ? std::optional<QString>(u"http://10.0.0.2:5000/web"_s) : std::nullopt;
        auto &view = make(c.width);
        const Scene &summary = view.localSummary()->scene();
        EXPECT_EQ(bool(summary.hotspot(LocalSummary::copyConnectionLink)), c.summaryLocal)
            << c.what;
        EXPECT_EQ(bool(summary.hotspot(LocalSummary::showQr)), c.summaryLocal) << c.what;
        EXPECT_EQ(bool(summary.hotspot(LocalSummary::showWebQr)), c.summaryWeb) << c.what;
        EXPECT_EQ(bool(summary.hotspot(LocalSummary::showWebDownloadQr)), c.summaryWeb) << c.what;
        // The manual connection action is expected on the rail regardless of the endpoints, since
        // it needs no address of this device.
        if (c.width >= 820) {
            const Scene &rail = view.rail()->scene();
            EXPECT_EQ(bool(rail.hotspot(WorkspaceRail::copyConnectionLink)), c.railLocal) << c.what;
            EXPECT_EQ(bool(rail.hotspot(WorkspaceRail::showQr)), c.railLocal) << c.what;
            EXPECT_EQ(bool(rail.hotspot(WorkspaceRail::showWebQr)), c.railWeb) << c.what;
            EXPECT_EQ(bool(rail.hotspot(WorkspaceRail::showWebDownloadQr)), c.railWeb) << c.what;
            EXPECT_TRUE(rail.hotspot(WorkspaceRail::showManualConnection)) << c.what;
        } else {
            // Asking for visibility relative to the list ignores whether the list itself is on
            // screen, so the result reflects only the button's own state and that of the parents
            // between them.
            EXPECT_EQ(view.onlineDeviceList()->showQrButton()->isVisibleTo(view.onlineDeviceList()),
                      c.local)
                << c.what;
        }
    }
}

TEST_F(LinkBindings, TheNarrowChatsTabHoldsTheManualConnectionCard)
{
    auto &view = make(600);
    ManualConnectionPanel *panel = actions->manualConnectionPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->model().asCard);
    EXPECT_TRUE(view.groupList()->isVisible());
    // It stands below the group list.
    EXPECT_GT(panel->mapTo(&view, QPoint()).y(), view.groupList()->mapTo(&view, QPoint()).y());
    // The rail's action opens the dialog in the wide layout.
    view.resize(1100, 760);
    settleViews();
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
} // namespace vantrel
