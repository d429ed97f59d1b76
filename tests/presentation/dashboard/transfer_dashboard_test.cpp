// The dashboard's frame and state: the layout at the breakpoint, the
// selection looked up again on every change, unread marking after the frame,
// the language, errors, the group game and files dropped on the window.
#include "../widgets/view_fixtures.h"
#include "presentation/dashboard/conversation_header.h"
#include "presentation/dashboard/dashboard_title_bar.h"
#include "presentation/dashboard/group_list.h"
#include "presentation/dashboard/local_summary.h"
#include "presentation/dashboard/mobile_bottom_navigation.h"
#include "presentation/dashboard/pending_launch_files_banner.h"
#include "presentation/dashboard/received_files_panel.h"
#include "presentation/dashboard/sidebar_header.h"
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/dashboard/transfers_panel.h"
#include "presentation/dashboard/workspace_rail.h"
#include "presentation/kit/round_button.h"
#include "presentation/kit/scene_widget.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/device_registry_panel.h"
#include "presentation/widgets/empty_device_state.h"
#include "presentation/widgets/message_field.h"
#include "presentation/widgets/online_device_list.h"
#include "presentation/widgets/registry_segmented_control.h"
#include "presentation/widgets/transfer_labels.h"
#include "support/recording_dashboard_source.h"
#include "tools/layout_check.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

RemoteDevice device(const QString &id, const QString &name)
{
    RemoteDevice d;
    d.id = id;
    d.name = name;
    d.host = u"192.168.1.9"_s;
    d.port = 5000;
    return d;
}

struct DashboardFixture : ::testing::Test
{
    test::Platform platform;
    std::shared_ptr<test::RecordingDashboardSource> source =
        std::make_shared<test::RecordingDashboardSource>();
    std::unique_ptr<TransferDashboard> dashboard;
    TransferDashboard::Config config;

    DashboardFixture()
    {
        source->state.languageCode = u"en"_s;
        source->state.devices = {device(u"a"_s, u"Mia"_s), device(u"b"_s, u"Noah"_s)};
        GroupConversation group;
        group.id = u"g1"_s;
        group.name = u"Family"_s;
        source->state.groups = {group};
        config.onGameEntry = [] {};
    }

    TransferDashboard &make(int width = 1100)
    {
        dashboard = std::make_unique<TransferDashboard>(source, config, nullptr, platform.actions,
                                                        createQtMediaPlayback);
        dashboard->resize(width, 760);
        dashboard->show();
        test::settleViews();
        return *dashboard;
    }

    const TransferDashboard::State &state() const { return dashboard->state(); }
};

TEST_F(DashboardFixture, LayoutSwitchesAt820)
{
    auto &view = make(820);
    EXPECT_TRUE(view.isWideFrame());
    EXPECT_TRUE(view.isWideLayout());
    EXPECT_TRUE(view.rail()->isVisible());
    EXPECT_TRUE(view.conversationHeader()->isVisible());
    EXPECT_TRUE(view.titleBar()->model().wide);

    view.resize(819, 760);
    test::settleViews();
    EXPECT_FALSE(view.isWideLayout());
    EXPECT_FALSE(view.rail()->isVisible());
    EXPECT_TRUE(view.bottomNavigation()->isVisible());
    EXPECT_FALSE(view.titleBar()->model().wide);
    // The shared views moved with the layout.
    EXPECT_TRUE(view.localSummary()->isVisible());

    view.resize(1000, 760);
    test::settleViews();
    EXPECT_TRUE(view.isWideLayout());
    EXPECT_TRUE(view.messageList()->isVisible());
}

TEST_F(DashboardFixture, SelectionFollowsTheSourceAndNarrowReturnsToTheTabs)
{
    auto &view = make(600);
    view.selectDevice(source->state.devices.first());
    EXPECT_EQ(source->calls, QStringList{u"markRead a"_s});
    EXPECT_EQ(view.currentWorkspace()->objectName(), QString());
    EXPECT_TRUE(view.mobileChatHeader()->isVisible());
    EXPECT_FALSE(view.titleBar()->isVisible());

    // Renamed: the open conversation shows the new record.
    source->state.devices[0].name = u"Mia's laptop"_s;
    source->publish();
    test::settleViews();
    ASSERT_TRUE(state().selection.device);
    EXPECT_EQ(state().selection.device->name, u"Mia's laptop"_s);
    EXPECT_EQ(view.composer()->model().targetName, u"Mia's laptop"_s);

    // Blocked (gone from the list): back to the tabs without a tap.
    source->state.devices.removeFirst();
    source->state.blockedDeviceIds = {u"a"_s};
    source->publish();
    test::settleViews();
    EXPECT_TRUE(state().selection.isEmpty());
    EXPECT_FALSE(view.mobileChatHeader()->isVisible());
    EXPECT_TRUE(view.bottomNavigation()->isVisible());
    EXPECT_TRUE(view.titleBar()->isVisible());
}

