/*
 * Builds the dashboard's widgets once and keeps them in step with a snapshot of the application
 * and with its own State. Both updateState and the source's changed signal end in rebuild, which
 * takes a new snapshot, resolves the selection, swaps drafts and send states, arranges the layout
 * and applies models to the views. User actions travel back through callbacks to the source, to
 * the config's hooks or to the entry points, which do nothing until setEntryPoints supplies them.
 * The wide and narrow layouts share several widgets, which move between them, and remembered
 * inputs let rebuild skip lists that did not change.
 */
#include "presentation/dashboard/transfer_dashboard.h"

#include "platform/async.h"
#include "platform/errors.h"
#include "presentation/dashboard/conversation_header.h"
#include "presentation/dashboard/dashboard_action_card.h"
#include "presentation/dashboard/dashboard_title_bar.h"
#include "presentation/dashboard/drop_hint_overlay.h"
#include "presentation/dashboard/group_list.h"
#include "presentation/dashboard/local_summary.h"
#include "presentation/dashboard/pending_launch_files_banner.h"
#include "presentation/dashboard/received_files_panel.h"
#include "presentation/dashboard/sidebar_header.h"
#include "presentation/dashboard/transfers_panel.h"
#include "presentation/kit/page_stack.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/chat_composer.h"
#include "presentation/widgets/chat_message_list.h"
#include "presentation/widgets/device_registry_panel.h"
#include "presentation/widgets/message_field.h"
#include "presentation/widgets/online_device_list.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// A page filled with the dashboard's background. Painted here rather than by a
// style sheet: a sheet on a container makes every widget later placed inside
// it polish and measure again, which was most of the start-up's work.
class DashboardBackdrop : public QWidget
{
public:
    explicit DashboardBackdrop(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Only the exposed rectangle is filled, so a small update does not repaint the whole page.
        QPainter(this).fillRect(event->rect(), Theme::background());
    }
};

// A page of the layout that scrolls its column of cards, 12 apart.
QScrollArea *scrollingColumn(QWidget *parent, QVBoxLayout *&column, int margin)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new DashboardBackdrop;
    content->setObjectName(u"dashboardColumn"_s);
    column = new QVBoxLayout(content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(Theme::spaceM);
    // Takes the spare height so that the cards stay at the top. Callers insert their cards before
    // it, by a low index or at count() - 1.
    column->addStretch(1);
    // The scroll area takes ownership of the content here, which is why it was created without a
    // parent.
    scroll->setWidget(content);
    return scroll;
}

// Local files and folders among dropped URLs.
QList<DroppedItem> droppedItems(const QMimeData *data)
{
    QList<DroppedItem> items;
    if (!data || !data->hasUrls())
        return items;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // Paths that do not exist are skipped, so a drop of only such paths counts as empty and
        // the drag is refused.
        const QFileInfo info(url.toLocalFile());
        if (!info.exists())
            continue;
        items.append(DroppedItem{info.absoluteFilePath(), info.isDir()});
    }
    return items;
}

// Whether two lists hold the same records, cheaply when they share their data.
template<typename T> bool sameList(const QList<T> &a, const QList<T> &b)
{
    // QList shares its data between copies, so a list that did not change between two snapshots
    // can be recognised by its pointer, without comparing its records. The record comparison runs
    // only for separate data of equal size.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

bool sameSelection(const ConversationSelection &a, const ConversationSelection &b)
{
    // Compares the records with their own ==, not just their ids, so a changed device or group
    // record counts as a new selection and the derived lists are computed again.
    return a.device == b.device && a.group == b.group;
}

} // namespace

TransferDashboard::TransferDashboard(TransferAppController *controller, Config config,
                                     QWidget *parent)
    : TransferDashboard(std::make_shared<ControllerDashboardSource>(controller), std::move(config),
                        parent)
{
}

TransferDashboard::TransferDashboard(std::shared_ptr<DashboardSource> source, Config config,
                                     QWidget *parent, std::shared_ptr<LocalFileActions> fileActions,
                                     MediaPlaybackFactory players)
    : QWidget(parent), _source(std::move(source)),
      _fileActions(fileActions ? std::move(fileActions) : LocalFileActions::platform()),
      _players(std::move(players)), _config(std::move(config))
{
    setObjectName(u"transferDashboard"_s);
    setAcceptDrops(true);
    // The snapshot comes first because the initial language is read from it.
    _snapshot = _source->snapshot();
    _state.language = initialLanguage(_snapshot.languageCode);
    _state.pendingLaunchFiles =
        _config.launchFiles ? sendableUniqueFiles(*_config.launchFiles) : QStringList();
    buildViews();
    // Connected after buildViews, because rebuild uses the widgets created there.
    connect(_source.get(), &DashboardSource::changed, this, &TransferDashboard::rebuild);
    rebuild();
}

TransferDashboard::~TransferDashboard() = default;

void TransferDashboard::takeInitialLaunchInputs()
{
    // With none of the three entry points set, the inputs are not marked as taken, so a later
    // setEntryPoints can still deliver them.
    const bool handled = _entry.applyLaunchText || _entry.queueLaunchConnectionPayload ||
                         _entry.queueLaunchFilesActionPrompt;
    if (_launchInputsTaken || !handled)
        return;
    // Set before the calls, so that an entry point that leads back here does not deliver the
    // inputs a second time.
    _launchInputsTaken = true;
    if (_entry.applyLaunchText)
        _entry.applyLaunchText(_config.launchText);
    if (_entry.queueLaunchConnectionPayload)
        _entry.queueLaunchConnectionPayload(_config.launchConnectionPayload);
    if (_entry.queueLaunchFilesActionPrompt)
        _entry.queueLaunchFilesActionPrompt(false);
}

void TransferDashboard::setEntryPoints(EntryPoints entryPoints)
{
    _entry = std::move(entryPoints);
    rebuild();
    // Runs from the event loop, after the caller has finished its own setup. Several calls may
    // each queue a shot, but _launchInputsTaken lets just one deliver, and the shot is dropped if
    // the dashboard is destroyed first.
    if (!_launchInputsTaken)
        QTimer::singleShot(0, this, &TransferDashboard::takeInitialLaunchInputs);
}

void TransferDashboard::updateConfig(Config config)
{
    // The old config is kept so that each launch input can be compared on its own; passing the
    // same inputs again only rebuilds.
    Config old = std::exchange(_config, std::move(config));
    if (_config.launchFiles != old.launchFiles) {
        // New launch files join those still waiting instead of replacing them. The prompt is
        // queued only when the merged list differs from the pending one, so a merge that adds
        // nothing asks nothing.
        QStringList candidate = _state.pendingLaunchFiles;
        if (_config.launchFiles)
            candidate += *_config.launchFiles;
        candidate = sendableUniqueFiles(candidate);
        if (!sameFilePaths(candidate, _state.pendingLaunchFiles)) {
            _state.pendingLaunchFiles = candidate;
            if (_entry.queueLaunchFilesActionPrompt)
                _entry.queueLaunchFilesActionPrompt(false);
        }
    }
    // Before setEntryPoints has run there is nothing to call, but the new value is kept in
    // _config, where takeInitialLaunchInputs reads it later.
    if (_config.launchText != old.launchText && _entry.applyLaunchText)
        _entry.applyLaunchText(_config.launchText);
    if (_config.launchConnectionPayload != old.launchConnectionPayload &&
        _entry.queueLaunchConnectionPayload)
        _entry.queueLaunchConnectionPayload(_config.launchConnectionPayload);
    rebuild();
}

