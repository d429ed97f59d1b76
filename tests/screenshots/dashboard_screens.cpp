// The chat dashboard, wide and narrow, with a sample conversation, devices,
// groups, transfers and received files.
#include "presentation/dashboard/transfer_dashboard.h"
#include "presentation/texts/transfer_strings.h"
#include "presentation/widgets/chat_composer.h"
#include "sample_data.h"
#include "screenshot_registry.h"
#include "support/recording_dashboard_source.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace vantrel::screenshots {

namespace {

// Builds the chat dashboard in one named scene per screenshot. sampleSource fills a recording
// source's state with devices, groups, messages and transfers. The dashboard function alters that
// state for the scene, constructs the view on it, then drives the view through the calls a user's
// actions would lead to. What a scene changes before construction is simply there when the view
// starts, while deviceGone changes the source afterwards and has to publish. dashboardCases ties
// each scene to the widths and height it is pictured at.
std::shared_ptr<test::RecordingDashboardSource> sampleSource(const ScreenshotContext &context)
{
    const SampleTexts t = sampleTexts(context.language);
    auto source = std::make_shared<test::RecordingDashboardSource>();
    // A reference into the source itself, so everything assigned below is in place before a view
    // is constructed on it.
    DashboardSnapshot &s = source->state;
    DeviceIdentity identity;
    identity.id = u"local"_s;
    identity.name = u"Workstation"_s;
    identity.platform = u"linux"_s;
    identity.avatarEmoji = u"\U0001F427"_s;
    s.identity = identity;
    s.languageCode = transferLanguageCode(context.language);
    s.isStarted = true;
    s.statusText = u"Ready"_s;
    s.localEndpoint = u"192.168.1.12:52431"_s;
    s.localWebEndpoint = u"http://192.168.1.12:52431"_s;
    s.devices = sampleDevices(context.language, context.samples);
    s.trustedDevices = sampleTrustedDevices(context.language);
    s.blockedDevices = sampleBlockedDevices();
    // The ids are derived from the sample devices, so the list of blocked devices and the list of
    // their ids can't disagree.
    for (const RemoteDevice &device : s.blockedDevices)
        s.blockedDeviceIds.append(device.id);
    GroupConversation family;
    family.id = u"group-1"_s;
    family.name = t.groupName;
    // mid takes at most the first three devices; a shorter sample list gives a smaller group
    // rather than an error.
    for (const RemoteDevice &device : s.devices.mid(0, 3)) {
        GroupMember member;
        member.id = device.id;
        member.name = device.name;
        family.members.append(member);
    }
    // One clock reading serves both stamps, so the group counts as unchanged since it was created.
    family.createdAt = family.updatedAt = QDateTime::currentDateTimeUtc();
    // Copied only once the members and stamps of the first group are set, because the second
    // inherits them. Its id and name are then replaced and its members cut from three to two.
    GroupConversation team = family;
    team.id = u"group-2"_s;
    team.name = u"Design review \u00B7 Q3 launch with a rather long group name"_s;
    team.members = team.members.mid(0, 2);
    s.groups = {family, team};
    s.messages = sampleConversation(context.language, context.samples);
    // The state holds messages in the opposite order to the one sampleConversation returns, hence
    // the reversal in place.
    std::reverse(s.messages.begin(), s.messages.end());
    s.transfers = sampleTransfers(context.language, context.samples);
    // A finished incoming file. It is also the template for the folder items and the waiting
    // transfer below, so a field changed here changes in those too unless they set it again.
    FileTransferTask received;
    received.id = u"received-1"_s;
    received.direction = FileTransferDirection::receive;
    received.deviceId = u"peer-2"_s;
    received.deviceName = t.secondPeerName;
    received.fileName = u"Quarterly report.pdf"_s;
    received.totalBytes = 2'621'440;
    // Taken from the total, so a completed transfer stays complete if the size is edited:
    // 2,621,440 of 2,621,440 bytes.
    received.transferredBytes = received.totalBytes;
    received.status = FileTransferStatus::completed;
    received.createdAt = QDateTime::currentDateTime().addSecs(-3600);
    received.localPath = QDir(context.samples).filePath(u"photo.jpg"_s);
    s.transfers.append(received);
    // Two files of a received folder, each under its own name.
    for (const QString &name : {u"itinerary.pdf"_s, u"boarding pass \u00e9.png"_s}) {
        // Sender, size, status and local path come from the template. Both items share the root
        // name Trip and the relative path documents, which marks them as parts of one folder,
        // while the file name keeps their ids apart, as in received-folder-itinerary.pdf.
        FileTransferTask item = received;
        item.id = u"received-folder-"_s + name;
        item.fileName = name;
        item.itemKind = FileTransferItemKind::folder;
        item.rootName = u"Trip"_s;
        item.relativePath = u"documents"_s;
        // Counted from the template's own time: 3600 + 120 puts these items 3720 seconds, or 62
        // minutes, before now.
        item.createdAt = received.createdAt.addSecs(-120);
        s.transfers.append(item);
    }
    // Starts from the completed task, so each trace of completion has to be undone: the status,
    // the transferred bytes and the local path.
    FileTransferTask waiting = received;
    waiting.id = u"received-2"_s;
    waiting.fileName = u"holiday-video.mp4"_s;
    waiting.status = FileTransferStatus::awaitingDecision;
    waiting.transferredBytes = 0;
    waiting.totalBytes = 48'000'000;
    // No file exists before the transfer is accepted, so the path copied from the completed task
    // is cleared.
    waiting.localPath.reset();
    waiting.createdAt = QDateTime::currentDateTime().addSecs(-60);
    // Placed in front because it is only a minute old, while the received items appended above are
    // an hour old or more.
    s.transfers.prepend(waiting);
    // Unread ids cover devices and groups alike, here one of each. The flag on the next line is a
    // separate field and is not worked out from this list, so the two must be changed together.
    s.unreadConversationIds = {u"peer-2"_s, u"group-1"_s};
    s.anyUnread = true;
    return source;
}

TransferDashboard::EntryPoints sampleEntryPoints()
{
    TransferDashboard::EntryPoints entry;
    // One handler that does nothing serves the entry points without arguments. They are set rather
    // than left empty, so the view has something to call for each of them.
    const auto nothing = [] {};
    entry.sendMessage = entry.sendFile = entry.sendFolder = entry.sendImage = nothing;
    entry.sendVideo = entry.sendScreenshot = entry.toggleNextFileTransferFastLan = nothing;
    // This entry point passes an argument, which the shared handler can't take, so it needs a
    // lambda of its own. The same goes for the call and launch prompt entries below.
    entry.sendSticker = [](QString) {};
    entry.copyLocalConnectionLink = entry.showLocalQr = entry.showWebQr = nothing;
    entry.showWebDownloadQr = entry.showManualConnectionDialog = entry.showSettingsDialog = nothing;
    entry.showBlockedDevicesDialog = entry.showFileHistoryDialog = nothing;
    entry.confirmClearChatHistory = entry.showGroupMembersDialog = nothing;
    entry.showCreateGroupDialog = entry.showFaceToFaceGroupDialog = nothing;
    entry.showSendToDevicesDialog = entry.toggleDeviceBlock = nothing;
    entry.startLanCall = [](LanCallKind) {};
    entry.clearPendingLaunchFiles = entry.sendPendingLaunchFiles = nothing;
    entry.createPendingLaunchShareLink = entry.sendPendingLaunchFilesToMultipleDevices = nothing;
    entry.queueLaunchFilesActionPrompt = [](bool) {};
    return entry;
}

enum class Shown
{
    // No branch in the dashboard function tests for this value: it shows the sample state
    // unchanged, with nothing selected.
    home,
    conversation,
    receivedFiles,
    files,
    me,
    dragging,
    // The chats tab while no device is online.
    noDevices,
    // The open conversation's device left the list as a send to it failed.
    deviceGone,
    // The local service could not start: no address to show.
    startFailed,
    // A conversation whose last send failed, with a draft of two lines.
    failedSend,
    // Another copy of the program uses this device's identity.
    networkWarning,
};

// Returns a view created without a parent, so the caller has to take ownership. The view shares
// the source, which therefore outlives this function.
QWidget *dashboard(const ScreenshotContext &context, Shown scene)
{
    // A fresh source for each call, so what one scene clears or removes doesn't show up in the
    // next.
    auto source = sampleSource(context);
    // Only the online devices go. Groups, messages, transfers and the trusted and blocked lists
    // keep their sample content.
    if (scene == Shown::noDevices)
        source->state.devices.clear();
    // The sample state describes a running service, so the flag, both endpoints and the status
    // text all have to be turned round together.
    if (scene == Shown::startFailed) {
        source->state.isStarted = false;
        source->state.localEndpoint.reset();
        source->state.localWebEndpoint.reset();
        source->state.statusText = u"Startup failed: TimeoutException after 0:00:08.000000: "
                                   u"Starting local HTTP service"_s;
    }
    if (scene == Shown::networkWarning)
        source->state.localNetworkWarning = LocalNetworkWarningKind::identityInUse;
    TransferDashboard::Config config;
    config.onGameEntry = [] {};
    // Launch files are part of the configuration, so they have to be set before the view is
    // constructed from it.
    if (scene == Shown::conversation) {
        const QDir dir(context.samples);
        config.launchFiles = std::make_shared<const QStringList>(
            QStringList{dir.filePath(u"photo.jpg"_s), dir.filePath(u"voice.wav"_s)});
    }
    auto *view = new TransferDashboard(source, config);
    view->setEntryPoints(sampleEntryPoints());
    view->resize(context.width, 760);
    // first() needs a list that isn't empty. The one scene that clears the devices is not among
    // these.
    if (scene == Shown::conversation || scene == Shown::dragging || scene == Shown::failedSend)
        view->selectDevice(source->state.devices.first());
    if (scene == Shown::failedSend) {
        view->updateState([](TransferDashboard::State &s) {
            s.messageError = u"Bad state: Message was not delivered."_s;
        });
        const SampleTexts t = sampleTexts(context.language);
        // The line break between the two sample texts is what makes the draft two lines long.
        view->composer()->setText(t.question + u'\n' + t.reply);
    }
    // The desktop section and the mobile tab are separate fields of the state. This scene sets the
    // first and is pictured at 1280 only, while the next two set the second and are pictured at
    // 420 or less.
    if (scene == Shown::receivedFiles)
        view->updateState(
            [](TransferDashboard::State &s) { s.desktopSection = DesktopSection::receivedFiles; });
    if (scene == Shown::files)
        view->updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::files; });
    if (scene == Shown::me)
        view->updateState([](TransferDashboard::State &s) { s.mobileTab = MobileTab::me; });
    if (scene == Shown::dragging)
        view->updateState([](TransferDashboard::State &s) { s.isDraggingFiles = true; });
    // The order makes the scene: the device is selected and a draft written while it is still
    // listed, and only then does it leave. Removed first, it could not be selected, and first()
    // would give the next device instead.
    if (scene == Shown::deviceGone) {
        view->selectDevice(source->state.devices.first());
        view->composer()->setText(sampleTexts(context.language).question);
        source->state.devices.removeFirst();
        // The view was constructed before the removal, so the changed state has to be announced to
        // it.
        source->publish();
        // The error is filed under the selected conversation's own sends, not in the view's
        // general message error that the failedSend scene uses.
        view->updateSendsOf(view->state().selection,
                            [](TransferDashboard::ConversationSends &sends) {
                                sends.messageError = u"Connection refused"_s;
                            });
    }
    return view;
}

