// The main screen: the local device, the devices and groups, the open
// conversation with its composer, the transfers and the received files. Wide
// windows (820 logical pixels and up) show a rail, a 336-pixel sidebar and one
// workspace side by side; narrow ones show one screen at a time with tabs.
//
// The dashboard holds all interface state of the chat screen (selection,
// composer flags, errors, section and tab, pending launch files, language)
// and no network state: it reads its source on every change and applies each
// view's model in place, so a change costs what it changed. Operations that
// other parts of the screen build (composer actions, dialogs, links, calls)
// are entry points: a control whose entry point is absent is left out.
#pragma once

#include "domain/calls/lan_call_signal.h"
#include "domain/gamehub/game_launch_invite.h"
#include "presentation/dashboard/dashboard_rules.h"
#include "presentation/dashboard/dashboard_source.h"
#include "presentation/dashboard/mobile_bottom_navigation.h"
#include "presentation/dashboard/workspace_rail.h"
#include "presentation/widgets/local_file_actions.h"
#include "presentation/widgets/media_playback.h"
#include "presentation/widgets/registry_segmented_control.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class ChatComposer;
class ChatMessageList;
class ConversationHeader;
class DashboardActionCard;
class DashboardTitleBar;
class DeviceRegistryPanel;
class DropHintOverlay;
class GroupList;
class LocalSummary;
class OnlineDeviceList;
class PendingLaunchFilesBanner;
class ReceivedFilesPanel;
class SidebarHeader;
class TransfersPanel;

// One item dropped on the window: a file, or a folder whose contents the
// receiver of the drop lists.
struct DroppedItem
{
    QString path;
    bool isFolder = false;
    bool operator==(const DroppedItem &) const = default;
};

class TransferDashboard : public QWidget
{
    Q_OBJECT

public:
    // A new list object each time the shell's list changes (compared by identity).
    using LaunchFiles = std::shared_ptr<const QStringList>;

    struct Config
    {
        std::optional<QString> appVersion;
        LaunchFiles launchFiles;
        QString launchText;
        QString launchConnectionPayload;
        std::function<void()> onGameEntry;
        std::function<QCoro::Task<void>(GroupConversation group)> onStartGroupGame;
        std::function<void(const GameLaunchInvite &invite)> onJoinGameInvite;
        std::function<void(const QStringList &paths)> onLaunchFilesConsumed;
    };

    // What one conversation's sends left: a message on its way and the
    // failures its sends ended with. Each conversation keeps its own; the
    // state holds the open one's.
    struct ConversationSends
    {
        bool isSendingMessage = false;
        std::optional<QString> messageError;
        std::optional<QString> fileError;
        // The file error a voice message left: it goes when the composer
        // leaves the voice kind, unless another action has replaced it.
        std::optional<QString> voiceError;
        bool operator==(const ConversationSends &) const = default;
    };

    // The interface state of the chat screen.
    struct State
    {
        ConversationSelection selection;
        MessageKind messageKind = MessageKind::text;
        // The open conversation's sends (ConversationSends).
        bool isSendingMessage = false;
        // A file action runs (whichever conversation it serves).
        bool isSendingFiles = false;
        bool isRecordingVoice = false;
        bool isConnectingManually = false;
        bool isDraggingFiles = false;
        bool isCallWindowMinimized = false;
        bool nextFileTransferFastLan = false;
        TransferLanguage language = TransferLanguage::english;
        MobileTab mobileTab = MobileTab::conversations;
        DesktopSection desktopSection = DesktopSection::conversations;
        DeviceRegistryTab registryTab = DeviceRegistryTab::online;
        std::optional<QDateTime> voiceRecordingStartedAt;
        std::optional<QString> voiceRecordingPath;
        std::optional<QString> minimizedCallId;
        // Failures are kept as the system reported them (or in the
        // catalogue's words) and told in the language in force when shown.
        std::optional<QString> messageError;
        std::optional<QString> fileError;
        std::optional<QString> voiceError;
        std::optional<QString> manualConnectionError;
        QString lastLaunchConnectionPayload;
        QString lastLaunchFilesSignature;
        bool isLaunchFilesDialogOpen = false;
        // Sendable and unique by identity path.
        QStringList pendingLaunchFiles;
    };

