/*
 * Shows one conversation's messages, file transfers and transfer batches as drawn rows, or a
 * placeholder when there are none. apply() composes timeline items from the dashboard's data and
 * hands them to the timeline model; the delegate draws them using the shared _environment, which
 * looks up pictures and players in this widget. Clicks come back as a row and an action number,
 * and onAction() passes them by record kind to a handler that calls a callback or starts a
 * coroutine. Work that finishes later finds its row again by key, "m:" or "t:" plus the record id,
 * because row numbers shift as the timeline changes.
 */
#include "presentation/widgets/chat_message_list.h"

#include "platform/async.h"
#include "presentation/kit/dialogs.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/scene_list_view.h"
#include "presentation/kit/snack_bar.h"
#include "presentation/widgets/chat_timeline_delegate.h"
#include "presentation/widgets/image_note_dialog.h"
#include "presentation/widgets/image_thumbnails.h"
#include "presentation/widgets/image_viewer_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// The kinds that get a player when their row is painted.
bool isMediaMessage(const IncomingMessage &message)
{
    return message.kind == MessageKind::audio || message.kind == MessageKind::video;
}

// The kinds whose content is a local file path, so the menu can offer to save the file, open it
// elsewhere or show its folder.
bool isFileMessage(const IncomingMessage &message)
{
    return message.kind == MessageKind::image || isMediaMessage(message);
}

// The text label stays empty here. apply() finds it by its object name and fills it, so that name
// must stay the same in both places.
QWidget *makeEmptyState(QWidget *parent)
{
    auto *empty = new QWidget(parent);
    empty->setObjectName(u"emptyMessagesState"_s);
    auto *outer = new QVBoxLayout(empty);
    outer->setContentsMargins(kTimelineMargin, kTimelineMargin, kTimelineMargin, kTimelineMargin);
    auto *box = new QWidget(empty);
    box->setObjectName(u"emptyMessagesBox"_s);
    // Lets a plain QWidget draw the background and border of its style sheet. The id selector in
    // the sheet keeps both off the labels inside the box.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(u"#emptyMessagesBox { background: rgba(0, 38, 74, 8);"
                       " border: 1px solid rgba(0, 38, 74, 28); border-radius: 8px; }"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(Theme::spaceS);
    auto *icon = new QLabel(box);
    icon->setObjectName(u"emptyMessagesIcon"_s);
    icon->setPixmap(makeIcon(IconKind::chatUnread, Theme::brandTint(0.55), 40).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(box);
    text->setObjectName(u"emptyMessagesText"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(Theme::font(TextStyle::body, QFont::Medium));
    text->setStyleSheet(u"color: %1;"_s.arg(Theme::mutedText().name()));
    layout->addWidget(icon);
    layout->addWidget(text);
    outer->addWidget(box);
    return empty;
}

} // namespace

// Without file actions from the caller the platform's own are used. The environment's two lookups
// are set before the delegate is built, and the delegate gets the environment through a function,
// so later changes by apply() reach it without new wiring.
ChatMessageList::ChatMessageList(QWidget *parent, std::shared_ptr<LocalFileActions> fileActions,
                                 MediaPlaybackFactory players)
    : QWidget(parent),
      _fileActions(fileActions ? std::move(fileActions) : LocalFileActions::platform()),
      _playerFactory(std::move(players)), _model(new ChatTimelineModel(this)),
      _list(new SceneListView(this)), _thumbnails(new ImageThumbnails(this)),
      _empty(makeEmptyState(this)), _stack(new QStackedLayout)
{
    setObjectName(u"chatMessageList"_s);
    // Only looks for a picture; beforePaint() is what requests one. Both use the same pixel ratio
    // and the cover fit, and must keep doing so for the lookup to match the request.
    _environment.picture = [this](const QString &path, QSize size) {
        return _thumbnails->peek(path, size, devicePixelRatioF(), ImageThumbnails::Fit::cover);
    };
    _environment.player = [this](const IncomingMessage &message) -> MediaPlayback * {
        return playerOf(message.id);
    };
    _delegate = new ChatTimelineDelegate(
        _list, _model, [this]() -> const TimelineEnvironment & { return environment(); },
        [this](const ChatTimelineRow &row) { beforePaint(row); });
    _list->setObjectName(u"chatTimeline"_s);
    _list->setModel(_model);
    _list->setSceneDelegate(_delegate);
    _list->setStartAtLastRow(true);
    _list->setStyleSheet(u"QListView { background: %1; }"_s.arg(Theme::background().name()));
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_stack);

    connect(_list, &SceneListView::actionTriggered, this,
            [this](const QModelIndex &index, int action) { onAction(index.row(), action); });
    connect(_list, &SceneListView::sliderMoved, this,
            [this](const QModelIndex &index, int, qreal fraction) { seek(index.row(), fraction); });
    connect(_list, &SceneListView::menuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { openMenu(index.row(), at); });
    // Several messages can show the same file, so one path may lead to several row keys, and each
    // of those rows is refreshed.
    connect(_thumbnails, &ImageThumbnails::loaded, this, [this](const QString &path) {
        for (const QString &key : _rowsOfPicture.values(path))
            refreshRow(key);
    });
    // Keep the newest row in view while the user has not scrolled away from
    // it, and bring older rows in as the reader nears the top.
    QScrollBar *bar = _list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        // Four pixels of slack count as the end: with a maximum of 1000, the value 996 still
        // follows the newest row and 995 does not.
        _followNewest = value >= bar->maximum() - 4;
        maybeShowOlder();
    });
    // When a row is added or grows, the range changes before the reader moves. If the maximum goes
    // from 1000 to 1080 while following, the bar is moved to 1080; otherwise the position is left
    // alone.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (_followNewest)
            bar->setValue(maximum);
        maybeShowOlder();
    });
    // Gives the strings, the clock and the placeholder a first value, so the widget can be shown
    // before the dashboard's first update.
    apply(Model{});
}