void TransferDashboard::setManualConnectionPanel(QWidget *panel)
{
    // Without this check, setting the same panel again would schedule the very panel being set for
    // deletion.
    if (_manualPanel == panel)
        return;
    // The dashboard owns the panel it was given. deleteLater waits for the event loop, so a panel
    // may cause its own replacement from one of its handlers.
    if (_manualPanel)
        _manualPanel->deleteLater();
    _manualPanel = panel;
    // count() - 1 is the index of the trailing stretch, so the panel lands below the other cards
    // and above the stretch. With the game entry, the online list and the stretch, count() is 3
    // and the panel goes in at 2.
    if (panel)
        _chatsColumn->insertWidget(_chatsColumn->count() - 1, panel);
}

void TransferDashboard::setCallLayer(QWidget *layer)
{
    if (_callLayer == layer)
        return;
    // Owned in the same way as the manual connection panel: the old layer goes when it is replaced
    // or cleared.
    if (_callLayer)
        _callLayer->deleteLater();
    _callLayer = layer;
    if (!layer)
        return;
    layer->setParent(this);
    // It follows the layout's place as the title bar comes and goes.
    _bodies->installEventFilter(this);
    // The layer is in no layout, so its geometry is copied by hand. This works because it and
    // _bodies are both children of the dashboard and share its coordinates.
    layer->setGeometry(_bodies->geometry());
    layer->show();
    layer->raise();
}

