// The small views of the dashboard: the launch files banner, the action rows,
// the rail's badges and dot, the narrow header's menu and the local card's
// service line.
#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/conversation_header.h"
#include "presentation/dashboard/dashboard_action_card.h"
#include "presentation/dashboard/local_summary.h"
#include "presentation/dashboard/pending_launch_files_banner.h"
#include "presentation/dashboard/workspace_rail.h"
#include "presentation/kit/theme.h"
#include "support/await.h"
#include "support/recording_dashboard_source.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Checks the small views without comparing pixels: each test applies a model to a view and reads
// back the texts, hotspots, circle fills or menu actions it produced. Actions are fired through
// the view itself, and counters in the callbacks show whether they got through. A view is applied
// again with a changed model to check that it follows the new state. The last test has no view; it
// hands lists of transfers to a request object and counts what reaches the recording source.
TEST(DashboardPiecesTest, BannerCountsNamesAndEnablesItsButtons)
{
    PendingLaunchFilesBanner banner;
    banner.resize(700, 200);
    int sends = 0;
    PendingLaunchFilesBanner::Callbacks callbacks;
    callbacks.onSend = [&] { ++sends; };
    PendingLaunchFilesBanner::Model model;
    model.files = {u"/a/one.txt"_s};
    banner.apply(model, callbacks);
    QStringList texts = banner.scene().texts();
    EXPECT_TRUE(texts.contains(u"1 file ready to send"_s));
    EXPECT_TRUE(texts.contains(u"one.txt"_s));
    EXPECT_TRUE(texts.contains(test::kEnglish.selectRecipientForPendingFiles()));
    // Without a recipient the two buttons differ: send keeps its place but is disabled, while
    // sending to several devices has no hotspot at all.
    EXPECT_FALSE(banner.scene().hotspot(PendingLaunchFilesBanner::send)->enabled);
    EXPECT_FALSE(banner.scene().hotspot(PendingLaunchFilesBanner::sendToMultipleDevices));
    EXPECT_TRUE(banner.scene().hotspot(PendingLaunchFilesBanner::clear)->enabled);

    // The names stop after three and the rest is counted: with five files the line reads 1, 2, 3
    // and then 5 - 3 = 2 more.
    model.files = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    model.hasRecipient = model.canSend = model.canSendToMultipleDevices = true;
    model.canCreateShareLink = true;
    banner.apply(model, callbacks);
    texts = banner.scene().texts();
    EXPECT_TRUE(texts.contains(u"5 files ready to send"_s));
    EXPECT_TRUE(texts.contains(u"1, 2, 3, 2 more"_s)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(test::kEnglish.selectRecipientForPendingFiles()));
    EXPECT_TRUE(banner.scene().hotspot(PendingLaunchFilesBanner::sendToMultipleDevices));
    // Sending goes through the callback once the model allows it, and exactly once per trigger.
    banner.triggerAction(PendingLaunchFilesBanner::send);
    EXPECT_EQ(sends, 1);
}

TEST(DashboardPiecesTest, DisabledActionRowIgnoresTaps)
{
    DashboardActionCard card;
    card.resize(400, 200);
    int taps = 0;
    // The first row is disabled by its last field and the second leaves that field out, which
    // makes it enabled. Both rows raise the same counter, so a tap that got through the disabled
    // row would show at once.
    card.apply({{IconKind::devices, u"Send to a device"_s, [&] { ++taps; },
                 u"No online devices are available."_s, false},
                {IconKind::link, u"Create a share link"_s, [&] { ++taps; }}});
    // Rows are numbered from 1 here: action 1 is the disabled device row and action 2 the share
    // link.
    card.triggerAction(1);
    EXPECT_EQ(taps, 0);
    card.triggerAction(2);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(card.scene().texts().contains(u"No online devices are available."_s));
}