    // Operations built with the composer actions, launch inputs, links,
    // dialogs and calls; each absent one leaves its control out.
    struct EntryPoints
    {
        // Composer.
        std::function<void()> sendMessage;
        std::function<void()> sendFile;
        std::function<void()> sendFolder;
        std::function<void()> sendImage;
        std::function<void()> takePhoto;
        std::function<void()> sendVideo;
        std::function<void(QString sticker)> sendSticker;
        std::function<void()> sendScreenshot;
        std::function<void()> toggleNextFileTransferFastLan;
        std::function<void()> startVoiceRecording;
        std::function<void()> stopVoiceRecordingAndSend;
        std::function<void()> cancelVoiceRecording;
        std::function<QCoro::Task<bool>()> pasteImageFromClipboard;
        std::function<void(QList<DroppedItem> items)> sendDroppedFiles;
        std::function<QCoro::Task<void>(IncomingMessage message)> annotateMessageImage;
        // Receive-PIN retries.
        std::function<QCoro::Task<void>(QString taskId)> retryTransferWithReceivePin;
        std::function<void(QString batchId)> retryFailedTransfersInBatchWithReceivePin;
        // Launch inputs.
        std::function<void(QString text)> applyLaunchText;
        std::function<void(QString payload)> queueLaunchConnectionPayload;
        std::function<void(bool force)> queueLaunchFilesActionPrompt;
        std::function<void()> sendPendingLaunchFiles;
        std::function<void()> sendPendingLaunchFilesToMultipleDevices;
        std::function<void()> createPendingLaunchShareLink;
        std::function<void()> clearPendingLaunchFiles;
        // Links and connections.
        std::function<void()> copyLocalConnectionLink;
        std::function<void()> showLocalQr;
        std::function<void()> showWebQr;
        std::function<void()> showWebDownloadQr;
        std::function<void()> showManualConnectionDialog;
        // Dialogs.
        std::function<void()> showSettingsDialog;
        std::function<void()> showBlockedDevicesDialog;
        std::function<void()> showFileHistoryDialog;
        std::function<void()> confirmClearChatHistory;
        std::function<void()> showGroupMembersDialog;
        std::function<void()> showCreateGroupDialog;
        std::function<void()> showFaceToFaceGroupDialog;
        std::function<void()> showSendToDevicesDialog;
        std::function<void()> toggleDeviceBlock;
        std::function<void()> openLocationSettings;
        std::function<void()> showOfflinePeerProbe;
        // Calls.
        std::function<void(LanCallKind kind)> startLanCall;
    };

    // The application's dashboard over its controller.
    TransferDashboard(TransferAppController *controller, Config config, QWidget *parent = nullptr);
    TransferDashboard(std::shared_ptr<DashboardSource> source, Config config,
                      QWidget *parent = nullptr,
                      std::shared_ptr<LocalFileActions> fileActions = nullptr,
                      MediaPlaybackFactory players = createQtMediaPlayback);
    ~TransferDashboard() override;

    void setEntryPoints(EntryPoints entryPoints);
    // The shell's new configuration: new launch files, text or payload are taken over.
    void updateConfig(Config config);
    // The manual connection card of the narrow chats tab (built with the links).
    void setManualConnectionPanel(QWidget *panel);
    // The call layer (built with the call windows): it covers the layout below
    // the title bar and decides itself where it takes pointer input.
    void setCallLayer(QWidget *layer);
    QWidget *callLayer() const { return _callLayer; }
    // Keeps a band `height` high free above the narrow bottom navigation, for
    // what the home floats there; 0 gives it back to the tabs.
    void setFootBand(int height);

