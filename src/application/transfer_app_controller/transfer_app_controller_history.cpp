// Groups, the unread state with the badge, deleting and clearing history, the
// saves of the history files and the shared annotation events of a call.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/storage/transfer_history_store.h"
#include "platform/logging.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// The clear methods use this to decide which transfers may be dropped from the list. A status
// other than these four counts as still in progress, so its entry stays while the file is moving.
bool isSettled(FileTransferStatus status)
{
    return status == FileTransferStatus::completed || status == FileTransferStatus::rejected ||
           status == FileTransferStatus::cancelled || status == FileTransferStatus::failed;
}

// Only these kinds have a transfer entry next to their message, with the file's path as the
// message content. deleteMessageRecord relies on that to find the matching transfer.
bool isMediaKind(MessageKind kind)
{
    return kind == MessageKind::image || kind == MessageKind::audio || kind == MessageKind::video;
}

} // namespace

// A group message is keyed by its group id and a direct one by its device id. The key alone does
// not say which of the two it is, so callers that remove entries also compare whether a group id
// is set.
QString TransferAppController::conversationKeyOf(const std::optional<QString> &groupId,
                                                 const QString &deviceId)
{
    return groupId.value_or(deviceId);
}

// Sorted by last update with the newest first. Groups updated at the same moment are ordered by
// id, so the list does not depend on the order in which _groups yields its values.
QList<GroupConversation> TransferAppController::groups() const
{
    QList<GroupConversation> result = _groups.values();
    std::stable_sort(result.begin(), result.end(),
                     [](const GroupConversation &a, const GroupConversation &b) {
                         if (a.updatedAt != b.updatedAt)
                             return a.updatedAt > b.updatedAt;
                         return a.id < b.id;
                     });
    return result;
}

// Adds only ids not yet in the list and leaves the held entries as they are. With A and B held and
// B, C, C named, the result is A, B, C: B keeps its held data, and the second C is skipped because
// the first is already in the list.
QList<GroupMember> TransferAppController::withAddedMembers(QList<GroupMember> members,
                                                           const QList<GroupMember> &named)
{
    for (const GroupMember &member : named) {
        if (std::none_of(members.cbegin(), members.cend(),
                         [&](const GroupMember &m) { return m.id == member.id; }))
            members.append(member);
    }
    return members;
}

// Stores a group under its id, merging by source. Members are never removed here: a local change
// replaces those with the same id and appends the others, while a message for a known group can
// only append.
void TransferAppController::rememberGroup(const GroupConversation &group, bool shouldNotify,
                                          GroupSource source)
{
    const auto stored = _groups.constFind(group.id);
    const bool known = stored != _groups.constEnd();
    QList<GroupMember> members = known ? stored->members : QList<GroupMember>();
    QString name = group.name;
    if (source == GroupSource::incomingMessage && known) {
        // Membership and member keys change only through the user and the
        // group's members (whose messages were checked before): a message adds
        // members, never rewrites one the group holds, nor its name.
        members = withAddedMembers(members, group.members);
        // An unchanged size means the message named nobody new, so nothing is written and
        // updatedAt stays as it was. With three members held and one new one named the size is 4,
        // and the group is stored again.
        if (members.size() == stored->members.size())
            return;
        name = stored->name;
    } else {
        // Also the path for a group seen for the first time, whatever the source. The list then
        // starts empty, and if an id is named twice the later entry wins.
        for (const GroupMember &member : group.members) {
            const auto existing =
                std::find_if(members.begin(), members.end(),
                             [&](const GroupMember &m) { return m.id == member.id; });
            if (existing != members.end())
                *existing = member;
            else
                members.append(member);
        }
    }
    GroupConversation record;
    record.id = group.id;
    record.name = name;
    record.members = members;
    record.createdAt = group.createdAt;
    // The time of storing comes from the clock and not from the passed group, since groups() sorts
    // by it.
    record.updatedAt = _environment.clock->now();
    _groups.insert(group.id, record);
    saveGroupsInBackground();
    // rememberMessage passes false because it notifies once itself after the message has been
    // added.
    if (shouldNotify)
        notifyListeners();
}

void TransferAppController::markConversationRead(const QString &conversationKey)
{
    // remove() reports whether the key was in the set, so opening a conversation that is already
    // read causes neither a badge update nor a notification.
    if (!_unreadConversationIds.remove(conversationKey))
        return;
    syncAppBadge();
    notifyListeners();
}

void TransferAppController::updateMessageImageNote(const QString &messageId, const QString &note)
{
    for (IncomingMessage &message : _messages) {
        if (message.id == messageId) {
            // Only the first message with this id is changed. An unknown id falls out of the loop
            // without a save or a notification.
            message = message.copyWith({.imageNote = note});
            saveMessagesInBackground();
            notifyListeners();
            return;
        }
    }
}