TEST(DashboardPiecesTest, RailBadgesAndStatusDot)
{
    WorkspaceRail rail;
    rail.resize(64, 700);
    WorkspaceRail::Callbacks callbacks;
    callbacks.onShowConversations = callbacks.onShowReceivedFiles = [] {};
    // The rows cover both limits of the badge and all three dots. A count of 0 has no badge, 99 is
    // shown as it is and 150 becomes 99+. The dot is green when started, amber while starting and
    // red when neither holds. The unread flag varies separately from the count, so the first row
    // has an unread mark but no badge.
    const struct
    {
        qint64 count;
        bool unread;
        bool started;
        bool starting;
        QString badge;
        QColor dot;
    } cases[] = {
        {0, true, true, false, QString(), QColor::fromRgba(0xFF22C55E)},
        {99, false, false, true, u"99"_s, QColor::fromRgba(0xFFF59E0B)},
        {150, false, false, false, u"99+"_s, QColor::fromRgba(0xFFEF4444)},
    };
    for (const auto &c : cases) {
        rail.apply({c.started, c.starting, DesktopSection::conversations, c.count, c.unread,
                    TransferLanguage::english},
                   callbacks);
        const QStringList texts = rail.scene().texts();
        if (c.badge.isEmpty())
            EXPECT_FALSE(texts.contains(u"99"_s) || texts.contains(u"99+"_s));
        else
            EXPECT_TRUE(texts.contains(c.badge)) << c.badge.toStdString();
        // The status dot is the last circle painted, so it is the last fill. The unread mark is
        // found by its colour instead, which must occur once or not at all.
        const auto fills = rail.scene().circleFills();
        EXPECT_EQ(fills.back(), c.dot);
        EXPECT_EQ(std::count(fills.begin(), fills.end(), Theme::unread()), c.unread ? 1 : 0);
        // Buttons without callbacks are left out.
        EXPECT_FALSE(rail.scene().hotspot(WorkspaceRail::showSettings));
    }
}

TEST(DashboardPiecesTest, NarrowMenuOffersWhatTheConversationAllows)
{
    // Compares the data of the actions, not their labels, so the check does not depend on the
    // language of the menu.
    const auto values = [](QMenu *menu) {
        QStringList out;
        for (QAction *action : menu->actions())
            out.append(action->data().toString());
        return out;
    };
    ConversationHeader header(ConversationHeader::Form::narrow);
    header.resize(400, 64);
    GroupConversation group;
    group.id = u"g"_s;
    // The block callback is set here and still brings no entry: blocking is offered for a device,
    // not for a group.
    header.apply({{std::nullopt, group}, TransferLanguage::english, 0, false},
                 {.onToggleBlock = [] {}});
    EXPECT_EQ(values(header.moreMenu()), (QStringList{u"groupMembers"_s, u"deleteChatHistory"_s}));
    RemoteDevice device;
    device.id = u"d"_s;
    // A device without the block callback gets no block entry either, which leaves only the
    // deletion of the history.
    header.apply({{device, std::nullopt}, TransferLanguage::english, 0, false}, {});
    EXPECT_EQ(values(header.moreMenu()), QStringList{u"deleteChatHistory"_s});
    int toggles = 0;
    // With both a device and the callback the entry appears, and it comes first. The last flag
    // marks the device as blocked, so the label reads Unblock.
    header.apply({{device, std::nullopt}, TransferLanguage::english, 0, true},
                 {.onToggleBlock = [&] { ++toggles; }});
    QMenu *menu = header.moreMenu();
    ASSERT_EQ(values(menu).first(), u"toggleBlock"_s);
    EXPECT_EQ(menu->actions().first()->text(), u"Unblock"_s);
    menu->actions().first()->trigger();
    EXPECT_EQ(toggles, 1);
}