    const State &state() const { return _state; }
    const Config &config() const { return _config; }
    const EntryPoints &entryPoints() const { return _entry; }
    // Changes the state and shows the result.
    void updateState(const std::function<void(State &state)> &change);
    const DashboardSnapshot &snapshot() const { return _snapshot; }
    DashboardSource *source() const { return _source.get(); }

    void selectDevice(const RemoteDevice &device);
    void selectGroup(const GroupConversation &group);
    // A text sent to `conversation` leaves that conversation's draft, whether
    // or not it is the one open now.
    void clearDraft(const ConversationSelection &conversation);
    // A send's outcome belongs to the conversation it went to: changes what
    // `conversation`'s sends left, shown at once when it is open, else when
    // it is opened again.
    void updateSendsOf(const ConversationSelection &conversation,
                       const std::function<void(ConversationSends &sends)> &change);
    // The narrow back action: nothing open, both errors cleared.
    void closeConversation();
    // Starts a game in the open group through the shell.
    QCoro::Task<void> startGroupGame();

    bool isWideFrame() const { return _wideFrame; }
    bool isWideLayout() const { return _wideLayout; }

    // Views, for tests and tools.
    DashboardTitleBar *titleBar() const { return _titleBar; }
    WorkspaceRail *rail() const { return _rail; }
    QWidget *sidebar() const { return _sidebar; }
    ConversationHeader *conversationHeader() const { return _header; }
    ConversationHeader *mobileChatHeader() const { return _mobileHeader; }
    LocalSummary *localSummary() const { return _summary; }
    DeviceRegistryPanel *registryPanel() const { return _registry; }
    OnlineDeviceList *onlineDeviceList() const { return _onlineList; }
    GroupList *groupList() const { return _groupList; }
    ChatComposer *composer() const { return _composer; }
    ChatMessageList *messageList() const { return _messageList; }
    TransfersPanel *transfersPanel() const { return _transfersPanel; }
    ReceivedFilesPanel *receivedFilesPanel() const { return _receivedPanel; }
    PendingLaunchFilesBanner *pendingLaunchFilesBanner() const { return _banner; }
    MobileBottomNavigation *bottomNavigation() const { return _bottomNav; }
    QWidget *dropHint() const;
    // What the workspace or the narrow layout shows now.
    QWidget *currentWorkspace() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildViews();
    void takeInitialLaunchInputs();
    void rebuild();
    void arrangeLayout();
    void applyFrame();
    void applyLists(const TransferStrings &strings);
    void applyConversation(const TransferStrings &strings);
    void applyPanels(const TransferStrings &strings);
    void clearActiveConversationUnread();
    void keepDraftWithConversation();
    void keepSendsWithConversation();
    void syncLanguageFromSettings(const QString &code);
    TransferLanguage initialLanguage(const QString &settingsCode) const;
    // Runs a source operation without waiting; failures show as a snack bar.
    void run(QCoro::Task<void> task, const QString &what);

    std::shared_ptr<DashboardSource> _source;
    std::shared_ptr<LocalFileActions> _fileActions;
    MediaPlaybackFactory _players;
    Config _config;
    EntryPoints _entry;
    State _state;
    DashboardSnapshot _snapshot;
    bool _wideFrame = true;
    bool _wideLayout = true;
    bool _arranged = false;
    bool _arrangedWide = false;
    bool _unreadMarkQueued = false;
    // The notice that someone guesses the receive PIN was shown.
    bool _toldPinGuessed = false;
    // The language the application's fonts were last set for.
    std::optional<TransferLanguage> _fontLanguage;
    // The launch inputs went to their handlers (after the handlers were set).
    bool _launchInputsTaken = false;