bool TransferDashboard::eventFilter(QObject *watched, QEvent *event)
{
    // By the time these events arrive, _bodies already reports its new geometry. The event is
    // passed on to the base class, so _bodies still handles it.
    if (watched == _bodies && _callLayer &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        _callLayer->setGeometry(_bodies->geometry());
    return QWidget::eventFilter(watched, event);
}

void TransferDashboard::updateState(const std::function<void(State &)> &change)
{
    // The change and the rebuild run at once, so the views match the state when this returns. Put
    // changes that belong together into one call, or the views pass through a half-changed state.
    change(_state);
    rebuild();
}

void TransferDashboard::selectDevice(const RemoteDevice &device)
{
    // Marked before the selection changes, so that the rebuild below takes its snapshot after the
    // mark.
    _source->markConversationRead(device.id);
    updateState([&](State &s) {
        // The places of both layouts are set, so the conversation is in view in the current one
        // and also after a switch to the other.
        s.mobileTab = MobileTab::conversations;
        s.desktopSection = DesktopSection::conversations;
        s.selection = ConversationSelection{device, std::nullopt};
        // _state still holds the sends of the conversation being left at this point, so its
        // message error is dropped here and not kept for its next opening.
        s.messageError.reset();
    });
}

void TransferDashboard::selectGroup(const GroupConversation &group)
{
    _source->markConversationRead(group.id);
    updateState([&](State &s) {
        s.mobileTab = MobileTab::conversations;
        s.desktopSection = DesktopSection::conversations;
        // A device and a group are not selected together: each of the two select methods sets one
        // and leaves the other empty.
        s.selection = ConversationSelection{std::nullopt, group};
        s.messageError.reset();
    });
}

void TransferDashboard::closeConversation()
{
    updateState([](State &s) {
        // Back to the chats a conversation is opened from, whichever tab a
        // send chose meanwhile.
        s.mobileTab = MobileTab::conversations;
        s.selection = {};
        s.messageError.reset();
        s.fileError.reset();
    });
}

QCoro::Task<void> TransferDashboard::startGroupGame()
{
    // isSendingMessage also works as a lock: a second start in the same conversation is refused
    // until the first one has finished.
    if (!_state.selection.group || !_config.onStartGroupGame || _state.isSendingMessage)
        co_return;
    // The dashboard can be destroyed while the start is awaited; the guarded pointer tells so
    // afterwards.
    QPointer<TransferDashboard> self(this);
    // Copied because the user may open another conversation during the await, and the result
    // belongs to the one the game was started from.
    const ConversationSelection target = _state.selection;
    const GroupConversation group = *target.group;
    updateState([](State &s) {
        s.isSendingMessage = true;
        s.messageError.reset();
    });
    std::optional<QString> error;
    try {
        auto start = _config.onStartGroupGame(group);
        co_await std::move(start);
    } catch (const std::exception &failure) {
        error = errorText(failure);
    }
    // No member may be touched after the await until this check has passed.
    if (!self)
        co_return;
    // Goes through updateSendsOf and not updateState, so the flag set above is cleared in the
    // conversation that set it, even when another one is open by now.
    updateSendsOf(target, [&](ConversationSends &sends) {
        if (error)
            sends.messageError = error;
        sends.isSendingMessage = false;
    });
}

TransferLanguage TransferDashboard::initialLanguage(const QString &settingsCode) const
{
    // A blank code means that no language was chosen, so the system's is used: a German system
    // gives "de".
    if (!settingsCode.trimmed().isEmpty())
        return TransferLanguageCode::fromCode(settingsCode);
    return TransferLanguageCode::fromCode(
        QLocale::languageToCode(QLocale::system().language()).toLower());
}

void TransferDashboard::syncLanguageFromSettings(const QString &code)
{
    // A blank code leaves the language as it is, so the one found at the start from the system's
    // locale stays in use.
    if (!code.trimmed().isEmpty())
        _state.language = TransferLanguageCode::fromCode(code);
    // Japanese, Korean and Chinese share code points, not glyph shapes.
    if (!_fontLanguage || *_fontLanguage != _state.language) {
        // Remembered so that the theme is told only when the language changes; the empty optional
        // makes the first rebuild tell it in any case.
        _fontLanguage = _state.language;
        Theme::setLanguage(_state.language);
    }
}

void TransferDashboard::run(QCoro::Task<void> task, const QString &what)
{
    runShowingFailure(this, std::move(task), what, _state.language);
}

QWidget *TransferDashboard::dropHint() const
{
    return _dropHint;
}

QWidget *TransferDashboard::currentWorkspace() const
{
    if (_wideLayout)
        return _workspaces->currentWidget();
    // In the narrow layout the open conversation covers the tabs. Without one, the visible tab
    // page is returned and not the home widget that wraps it.
    return _narrowBody->currentWidget() == _mobileChat ? _mobileChat : _tabs->currentWidget();
}

bool TransferDashboard::DeviceViewInputs::sameAs(const DeviceViewInputs &other) const
{
    // Each input that applyLists collects has to be compared here, or a change to it would leave
    // the device view stale. unread is in no model: the panels ask for it through
    // hasUnreadMessagesFor, so it must trigger an apply on its own.
    return wide == other.wide && sameList(devices, other.devices) &&
           sameList(trustedDevices, other.trustedDevices) &&
           sameList(blockedDevices, other.blockedDevices) &&
           selectedDevice == other.selectedDevice && tab == other.tab &&
           language == other.language &&
           offersSendToMultipleDevices == other.offersSendToMultipleDevices &&
           offersLocalQr == other.offersLocalQr &&
           isLocalOnlyHotspotBusy == other.isLocalOnlyHotspotBusy &&
           localOnlyHotspotError == other.localOnlyHotspotError && unread == other.unread;
}

// --- Views -------------------------------------------------------------------

void TransferDashboard::buildViews()
{
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    _titleBar = new DashboardTitleBar(this);
    _outer->addWidget(_titleBar);
    _bodies = new PageStack(this);
    _outer->addWidget(_bodies, 1);

    // Shared views.
    _summary = new LocalSummary;
    // The shared views are created without a parent. arrangeLayout, first run by the rebuild in
    // the constructor, inserts them into the layout in use, which gives them their parent.
    _groupList = new GroupList;
    _messageList = new ChatMessageList(nullptr, _fileActions, _players);
    _composerColumn = new QWidget;
    auto *composerLayout = new QVBoxLayout(_composerColumn);
    composerLayout->setContentsMargins(0, 0, 0, 0);
    composerLayout->setSpacing(0);
    _banner = new PendingLaunchFilesBanner(_composerColumn);
    _composer = new ChatComposer(_composerColumn);
    composerLayout->addWidget(_banner);
    composerLayout->addWidget(_composer);
    // As tall as it needs at its width (a failure told above the composer
    // wraps on a narrow window); the timeline takes the rest.
    _composerColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _receivedPanel = new ReceivedFilesPanel(nullptr, _fileActions);
    _transfersPanel = new TransfersPanel(nullptr, _fileActions);
    _transfersPanel->setFitToContents(true);

    // Wide: rail | sidebar | divider | workspace.
    _wideBody = new QWidget;
    auto *row = new QHBoxLayout(_wideBody);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _rail = new WorkspaceRail(_wideBody);
    row->addWidget(_rail);
    _sidebar = new QWidget(_wideBody);
    _sidebar->setObjectName(u"desktopDeviceSidebar"_s);
    _sidebar->setFixedWidth(336);
    auto *sidebarLayout = new QVBoxLayout(_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    _sidebarHeader = new SidebarHeader(_sidebar);
    sidebarLayout->addWidget(_sidebarHeader);
    sidebarLayout->addWidget(scrollingColumn(_sidebar, _sidebarColumn, Theme::spaceM), 1);
    _registry = new DeviceRegistryPanel;
    // Index 0 for now: arrangeLayout later puts the summary before it and the groups after it.
    _sidebarColumn->insertWidget(0, _registry);
    row->addWidget(_sidebar);
    auto *divider = new QFrame(_wideBody);
    divider->setFixedWidth(1);
    divider->setStyleSheet(u"background: %1;"_s.arg(Theme::border().name()));
    row->addWidget(divider);
    _workspaces = new PageStack(_wideBody);
    row->addWidget(_workspaces, 1);
    _chatWorkspace = new QWidget;
    _chatWorkspace->setObjectName(u"desktopChatWorkspace"_s);
    _chatColumn = new QVBoxLayout(_chatWorkspace);
    _chatColumn->setContentsMargins(0, 0, 0, 0);
    _chatColumn->setSpacing(0);
    _header = new ConversationHeader(ConversationHeader::Form::wide, _chatWorkspace);
    _chatColumn->addWidget(_header);
    // A child of the chat workspace but in none of its layouts, so that it can cover the other
    // children; applyFrame gives it its geometry.
    _dropHint = new DropHintOverlay(_chatWorkspace);
    _workspaces->addWidget(_chatWorkspace);
    _receivedWorkspace = new DashboardBackdrop;
    _receivedWorkspace->setObjectName(u"desktopReceivedFilesWorkspace"_s);
    _receivedColumn = new QVBoxLayout(_receivedWorkspace);
    _receivedColumn->setContentsMargins(Theme::spaceL, Theme::spaceL, Theme::spaceL, Theme::spaceL);
    _workspaces->addWidget(_receivedWorkspace);
    _bodies->addWidget(_wideBody);

    // Narrow: the tabs over the bottom navigation, or the open conversation.
    _narrowBody = new QStackedWidget;
    _mobileHome = new QWidget;
    auto *home = new QVBoxLayout(_mobileHome);
    home->setContentsMargins(0, 0, 0, 0);
    home->setSpacing(0);
    _tabs = new PageStack(_mobileHome);
    // The order of these three pages must match the values of MobileTab, because applyFrame picks
    // the page by int(_state.mobileTab).
    _tabs->addWidget(scrollingColumn(_tabs, _chatsColumn, Theme::spaceM));
    _tabs->addWidget(scrollingColumn(_tabs, _filesColumn, Theme::spaceM));
    // A local is enough, because this column is filled once below and does not take part in
    // arrangeLayout.
    QVBoxLayout *meColumn = nullptr;
    _tabs->addWidget(scrollingColumn(_tabs, meColumn, Theme::spaceM));
    home->addWidget(_tabs, 1);
    _footBand = new QWidget(_mobileHome);
    _footBand->setObjectName(u"mobile-foot-band"_s);
    // Stays hidden until setFootBand gives it a height above zero.
    _footBand->hide();
    home->addWidget(_footBand);
    _bottomNav = new MobileBottomNavigation(_mobileHome);
    home->addWidget(_bottomNav);
    _gameEntry = new DashboardActionCard;
    _gameEntry->setObjectName(u"mobile-game-entry"_s);
    _onlineList = new OnlineDeviceList;
    // These two keep their places in the narrow column. When arrangeLayout inserts the summary at
    // 0, they move to 1 and 2, which is why the groups go in at 3.
    _chatsColumn->insertWidget(0, _gameEntry);
    _chatsColumn->insertWidget(1, _onlineList);
    _filesColumn->insertWidget(0, _transfersPanel);
    _meSummary = new LocalSummary;
    _meActions = new DashboardActionCard;
    meColumn->insertWidget(0, _meSummary);
    meColumn->insertWidget(1, _meActions);
    _narrowBody->addWidget(_mobileHome);
    _mobileChat = new QWidget;
    _mobileChatColumn = new QVBoxLayout(_mobileChat);
    _mobileChatColumn->setContentsMargins(0, 0, 0, 0);
    _mobileChatColumn->setSpacing(0);
    _mobileHeader = new ConversationHeader(ConversationHeader::Form::narrow, _mobileChat);
    _mobileChatColumn->addWidget(_mobileHeader);
    _narrowBody->addWidget(_mobileChat);
    _bodies->addWidget(_narrowBody);

    // The device and group views keep their callbacks; their data changes.
    DevicePanelCallbacks devices;
    // The callbacks capture the dashboard and read _source, _snapshot and _entry when called, so
    // one registration stays valid after later rebuilds and after setEntryPoints.
    devices.onSelectDevice = [this](const RemoteDevice &device) { selectDevice(device); };
    devices.onRefreshDevices = [this] { return _source->refreshNearbyDevices(); };
    devices.onStartLocalOnlyHotspot = [this] { return _source->startLocalOnlyHotspot(); };
    devices.onStopLocalOnlyHotspot = [this] { return _source->stopLocalOnlyHotspot(); };
    // Answers from the snapshot of the last rebuild, so the unread marks agree with the lists
    // shown beside them.
    devices.hasUnreadMessagesFor = [this](const QString &id) {
        return _snapshot.hasUnreadMessagesFor(id);
    };
    devices.onRemoveTrustedDevice = [this](QString id) {
        return _source->removeTrustedDevice(std::move(id));
    };
    devices.onUnblockDevice = [this](QString id) { return _source->unblockDevice(std::move(id)); };
    devices.onSendToMultipleDevices = [this] {
        if (_entry.showSendToDevicesDialog)
            _entry.showSendToDevicesDialog();
    };
    devices.onShowLocalQr = [this] {
        if (_entry.showLocalQr)
            _entry.showLocalQr();
    };
    // The wide registry gets no callback for the local QR code, since the rail offers that action
    // in the wide layout.
    DevicePanelCallbacks wideDevices = devices;
    wideDevices.onShowLocalQr = nullptr;
    _registry->setCallbacks(wideDevices, [this](DeviceRegistryTab tab) {
        updateState([tab](State &s) { s.registryTab = tab; });
    });
    _onlineList->setCallbacks(devices);

    ChatMessageList::Callbacks timeline;
    timeline.onUpdateImageNote = [this](const QString &id, const QString &note) {
        _source->updateMessageImageNote(id, note);
    };
    timeline.onDeleteMessage = [this](QString id) {
        return _source->deleteMessageRecord(std::move(id));
    };
    timeline.onDeleteTransfer = [this](QString id) {
        return _source->deleteTransferRecord(std::move(id));
    };
    timeline.onAnnotateImage = [this](IncomingMessage message) -> QCoro::Task<void> {
        if (_entry.annotateMessageImage)
            return _entry.annotateMessageImage(std::move(message));
        // The caller expects a task to await, so one that finishes at once is returned when there
        // is no entry point. The inner lambda captures nothing, so it does not matter that it is
        // gone once the task is returned.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    timeline.onAcceptTransfer = [this](const QString &id, std::optional<QString> name,
                                       std::optional<QString> folder) {
        // Passed to run because this callback returns nothing to the view; run then takes care of
        // showing a failure. Callbacks that return their task leave the awaiting to the view.
        run(_source->acceptTransfer(id, std::move(name), std::move(folder)), u"accept"_s);
    };
    timeline.onRejectTransfer = [this](const QString &id) {
        run(_source->rejectTransfer(id), u"reject"_s);
    };
    timeline.onRetryTransfer = [this](QString id) -> QCoro::Task<void> {
        if (_entry.retryTransferWithReceivePin)
            return _entry.retryTransferWithReceivePin(std::move(id));
        return []() -> QCoro::Task<void> { co_return; }();
    };
    timeline.onAcceptBatch = [this](const QString &id) {
        run(_source->acceptTransferBatch(id), u"accept batch"_s);
    };
    timeline.onRejectBatch = [this](const QString &id) {
        run(_source->rejectTransferBatch(id), u"reject batch"_s);
    };
    timeline.onPauseBatch = [this](const QString &id) {
        run(_source->pauseTransferBatch(id), u"pause batch"_s);
    };
    timeline.onResumeBatch = [this](const QString &id) {
        run(_source->resumeTransferBatch(id), u"resume batch"_s);
    };
    timeline.onCancelBatch = [this](const QString &id) {
        run(_source->cancelTransferBatch(id), u"cancel batch"_s);
    };
    timeline.onRetryFailedBatch = [this](const QString &id) {
        if (_entry.retryFailedTransfersInBatchWithReceivePin)
            _entry.retryFailedTransfersInBatchWithReceivePin(id);
    };
    timeline.onRefreshDevices = [this] { return _source->refreshNearbyDevices(); };
    timeline.onOpenLocationSettings = [this]() -> QCoro::Task<void> {
        // The entry point returns no task; the coroutine exists to give the callback the return
        // type it needs and is finished as soon as the call returns.
        if (_entry.openLocationSettings)
            _entry.openLocationSettings();
        co_return;
    };
    timeline.onProbeOfflinePeer = [this]() -> QCoro::Task<void> {
        if (_entry.showOfflinePeerProbe)
            _entry.showOfflinePeerProbe();
        co_return;
    };
    timeline.onJoinGameInvite = _config.onJoinGameInvite;
    _messageList->setCallbacks(timeline);

    TransfersPanel::Callbacks panel;
    // The transfers panel reuses the timeline's callbacks, so an offer is answered in the same way
    // from either view.
    panel.onAccept = timeline.onAcceptTransfer;
    panel.onReject = timeline.onRejectTransfer;
    // Not shared with the timeline, whose retry returns a task; this one returns nothing, so the
    // task goes to run.
    panel.onRetry = [this](const QString &id) {
        if (_entry.retryTransferWithReceivePin)
            run(_entry.retryTransferWithReceivePin(id), u"retry"_s);
    };
    panel.onPause = [this](const QString &id) { run(_source->pauseTransfer(id), u"pause"_s); };
    panel.onResume = [this](const QString &id) { run(_source->resumeTransfer(id), u"resume"_s); };
    panel.onCancel = [this](const QString &id) { run(_source->cancelTransfer(id), u"cancel"_s); };
    panel.onAcceptBatch = timeline.onAcceptBatch;
    panel.onRejectBatch = timeline.onRejectBatch;
    panel.onPauseBatch = timeline.onPauseBatch;
    panel.onResumeBatch = timeline.onResumeBatch;
    panel.onRetryFailedBatch = timeline.onRetryFailedBatch;
    panel.onCancelBatch = timeline.onCancelBatch;
    panel.onRefreshDevices = timeline.onRefreshDevices;
    panel.onOpenLocationSettings = timeline.onOpenLocationSettings;
    panel.onProbeOfflinePeer = timeline.onProbeOfflinePeer;
    _transfersPanel->setCallbacks(panel);

    ReceivedFilesPanel::Callbacks received;
    received.onAccept = [this](const QString &id) {
        // No name and no folder are passed here, unlike in the timeline, whose callback hands on
        // both.
        run(_source->acceptTransfer(id, std::nullopt, std::nullopt), u"accept"_s);
    };
    received.onReject = timeline.onRejectTransfer;
    _receivedPanel->setCallbacks(received);
}

// Puts the views both layouts share into the layout in use.
void TransferDashboard::arrangeLayout()
{
    // Runs on the first rebuild and when the layout switches. Other rebuilds leave here, so the
    // shared widgets are not moved without need.
    if (_arranged && _arrangedWide == _wideLayout)
        return;
    _arranged = true;
    _arrangedWide = _wideLayout;
    if (_wideLayout) {
        // The registry stands alone at 0 before this. The summary pushes it to 1, and the groups
        // then go in at 2, above the stretch. Adding a widget to another layout takes it out of
        // its old one, so the narrow columns need no clearing.
        _sidebarColumn->insertWidget(0, _summary);
        _sidebarColumn->insertWidget(2, _groupList);
        // The conversation header keeps index 0. The timeline gets the stretch factor, so it takes
        // the height that the composer column leaves.
        _chatColumn->insertWidget(1, _messageList, 1);
        _chatColumn->insertWidget(2, _composerColumn);
        _receivedColumn->insertWidget(0, _receivedPanel, 1);
        _bodies->setCurrentWidget(_wideBody);
    } else {
        // The column holds the game entry and the online list before this. The summary moves them
        // to 1 and 2, and index 3 puts the groups ahead of a manual connection panel and the
        // stretch.
        _chatsColumn->insertWidget(0, _summary);
        _chatsColumn->insertWidget(3, _groupList);
        _mobileChatColumn->insertWidget(1, _messageList, 1);
        _mobileChatColumn->insertWidget(2, _composerColumn);
        // Goes in above the transfers panel, which moves to index 1.
        _filesColumn->insertWidget(0, _receivedPanel);
        _bodies->setCurrentWidget(_narrowBody);
    }
    // A widget that gets a new parent is stacked above its new siblings, so the timeline and the
    // composer would otherwise cover the hint.
    _dropHint->raise();
}

void TransferDashboard::setFootBand(int height)
{
    // A negative height is treated as zero, and at zero the band is hidden.
    _footBand->setFixedHeight(std::max(height, 0));
    _footBand->setVisible(height > 0);
}

void TransferDashboard::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(event->rect(), Theme::background());
}

void TransferDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);

    // Two widths count: the window's decides on the title bar and the summary's connection
    // actions, the dashboard's own decides which layout is used. They can differ when the
    // dashboard does not fill its window.
    const bool wideFrame = isWideWidth(window()->width());
    const bool wideLayout = isWideWidth(width());
    // Rebuilds only when a width crosses the wide limit or nothing has been arranged yet, so that
    // dragging the window's edge does not rebuild at every step.
    if (wideFrame != _wideFrame || wideLayout != _wideLayout || !_arranged)
        rebuild();
}