// The dashboard and the file history ask for the nearby-link providers' state
// only while a nearby send has failed, once per set of such sends.
// Without an address the local card tells the service's state in the
// person's words, never the controller's sentence or a failure's detail.
TEST(DashboardPiecesTest, TheLocalCardTellsTheServiceInWords)
{
    struct Case
    {
        const char *name;
        std::optional<QString> status;
        bool starting;
        // A pointer to the text's method, not the text, so that one row can be checked in each
        // language of the loop below.
        QString (TransferStrings::*shown)() const;
    };
    // The expected text follows from two fields. While starting, the starting text is shown
    // whatever the status says; a status without starting counts as a failure; no status at all
    // means the address is still being prepared.
    const Case cases[] = {
        {"starting", u"Starting local service"_s, true, &TransferStrings::startingLocalService},
        {"a step", u"Resolving local address"_s, true, &TransferStrings::startingLocalService},
        {"failed", u"Startup failed: HttpException: Address in use, uri = http://10.0.0.2:5000"_s,
         false, &TransferStrings::localServiceFailed},
        {"network not ready", u"Turn on Wi-Fi first."_s, false,
         &TransferStrings::localServiceFailed},
        {"not started yet", std::nullopt, false, &TransferStrings::preparingLocalAddress},
    };
    for (const TransferLanguage language :
         {TransferLanguage::chinese, TransferLanguage::spanish, TransferLanguage::english}) {
        const TransferStrings strings(language);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + transferLanguageCode(language).toStdString());
            LocalSummary card;
            card.resize(360, 200);
            LocalSummary::Model model;
            model.deviceName = u"Mia"_s;
            model.statusText = c.status;
            model.isStarting = c.starting;
            model.language = language;
            card.apply(model, {});
            const QStringList texts = card.scene().texts();
            EXPECT_TRUE(texts.contains((strings.*c.shown)())) << texts.join(u" | "_s).toStdString();
            // The first ten characters are enough to spot the raw sentence: for the failed case
            // they are "Startup fa", which must not occur anywhere in the card's joined texts.
            if (c.status) {
                EXPECT_FALSE(texts.join(u' ').contains(c.status->left(10)));
            }
        }
    }
    // With an address the card shows the address.
    LocalSummary card;
    card.resize(360, 200);
    LocalSummary::Model model;
    model.localEndpoint = u"10.0.0.2:5000"_s;
    model.platform = u"linux"_s;
    model.isStarted = true;
    model.statusText = u"Local network ready. Listening on port 5000"_s;
    card.apply(model, {});
    // The platform's id is turned into its display name, so linux appears as Linux in front of the
    // address.
    EXPECT_TRUE(card.scene().texts().contains(u"Linux \u00B7 10.0.0.2:5000"_s));
}

// The source logs one "diagnostics" entry per question, so the length of its call list tells how
// often it was asked.
TEST(OfflinePeerDiagnosticsRequest, AsksOncePerSetOfFailedNearbySendsAndFailsWithoutASource)
{
    test::RecordingDashboardSource source;
    // This send failed too, but it was not a nearby one, so on its own it must not cause a
    // question.
    const FileTransferTask lan = test::reachableSend(u"lan"_s, FileTransferStatus::failed);
    const FileTransferTask first =
        test::reachableSend(u"a"_s, FileTransferStatus::failed, u"offline-nearby"_s);
    // A rejected nearby send counts like a failed one, which is why adding it further down asks
    // again.
    const FileTransferTask second =
        test::reachableSend(u"b"_s, FileTransferStatus::rejected, u"offline-nearby"_s);
    OfflinePeerDiagnosticsRequest request;

    request.follow(&source, {lan});
    EXPECT_FALSE(request.current());
    request.follow(&source, {lan, first});
    ASSERT_TRUE(request.current());
    EXPECT_TRUE(test::await(awaitOfflinePeerDiagnostics(*request.current())));
    // The same nearby send in another order, with the same unrelated one beside it, is still the
    // same set. The earlier request is kept and the call list stays at one entry.
    request.follow(&source, {first, lan});
    EXPECT_EQ(source.calls, QStringList{u"diagnostics"_s});
    // The set grows from one nearby send to two, so the source is asked a second time.
    request.follow(&source, {first, second});
    ASSERT_TRUE(request.current());
    EXPECT_TRUE(test::await(awaitOfflinePeerDiagnostics(*request.current())));
    EXPECT_EQ(source.calls, (QStringList{u"diagnostics"_s, u"diagnostics"_s}));

    request.follow(&source, {lan});
    EXPECT_FALSE(request.current()) << "no failed nearby send, nothing to show";

    // Without a source the request fails, and the panels stay "checking".
    request.follow(nullptr, {second});
    ASSERT_TRUE(request.current());
    EXPECT_FALSE(test::await(awaitOfflinePeerDiagnostics(*request.current())));
}

} // namespace
} // namespace vantrel