// The home scene serves two cases: 760 high at both widths, and 1500 high at 420 so that much more
// of the chats tab fits in one picture.
QList<ScreenshotCase> dashboardCases()
{
    // Answers true at once, so these cases don't wait for any condition of the widget.
    const auto ready = [](QWidget *) { return true; };
    return {
        {u"dashboard-home"_s,
         {1180, 420},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::home); },
         ready},
        {u"dashboard-conversation"_s,
         {1180, 420},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::conversation); },
         ready},
        {u"dashboard-failed-send"_s,
         {360, 420},
         780,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::failedSend); },
         ready},
        {u"dashboard-received-files"_s,
         {1280},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::receivedFiles); },
         ready},
        {u"dashboard-files-tab"_s,
         {420, 360},
         900,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::files); },
         ready},
        {u"dashboard-chats-tab-whole"_s,
         {420},
         1500,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::home); },
         ready},
        {u"dashboard-no-devices"_s,
         {420, 1280},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::noDevices); },
         ready},
        {u"dashboard-me-tab"_s,
         {420},
         700,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::me); },
         ready},
        {u"dashboard-device-gone"_s,
         {1280, 420, 360},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::deviceGone); },
         ready},
        {u"dashboard-start-failed"_s,
         {1280, 360},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::startFailed); },
         ready},
        {u"dashboard-network-warning"_s,
         {1280, 420, 360},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::networkWarning); },
         ready},
        {u"dashboard-dragging"_s,
         {1180},
         760,
         [](const ScreenshotContext &c) { return dashboard(c, Shown::dragging); },
         ready},
    };
}

VANTREL_SCREENSHOTS(dashboardCases);

} // namespace

} // namespace vantrel::screenshots