// A device that leaves the list (it stopped answering, its link went down)
// keeps its conversation open where the person is: the draft stays, the
// failure of the send to it is told there, and the header says it is offline
// until the device is listed again.
TEST_F(DashboardFixture, AConversationWhoseDeviceLeavesTheListStaysOpenAndTellsItsFailure)
{
    for (const int width : {420, 1100}) {
        SCOPED_TRACE(width);
        source->state.devices = {device(u"a"_s, u"Mia"_s), device(u"b"_s, u"Noah"_s)};
        auto &view = make(width);
        ConversationHeader *header =
            width < 820 ? view.mobileChatHeader() : view.conversationHeader();
        view.selectDevice(source->state.devices.first());
        view.composer()->setText(u"are you there?"_s);
        const ConversationSelection mia = state().selection;

        source->state.devices.removeFirst();
        source->publish();
        test::settleViews();
        ASSERT_TRUE(state().selection.device);
        EXPECT_EQ(state().selection.device->id, u"a"_s);
        EXPECT_TRUE(header->isVisible());
        EXPECT_EQ(view.bottomNavigation()->isVisible(), false);
        EXPECT_TRUE(header->scene().texts().contains(u"Mia"_s));
        EXPECT_TRUE(header->scene().texts().contains(u"Offline"_s));
        EXPECT_EQ(view.composer()->text(), u"are you there?"_s);

        view.updateSendsOf(mia, [](TransferDashboard::ConversationSends &sends) {
            sends.messageError = u"Connection refused"_s;
        });
        test::settleViews();
        EXPECT_EQ(view.composer()->model().messageError,
                  TransferStrings(TransferLanguage::english).peerUnreachable());
        EXPECT_EQ(view.composer()->text(), u"are you there?"_s);

        // Listed again: its live record, no longer offline.
        source->state.devices.prepend(device(u"a"_s, u"Mia"_s));
        source->publish();
        test::settleViews();
        EXPECT_FALSE(header->scene().texts().contains(u"Offline"_s));
        EXPECT_TRUE(view.composer()->model().messageError.has_value());
    }
}

// With no conversation open, the wide timeline shows none of the
// conversations' records (a group's invitations among them) and says to
// choose one; opening the group shows its own.
TEST_F(DashboardFixture, NothingOpenShowsNoConversationsRecords)
{
    IncomingMessage inGroup = test::textMessage(u"m1"_s, u"game tonight?"_s, false, u"a"_s);
    inGroup.groupId = u"g1"_s;
    source->state.messages = {inGroup, test::textMessage(u"m2"_s, u"hi"_s, false, u"b"_s)};
    auto &view = make();
    EXPECT_TRUE(view.conversationHeader()->scene().texts().contains(u"Choose a recipient"_s));
    EXPECT_EQ(view.messageList()->timelineModel()->rowCount(), 0);
    ASSERT_TRUE(view.messageList()->emptyState()->isVisible());
    auto *emptyText = view.messageList()->findChild<QLabel *>(u"emptyMessagesText"_s);
    ASSERT_TRUE(emptyText);
    EXPECT_EQ(emptyText->text(), TransferStrings(TransferLanguage::english).selectDeviceToChat());

    view.selectGroup(source->state.groups.first());
    test::settleViews();
    EXPECT_EQ(view.messageList()->timelineModel()->rowCount(), 1);
    view.selectDevice(source->state.devices[1]);
    test::settleViews();
    EXPECT_EQ(view.messageList()->timelineModel()->rowCount(), 1);
}

TEST_F(DashboardFixture, WideHeaderEmptiesWhenTheGroupGoes)
{
    auto &view = make();
    view.selectGroup(source->state.groups.first());
    EXPECT_TRUE(view.conversationHeader()->scene().texts().contains(u"Family"_s));
    source->state.groups.clear();
    source->publish();
    test::settleViews();
    EXPECT_TRUE(view.conversationHeader()->scene().texts().contains(u"Choose a recipient"_s));
}

TEST_F(DashboardFixture, OpenConversationIsMarkedReadAfterTheFrame)
{
    auto &view = make();
    view.selectDevice(source->state.devices.first());
    source->calls.clear();
    // A message arrives in the open conversation.
    source->state.messages = {test::textMessage(u"m1"_s, u"hello"_s, false, u"a"_s)};
    source->state.unreadConversationIds = {u"a"_s};
    source->state.anyUnread = true;
    source->publish();
    EXPECT_TRUE(source->calls.isEmpty());
    test::settleViews();
    EXPECT_EQ(source->calls, QStringList{u"markRead a"_s});
    EXPECT_EQ(view.messageList()->timelineModel()->rowCount(), 1);
    // Another conversation's message stays unread.
    source->calls.clear();
    source->state.unreadConversationIds = {u"b"_s};
    source->state.anyUnread = true;
    source->publish();
    test::settleViews();
    EXPECT_TRUE(source->calls.isEmpty());
}