// --- Rebuild -----------------------------------------------------------------

void TransferDashboard::rebuild()
{
    // One snapshot serves the whole pass, so the views do not show a mix of older and newer
    // application data.
    _snapshot = _source->snapshot();
    syncLanguageFromSettings(_snapshot.languageCode);
    // Must come before the two keep calls below, since both find the owner of a draft or send from
    // the resolved selection.
    _state.selection = resolveSelection(_state.selection, _snapshot.devices, _snapshot.groups,
                                        _snapshot.blockedDeviceIds);
    keepDraftWithConversation();
    keepSendsWithConversation();
    _wideFrame = isWideWidth(window()->width());
    _wideLayout = isWideWidth(width());
    clearActiveConversationUnread();
    arrangeLayout();
    const TransferStrings strings(_state.language);
    applyFrame();
    applyLists(strings);
    // Must run before applyPanels, which shows the received transfers and the diagnostics that are
    // brought up to date here.
    applyConversation(strings);
    applyPanels(strings);
    if (_snapshot.receivePinGuessed && !_toldPinGuessed) {
        // Told once, and kept on screen until the user closes it.
        _toldPinGuessed = true;
        SnackBarHost::of(this)->show(strings.receivePinGuessed(), strings.close(), [] {});
    }
}

namespace {

// Empty when no conversation is open.
QString draftKey(const ConversationSelection &selection)
{
    // The prefix keeps a device and a group with the same id apart in the maps of drafts and
    // sends.
    if (selection.group)
        return u"group:"_s + selection.group->id;
    if (selection.device)
        return u"device:"_s + selection.device->id;
    return QString();
}

} // namespace