ChatMessageList::~ChatMessageList()
{
    // Players first: their signals reach rows of the model.
    _players.clear();
}

// Whether a join callback exists affects how invitations are drawn, so the rows are redone only
// when that changes. The other callbacks are looked up when an action runs and need no redraw.
void ChatMessageList::setCallbacks(Callbacks callbacks)
{
    const bool couldJoin = bool(_callbacks.onJoinGameInvite);
    _callbacks = std::move(callbacks);
    _environment.canJoinGameInvites = bool(_callbacks.onJoinGameInvite);
    if (couldJoin != _environment.canJoinGameInvites) {
        _delegate->clear();
        _model->touchAll();
    }
}

// The order matters: the environment is brought up to date first, because composing and drawing
// read it, then the items are set, and only then are rows touched or players released, since both
// look up keys in the new items.
void ChatMessageList::apply(const Model &model)
{
    // _applied is false only until the first call ends, which makes that call count as a language
    // change and build everything once.
    const bool languageChanged = !_applied || model.language != _environment.strings.language();
    _environment.strings = TransferStrings(model.language);
    // Kept to find the invitations that expired between two updates. One that ends at 12:00 is
    // refreshed by an update at 12:01 if the previous one was at 11:59, and not again at 12:02.
    const QDateTime previousNow = _environment.now;
    _environment.now = QDateTime::currentDateTime();
    if (languageChanged)
        _delegate->clear();

    // Both branches raise the generation, so a wait started by an earlier call sees a number that
    // is no longer current and drops its result. With a new future the old diagnostics stay
    // visible until the new ones arrive; without one they are cleared at once.
    if (model.offlinePeerDiagnostics) {
        spawn(followDiagnostics(*model.offlinePeerDiagnostics, ++_diagnosticsGeneration),
              u"offline peer diagnostics"_s);
    } else {
        ++_diagnosticsGeneration;
        _environment.offlinePeerDiagnostics.reset();
    }

    const QList<ChatTimelineItem> items =
        model.conversationOpen ? composeTimeline(model.messages, model.transfers,
                                                 _environment.strings, _model->items())
                               : QList<ChatTimelineItem>();
    // Rebuilt from all items, including older ones that may not have a row yet; refreshRow()
    // ignores a key without a row.
    _rowsOfPicture.clear();
    for (const ChatTimelineItem &item : items) {
        if (item.isImageMessage())
            _rowsOfPicture.insert(item.message()->content, item.key());
    }
    // The previous items were passed to composeTimeline() above, so they must not be replaced
    // before that call.
    _model->setItems(items);
    if (languageChanged) {
        _model->touchAll();
    } else {
        // Invitations that expired since the last update turn to "expired" now.
        for (const ChatTimelineItem &item : items) {
            const IncomingMessage *message = item.message();
            if (!message || message->kind != MessageKind::gameInvite)
                continue;
            const auto invite = GameLaunchInvite::tryParseContent(message->content);
            if (invite && invite->isExpired(_environment.now) && !invite->isExpired(previousNow))
                refreshRow(item.key());
        }
    }
    // Has to follow setItems(), as it asks the model which messages still have a row.
    releasePlayers();
    _stack->setCurrentWidget(items.isEmpty() ? _empty : static_cast<QWidget *>(_list));
    if (auto *text = _empty->findChild<QLabel *>(u"emptyMessagesText"_s))
        text->setText(model.conversationOpen ? _environment.strings.noMessagesYet()
                                             : _environment.strings.selectDeviceToChat());
    _applied = true;
}