TEST_F(DashboardFixture, SomeoneGuessingTheReceivePinIsToldOnceUntilClosed)
{
    make();
    SnackBarHost *snack = SnackBarHost::of(dashboard.get());
    EXPECT_TRUE(snack->currentText().isEmpty());
    source->state.receivePinGuessed = true;
    source->publish();
    test::settleViews();
    const QString told = TransferStrings(TransferLanguage::english).receivePinGuessed();
    ASSERT_EQ(snack->currentText(), told);
    ASSERT_NE(snack->actionButton(), nullptr);
    snack->actionButton()->click();
    test::settleViews();
    EXPECT_TRUE(snack->currentText().isEmpty());
    // Later changes tell nothing more.
    source->publish();
    test::settleViews();
    EXPECT_TRUE(snack->currentText().isEmpty());
}

TEST_F(DashboardFixture, LanguageFollowsTheSettingsUnlessBlank)
{
    source->state.languageCode = u"zh_CN"_s;
    auto &view = make();
    EXPECT_EQ(state().language, TransferLanguage::chinese);
    source->state.languageCode = u"  "_s;
    source->publish();
    test::settleViews();
    EXPECT_EQ(state().language, TransferLanguage::chinese);
    source->state.languageCode = u"es"_s;
    source->publish();
    test::settleViews();
    EXPECT_EQ(view.composer()->model().language, TransferLanguage::spanish);
}

// Errors belong to their conversation: another one opens without them;
// leaving one forgets its message error and keeps its file error; back
// forgets both.
TEST_F(DashboardFixture, BackClearsBothErrorsAndSwitchingLeavesTheFileErrorWithItsConversation)
{
    auto &view = make(600);
    view.selectDevice(source->state.devices[0]);
    view.updateState([](TransferDashboard::State &s) {
        s.messageError = u"offline"_s;
        s.fileError = u"no file"_s;
    });
    view.selectDevice(source->state.devices[1]);
    EXPECT_FALSE(state().messageError);
    EXPECT_FALSE(state().fileError);
    view.selectDevice(source->state.devices[0]);
    EXPECT_FALSE(state().messageError);
    EXPECT_EQ(state().fileError, u"no file"_s);
    view.mobileChatHeader()->triggerAction(ConversationHeader::back);
    EXPECT_TRUE(state().selection.isEmpty());
    EXPECT_FALSE(state().fileError);
    view.selectDevice(source->state.devices[0]);
    EXPECT_FALSE(state().fileError);
}

// On a phone held upright, a failure told above the composer (two lines in
// Chinese) leaves the draft its room: both lines of a two-line draft show
// whole inside the field, in every language the failure may be told in.
TEST_F(DashboardFixture, AtPhoneWidthAFailureLeavesTheDraftItsRoom)
{
    for (const char *code : {"zh", "es", "en"}) {
        SCOPED_TRACE(code);
        source->state.languageCode = QString::fromLatin1(code);
        auto &view = make(360);
        view.resize(360, 780);
        view.selectDevice(source->state.devices[0]);
        view.updateState([](TransferDashboard::State &s) {
            s.messageError = u"The other device could not be reached. Check that it is on the "
                             "same network with Vantrel open."_s;
        });
        view.composer()->setText(u"好的\n五点前"_s);
        test::settleViews();
        const MessageField *field = view.composer()->messageField();
        ASSERT_FALSE(view.composer()->errorTexts().isEmpty());
        EXPECT_EQ(field->visibleLines(), 2);
        const QRect frame = view.composer()->findChild<QWidget *>(u"composerInput"_s)->rect();
        EXPECT_TRUE(frame.contains(field->geometry()))
            << field->geometry().bottom() << " past " << frame.bottom();
        const Json found = test::layoutFaults();
        EXPECT_TRUE(found["faults"].empty()) << found["faults"].dump();
    }
}

// A send from the launch files leaves the files tab chosen under an open
// conversation; back still returns to the chats the conversation came from.
TEST_F(DashboardFixture, BackFromAConversationShowsTheChats)
{
    auto &view = make(420);
    view.selectDevice(source->state.devices[0]);
    view.updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::files; });
    view.mobileChatHeader()->triggerAction(ConversationHeader::back);
    test::settleViews();
    EXPECT_EQ(state().mobileTab, MobileTab::conversations);
    EXPECT_TRUE(view.findChild<OnlineDeviceList *>()->isVisible());
}