void TransferDashboard::keepDraftWithConversation()
{
    // An unchanged owner ends the work here, so ordinary rebuilds do not disturb what the user is
    // typing.
    const QString owner = draftKey(_state.selection);
    if (owner == _draftOwner)
        return;
    const QString text = _composer->text();
    // The text moves out under the old owner, and the stored draft of the new one moves in. With
    // "hi" typed to A, opening B stores "hi" for A and shows B's draft; going back to A takes "hi"
    // out of the map again.
    if (!_draftOwner.isEmpty() && !text.isEmpty())
        _drafts.insert(_draftOwner, text);
    QString next = _drafts.take(owner);
    // Text written before any conversation was open (a shared launch text)
    // goes to the first one opened.
    if (_draftOwner.isEmpty() && next.isEmpty())
        next = text;
    _draftOwner = owner;
    // Equal text is left alone, which also keeps the cursor where it is.
    if (_composer->text() == next)
        return;
    _composer->setText(next);
    // Setting the text leaves the cursor at its start; moving it lets the user go on typing after
    // the restored draft.
    _composer->messageField()->moveCursor(QTextCursor::End);
}

void TransferDashboard::clearDraft(const ConversationSelection &conversation)
{
    const QString key = draftKey(conversation);
    // The open conversation's draft lives in the composer and the others' in the map. A send that
    // ends after the user has moved on therefore clears the draft it came from, not the text now
    // being typed.
    if (key == _draftOwner)
        _composer->setText(QString());
    else
        _drafts.remove(key);
}

namespace {

TransferDashboard::ConversationSends sendsIn(const TransferDashboard::State &state)
{
    // These four fields belong to one conversation. Other state, such as isSendingFiles, is not
    // swapped and applies to the whole dashboard.
    return {state.isSendingMessage, state.messageError, state.fileError, state.voiceError};
}

void putSends(TransferDashboard::State &state, const TransferDashboard::ConversationSends &sends)
{
    // The counterpart of sendsIn: a field added to one must be added to the other, or it would
    // leak from one conversation into the next.
    state.isSendingMessage = sends.isSendingMessage;
    state.messageError = sends.messageError;
    state.fileError = sends.fileError;
    state.voiceError = sends.voiceError;
}

} // namespace