// Asks for older rows once the reader is within one viewport height of the top: with a viewport of
// 600 pixels, a value of 550 asks and 601 does not. Both scroll bar signals call this, so it must
// be cheap and harmless to repeat.
void ChatMessageList::maybeShowOlder()
{
    QScrollBar *bar = _list->verticalScrollBar();
    if (_showingOlder || _model->olderCount() == 0 || bar->value() > _list->viewport()->height())
        return;
    // Set before the call is queued, so that further scroll signals cannot queue a second one. The
    // call is queued so that rows are not inserted from inside a scroll bar signal.
    _showingOlder = true;
    QMetaObject::invokeMethod(this, &ChatMessageList::showOlder, Qt::QueuedConnection);
}

void ChatMessageList::showOlder()
{
    // The rows in view stay where they are while older ones join above them.
    QScrollBar *bar = _list->verticalScrollBar();
    // The distance from the bottom is what stays the same when rows join above. With a maximum of
    // 1000 and a value of 100 it is 900; if the maximum grows to 3000, the value becomes 2100.
    const int fromBottom = bar->maximum() - bar->value();
    // The layout and setValue() below can trigger the scroll handlers, which may overwrite
    // _followNewest, so it is saved here and put back afterwards.
    const bool follow = _followNewest;
    if (_model->showOlder() > 0) {
        // Lays the rows out now, so that the maximum read on the next line already includes the
        // new ones.
        _list->doItemsLayout();
        bar->setValue(bar->maximum() - fromBottom);
        _followNewest = follow;
    }
    // Cleared last, so the scroll signals raised above do not ask for yet another batch, and
    // cleared even when nothing was added.
    _showingOlder = false;
}

std::shared_ptr<const Scene> ChatMessageList::sceneOf(int row) const
{
    return _delegate->scene(_model->index(row), _list->rowWidth());
}

// Looks up and never creates. The result is null until the row has been painted, when no player
// could be made, or after eviction. _players owns the object, so the pointer must not be kept
// beyond a change to that map.
MediaPlayback *ChatMessageList::playerOf(const QString &messageId) const
{
    const auto it = _players.find(messageId);
    return it == _players.end() ? nullptr : it->second.player.get();
}