// The narrow header's "..." menu opens below its button and inside the window.
TEST_F(DashboardFixture, TheNarrowMoreMenuOpensInsideTheWindow)
{
    auto &view = make(420);
    view.selectDevice(source->state.devices[0]);
    test::settleViews();
    view.mobileChatHeader()->triggerAction(ConversationHeader::moreActions);
    QMenu *menu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        menu = view.mobileChatHeader()->findChild<QMenu *>();
        return menu && menu->isVisible();
    }));
    const QRect window(view.mapToGlobal(QPoint(0, 0)), view.size());
    EXPECT_TRUE(window.contains(menu->geometry()))
        << "menu " << menu->geometry().x() << "," << menu->geometry().width() << " in "
        << window.x() << "," << window.width();
    const auto *spot = view.mobileChatHeader()->scene().hotspot(ConversationHeader::moreActions);
    ASSERT_TRUE(spot);
    EXPECT_GE(menu->geometry().top(),
              view.mobileChatHeader()->mapToGlobal(spot->rect.bottomLeft().toPoint()).y());
    menu->close();
}

// The rail and the bottom bar hold focus from the window's start on. A click
// on another item selects it; the first item must not keep a focus outline
// beside it, so only the chosen item looks chosen. Tab brings the outline
// back, on the item after the clicked one.
TEST_F(DashboardFixture, AfterAClickOnlyTheChosenNavigationItemLooksChosen)
{
    struct Case
    {
        int width;
        int clicked;
    };
    for (const Case &c : {Case{1100, WorkspaceRail::showReceivedFiles},
                          Case{420, MobileBottomNavigation::actionOf(MobileTab::files)}}) {
        SCOPED_TRACE(c.width);
        auto &view = make(c.width);
        SceneWidget *navigation =
            view.isWideLayout() ? static_cast<SceneWidget *>(view.rail()) : view.bottomNavigation();
        view.activateWindow();
        navigation->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(test::waitUntil([&] { return navigation->hasFocus(); }));
        const SceneHotspot *spot = navigation->scene().hotspot(c.clicked);
        ASSERT_TRUE(spot);
        QTest::mouseClick(navigation, Qt::LeftButton, {}, spot->rect.center().toPoint());
        test::settleViews();
        EXPECT_EQ(state().desktopSection,
                  c.width >= 820 ? DesktopSection::receivedFiles : DesktopSection::conversations);
        EXPECT_EQ(state().mobileTab, c.width >= 820 ? MobileTab::conversations : MobileTab::files);
        EXPECT_EQ(navigation->visibleFocusAction(), -1);

        const std::vector<int> order = navigation->scene().focusOrder();
        const auto clicked = std::find(order.begin(), order.end(), c.clicked);
        ASSERT_TRUE(clicked != order.end() && clicked + 1 != order.end());
        QTest::keyClick(navigation, Qt::Key_Tab);
        EXPECT_EQ(navigation->visibleFocusAction(), *(clicked + 1));
    }
}

TEST_F(DashboardFixture, GroupGameIsOfferedOnlyInAGroupAndReportsFailures)
{
    auto &without = make();
    without.selectGroup(source->state.groups.first());
    EXPECT_FALSE(without.composer()->gameButton()->isVisible());

    int starts = 0;
    config.onStartGroupGame = [&starts](GroupConversation) -> QCoro::Task<void> {
        ++starts;
        throw StateError(u"No game room."_s);
        co_return;
    };
    auto &view = make();
    view.selectDevice(source->state.devices.first());
    EXPECT_FALSE(view.composer()->gameButton()->isVisible());
    view.selectGroup(source->state.groups.first());
    EXPECT_TRUE(view.composer()->gameButton()->isVisible());
    test::await(view.startGroupGame());
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(state().messageError, u"No game room."_s);
    EXPECT_FALSE(state().isSendingMessage);
}

TEST_F(DashboardFixture, DroppedFilesAndFoldersGoToTheDropHandler)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"notes.txt"_s);
    QFile(file).open(QIODevice::WriteOnly);
    const QString folder = dir.filePath(u"album"_s);
    QDir().mkpath(folder);
    QList<DroppedItem> dropped;
    TransferDashboard::EntryPoints entry;
    entry.sendDroppedFiles = [&](QList<DroppedItem> items) { dropped = items; };
    auto &view = make();
    view.setEntryPoints(entry);
    view.selectDevice(source->state.devices.first());

    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder), QUrl(u"https://example.com/x"_s)});
    QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(state().isDraggingFiles);
    EXPECT_TRUE(view.dropHint()->isVisible());

    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.dropHint()->isVisible());

    QApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_FALSE(state().isDraggingFiles);
    EXPECT_FALSE(view.dropHint()->isVisible());
    EXPECT_EQ(dropped, (QList<DroppedItem>{{file, false}, {folder, true}}));

    // Over the received files the drop works, but no layer shows.
    view.updateState(
        [](TransferDashboard::State &s) { s.desktopSection = DesktopSection::receivedFiles; });
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(state().isDraggingFiles);
    EXPECT_FALSE(view.dropHint()->isVisible());

    // Text without files is not taken.
    QMimeData text;
    text.setText(u"hello"_s);
    QDragEnterEvent words(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &words);
    EXPECT_FALSE(words.isAccepted());
}