void TransferDashboard::keepSendsWithConversation()
{
    const QString owner = draftKey(_state.selection);
    if (owner == _sendsOwner)
        return;
    // What was left with no conversation open belongs to none.
    if (const ConversationSends leaving = sendsIn(_state);
        !_sendsOwner.isEmpty() && leaving != ConversationSends{})
        _keptSends.insert(_sendsOwner, leaving);
    // take gives a default value when nothing was kept, so a newly opened conversation starts with
    // no send running and no errors. If a send runs in A and B is opened, A keeps its flag in the
    // map and B is free to send.
    putSends(_state, _keptSends.take(owner));
    _sendsOwner = owner;
}

void TransferDashboard::updateSendsOf(const ConversationSelection &conversation,
                                      const std::function<void(ConversationSends &)> &change)
{
    const QString key = draftKey(conversation);
    // The open conversation's sends live in _state, so a change to them has to go through
    // updateState to be shown.
    if (key == _sendsOwner) {
        updateState([&](State &state) {
            ConversationSends sends = sendsIn(state);
            change(sends);
            putSends(state, sends);
        });
        return;
    }
    // A conversation that is not open is changed in the map alone, without a rebuild. It is put
    // back only when something is left to remember, so finished sends without errors leave no
    // entry.
    ConversationSends sends = _keptSends.take(key);
    change(sends);
    if (sends != ConversationSends{})
        _keptSends.insert(key, sends);
}

void TransferDashboard::clearActiveConversationUnread()
{
    const std::optional<QString> id = _state.selection.conversationId();
    // One mark is queued at a time; further rebuilds before it runs do not add more.
    if (!id || !_snapshot.hasUnreadMessagesFor(*id) || _unreadMarkQueued)
        return;
    _unreadMarkQueued = true;
    // After the frame that shows the messages, while the dashboard is still here.
    QTimer::singleShot(0, this, [this] {
        _unreadMarkQueued = false;
        // The selection and the snapshot are read again, since the user may have moved on or the
        // messages may have been marked between queuing and now.
        if (const auto open = _state.selection.conversationId();
            open && _source->snapshot().hasUnreadMessagesFor(*open))
            _source->markConversationRead(*open);
    });
}

void TransferDashboard::applyFrame()
{
    const bool conversationOpen = !_state.selection.isEmpty();
    // In a narrow window the title bar gives way to the open conversation, whose own header has
    // the back button.
    _titleBar->setVisible(_wideFrame || !conversationOpen);
    DashboardTitleBar::Callbacks bar;
    bar.onRefresh = [this] { run(_source->refreshNearbyDevices(), u"refresh"_s); };
    // Entry points handed over as values like this one are copied on each rebuild, which is why
    // setEntryPoints has to rebuild.
    bar.onShowSettings = _entry.showSettingsDialog;
    _titleBar->apply({_wideFrame, _snapshot.isStarted, _snapshot.isStarting, _state.language}, bar);

    const qint64 receivedCount = receivedFileCount(_snapshot.transfers);
    if (_wideLayout) {
        WorkspaceRail::Callbacks rail;
        rail.onShowConversations = [this] {
            updateState([](State &s) { s.desktopSection = DesktopSection::conversations; });
        };
        rail.onShowReceivedFiles = [this] {
            updateState([](State &s) { s.desktopSection = DesktopSection::receivedFiles; });
        };
        rail.onShowManualConnection = _entry.showManualConnectionDialog;
        rail.onGameEntry = _config.onGameEntry;
        // A link or QR code needs an address to point at. Without the endpoint the callbacks stay
        // empty.
        if (_snapshot.localEndpoint) {
            rail.onCopyConnectionLink = _entry.copyLocalConnectionLink;
            rail.onShowQr = _entry.showLocalQr;
        }
        if (_snapshot.localWebEndpoint) {
            rail.onShowWebQr = _entry.showWebQr;
            rail.onShowWebDownloadQr = _entry.showWebDownloadQr;
        }
        rail.onShowSettings = _entry.showSettingsDialog;
        _rail->apply({_snapshot.isStarted, _snapshot.isStarting, _state.desktopSection,
                      receivedCount, _snapshot.hasUnreadMessages(), _state.language},
                     rail);
        // The header gets the rail's own callback, so both buttons lead to the same section. It is
        // called after the rail's apply, while rail still holds its callbacks.
        _sidebarHeader->apply(_state.language, receivedCount, rail.onShowReceivedFiles);
        _workspaces->setCurrentWidget(_state.desktopSection == DesktopSection::receivedFiles
                                          ? _receivedWorkspace
                                          : _chatWorkspace);
    } else {
        _narrowBody->setCurrentWidget(conversationOpen ? _mobileChat : _mobileHome);
        _tabs->setCurrentIndex(int(_state.mobileTab));
        _bottomNav->apply(
            {_state.mobileTab, _snapshot.hasUnreadMessages(), _state.language},
            [this](MobileTab tab) { updateState([tab](State &s) { s.mobileTab = tab; }); });
        const TransferStrings strings(_state.language);
        _gameEntry->apply({{IconKind::gamepad, strings.gameCenter(), _config.onGameEntry}});
        _gameEntry->setVisible(bool(_config.onGameEntry));
        _meActions->apply(
            {{IconKind::block, strings.blockedDevices(), _entry.showBlockedDevicesDialog},
             {IconKind::settings, strings.settings(), _entry.showSettingsDialog}});
    }
    _dropHint->setLanguage(_state.language);
    // The hint belongs to the wide chat workspace, so a drag over the narrow layout or over the
    // received files shows none.
    _dropHint->setVisible(_state.isDraggingFiles && _wideLayout &&
                          _state.desktopSection == DesktopSection::conversations);
    if (_dropHint->isVisible()) {
        // Set again on each rebuild that shows the hint, because no layout follows the workspace's
        // size for it.
        _dropHint->setGeometry(_chatWorkspace->rect());
        _dropHint->raise();
    }
}