// Starting pictures and players here rather than in apply() means that a long conversation loads
// media only for rows about to be painted. Transfers and batches have no message and need nothing.
void ChatMessageList::beforePaint(const ChatTimelineRow &row)
{
    const IncomingMessage *message = row.item.message();
    if (!message)
        return;
    if (message->kind == MessageKind::image) {
        _thumbnails->request(message->content, messagePictureSize(_list->rowWidth()),
                             devicePixelRatioF(), ImageThumbnails::Fit::cover);
    } else if (isMediaMessage(*message)) {
        ensurePlayer(*message);
    }
}

// A message that already has a player is only marked as seen again. If there is no factory, no
// such file or no player from the factory, nothing is stored, and the next paint tries again.
void ChatMessageList::ensurePlayer(const IncomingMessage &message)
{
    auto it = _players.find(message.id);
    if (it != _players.end()) {
        // A counter, not a time: a smaller number means the row was painted longer ago, which
        // decides the order of eviction below.
        it->second.seen = ++_seenClock;
        return;
    }
    if (!_playerFactory || !QFileInfo(message.content).isFile())
        return;
    std::unique_ptr<MediaPlayback> player = _playerFactory(message.content);
    if (!player)
        return;
    const QString key = u"m:"_s + message.id;
    // The key is captured instead of the row, as the row number may have changed by the time the
    // player reports something.
    connect(player.get(), &MediaPlayback::changed, this, [this, key] { refreshRow(key); });
    _players.emplace(message.id, PlayerSlot{std::move(player), ++_seenClock});
    // A new player is a change of its row, told after this paint.
    QMetaObject::invokeMethod(
        this, [this, key] { refreshRow(key); }, Qt::QueuedConnection);
    // Drops the player seen longest ago, passing over those that play. With seen values 3, 7 and
    // 9, where 3 is playing, 7 goes. The new player has the highest value, so it is picked only
    // when all others play; the loop then stops and the map stays above its capacity.
    while (_players.size() > kPlayerCapacity) {
        auto oldest = _players.end();
        for (auto slot = _players.begin(); slot != _players.end(); ++slot) {
            if (slot->second.player->isPlaying())
                continue;
            if (oldest == _players.end() || slot->second.seen < oldest->second.seen)
                oldest = slot;
        }
        if (oldest == _players.end() || oldest->first == message.id)
            break;
        // The key is built before erase() frees the entry it is read from. The refresh then lets
        // the row be drawn without its player.
        const QString evicted = u"m:"_s + oldest->first;
        _players.erase(oldest);
        refreshRow(evicted);
    }
}

// Drops the player of a message that no longer has a row, even if it is playing. erase() returns
// the next entry, so the iterator advances only in the other branch.
void ChatMessageList::releasePlayers()
{
    for (auto it = _players.begin(); it != _players.end();) {
        if (_model->rowOf(u"m:"_s + it->first) < 0)
            it = _players.erase(it);
        else
            ++it;
    }
}

// Measures the row before and after the touch and reports a resize only if the height differs, so
// a change such as play to pause at equal height causes no new layout. A key without a row is
// ignored, because late signals may name a record that is gone.
void ChatMessageList::refreshRow(const QString &key)
{
    const int row = _model->rowOf(key);
    if (row < 0)
        return;
    const QModelIndex index = _model->index(row);
    const int before = _delegate->height(index, _list->rowWidth());
    _model->touch(key);
    if (_delegate->height(index, _list->rowWidth()) != before)
        _delegate->rowResized(index);
}

