/*
 * Drives the online device list and the registry panel through their models: a test fills a Model,
 * calls apply, then reads back labels, buttons and the scenes the tiles paint. Actions are
 * triggered on tiles and buttons, and the callbacks write what they receive into a PanelCalls
 * record that the test inspects. Removing, unblocking and refreshing are coroutines, so the tests
 * let the views settle before they read the log. The label helpers are checked on their own first.
 */
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/device_labels.h"
#include "presentation/widgets/device_registry_panel.h"
#include "presentation/widgets/device_tile_list.h"
#include "presentation/widgets/empty_device_state.h"
#include "presentation/widgets/empty_registry_state.h"
#include "presentation/widgets/online_count_badge.h"
#include "presentation/widgets/registry_segmented_control.h"
#include "view_fixtures.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Devices share one host and port, so tests that care about the address or the route set those
// fields themselves.
RemoteDevice device(const QString &id, const QString &platform = u"linux"_s)
{
    RemoteDevice d;
    d.id = id;
    d.name = u"Device "_s + id;
    d.platform = platform;
    d.host = u"192.168.1.9"_s;
    d.port = 5000;
    return d;
}

// The defaults describe an entry without a known address. The platform differs from the one
// device() uses, which shows in a label whose platform was taken.
TrustedDevice trusted(const QString &id, const QString &host = {}, int port = 0)
{
    TrustedDevice t;
    t.id = id;
    t.name = u"Trusted "_s + id;
    t.platform = u"macos"_s;
    t.host = host;
    t.port = port;
    return t;
}

// Selected devices are kept whole, apart from the log, so a test can check which record was handed
// over and not just its id. The tab stays empty until a segment reports one.
struct PanelCalls
{
    QStringList log;
    QList<RemoteDevice> selected;
    std::optional<DeviceRegistryTab> tab;
};

// The callbacks hold a reference to the record, so it must outlive the widget. The tests declare
// it before the widget, which therefore is destroyed first.
DevicePanelCallbacks recordPanel(PanelCalls &calls)
{
    DevicePanelCallbacks callbacks;
    callbacks.onSelectDevice = [&calls](const RemoteDevice &d) { calls.selected.append(d); };
    callbacks.onShowLocalQr = [&calls] { calls.log.append(u"qr"_s); };
    callbacks.onSendToMultipleDevices = [&calls] { calls.log.append(u"multi"_s); };
    // The co_return makes the lambda a coroutine, and a coroutine lambda cannot deduce its return
    // type, so the type is spelled out.
    callbacks.onRefreshDevices = [&calls]() -> QCoro::Task<void> {
        calls.log.append(u"refresh"_s);
        co_return;
    };
    // The id is taken by value, so it lives in the coroutine's own frame and does not depend on
    // the caller's string.
    callbacks.onRemoveTrustedDevice = [&calls](QString id) -> QCoro::Task<void> {
        calls.log.append(u"remove "_s + id);
        co_return;
    };
    callbacks.onUnblockDevice = [&calls](QString id) -> QCoro::Task<void> {
        calls.log.append(u"unblock "_s + id);
        co_return;
    };
    // Only the device with id a has unread messages, which the tile checks below rely on.
    callbacks.hasUnreadMessagesFor = [](const QString &id) { return id == u"a"_s; };
    return callbacks;
}

// An action counts as offered when its hotspot exists and is enabled; a missing hotspot and a
// disabled one give the same answer.
bool offers(DeviceTileList *list, int row, int action)
{
    const SceneHotspot *spot = list->sceneOf(row)->hotspot(action);
    return spot && spot->enabled;
}

} // namespace

TEST(DeviceLabels, PlatformsAreReadWithoutRegardToCase)
{
    // Known platforms come back in their usual spelling whatever the case of the input, while
    // unknown and empty ones share the label Device.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"android", u"Android"}, {u"IOS", u"iOS"}, {u"macOS", u"macOS"}, {u"WINDOWS", u"Windows"},
        {u"Linux", u"Linux"},     {u"web", u"Web"}, {u"beos", u"Device"}, {u"", u"Device"},
    };
    for (const auto &[platform, label] : cases)
        EXPECT_EQ(platformLook(QString::fromUtf16(platform)).label, QString::fromUtf16(label));
    EXPECT_EQ(platformLook(u"Windows"_s).color, QColor::fromRgba(0xFF3B82F6));
}