TEST_F(DashboardFixture, NewLaunchInputsAreTakenOverOnlyWhenTheyChange)
{
    QTemporaryDir dir;
    QStringList files;
    for (const QString &name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s}) {
        files.append(dir.filePath(name));
        QFile(files.last()).open(QIODevice::WriteOnly);
    }
    config.launchFiles = std::make_shared<const QStringList>(QStringList{files[0], files[1]});
    config.launchText = u"hello"_s;
    QStringList prompts;
    QStringList texts;
    TransferDashboard::EntryPoints entry;
    entry.queueLaunchFilesActionPrompt = [&](bool force) {
        prompts.append(force ? u"forced"_s : u"auto"_s);
    };
    entry.applyLaunchText = [&](QString text) { texts.append(text); };
    auto &view = make();
    view.setEntryPoints(entry);
    test::settleViews();
    EXPECT_EQ(prompts, QStringList{u"auto"_s});
    EXPECT_EQ(texts, QStringList{u"hello"_s});
    EXPECT_EQ(state().pendingLaunchFiles.size(), 2);
    EXPECT_TRUE(view.pendingLaunchFilesBanner()->isVisible());

    // The same paths in another order, the same text: nothing new.
    TransferDashboard::Config same = config;
    same.launchFiles = std::make_shared<const QStringList>(QStringList{files[1], files[0]});
    view.updateConfig(same);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(texts.size(), 1);
    EXPECT_EQ(state().pendingLaunchFiles.size(), 2);

    // One new path is appended and prompts again.
    TransferDashboard::Config more = same;
    more.launchFiles = std::make_shared<const QStringList>(QStringList{files[2]});
    more.launchText = u"again"_s;
    view.updateConfig(more);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(texts.last(), u"again"_s);
    ASSERT_EQ(state().pendingLaunchFiles.size(), 3);
    EXPECT_TRUE(state().pendingLaunchFiles.last().endsWith(u"c.txt"_s));
}

TEST_F(DashboardFixture, ActionsNeedTheirPreconditions)
{
    TransferDashboard::EntryPoints entry;
    entry.showCreateGroupDialog = [] {};
    entry.showFaceToFaceGroupDialog = [] {};
    entry.copyLocalConnectionLink = [] {};
    entry.showLocalQr = [] {};
    entry.showWebQr = [] {};
    entry.startLanCall = [](LanCallKind) {};
    entry.toggleDeviceBlock = [] {};
    source->state.devices.clear();
    auto &view = make();
    view.setEntryPoints(entry);
    // No device, no endpoint: no create-group, face-to-face, copy-link or QR action.
    const auto rail = view.rail()->scene();
    EXPECT_FALSE(rail.hotspot(WorkspaceRail::copyConnectionLink));
    EXPECT_FALSE(rail.hotspot(WorkspaceRail::showQr));
    EXPECT_FALSE(rail.hotspot(WorkspaceRail::showWebQr));
    EXPECT_TRUE(rail.hotspot(WorkspaceRail::gameEntry));

    source->state.devices = {device(u"a"_s, u"Mia"_s)};
    source->state.localEndpoint = u"192.168.1.2:5000"_s;
    source->publish();
    test::settleViews();
    EXPECT_TRUE(view.rail()->scene().hotspot(WorkspaceRail::copyConnectionLink));
    EXPECT_FALSE(view.rail()->scene().hotspot(WorkspaceRail::showWebQr));
    // Calls and the block toggle only with a device open.
    EXPECT_FALSE(view.conversationHeader()->scene().hotspot(ConversationHeader::toggleBlock));
    view.selectDevice(source->state.devices.first());
    const auto header = view.conversationHeader()->scene();
    EXPECT_TRUE(header.hotspot(ConversationHeader::toggleBlock));
    EXPECT_TRUE(header.hotspot(ConversationHeader::voiceCall)->enabled);
}