void TransferDashboard::applyLists(const TransferStrings &strings)
{
    const DashboardSnapshot &s = _snapshot;
    // The local device card.
    LocalSummary::Model summary;
    // Until the identity is loaded, the starting text stands in the place of the device's name.
    summary.deviceName = s.identity ? s.identity->name : strings.starting();
    summary.platform = s.identity ? std::optional<QString>(s.identity->platform) : std::nullopt;
    summary.localEndpoint = s.localEndpoint;
    summary.statusText = s.statusText;
    if (s.localNetworkWarning)
        summary.networkWarning = strings.localNetworkWarning(*s.localNetworkWarning);
    summary.isStarted = s.isStarted;
    summary.isStarting = s.isStarting;
    if (s.identity)
        summary.avatarImagePath = s.identity->avatarImagePath;
    const QString emoji = s.identity ? s.identity->avatarEmoji : QString();
    summary.avatarEmoji = emoji.trimmed().isEmpty() ? QString::fromUtf16(u"\U0001F464") : emoji;
    summary.language = strings.language();
    LocalSummary::Callbacks summaryActions;
    summaryActions.onRefresh = [this] { run(_source->refreshNearbyDevices(), u"refresh"_s); };
    // A copy that starts with the refresh action; only this one gains the link and QR actions,
    // when the window is narrow and the matching endpoint exists.
    LocalSummary::Callbacks narrowActions = summaryActions;
    if (!_wideFrame) {
        if (s.localEndpoint) {
            narrowActions.onCopyConnectionLink = _entry.copyLocalConnectionLink;
            narrowActions.onShowQr = _entry.showLocalQr;
        }
        if (s.localWebEndpoint) {
            narrowActions.onShowWebQr = _entry.showWebQr;
            narrowActions.onShowWebDownloadQr = _entry.showWebDownloadQr;
        }
    }
    _summary->apply(summary, narrowActions);
    // This second summary is on the narrow layout's last tab, so it is left alone while the wide
    // layout is in use.
    if (!_wideLayout)
        _meSummary->apply(summary, narrowActions);

    // Devices, applied only when what they show changed.
    DeviceViewInputs devices;
    devices.wide = _wideLayout;
    devices.devices = s.devices;
    devices.trustedDevices = s.trustedDevices;
    devices.blockedDevices = s.blockedDevices;
    devices.selectedDevice = _state.selection.device;
    devices.tab = _state.registryTab;
    devices.language = strings.language();
    // Sending to several devices is offered from two devices up and only with a dialog to open:
    // one device, or no entry point, hides it.
    devices.offersSendToMultipleDevices =
        s.devices.size() >= 2 && bool(_entry.showSendToDevicesDialog);
    devices.offersLocalQr = !_wideFrame && s.localEndpoint && bool(_entry.showLocalQr);
    devices.isLocalOnlyHotspotBusy = s.isLocalOnlyHotspotBusy;
    devices.localOnlyHotspotError = s.localOnlyHotspotError;
    devices.unread = s.unreadConversationIds;
    // The empty optional makes the first pass apply. wide is one of the inputs, so a layout switch
    // counts as a change and fills the view that comes into use, which was not updated while the
    // other one was.
    if (!_deviceInputs || !devices.sameAs(*_deviceInputs)) {
        if (_wideLayout) {
            DeviceRegistryPanel::Model registry;
            registry.devices = devices.devices;
            registry.trustedDevices = devices.trustedDevices;
            registry.blockedDevices = devices.blockedDevices;
            registry.selectedDevice = devices.selectedDevice;
            registry.tab = devices.tab;
            registry.language = devices.language;
            registry.offersSendToMultipleDevices = devices.offersSendToMultipleDevices;
            registry.isLocalOnlyHotspotBusy = devices.isLocalOnlyHotspotBusy;
            registry.localOnlyHotspotError = devices.localOnlyHotspotError;
            _registry->apply(registry);
        } else {
            OnlineDeviceList::Model online;
            online.devices = devices.devices;
            online.selectedDevice = devices.selectedDevice;
            online.language = devices.language;
            online.title = strings.nearbyDevices();
            online.offersLocalQr = devices.offersLocalQr;
            online.offersSendToMultipleDevices = devices.offersSendToMultipleDevices;
            online.isLocalOnlyHotspotBusy = devices.isLocalOnlyHotspotBusy;
            online.localOnlyHotspotError = devices.localOnlyHotspotError;
            _onlineList->apply(online);
        }
        // Moved last, because the models above are filled from it.
        _deviceInputs = std::move(devices);
    }

    // Groups.
    GroupList::Model groups;
    groups.groups = s.groups;
    groups.selectedGroupId =
        _state.selection.group ? std::optional<QString>(_state.selection.group->id) : std::nullopt;
    for (const GroupConversation &group : s.groups) {
        if (s.hasUnreadMessagesFor(group.id))
            groups.unreadGroupIds.insert(group.id);
    }
    groups.language = strings.language();
    GroupList::Callbacks groupActions;
    groupActions.onSelectGroup = [this](const GroupConversation &group) { selectGroup(group); };
    // A group needs other devices to choose from, so its action is offered only when the snapshot
    // lists at least one. The face-to-face way needs the local endpoint instead.
    if (!s.devices.isEmpty())
        groupActions.onCreateGroup = _entry.showCreateGroupDialog;
    if (s.localEndpoint)
        groupActions.onFaceToFaceGroup = _entry.showFaceToFaceGroupDialog;
    _groupList->apply(groups, groupActions);
}