QCoro::Task<void> ChatMessageList::followDiagnostics(OfflinePeerDiagnosticsFuture future,
                                                     quint64 generation)
{
    QPointer<ChatMessageList> self(this);
    auto wait = awaitOfflinePeerDiagnostics(std::move(future));
    std::optional<OfflinePeerDiagnostics> diagnostics = co_await std::move(wait);
    // The widget may be destroyed during the wait, so self is tested first; only then may
    // _diagnosticsGeneration be read.
    if (!self || !diagnostics || generation != _diagnosticsGeneration)
        co_return;
    _environment.offlinePeerDiagnostics = std::move(diagnostics);
    // Only failed offline transfers show the diagnostics, so the other rows are left as they are.
    for (const ChatTimelineItem &item : _model->items()) {
        if (item.transfer() && isFailedOfflineTransfer(*item.transfer()))
            refreshRow(item.key());
    }
}

void ChatMessageList::run(QCoro::Task<void> task, const QString &what)
{
    runShowingFailure(this, std::move(task), what, _environment.strings.language());
}

void ChatMessageList::triggerAction(int row, int action)
{
    _list->triggerAction(_model->index(row), action);
}

// The fraction is clamped to 0 to 1 and scaled by the duration: 0.25 of 8000 ms seeks to 2000 ms,
// and 1.2 seeks to 8000 ms. A duration of zero counts as 1 ms.
void ChatMessageList::seek(int row, qreal fraction)
{
    if (row < 0 || row >= _model->rowCount())
        return;
    const IncomingMessage *message = _model->rowAt(row).item.message();
    MediaPlayback *player = message ? playerOf(message->id) : nullptr;
    if (!player)
        return;
    const qreal maximum = std::max<qreal>(qreal(player->durationMs()), 1);
    player->seek(qRound64(std::clamp(fraction, 0.0, 1.0) * maximum));
}

void ChatMessageList::onAction(int row, int action)
{
    if (row < 0 || row >= _model->rowCount())
        return;
    // A copy, so the record stays valid while a handler runs, even if a callback leads to a new
    // apply(). An item that is neither message nor transfer must be a batch, as the last branch
    // dereferences it untested.
    const ChatTimelineItem item = _model->rowAt(row).item;
    if (const IncomingMessage *message = item.message())
        onMessageAction(*message, row, action);
    else if (const FileTransferTask *task = item.transfer())
        onTransferAction(*task, action);
    else
        onBatchAction(*item.batch(), action);
}

void ChatMessageList::onMessageAction(const IncomingMessage &message, int row, int action)
{
    switch (action) {
    case bubbleCopy:
        copyMessage(message);
        break;
    case bubbleOpenImage:
    case bubbleImage:
        showImage(message, row);
        break;
    case bubbleEditImageNote:
        editImageNote(message);
        break;
    case bubbleOpenLink:
    case bubbleLinkText:
        run(openLink(message), u"open link"_s);
        break;
    case bubblePlayPause:
        // Without a player, for instance when the file is missing, the click does nothing.
        if (MediaPlayback *player = playerOf(message.id)) {
            if (player->isPlaying())
                player->pause();
            else
                player->play();
        }
        break;
    case bubbleJoinInvite:
        if (_callbacks.onJoinGameInvite) {
            if (const auto invite = GameLaunchInvite::tryParseContent(message.content)) {
                // The row was drawn with the clock of the last apply(), so the invitation may have
                // expired since then; it is tested again at the click.
                if (!invite->isExpired())
                    _callbacks.onJoinGameInvite(*invite);
            }
        }
        break;
    default:
        break;
    }
}