TEST(DeviceLabels, RoutesNameTheFirstRuleThatApplies)
{
    // The first two rows also meet the conditions of later rules, so they pin the order: the
    // offline-nearby scheme wins over the bluetooth source, and the web platform wins over the lan
    // source. Otherwise the address follows LAN, with the discovery source in front unless it is
    // lan itself.
    const struct
    {
        const char16_t *scheme;
        const char16_t *platform;
        const char16_t *source;
        const char16_t *expected;
    } cases[] = {
        {u"offline-nearby", u"android", u"bluetooth", u"Nearby"},
        {u"http", u"Web", u"lan", u"Web"},
        {u"http", u"ios", u"bluetooth", u"Bluetooth discovery · LAN · 192.168.1.9"},
        {u"http", u"ios", u"nearby", u"Nearby discovery · LAN · 192.168.1.9"},
        {u"http", u"ios", u"lan", u"LAN · 192.168.1.9"},
    };
    for (const auto &c : cases) {
        RemoteDevice d = device(u"x"_s, QString::fromUtf16(c.platform));
        d.scheme = QString::fromUtf16(c.scheme);
        d.discoverySource = QString::fromUtf16(c.source);
        EXPECT_EQ(deviceRouteLabel(d, kEnglish), QString::fromUtf16(c.expected));
    }
    // Blank strings and the plain silhouette, with or without spaces around it, do not count as a
    // chosen avatar. The fox does.
    for (const char16_t *emoji : {u"", u"   ", u"\U0001F464", u" \U0001F464 "})
        EXPECT_FALSE(showsAvatarEmoji(QString::fromUtf16(emoji)));
    EXPECT_TRUE(showsAvatarEmoji(u"\U0001F98A"_s));
}

TEST(OnlineDeviceList, TilesShowSelectionBeforeUnreadAndSelectOnTap)
{
    PanelCalls calls;
    OnlineDeviceList list;
    list.setCallbacks(recordPanel(calls));
    list.resize(360, 600);
    list.show();
    OnlineDeviceList::Model model;
    model.title = u"Nearby devices"_s;
    model.devices = {device(u"a"_s), device(u"b"_s, u"Windows"_s)};
    // Device a is now both selected and unread, so its tile has to choose between the two marks.
    model.selectedDevice = model.devices[0];
    model.offersSendToMultipleDevices = true;
    list.apply(model);
    DeviceTileList *tiles = list.tileList();
    ASSERT_EQ(tiles->tileModel()->rowCount(), 2);
    const auto selected = tiles->sceneOf(0)->icons();
    EXPECT_NE(std::find(selected.begin(), selected.end(), IconKind::checkCircle), selected.end());
    const auto fills = tiles->sceneOf(0)->circleFills();
    EXPECT_EQ(std::count(fills.begin(), fills.end(), Theme::unread()), 0)
        << "the check mark takes the unread dot's place";
    // The unselected tile carries a chat icon where the selected one has its check mark.
    const auto other = tiles->sceneOf(1)->icons();
    EXPECT_NE(std::find(other.begin(), other.end(), IconKind::chatBubble), other.end());
    EXPECT_TRUE(tiles->sceneOf(1)->texts().contains(u"Windows · LAN · 192.168.1.9"_s));

    // Goes through the action itself rather than a mouse position, so the check does not depend on
    // where the tile is laid out.
    tiles->triggerAction(tiles->model()->index(1, 0), deviceSelect);
    ASSERT_EQ(calls.selected.size(), 1);
    EXPECT_EQ(calls.selected[0].id, u"b"_s);
    // isHidden reports whether the widget itself was hidden, whatever the state of its parents, so
    // the layout around the button does not affect the answer.
    EXPECT_FALSE(list.sendToMultipleButton()->isHidden());
    EXPECT_FALSE(list.countBadge()->isHidden());
    EXPECT_EQ(list.countBadge()->text(), u"2 online"_s);

    // One device: no send-to-several action; a QR action replaces the count.
    model.devices = {device(u"a"_s)};
    model.offersSendToMultipleDevices = false;
    model.offersLocalQr = true;
    list.apply(model);
    EXPECT_TRUE(list.sendToMultipleButton()->isHidden());
    EXPECT_TRUE(list.countBadge()->isHidden());
    list.showQrButton()->click();
    EXPECT_EQ(calls.log, QStringList{u"qr"_s});
}