// Removes one message, the transfer behind it if it is media, and the unread mark if no inbound
// message is left in the conversation. The id is taken by value because the coroutine outlives the
// call that started it. An unknown id ends it without a save.
QCoro::Task<void> TransferAppController::deleteMessageRecord(QString messageId)
{
    QPointer<TransferAppController> self(this);
    const auto found = std::find_if(_messages.cbegin(), _messages.cend(),
                                    [&](const IncomingMessage &m) { return m.id == messageId; });
    if (found == _messages.cend())
        co_return;
    // Copied before the erase, because the iterator is invalid afterwards and the fields are still
    // needed below.
    const IncomingMessage message = *found;
    _messages.erase(found);
    const QString key = conversationKeyOf(message.groupId, message.deviceId);
    const bool isGroup = message.groupId.has_value();
    if (isMediaKind(message.kind)) {
        // A transfer belongs to the message if its path is the message content and it lies in the
        // same conversation. Comparing the path alone would also drop the entry of the same file
        // sent to somebody else.
        _transfers.removeIf([&](const FileTransferTask &task) {
            const bool matches = task.localPath == message.content &&
                                 conversationKeyOf(task.groupId, task.deviceId) == key &&
                                 task.groupId.has_value() == isGroup;
            // The id is kept before the entry goes, as the removed task can no longer supply it.
            if (matches)
                _dismissedTransferIds.insert(task.id);
            return matches;
        });
    }
    // Runs after the erase, so the deleted message itself no longer counts. Outbound messages do
    // not keep the mark.
    const bool unreadRemains =
        std::any_of(_messages.cbegin(), _messages.cend(), [&](const IncomingMessage &m) {
            return !m.isOutbound && conversationKeyOf(m.groupId, m.deviceId) == key &&
                   m.groupId.has_value() == isGroup;
        });
    if (!unreadRemains)
        _unreadConversationIds.remove(key);
    co_await saveMessagesAndTransfers();
    // The controller may be destroyed while the save is awaited, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    syncAppBadge();
    notifyListeners();
}

QCoro::Task<void> TransferAppController::clearConversationHistory(QString conversationKey,
                                                                  bool isGroup)
{
    QPointer<TransferAppController> self(this);
    const qsizetype removedMessages = _messages.removeIf([&](const IncomingMessage &m) {
        return conversationKeyOf(m.groupId, m.deviceId) == conversationKey &&
               m.groupId.has_value() == isGroup;
    });
    // Transfers still running in this conversation stay in the list, as their send or receive goes
    // on.
    const qsizetype removedTransfers = _transfers.removeIf([&](const FileTransferTask &task) {
        return conversationKeyOf(task.groupId, task.deviceId) == conversationKey &&
               task.groupId.has_value() == isGroup && isSettled(task.status);
    });
    const bool wasUnread = _unreadConversationIds.remove(conversationKey);
    co_await saveMessagesAndTransfers();
    if (!self)
        co_return;
    // The save above runs in any case, but listeners hear of it only if a message, a transfer or
    // the unread mark was really removed.
    if (removedMessages > 0 || removedTransfers > 0 || wasUnread) {
        syncAppBadge();
        notifyListeners();
    }
}

QCoro::Task<void> TransferAppController::clearAllChatHistory()
{
    QPointer<TransferAppController> self(this);
    // Noted before the lists are cleared, since afterwards there is no way to tell whether
    // anything changed.
    const bool hadMessages = !_messages.isEmpty();
    const qsizetype removedTransfers =
        _transfers.removeIf([](const FileTransferTask &task) { return isSettled(task.status); });
    const bool hadUnread = !_unreadConversationIds.isEmpty();
    _messages.clear();
    _unreadConversationIds.clear();
    co_await saveMessagesAndTransfers();
    if (!self)
        co_return;
    if (hadMessages || removedTransfers > 0 || hadUnread) {
        syncAppBadge();
        notifyListeners();
    }
}

// With history switched off the store is handed an empty list while the messages stay in memory.
// Otherwise the first entries up to the limit are taken, which are the newest because
// rememberMessage prepends.
QList<IncomingMessage> TransferAppController::messagesForStorage() const
{
    if (!_settings.saveHistory)
        return {};
    // first() must not be asked for more than the list holds, hence the minimum: with a limit of
    // 200 and 50 messages it takes 50.
    return _messages.first(std::min<qsizetype>(_settings.historyLimit, _messages.size()));
}