void ChatMessageList::onTransferAction(const FileTransferTask &task, int action)
{
    // Empty when the transfer has no local path yet; the file helpers below receive it as it is.
    const QString path = task.localPath.value_or(QString());
    switch (action) {
    case transferOpenFile:
        run(openLocalFile(this, path, strings(), _fileActions), u"open file"_s);
        break;
    case transferShowInFolder:
        run(openContainingFolder(this, path, strings(), _fileActions), u"show in folder"_s);
        break;
    case transferAccept:
        // Accepts without any choices. Save as hands the same callback to its dialog, which can
        // fill in the two optional arguments.
        if (_callbacks.onAcceptTransfer)
            _callbacks.onAcceptTransfer(task.id, std::nullopt, std::nullopt);
        break;
    case transferSaveAs:
        run(showAdvancedReceiveDialog(this, task, strings(), _callbacks.onAcceptTransfer,
                                      _fileActions),
            u"save as"_s);
        break;
    case transferReject:
        if (_callbacks.onRejectTransfer)
            _callbacks.onRejectTransfer(task.id);
        break;
    case transferRetry:
        if (_callbacks.onRetryTransfer)
            run(_callbacks.onRetryTransfer(task.id), u"retry transfer"_s);
        break;
    // The recovery panel numbers its own actions, and transferRecovery is added as an offset to
    // keep them apart from the transfer's actions.
    case transferRecovery + recoveryRetryNetwork:
        startPanelAction(_callbacks.onRefreshDevices, "retry network");
        break;
    case transferRecovery + recoveryProbe:
        startPanelAction(_callbacks.onProbeOfflinePeer, "offline peer test");
        break;
    case transferRecovery + recoveryStatusLocationSettings:
    case transferRecovery + recoveryLocationSettings:
        startPanelAction(_callbacks.onOpenLocationSettings, "location settings");
        break;
    default:
        break;
    }
}

void ChatMessageList::onBatchAction(const FileTransferBatchSummary &summary, int action)
{
    // Maps each action to a member of Callbacks. This works because these six callbacks all take
    // just the batch id; an unknown action or an unset callback does nothing.
    const std::map<int, std::function<void(const QString &)> Callbacks::*> table{
        {batchAccept, &Callbacks::onAcceptBatch},
        {batchReject, &Callbacks::onRejectBatch},
        {batchPause, &Callbacks::onPauseBatch},
        {batchResume, &Callbacks::onResumeBatch},
        {batchRetryFailed, &Callbacks::onRetryFailedBatch},
        {batchCancel, &Callbacks::onCancelBatch},
    };
    const auto it = table.find(action);
    if (it != table.end() && _callbacks.*(it->second))
        (_callbacks.*(it->second))(summary.batchId);
}

// An image is copied by a coroutine that works on the file. For other kinds the content goes to
// the clipboard as text, which for a voice or video message is its path.
void ChatMessageList::copyMessage(const IncomingMessage &message)
{
    if (message.kind == MessageKind::image) {
        run(copyImageFile(this, message.content, strings(), _fileActions), u"copy image"_s);
        return;
    }
    _fileActions->clipboard->putText(message.content);
    showSnackBar(this, strings().copied());
}

void ChatMessageList::showImage(const IncomingMessage &message, int row)
{
    if (message.kind != MessageKind::image)
        return;
    // The gallery is built from all items, while the row counts only those shown, so itemIndexOf()
    // translates the row into a position among the items.
    run(showImageViewer(this, message, strings(), _callbacks.onAnnotateImage,
                        imageGalleryFor(_model->items(), _model->itemIndexOf(row)), _fileActions),
        u"image viewer"_s);
}