TEST(OnlineDeviceList, WithoutDevicesTheGuideOffersTheNetworkRetry)
{
    PanelCalls calls;
    OnlineDeviceList list;
    list.setCallbacks(recordPanel(calls));
    list.resize(360, 800);
    list.show();
    // An untouched model has no devices and offers no QR code, which is the state the guide is
    // first checked in.
    OnlineDeviceList::Model model;
    list.apply(model);
    EXPECT_TRUE(list.emptyState()->isVisible());
    // The badge stays in view at zero instead of disappearing with the tiles.
    EXPECT_FALSE(list.countBadge()->isHidden());
    EXPECT_EQ(list.countBadge()->text(), u"0 online"_s);
    EXPECT_TRUE(list.emptyState()->showQrButton()->isHidden());
    EXPECT_EQ(list.emptyState()->guideSteps().size(), 4);
    EXPECT_EQ(list.emptyState()->guideSteps().first(), u"One phone turns on Personal Hotspot."_s);
    list.emptyState()->retryNetworkButton()->click();
    // The retry runs the refresh coroutine, so pending work is finished before the log is read.
    settleViews();
    EXPECT_EQ(calls.log, QStringList{u"refresh"_s});

    // Applying the changed model to the same widget is enough to bring up the guide's QR button.
    model.offersLocalQr = true;
    list.apply(model);
    EXPECT_FALSE(list.emptyState()->showQrButton()->isHidden());
}

TEST(DeviceRegistryPanel, SegmentsCountTheListsWhateverTheTab)
{
    PanelCalls calls;
    DeviceRegistryPanel panel;
    panel.setCallbacks(recordPanel(calls), [&calls](DeviceRegistryTab tab) { calls.tab = tab; });
    panel.resize(336, 600);
    panel.show();
    // The lists stay the same while the tab changes, so the labels must too: two online, one
    // trusted, none blocked.
    for (const DeviceRegistryTab tab :
         {DeviceRegistryTab::online, DeviceRegistryTab::trusted, DeviceRegistryTab::blocked}) {
        DeviceRegistryPanel::Model model;
        model.tab = tab;
        model.devices = {device(u"a"_s), device(u"b"_s)};
        model.trustedDevices = {trusted(u"c"_s)};
        model.offersSendToMultipleDevices = true;
        panel.apply(model);
        EXPECT_EQ(panel.segments()->labels(),
                  (std::array<QString, 3>{u"Online 2"_s, u"Trusted 1"_s, u"Blocked 0"_s}));
        // The model offers the action on all three tabs, yet the button shows on the online tab
        // alone.
        EXPECT_EQ(panel.sendToMultipleButton()->isHidden(), tab != DeviceRegistryTab::online);
    }
    // The loop ended on the blocked tab, so this tap asks for a different one. The panel reports
    // the request through the callback given to setCallbacks.
    panel.segments()->tap(DeviceRegistryTab::trusted);
    EXPECT_EQ(calls.tab, DeviceRegistryTab::trusted);

    // Both empty screens are reached on one panel: an empty blocked list gets the registry's short
    // text, an empty online list the device guide.
    DeviceRegistryPanel::Model empty;
    empty.tab = DeviceRegistryTab::blocked;
    panel.apply(empty);
    EXPECT_EQ(panel.currentBody(), panel.emptyRegistryState());
    EXPECT_EQ(panel.emptyRegistryState()->text(), u"No blocked devices yet"_s);
    empty.tab = DeviceRegistryTab::online;
    panel.apply(empty);
    EXPECT_EQ(panel.currentBody(), panel.emptyDeviceState());
    EXPECT_TRUE(panel.emptyDeviceState()->showQrButton()->isHidden()) << "no QR in the registry";
}

// In the sidebar (the panel 312 wide there, the upload button beside the
// bar) the labels keep their size in every language: where equal segments
// would cut a label, the segments share the bar by their labels, and the
// counts go under the names when even that is too narrow. Taps still land on
// the segment under the pointer.
TEST(DeviceRegistryPanel, SegmentLabelsKeepTheirSizeInEveryLanguage)
{
    for (const TransferLanguage language :
         {TransferLanguage::english, TransferLanguage::spanish, TransferLanguage::japanese,
          TransferLanguage::chinese}) {
        // Adds the language code to a failure inside the loop, which would otherwise not say which
        // pass it came from.
        SCOPED_TRACE(transferLanguageCode(language).toStdString());
        PanelCalls calls;
        DeviceRegistryPanel panel;
        panel.setCallbacks(recordPanel(calls),
                           [&calls](DeviceRegistryTab tab) { calls.tab = tab; });
        panel.resize(312, 600);
        panel.show();
        DeviceRegistryPanel::Model model;
        model.language = language;
        model.tab = DeviceRegistryTab::online;
        model.devices = {device(u"a"_s), device(u"b"_s)};
        model.trustedDevices = {trusted(u"c"_s)};
        model.offersSendToMultipleDevices = true;
        panel.apply(model);
        settleViews();
        RegistrySegmentedControl *bar = panel.segments();
        ASSERT_FALSE(panel.sendToMultipleButton()->isHidden());
        // Carries the right edge of the previous segment, so the checks below prove that the
        // segments meet without gaps or overlaps. After the loop it holds the end of the last one,
        // which must lie within the bar.
        qreal left = bar->segmentRect(0).left();
        for (int i = 0; i < 3; ++i) {
            // Guards against fitting a long label by shrinking its font.
            EXPECT_EQ(bar->labelPixelSize(i), Theme::font(TextStyle::small).pixelSize())
                << bar->labels()[std::size_t(i)].toStdString();
            // Whole, the count perhaps under the name.
            EXPECT_EQ(bar->shownLabel(i).replace(u'\n', u' '), bar->labels()[std::size_t(i)]);
            EXPECT_DOUBLE_EQ(bar->segmentRect(i).left(), left);
            left = bar->segmentRect(i).right();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->segmentRect(i).center().toPoint());
            // A segment's position is cast straight to the tab, so the order of the segments and
            // the values of the enum must agree. The first tap lands on the tab already shown and
            // must be reported as well, since calls.tab starts out empty.
            EXPECT_EQ(calls.tab, DeviceRegistryTab(i));
        }
        EXPECT_LE(left, bar->width());
        // English labels fit in equal segments, so the bar must not fall back to sharing its width
        // by label here.
        if (language == TransferLanguage::english) {
            EXPECT_DOUBLE_EQ(bar->segmentRect(0).width(), bar->segmentRect(2).width());
        }
    }
}