void TransferDashboard::applyConversation(const TransferStrings &strings)
{
    const DashboardSnapshot &s = _snapshot;
    const ConversationSelection &selection = _state.selection;

    // The visible lists, recomputed only when their inputs changed.
    const bool messagesChanged = !_derivedValid || !sameList(s.messages, _messagesSeen) ||
                                 !sameSelection(selection, _selectionSeen);
    if (messagesChanged)
        _visibleMessages = visibleMessages(s.messages, selection);
    // The selection counts as an input here too: opening another conversation changes the visible
    // transfers even when the application's list stays the same.
    const bool transfersChanged = !_derivedValid || !sameList(s.transfers, _transfersSeen) ||
                                  !sameSelection(selection, _selectionSeen);
    if (transfersChanged) {
        _visibleTransfers = visibleTransfers(s.transfers, selection);
        // Built from the visible transfers just computed together with the full list, so it has to
        // follow the line above.
        _timelineTransfers = visibleTransfersWithBatchContext(s.transfers, _visibleTransfers);
        _receivedTransfers = receivedFileTransfers(s.transfers);
    }
    // Remembered only after both flags are computed, since both read _selectionSeen. The copies
    // share their data with the snapshot, which lets sameList succeed on the pointer next time.
    _messagesSeen = s.messages;
    _transfersSeen = s.transfers;
    _selectionSeen = selection;
    _derivedValid = true;
    if (transfersChanged)
        _diagnostics.follow(_source.get(), _visibleTransfers);

    // Headers.
    const bool blocked = selection.device && s.blockedDeviceIds.contains(selection.device->id);
    ConversationHeader::Callbacks header;
    // Calls and blocking apply to a single device; with a group or nothing open, these callbacks
    // stay empty.
    if (selection.device) {
        if (_entry.startLanCall) {
            header.onVoiceCall = [this] { _entry.startLanCall(LanCallKind::audio); };
            header.onVideoCall = [this] { _entry.startLanCall(LanCallKind::video); };
        }
        header.onToggleBlock = _entry.toggleDeviceBlock;
    }
    header.onShowFileHistory = _entry.showFileHistoryDialog;
    header.onClearHistory = _entry.confirmClearChatHistory;
    if (selection.group)
        header.onShowGroupMembers = _entry.showGroupMembersDialog;
    // A selected device counts as offline when its id is missing from the snapshot's device list.
    // A group, or no selection, is not offline.
    const bool offline =
        selection.device &&
        std::none_of(s.devices.cbegin(), s.devices.cend(),
                     [&](const RemoteDevice &device) { return device.id == selection.device->id; });
    const ConversationHeader::Model headerModel{selection, strings.language(),
                                                _visibleTransfers.size(), blocked, offline};
    if (_wideLayout) {
        _header->apply(headerModel, header);
    } else {
        header.onBack = [this] { closeConversation(); };
        _mobileHeader->apply(headerModel, header);
    }

    // The timeline applies only what changed.
    if (!_listsApplied || transfersChanged || _appliedListLanguage != strings.language() ||
        messagesChanged) {
        // Reached on the first rebuild, since _listsApplied is still false then, and later when
        // the messages, transfers, selection or language changed.
        ChatMessageList::Model timeline;
        timeline.messages = _visibleMessages;
        // The timeline gets the list extended with batch context, while the header above counts
        // just the visible transfers.
        timeline.transfers = _timelineTransfers;
        timeline.language = strings.language();
        // Nothing open, nothing shown: no conversation's records stand under
        // "Choose a recipient".
        timeline.conversationOpen = !selection.isEmpty();
        timeline.offlinePeerDiagnostics = _diagnostics.current();
        _messageList->apply(timeline);
    }

    // The composer column.
    ChatComposer::Model composer;
    composer.selectedDevice = selection.device;
    composer.targetName = selection.title();
    composer.messageKind = _state.messageKind;
    composer.language = strings.language();
    composer.isSendingMessage = _state.isSendingMessage;
    composer.isSendingFiles = _state.isSendingFiles;
    composer.isRecordingVoice = _state.isRecordingVoice;
    // Failures are told in words, whatever the other device replied.
    if (_state.messageError)
        composer.messageError = strings.failureText(*_state.messageError);
    if (_state.fileError)
        composer.fileError = strings.failureText(*_state.fileError);
    composer.nextFileTransferFastLan = _state.nextFileTransferFastLan;
    ChatComposer::Callbacks actions;
    actions.onKindChanged = [this](MessageKind kind) {
        updateState([kind](State &state) {
            // Leaving audio drops the voice error. The file error goes too when it holds the same
            // text, as it then reports the same failure; a different file error stays.
            if (kind != MessageKind::audio && state.voiceError) {
                if (state.fileError == state.voiceError)
                    state.fileError.reset();
                state.voiceError.reset();
            }
            state.messageKind = kind;
        });
    };
    actions.onSendMessage = _entry.sendMessage;
    actions.onSendFile = _entry.sendFile;
    actions.onSendFolder = _entry.sendFolder;
    actions.onSendImage = _entry.sendImage;
    actions.onTakePhoto = _entry.takePhoto;
    actions.onSendVideo = _entry.sendVideo;
    actions.onSendScreenshot = _entry.sendScreenshot;
    actions.onToggleNextFileTransferFastLan = _entry.toggleNextFileTransferFastLan;
    actions.onSendSticker = _entry.sendSticker;
    // Offered only for a group and with a configured hook. spawn is used and not run, because
    // startGroupGame stores a failed start as the conversation's message error itself.
    if (selection.group && _config.onStartGroupGame)
        actions.onStartGame = [this] { spawn(startGroupGame(), u"group game"_s); };
    actions.onStartVoiceRecording = _entry.startVoiceRecording;
    actions.onStopVoiceRecordingAndSend = _entry.stopVoiceRecordingAndSend;
    actions.onCancelVoiceRecording = _entry.cancelVoiceRecording;
    actions.onPasteImage = _entry.pasteImageFromClipboard;
    _composer->setCallbacks(actions);
    _composer->apply(composer);

    _banner->setVisible(!_state.pendingLaunchFiles.isEmpty());
    if (!_state.pendingLaunchFiles.isEmpty()) {
        PendingLaunchFilesBanner::Model banner;
        banner.files = _state.pendingLaunchFiles;
        banner.language = strings.language();
        banner.hasRecipient = !selection.isEmpty();
        // The three ways differ in what they need: sending needs an open conversation, sending to
        // several devices needs two of them, and a share link needs neither. A running file send
        // turns all three off.
        banner.canSend = !selection.isEmpty() && !_state.isSendingFiles;
        banner.canSendToMultipleDevices = s.devices.size() >= 2 && !_state.isSendingFiles;
        banner.canCreateShareLink = !_state.isSendingFiles;
        PendingLaunchFilesBanner::Callbacks bannerActions;
        bannerActions.onClear = _entry.clearPendingLaunchFiles;
        // The banner passes true because the user asked for the options; the automatic prompts for
        // launch files pass false.
        if (_entry.queueLaunchFilesActionPrompt)
            bannerActions.onShowOptions = [this] { _entry.queueLaunchFilesActionPrompt(true); };
        bannerActions.onSend = _entry.sendPendingLaunchFiles;
        bannerActions.onSendToMultipleDevices = _entry.sendPendingLaunchFilesToMultipleDevices;
        bannerActions.onCreateShareLink = _entry.createPendingLaunchShareLink;
        _banner->apply(banner, bannerActions);
    }
}

void TransferDashboard::applyPanels(const TransferStrings &strings)
{
    // The narrow files tab answers offers in its transfers panel; the wide
    // layout has none, so its received files answer them.
    _receivedPanel->apply({_receivedTransfers, strings.language(), _wideLayout, _wideLayout});
    if (!_wideLayout) {
        TransfersPanel::Model panel;
        // The whole list and not the selected conversation's, because the files tab covers all
        // transfers.
        panel.transfers = _snapshot.transfers;
        panel.language = strings.language();
        panel.offlinePeerDiagnostics = _diagnostics.current();
        _transfersPanel->apply(panel);
    }
    // Set at the end of the pass: applyConversation has already compared against the old values
    // and will use these in the next rebuild.
    _listsApplied = true;
    _appliedListLanguage = strings.language();
}

// --- Dropping files ------------------------------------------------------------

void TransferDashboard::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without existing local files, such as plain text or a web link, is refused on entry.
    // Qt then sends this widget no move events for it, so dragMoveEvent can accept without looking
    // again.
    if (droppedItems(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    updateState([](State &s) { s.isDraggingFiles = true; });
}

void TransferDashboard::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void TransferDashboard::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
    updateState([](State &s) { s.isDraggingFiles = false; });
}

void TransferDashboard::dropEvent(QDropEvent *event)
{
    // Read first, while the event and its data are certainly still there; the entry point below
    // gets the copied paths.
    const QList<DroppedItem> items = droppedItems(event->mimeData());
    event->acceptProposedAction();
    // A drop is not followed by a leave event, so the hint has to be taken down here, even when
    // nothing usable was dropped.
    updateState([](State &s) { s.isDraggingFiles = false; });
    if (!items.isEmpty() && _entry.sendDroppedFiles)
        _entry.sendDroppedFiles(items);
}

} // namespace vantrel