void ChatMessageList::editImageNote(const IncomingMessage &message)
{
    auto *dialog = new ImageNoteDialog(message, strings(), _callbacks.onUpdateImageNote, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is a parameter and not a capture: the lambda object is gone after this statement,
    // while a coroutine's parameters live on in its frame. The dialog deletes itself on closing.
    run([](QDialog *dialog) -> QCoro::Task<void> { co_await runDialog(dialog); }(dialog),
        u"image note"_s);
}

// Takes the message by value, because the caller's record may be gone by the time the launcher
// answers.
QCoro::Task<void> ChatMessageList::openLink(IncomingMessage message)
{
    QPointer<QWidget> self(this);
    const std::optional<QUrl> url = openableMessageUri(message);
    // Copied before the wait, so the failure text needs nothing from this widget afterwards.
    const TransferStrings texts = strings();
    if (!url) {
        showSnackBar(this, texts.invalidLink());
        co_return;
    }
    bool opened = false;
    try {
        opened = co_await _fileActions->launcher->openUrl(*url);
    } catch (const std::exception &) {
        // An exception from the launcher is treated like a plain refusal, and both end in the same
        // notice.
        opened = false;
    }
    if (!opened && isStillShown(self))
        showSnackBar(self, texts.couldNotOpenLink());
}

// Returns null for a row out of range and for a batch, which has no menu. A menu opened earlier is
// released first, even if the new row turns out to have none.
QMenu *ChatMessageList::openMenu(int row, const QPoint &globalPosition)
{
    if (row < 0 || row >= _model->rowCount())
        return nullptr;
    if (_menu)
        _menu->deleteLater();
    const ChatTimelineItem item = _model->rowAt(row).item;
    QMenu *menu = nullptr;
    if (const IncomingMessage *message = item.message())
        menu = messageMenu(*message, row);
    else if (const FileTransferTask *task = item.transfer())
        menu = transferMenu(*task);
    if (!menu)
        return nullptr;
    // popup() returns at once, so the menu has to delete itself when it closes. The returned
    // pointer is therefore good only while the menu exists.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    _menu = menu;
    menu->popup(globalPosition);
    return menu;
}

// Looks the record up by key when the entry is chosen. If the menu was opened on row 5 and two
// rows have joined above since, the action gets row 7 and the record as it is now.
void ChatMessageList::addRowAction(QMenu *menu, const QString &key, IconKind icon,
                                   const QString &label,
                                   std::function<void(const ChatTimelineItem &, int)> act)
{
    QAction *action = menu->addAction(makeIcon(icon, Theme::text(), 18), label);
    // An entry acts only while its record is still in the timeline.
    connect(action, &QAction::triggered, this, [this, key, act = std::move(act)] {
        const int current = _model->rowOf(key);
        if (current >= 0)
            act(_model->rowAt(current).item, current);
    });
}

QMenu *ChatMessageList::messageMenu(const IncomingMessage &message, int row)
{
    const TransferStrings texts = strings();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"messageMenu"_s);
    const QString key = u"m:"_s + message.id;
    // Unwraps the message for the entries below. The dereference relies on "m:" keys belonging to
    // messages only.
    const auto add = [&](IconKind icon, const QString &label, auto act) {
        addRowAction(menu, key, icon, label, [act](const ChatTimelineItem &item, int current) {
            act(*item.message(), current);
        });
    };
    const bool image = message.kind == MessageKind::image;
    add(IconKind::copy, image ? texts.copyImage() : texts.copyMessage(),
        [this](const IncomingMessage &m, int) { copyMessage(m); });
    if (isFileMessage(message)) {
        // The actions run after this method has returned, so they capture this and ask for
        // strings() again instead of referring to the local texts.
        add(IconKind::saveAlt, texts.saveAs(), [this](const IncomingMessage &m, int) {
            run(saveLocalFileAs(this, m.content, strings(), _fileActions), u"save as"_s);
        });
        add(IconKind::launch, texts.openWithOtherApp(), [this](const IncomingMessage &m, int) {
            run(openLocalFileWithOtherApp(this, m.content, strings(), _fileActions),
                u"open with"_s);
        });
        add(IconKind::folderOpen, texts.showInFolder(), [this](const IncomingMessage &m, int) {
            run(openContainingFolder(this, m.content, strings(), _fileActions),
                u"show in folder"_s);
        });
    }
    if (image) {
        add(IconKind::eye, texts.openImage(),
            [this](const IncomingMessage &m, int current) { showImage(m, current); });
        add(IconKind::editNote, texts.editImageNote(),
            [this](const IncomingMessage &m, int) { editImageNote(m); });
    }
    // Depends on whether the message yields an address that can be opened, not on its kind.
    if (openableMessageUri(message)) {
        add(IconKind::openInNew, texts.openLink(),
            [this](const IncomingMessage &m, int) { run(openLink(m), u"open link"_s); });
    }
    menu->addSeparator();
    add(IconKind::trash, texts.delete_(), [this](const IncomingMessage &m, int) {
        if (!_callbacks.onDeleteMessage)
            return;
        // The callback and the id are copied, because the confirmation can stay open while
        // setCallbacks() or apply() replaces what they came from.
        const auto remove = _callbacks.onDeleteMessage;
        const QString id = m.id;
        run(confirmDeleteRecord(
                this, [remove, id] { return remove(id); }, strings()),
            u"delete message"_s);
    });
    Q_UNUSED(row);
    return menu;
}