TEST(DeviceRegistryPanel, TrustedRowsFollowTheirOnlineCounterpart)
{
    PanelCalls calls;
    DeviceRegistryPanel panel;
    panel.setCallbacks(recordPanel(calls), {});
    panel.resize(336, 600);
    panel.show();
    RemoteDevice live = device(u"online"_s);
    RemoteDevice liveAgain = live;
    // Same id at another address, so the labels and the selection below reveal which of the two
    // entries was used.
    liveAgain.host = u"192.168.1.77"_s;
    DeviceRegistryPanel::Model model;
    model.tab = DeviceRegistryTab::trusted;
    // A later online entry with the same id replaces the earlier one.
    model.devices = {live, liveAgain};
    // Three cases: one matched by id to a live device, one offline with a full address, and one
    // offline whose port is 0.
    model.trustedDevices = {trusted(u"online"_s), trusted(u"away"_s, u"10.0.0.4"_s, 5000),
                            trusted(u"noport"_s, u"10.0.0.5"_s, 0)};
    panel.apply(model);
    DeviceTileList *tiles = panel.tileList();
    ASSERT_EQ(tiles->tileModel()->rowCount(), 3);
    EXPECT_TRUE(tiles->sceneOf(0)->texts().contains(u"Online"_s));
    // The platform comes from the trusted record, macOS, while the address comes from the live
    // device, which is linux.
    EXPECT_TRUE(tiles->sceneOf(0)->texts().contains(u"macOS · LAN · 192.168.1.77"_s));
    EXPECT_TRUE(tiles->sceneOf(1)->texts().contains(u"macOS · 10.0.0.4:5000"_s));
    EXPECT_TRUE(tiles->sceneOf(1)->texts().contains(u"Offline"_s));
    // A host without a port is not shown, so the subtitle is the platform alone.
    EXPECT_TRUE(tiles->sceneOf(2)->texts().contains(u"macOS"_s));

    EXPECT_TRUE(offers(tiles, 0, deviceSelect));
    EXPECT_FALSE(offers(tiles, 1, deviceSelect)) << "an offline trusted row does nothing";
    // Trust can be withdrawn while the device is away, although it cannot be selected then.
    EXPECT_TRUE(offers(tiles, 1, deviceRemoveTrust));
    tiles->triggerAction(tiles->model()->index(0, 0), deviceSelect);
    tiles->triggerAction(tiles->model()->index(1, 0), deviceRemoveTrust);
    // The removal is a coroutine, so its log entry is read after the views have settled.
    settleViews();
    ASSERT_EQ(calls.selected.size(), 1);
    EXPECT_EQ(calls.selected[0].host, u"192.168.1.77"_s) << "the live device is selected";
    EXPECT_EQ(calls.log, QStringList{u"remove away"_s});

    model.tab = DeviceRegistryTab::blocked;
    model.blockedDevices = {device(u"bad"_s)};
    panel.apply(model);
    // The tile list fetched on the trusted tab serves the blocked tab too, now with other actions:
    // a blocked row can be unblocked but not selected.
    EXPECT_FALSE(offers(tiles, 0, deviceSelect));
    EXPECT_TRUE(tiles->sceneOf(0)->texts().contains(u"bad"_s)) << "the id is the subtitle";
    tiles->triggerAction(tiles->model()->index(0, 0), deviceUnblock);
    settleViews();
    // The log is never cleared, so the earlier removal still stands before the unblocking.
    EXPECT_EQ(calls.log, (QStringList{u"remove away"_s, u"unblock bad"_s}));
}
