// The conversation timeline: messages, single transfers and batch summaries of
// one device or group in one scrolling list, newest at the bottom. It holds no
// conversation state: the dashboard applies the records and the language, and
// every action goes out through a callback. Rows are painted from scenes, so a
// timeline of ten thousand messages scrolls smoothly and a new message adds one
// row instead of rebuilding the list.
#pragma once

#include "domain/gamehub/game_launch_invite.h"
#include "presentation/widgets/advanced_receive_dialog.h"
#include "presentation/widgets/chat_timeline_model.h"
#include "presentation/widgets/local_file_actions.h"
#include "presentation/widgets/media_playback.h"
#include "presentation/widgets/timeline_bubbles.h"

#include <QPointer>
#include <QWidget>
#include <map>

class QMenu;
class QStackedLayout;

namespace vantrel {

class ChatTimelineDelegate;
class ImageThumbnails;
class SceneListView;

class ChatMessageList : public QWidget
{
    Q_OBJECT

public:
    struct Model
    {
        QList<IncomingMessage> messages;
        QList<FileTransferTask> transfers;
        TransferLanguage language = TransferLanguage::english;
        // Without an open conversation the list is empty and says to choose one.
        bool conversationOpen = true;
        // Given only while a visible transfer is a failed nearby-link send.
        std::optional<OfflinePeerDiagnosticsFuture> offlinePeerDiagnostics;
    };

    struct Callbacks
    {
        std::function<void(const QString &messageId, const QString &note)> onUpdateImageNote;
        std::function<QCoro::Task<void>(QString messageId)> onDeleteMessage;
        std::function<QCoro::Task<void>(QString taskId)> onDeleteTransfer;
        // Asked by the image viewer; without it the viewer cannot annotate.
        std::function<QCoro::Task<void>(IncomingMessage message)> onAnnotateImage;
        AcceptTransfer onAcceptTransfer;
        std::function<void(const QString &taskId)> onRejectTransfer;
        std::function<QCoro::Task<void>(QString taskId)> onRetryTransfer;
        std::function<void(const QString &batchId)> onAcceptBatch;
        std::function<void(const QString &batchId)> onRejectBatch;
        std::function<void(const QString &batchId)> onPauseBatch;
        std::function<void(const QString &batchId)> onResumeBatch;
        std::function<void(const QString &batchId)> onCancelBatch;
        std::function<void(const QString &batchId)> onRetryFailedBatch;
        PanelAction onRefreshDevices;
        PanelAction onOpenLocationSettings;
        PanelAction onProbeOfflinePeer;
        // Without it an invitation's button is disabled.
        std::function<void(const GameLaunchInvite &invite)> onJoinGameInvite;
    };

    explicit ChatMessageList(QWidget *parent = nullptr,
                             std::shared_ptr<LocalFileActions> fileActions = nullptr,
                             MediaPlaybackFactory players = createQtMediaPlayback);
    ~ChatMessageList() override;

    void setCallbacks(Callbacks callbacks);
    void apply(const Model &model);

    SceneListView *listView() const { return _list; }
    const ChatTimelineModel *timelineModel() const { return _model; }
    QWidget *emptyState() const { return _empty; }
    // The scene a row is painted from at the list's width.
    std::shared_ptr<const Scene> sceneOf(int row) const;
    // Presses a row's button as a click would.
    void triggerAction(int row, int action);
    // Moves a row's media slider to a fraction of its length.
    void seek(int row, qreal fraction);
    // Opens a row's menu at a point; null for a row without one.
    QMenu *openMenu(int row, const QPoint &globalPosition);
    MediaPlayback *playerOf(const QString &messageId) const;

    // At most this many players stay alive; the least recently seen go first.
    static constexpr std::size_t kPlayerCapacity = 12;

private:
    struct PlayerSlot
    {
        std::unique_ptr<MediaPlayback> player;
        quint64 seen = 0;
    };

    const TimelineEnvironment &environment() const { return _environment; }
    void maybeShowOlder();
    void showOlder();
    void beforePaint(const ChatTimelineRow &row);
    void ensurePlayer(const IncomingMessage &message);
    void releasePlayers();
    void refreshRow(const QString &key);
    void onAction(int row, int action);
    void onMessageAction(const IncomingMessage &message, int row, int action);
    void onTransferAction(const FileTransferTask &task, int action);
    void onBatchAction(const FileTransferBatchSummary &summary, int action);
    void addRowAction(QMenu *menu, const QString &key, IconKind icon, const QString &label,
                      std::function<void(const ChatTimelineItem &, int)> act);
    QMenu *messageMenu(const IncomingMessage &message, int row);
    QMenu *transferMenu(const FileTransferTask &task);
    void showImage(const IncomingMessage &message, int row);
    void editImageNote(const IncomingMessage &message);
    void copyMessage(const IncomingMessage &message);
    QCoro::Task<void> openLink(IncomingMessage message);
    QCoro::Task<void> followDiagnostics(OfflinePeerDiagnosticsFuture future, quint64 generation);
    // Runs an action's future; a failure is shown while the list is shown.
    void run(QCoro::Task<void> task, const QString &what);
    TransferStrings strings() const { return _environment.strings; }

    std::shared_ptr<LocalFileActions> _fileActions;
    MediaPlaybackFactory _playerFactory;
    Callbacks _callbacks;
    TimelineEnvironment _environment;
    ChatTimelineModel *_model;
    SceneListView *_list;
    ChatTimelineDelegate *_delegate;
    ImageThumbnails *_thumbnails;
    QWidget *_empty;
    QStackedLayout *_stack;
    QPointer<QMenu> _menu;
    std::map<QString, PlayerSlot> _players;
    QMultiHash<QString, QString> _rowsOfPicture;
    quint64 _seenClock = 0;
    quint64 _diagnosticsGeneration = 0;
    bool _followNewest = true;
    bool _showingOlder = false;
    bool _applied = false;
};

} // namespace vantrel