QList<FileTransferTask> TransferAppController::transfersForStorage() const
{
    if (!_settings.saveHistory)
        return {};
    return _transfers.first(std::min<qsizetype>(_settings.historyLimit, _transfers.size()));
}

// Follows the same history switch as the other two lists, but is not cut to historyLimit.
QList<GroupConversation> TransferAppController::groupsForStorage() const
{
    return _settings.saveHistory ? groups() : QList<GroupConversation>();
}

// For callers that cannot wait. The list is built before the call returns, so later changes need
// another save.
void TransferAppController::saveMessagesInBackground()
{
    spawn(_historyStore->saveMessages(messagesForStorage()), u"save messages"_s);
}

void TransferAppController::saveGroupsInBackground()
{
    spawn(_historyStore->saveGroups(groupsForStorage()), u"save groups"_s);
}

void TransferAppController::saveTransfersInBackground()
{
    spawn(_historyStore->saveTransfers(transfersForStorage()), u"save transfers"_s);
}

QCoro::Task<void> TransferAppController::saveMessagesAndTransfers()
{
    // Both start before either is awaited; saving never fails the caller.
    auto messages = ignoringErrors(_historyStore->saveMessages(messagesForStorage()));
    auto transfers = ignoringErrors(_historyStore->saveTransfers(transfersForStorage()));
    co_await messages;
    co_await transfers;
}

QCoro::Task<void> TransferAppController::flushStores()
{
    // Done first so that the save of the collected transfer changes is already under way when the
    // store is awaited.
    if (_transferChangePending)
        flushTransferChanges();
    // Held by the frame: the controller may go while the writes end.
    const std::shared_ptr<TransferHistoryStore> store = _historyStore;
    // Taken before the first co_await, because _settingsWriter is a member and cannot be reached
    // once the controller is gone.
    auto settings = _settingsWriter.idle();
    co_await store->flushed();
    co_await settings;
}

// The variant without a coroutine. The flag is cleared so the same change is not saved twice, and
// the save has to be handed to the store before finishWrites is called.
void TransferAppController::finishHistoryWrites()
{
    if (_transferChangePending) {
        _transferChangePending = false;
        saveTransfersInBackground();
    }
    _historyStore->finishWrites();
}

void TransferAppController::rememberAnnotationEvent(const AnnotationEvent &event)
{
    if (isBlocked(event.senderDeviceId))
        return;
    // The same event can arrive more than once, and the event id decides whether it is already
    // held.
    const bool known =
        std::any_of(_annotationEvents.cbegin(), _annotationEvents.cend(),
                    [&](const AnnotationEvent &held) { return held.eventId == event.eventId; });
    if (known)
        return;
    _annotationEvents.append(event);
    // New events are appended, so the surplus at the front is the oldest. One event over the
    // maximum removes exactly one.
    if (_annotationEvents.size() > maxAnnotationEvents)
        _annotationEvents.remove(0, _annotationEvents.size() - maxAnnotationEvents);
    notifyListeners();
}

QCoro::Task<void> TransferAppController::sendAnnotationEvent(AnnotationEvent event)
{
    const DeviceIdentity identity = requireIdentity();
    if (!_activeCall)
        throw StateError(u"No LAN call is active."_s);
    // The device held for the call is preferred, and the visible devices are asked only if there
    // is none.
    std::optional<RemoteDevice> device = _activeCallDevice;
    if (!device)
        device = _visibleDevices.value(_activeCall->deviceId);
    if (!device)
        throw StateError(u"Call device is no longer reachable."_s);
    QPointer<TransferAppController> self(this);
    Json json = event.toJson();
    // The sender id is overwritten with the local one whatever the caller filled in, so the peer
    // and the local list get the same event.
    json["senderDeviceId"] = identity.id;
    const AnnotationEvent rewritten = AnnotationEvent::fromJson(json);
    // If this throws, the event is not added to the local list.
    co_await _transferClient.sendAnnotationEvent(*device, rewritten, identity, localEndpoint());
    if (self)
        rememberAnnotationEvent(rewritten);
}

// Counts conversations and not messages: three unread conversations and a ringing call give 4,
// however many messages they hold.
int TransferAppController::appBadgeCount() const
{
    const bool ringing = _activeCall && _activeCall->isIncomingRinging();
    return int(_unreadConversationIds.size()) + (ringing ? 1 : 0);
}

// Must be called after each change of the unread set, as the number is worked out at the time of
// the call. An error from the presenter is dropped, since the badge must not disturb the caller.
void TransferAppController::syncAppBadge()
{
    spawn(ignoringErrors(_alertPresenter->setBadgeCount(appBadgeCount())), u"badge"_s);
}

} // namespace vantrel