// Entries depend on the path, the status and the item kind. A completed folder with a path can be
// copied, opened and shown in its folder, but not saved as; a transfer without a path offers only
// deletion.
QMenu *ChatMessageList::transferMenu(const FileTransferTask &task)
{
    const TransferStrings texts = strings();
    auto *menu = new QMenu(this);
    menu->setObjectName(u"transferMenu"_s);
    const QString key = u"t:"_s + task.id;
    const auto add = [&](IconKind icon, const QString &label, auto act) {
        addRowAction(menu, key, icon, label,
                     [act](const ChatTimelineItem &item, int) { act(*item.transfer()); });
    };
    const bool hasPath = task.localPath.has_value();
    const bool completed = task.status == FileTransferStatus::completed;
    const bool isFile = task.itemKind == FileTransferItemKind::file;
    // Reads the path from the record at the time of the click, which may differ from the one the
    // menu was built with, and gives an empty string if it has none by then.
    const auto pathOf = [](const FileTransferTask &t) { return t.localPath.value_or(QString()); };
    if (hasPath) {
        add(IconKind::copy, texts.copyFile(), [this, pathOf](const FileTransferTask &t) {
            run(copyLocalFile(this, pathOf(t), strings(), _fileActions), u"copy file"_s);
        });
        add(IconKind::link, texts.copyFilePath(), [this, pathOf](const FileTransferTask &t) {
            _fileActions->clipboard->putText(pathOf(t));
            showSnackBar(this, strings().copied());
        });
        add(IconKind::launch, texts.openFile(), [this, pathOf](const FileTransferTask &t) {
            run(openLocalFile(this, pathOf(t), strings(), _fileActions), u"open file"_s);
        });
    }
    if (hasPath && completed && isFile) {
        add(IconKind::openInNew, texts.openWithOtherApp(),
            [this, pathOf](const FileTransferTask &t) {
                run(openLocalFileWithOtherApp(this, pathOf(t), strings(), _fileActions),
                    u"open with"_s);
            });
        add(IconKind::saveAlt, texts.saveAs(), [this, pathOf](const FileTransferTask &t) {
            run(saveLocalFileAs(this, pathOf(t), strings(), _fileActions), u"save as"_s);
        });
    }
    if (hasPath && completed) {
        add(IconKind::folderOpen, texts.showInFolder(), [this, pathOf](const FileTransferTask &t) {
            run(openContainingFolder(this, pathOf(t), strings(), _fileActions),
                u"show in folder"_s);
        });
    }
    // Without a path nothing was added above, and a separator would have nothing to separate.
    if (hasPath)
        menu->addSeparator();
    add(IconKind::trash, texts.delete_(), [this](const FileTransferTask &t) {
        if (!_callbacks.onDeleteTransfer)
            return;
        // Copied for the same reason as in messageMenu(): the confirmation may outlast the current
        // callbacks and this record.
        const auto remove = _callbacks.onDeleteTransfer;
        const QString id = t.id;
        run(confirmDeleteRecord(
                this, [remove, id] { return remove(id); }, strings()),
            u"delete transfer"_s);
    });
    return menu;
}

} // namespace vantrel