TEST_F(DashboardFixture, TheCallLayerCoversTheLayoutBelowTheTitleBar)
{
    auto &view = make(600);
    auto *layer = new QWidget;
    view.setCallLayer(layer);
    test::settleViews();
    EXPECT_EQ(layer->geometry().top(), view.titleBar()->geometry().bottom() + 1);
    // A narrow conversation has no title bar: the layer takes its place too.
    view.selectDevice(source->state.devices.first());
    test::settleViews();
    EXPECT_EQ(layer->geometry(), view.rect());
}

// With no device online, the narrow chats tab still shows the groups on the
// first screen: the hotspot guide's steps open from its title instead of
// making the device card several screens tall.
TEST_F(DashboardFixture, WithNoDeviceOnlineTheGroupsStayInView)
{
    source->state.devices.clear();
    auto &view = make(420);
    test::settleViews();
    GroupList *groups = view.groupList();
    ASSERT_TRUE(groups->isVisible());
    QWidget *viewport = groups->parentWidget();
    while (viewport && viewport->objectName() != u"qt_scrollarea_viewport"_s)
        viewport = viewport->parentWidget();
    ASSERT_TRUE(viewport);
    const int top = groups->mapTo(viewport, QPoint(0, 0)).y();
    EXPECT_LT(top + 48, viewport->height()) << "groups start at " << top;

    EmptyDeviceState *empty = view.onlineDeviceList()->emptyState();
    EXPECT_FALSE(empty->isGuideExpanded());
    EXPECT_TRUE(view.titleBar()->scene().hotspot(DashboardTitleBar::retryNetwork));
    empty->guideToggle()->click();
    test::settleViews();
    EXPECT_TRUE(empty->isGuideExpanded());
    EXPECT_EQ(empty->guideSteps().size(), 4);
    EXPECT_TRUE(empty->retryNetworkButton()->isVisible());
    // Opened, the card is as tall as the guide: the page scrolls, not the card.
    EXPECT_GE(empty->height(), empty->widget()->heightForWidth(empty->width()));
}

// After a restart the device list is empty until the others are found
// again, so the registry first shows its "no devices" page; once the devices
// are listed the sidebar of a 1280 x 720 window is as tall as what it shows:
// no scroll bar, the Spanish tabs on one line each, the groups card whole in
// view. Before, the page no longer shown kept the panel as tall as itself.
TEST_F(DashboardFixture, AfterARestartTheSidebarFitsAsBeforeOnceTheDevicesAreBack)
{
    source->state.languageCode = u"es"_s;
    GroupConversation second = source->state.groups.first();
    second.id = u"g2"_s;
    second.name = u"Viaje a Granada"_s;
    source->state.groups.append(second);
    const auto open = [this] {
        auto &view = make(1280);
        view.resize(1280, 720);
        test::settleViews();
        return &view;
    };
    // The devices listed from the first moment.
    const int registryHeight = open()->registryPanel()->height();

    // Restarted: nobody listed at first, then the same devices again.
    const QList<RemoteDevice> devices = source->state.devices;
    source->state.devices.clear();
    TransferDashboard &view = *open();
    ASSERT_EQ(view.registryPanel()->currentBody(), view.registryPanel()->emptyDeviceState());
    source->state.devices = devices;
    source->publish();
    test::settleViews();

    EXPECT_EQ(view.registryPanel()->height(), registryHeight);
    auto *scroll = view.sidebar()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
        << "the sidebar scrolls by " << scroll->verticalScrollBar()->maximum();
    const auto *tabs = view.registryPanel()->segments();
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_FALSE(tabs->shownLabel(tab).contains(u'\n')) << tabs->shownLabel(tab).toStdString();
    const QRect groups(view.groupList()->mapTo(scroll->viewport(), QPoint(0, 0)),
                       view.groupList()->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(groups))
        << "the groups end at " << groups.bottom() << " of " << scroll->viewport()->height();
}