    // What the device view was last given; the same again changes nothing.
    struct DeviceViewInputs
    {
        bool wide = false;
        QList<RemoteDevice> devices;
        QList<TrustedDevice> trustedDevices;
        QList<RemoteDevice> blockedDevices;
        std::optional<RemoteDevice> selectedDevice;
        DeviceRegistryTab tab = DeviceRegistryTab::online;
        TransferLanguage language = TransferLanguage::english;
        bool offersSendToMultipleDevices = false;
        bool offersLocalQr = false;
        bool isLocalOnlyHotspotBusy = false;
        std::optional<QString> localOnlyHotspotError;
        QSet<QString> unread;
        bool sameAs(const DeviceViewInputs &other) const;
    };
    std::optional<DeviceViewInputs> _deviceInputs;

    // Derived lists, kept while their inputs are the same lists.
    QList<IncomingMessage> _messagesSeen;
    QList<FileTransferTask> _transfersSeen;
    ConversationSelection _selectionSeen;
    QList<IncomingMessage> _visibleMessages;
    QList<FileTransferTask> _visibleTransfers;
    QList<FileTransferTask> _timelineTransfers;
    QList<FileTransferTask> _receivedTransfers;
    bool _derivedValid = false;
    // A draft belongs to its conversation: the composer holds the open one's,
    // the others wait here by conversation key.
    QHash<QString, QString> _drafts;
    QString _draftOwner;
    // The same for what the sends of the other conversations left.
    QHash<QString, ConversationSends> _keptSends;
    QString _sendsOwner;
    OfflinePeerDiagnosticsRequest _diagnostics;
    TransferLanguage _appliedListLanguage = TransferLanguage::english;
    bool _listsApplied = false;

    // Frame.
    QVBoxLayout *_outer = nullptr;
    DashboardTitleBar *_titleBar = nullptr;
    QStackedWidget *_bodies = nullptr;
    // Wide.
    QWidget *_wideBody = nullptr;
    WorkspaceRail *_rail = nullptr;
    QWidget *_sidebar = nullptr;
    QVBoxLayout *_sidebarColumn = nullptr;
    SidebarHeader *_sidebarHeader = nullptr;
    QStackedWidget *_workspaces = nullptr;
    QWidget *_chatWorkspace = nullptr;
    QVBoxLayout *_chatColumn = nullptr;
    DropHintOverlay *_dropHint = nullptr;
    QWidget *_receivedWorkspace = nullptr;
    QVBoxLayout *_receivedColumn = nullptr;
    ConversationHeader *_header = nullptr;
    DeviceRegistryPanel *_registry = nullptr;
    // Narrow.
    QStackedWidget *_narrowBody = nullptr;
    QWidget *_mobileHome = nullptr;
    QStackedWidget *_tabs = nullptr;
    QVBoxLayout *_chatsColumn = nullptr;
    QVBoxLayout *_filesColumn = nullptr;
    QWidget *_mobileChat = nullptr;
    QVBoxLayout *_mobileChatColumn = nullptr;
    ConversationHeader *_mobileHeader = nullptr;
    OnlineDeviceList *_onlineList = nullptr;
    DashboardActionCard *_gameEntry = nullptr;
    LocalSummary *_meSummary = nullptr;
    DashboardActionCard *_meActions = nullptr;
    MobileBottomNavigation *_bottomNav = nullptr;
    QWidget *_footBand = nullptr;
    QWidget *_manualPanel = nullptr;
    QPointer<QWidget> _callLayer;
    // Shared between the layouts.
    LocalSummary *_summary = nullptr;
    GroupList *_groupList = nullptr;
    ChatMessageList *_messageList = nullptr;
    QWidget *_composerColumn = nullptr;
    PendingLaunchFilesBanner *_banner = nullptr;
    ChatComposer *_composer = nullptr;
    TransfersPanel *_transfersPanel = nullptr;
    ReceivedFilesPanel *_receivedPanel = nullptr;
};

} // namespace vantrel