// The files tab of a phone in Chinese: every row, received or in the
// transfers, keeps its status word whole and says who it is from, a few
// letters of the name at the least (never only the direction word beside
// the channel words), and the wider window shows no less of the name.
TEST_F(DashboardFixture, ThePhonesFilesTabSaysWhoEveryFileIsFromAndItsStatus)
{
    source->state.languageCode = u"zh"_s;
    const auto received = [](const QString &id, const QString &from, const QString &file,
                             FileTransferStatus status) {
        FileTransferTask task =
            test::transferTask(id, FileTransferDirection::receive, status, id.size());
        task.deviceName = from;
        task.fileName = file;
        if (status == FileTransferStatus::completed)
            task.localPath = u"/tmp/"_s + file;
        return task;
    };
    FileTransferTask folder =
        received(u"f"_s, u"丽丽的 iPhone"_s, u"photo.jpg"_s, FileTransferStatus::completed);
    folder.itemKind = FileTransferItemKind::folder;
    folder.relativePath = u"documents"_s;
    source->state.transfers = {
        received(u"image"_s, u"小明的电脑"_s, u"photo.jpg"_s, FileTransferStatus::completed),
        received(u"waiting"_s, u"丽丽的 iPhone"_s, u"holiday-video.mp4"_s,
                 FileTransferStatus::awaitingDecision),
        folder};
    const QList<FileTransferTask> &tasks = source->state.transfers;
    // Received files newest first; the transfers as listed.
    const QList<const FileTransferTask *> receivedOrder{&tasks[1], &tasks[0], &tasks[2]};
    const QList<const FileTransferTask *> panelOrder{&tasks[0], &tasks[1], &tasks[2]};
    std::map<QString, qsizetype> shownAt360;
    for (const int width : {360, 420}) {
        SCOPED_TRACE(width);
        auto &view = make(width);
        view.resize(width, 780);
        view.updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::files; });
        test::settleViews();
        for (int row = 0; row < 3; ++row) {
            for (const auto &[scene, task, place] :
                 {std::tuple{view.receivedFilesPanel()->sceneOf(row), receivedOrder[row], "r"},
                  std::tuple{view.transfersPanel()->sceneOf(row), panelOrder[row], "t"}}) {
                const QString status = transferStatusLabel(task->status);
                QString line;
                for (const QString &text : scene->texts()) {
                    if (text.contains(status) && text != status)
                        line = text;
                }
                SCOPED_TRACE(std::string(place) + " " + line.toStdString());
                ASSERT_FALSE(line.isEmpty()) << "only the status word, or not even that";
                QString who = line.section(u" \u00B7 "_s, 0, 0);
                who.remove(u"来自 "_s).remove(u'…');
                EXPECT_TRUE(task->deviceName.startsWith(who) && who.size() >= 3)
                    << "who it is from: " << who.toStdString();
                const QString key = QString::fromLatin1(place) + task->id;
                if (width == 360)
                    shownAt360[key] = who.size();
                else
                    EXPECT_GE(who.size(), shownAt360[key]) << "less of the name than at 360";
            }
        }
    }
}

// An upload from a browser page belongs to no conversation. In the wide
// layout the received files are the only place it shows, so they answer it;
// the narrow files tab answers it in the transfers panel under them.
TEST_F(DashboardFixture, AnUploadThatNeedsApprovalCanBeAnsweredInEitherLayout)
{
    FileTransferTask upload = test::transferTask(u"w1"_s, FileTransferDirection::receive,
                                                 FileTransferStatus::awaitingDecision);
    upload.deviceId = u"web-5f2c"_s;
    upload.deviceName = u"Web browser"_s;
    upload.devicePlatform = u"web"_s;
    upload.fileName = u"report.pdf"_s;
    FileTransferTask done =
        test::transferTask(u"w0"_s, FileTransferDirection::receive, FileTransferStatus::completed);
    done.createdAt = upload.createdAt.addSecs(-60);
    source->state.transfers = {upload, done};

    auto &view = make(1100);
    view.rail()->triggerAction(WorkspaceRail::showReceivedFiles);
    test::settleViews();
    ReceivedFilesPanel *received = view.receivedFilesPanel();
    ASSERT_TRUE(received->isVisible());
    ASSERT_EQ(received->rowModel()->rowCount(), 2);
    EXPECT_TRUE(received->sceneOf(0)->hotspot(ReceivedFilesPanel::accept));
    EXPECT_TRUE(received->sceneOf(0)->hotspot(ReceivedFilesPanel::reject));
    // Only what waits for a decision offers one.
    EXPECT_FALSE(received->sceneOf(1)->hotspot(ReceivedFilesPanel::accept));
    received->triggerAction(0, ReceivedFilesPanel::accept);
    received->triggerAction(0, ReceivedFilesPanel::reject);
    test::settleViews();
    EXPECT_TRUE(source->calls.contains(u"accept w1 - -"_s))
        << source->calls.join(u',').toStdString();
    EXPECT_TRUE(source->calls.contains(u"reject w1"_s)) << source->calls.join(u',').toStdString();

    view.resize(420, 760);
    view.bottomNavigation()->triggerAction(MobileBottomNavigation::actionOf(MobileTab::files));
    test::settleViews();
    EXPECT_TRUE(view.transfersPanel()->isVisible());
    EXPECT_FALSE(received->sceneOf(0)->hotspot(ReceivedFilesPanel::accept));
}

TEST_F(DashboardFixture, TransferActionsReachTheSource)
{
    FileTransferTask offer = test::transferTask(u"t1"_s, FileTransferDirection::receive,
                                                FileTransferStatus::awaitingDecision);
    offer.deviceId = u"a"_s;
    source->state.transfers = {offer};
    auto &view = make();
    view.selectDevice(source->state.devices.first());
    const ChatTimelineModel *timeline = view.messageList()->timelineModel();
    ASSERT_EQ(timeline->rowCount(), 1);
    view.messageList()->triggerAction(0, transferAccept);
    test::settleViews();
    EXPECT_TRUE(source->calls.contains(u"accept t1 - -"_s))
        << source->calls.join(u',').toStdString();
}

// A folder "Trip" with a.bin, sub/b.txt and "sub/spaced name é.dat": every
// row is titled with its own file, and a received row names the folder its
// file came from.
TEST_F(DashboardFixture, AFoldersFilesAreListedUnderTheirOwnNames)
{
    const struct
    {
        QString name;
        std::optional<QString> folder;
    } items[] = {{u"a.bin"_s, std::nullopt},
                 {u"b.txt"_s, u"sub"_s},
                 {u"spaced name \u00e9.dat"_s, u"sub"_s}};
    QList<FileTransferTask> received;
    QList<FileTransferTask> sent;
    for (int i = 0; i < 3; ++i) {
        FileTransferTask task =
            test::transferTask(u"r"_s + QString::number(i), FileTransferDirection::receive,
                               FileTransferStatus::completed, 10 + i);
        task.fileName = items[i].name;
        task.relativePath = items[i].folder;
        task.rootName = u"Trip"_s;
        task.itemKind = FileTransferItemKind::folder;
        task.batchId = u"batch"_s;
        task.batchIndex = i + 1;
        task.batchSize = 3;
        received.append(task);
        FileTransferTask out = task;
        out.id = u"s"_s + QString::number(i);
        out.direction = FileTransferDirection::send;
        out.batchId = u"sent-batch"_s;
        out.status = FileTransferStatus::transferring;
        sent.append(out);
    }
    source->state.transfers = received + sent;

    auto &wide = make();
    wide.updateState(
        [](TransferDashboard::State &s) { s.desktopSection = DesktopSection::receivedFiles; });
    test::settleViews();
    const ReceivedFilesPanel *receivedPanel = wide.receivedFilesPanel();
    ASSERT_EQ(receivedPanel->rowModel()->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        const FileTransferTask &task = receivedPanel->rowModel()->rowAt(row).task;
        const QStringList texts = receivedPanel->sceneOf(row)->texts();
        const int item = task.id.back().digitValue();
        EXPECT_TRUE(texts.contains(items[item].name)) << texts.join(u'|').toStdString();
        EXPECT_EQ(texts.join(u'|').contains(u" \u00B7 sub"_s), items[item].folder.has_value())
            << texts.join(u'|').toStdString();
    }

    dashboard.reset();
    auto &narrow = make(420);
    narrow.updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::files; });
    test::settleViews();
    QStringList titles;
    const TransfersPanel *transfersPanel = narrow.transfersPanel();
    for (int row = 0; row < transfersPanel->rowModel()->rowCount(); ++row) {
        const QStringList texts = transfersPanel->sceneOf(row)->texts();
        for (const auto &item : items) {
            if (texts.contains(item.name))
                titles.append(item.name);
        }
    }
    // The three sent rows stand alone; the received batch is one summary row.
    EXPECT_EQ(titles.size(), 3) << titles.join(u'|').toStdString();
    for (const auto &item : items)
        EXPECT_TRUE(titles.contains(item.name)) << item.name.toStdString();
}

// The badge on the received files button counts the files that arrived, not
// offers waiting for an answer, refused, cancelled, failed or running ones.
TEST_F(DashboardFixture, TheReceivedFilesBadgeCountsReceivedFiles)
{
    const FileTransferStatus statuses[] = {
        FileTransferStatus::completed,        FileTransferStatus::completed,
        FileTransferStatus::awaitingDecision, FileTransferStatus::rejected,
        FileTransferStatus::cancelled,        FileTransferStatus::failed,
        FileTransferStatus::transferring,     FileTransferStatus::paused};
    int index = 0;
    for (const FileTransferStatus status : statuses)
        source->state.transfers.append(test::transferTask(u"in"_s + QString::number(index++),
                                                          FileTransferDirection::receive, status));
    source->state.transfers.append(
        test::transferTask(u"out"_s, FileTransferDirection::send, FileTransferStatus::completed));
    auto &view = make();
    EXPECT_EQ(view.rail()->model().receivedFileCount, 2);
    const auto *header = view.findChild<SidebarHeader *>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->scene().texts().contains(u"2"_s))
        << header->scene().texts().join(u'|').toStdString();

    source->state.transfers[2].status = FileTransferStatus::completed;
    source->publish();
    test::settleViews();
    EXPECT_EQ(view.rail()->model().receivedFileCount, 3);
}

} // namespace
} // namespace vantrel
