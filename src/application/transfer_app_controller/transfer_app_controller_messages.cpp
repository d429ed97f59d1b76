// Recording every message that comes in or goes out, and sending text, link,
// sticker and game-invitation messages to a device or a group with the
// endpoint refresh and the offline fallback.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/offline_link/offline_peer_link_controller.h"
#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/alerts/incoming_message_notifier.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <algorithm>

namespace vantrel {

using namespace Qt::StringLiterals;

// Every message passes through here, inbound or outbound. It is first filed under the right
// conversation, then the group, the list, the unread state and the alerts follow from the filed
// copy. Saving and notifying come last so that both see the finished state.
void TransferAppController::rememberMessage(const IncomingMessage &received)
{
    // A reply lifts the one-message limit, also for a blocked sender.
    if (!received.isOutbound)
        _devicesAwaitingOfflineReply.remove(received.deviceId);
    // Nothing else of a blocked device's message takes effect: no group change, no list entry, no
    // badge and no alert.
    if (isBlocked(received.deviceId))
        return;
    // Has to come before the group update and the unread key, because it may turn a group message
    // into a direct one.
    const IncomingMessage message = fileUnderKnownGroup(received);
    if (message.groupId && !message.groupMembers.isEmpty()) {
        const QDateTime now = _environment.clock->now();
        GroupConversation group;
        group.id = *message.groupId;
        group.name = message.groupName.value_or(message.deviceName);
        group.members = message.groupMembers;
        group.createdAt = now;
        group.updatedAt = now;
        // The source decides how far the message may change the group: an inbound one can only add
        // members to a known group. No notification here, as one follows at the end.
        rememberGroup(group, false,
                      message.isOutbound ? GroupSource::local : GroupSource::incomingMessage);
    }
    // Only for direct messages. For a group, sendGroupMessage handles each member it reached on
    // its own.
    if (message.isOutbound && !message.groupId) {
        std::optional<RemoteDevice> device = _visibleDevices.value(message.deviceId);
        if (!device && _knownDevices.contains(message.deviceId))
            device = _knownDevices.value(message.deviceId);
        if (device)
            spawn(trustAfterDelivery(*device), u"trust after message"_s);
    }
    // The newest message stands first. Trimming and messagesForStorage both rely on this order.
    _messages.prepend(message);
    trimMessagesToLimit();
    if (!message.isOutbound) {
        // One key per conversation, so further messages in it do not raise the badge.
        _unreadConversationIds.insert(conversationKeyOf(message.groupId, message.deviceId));
        syncAppBadge();
        // Sound and notification run on their own, and their errors are dropped: a failing alert
        // must not keep the message from being saved.
        spawn(ignoringErrors(_alertPresenter->playIncomingMessageSound()), u"message sound"_s);
        spawn(ignoringErrors(_incomingMessageNotifier->showIncomingMessage(message)),
              u"message notification"_s);
    }
    saveMessagesInBackground();
    notifyListeners();
}

// Decides whether an inbound message really belongs to the group it names. Outbound and direct
// messages, and those for a group not yet known, come back unchanged. For a known group the sender
// must be a member, and the message must fit the key held for that member; otherwise it is kept as
// a direct message.
IncomingMessage TransferAppController::fileUnderKnownGroup(const IncomingMessage &message) const
{
    if (message.isOutbound || !message.groupId)
        return message;
    const auto group = _groups.constFind(*message.groupId);
    if (group == _groups.constEnd())
        return message;
    // The sender's key is compared with surrounding space trimmed on both sides. A member held
    // without a key is accepted by id alone.
    const auto sender =
        std::find_if(group->members.cbegin(), group->members.cend(),
                     [&](const GroupMember &m) { return m.id == message.deviceId; });
    // A member known with a key speaks only through a message sealed with it.
    const bool fromMember = sender != group->members.cend() &&
                            (sender->publicKey.trimmed().isEmpty() ||
                             sender->publicKey.trimmed() == message.sealedWithKey.trimmed());
    IncomingMessage filed = message;
    if (fromMember) {
        // The group's own record of its members stands; the message may only
        // name more of them.
        filed.groupName = group->name;
        // Held members keep their data and new names are appended, so rememberGroup sees a larger
        // list only if the message really named somebody new.
        filed.groupMembers = withAddedMembers(group->members, message.groupMembers);
        return filed;
    }
    // The ids go through diagnosticFingerprint and are not written to the log in plain form.
    qCInfo(lcVantrel).noquote() << "group message from a non-member kept as a direct message"
                                << "group=" << diagnosticFingerprint(*message.groupId)
                                << "device=" << diagnosticFingerprint(message.deviceId);
    // With the group fields gone, conversationKeyOf yields the sender's device id, and
    // rememberMessage leaves the group untouched.
    filed.groupId.reset();
    filed.groupName.reset();
    filed.groupMembers.clear();
    return filed;
}

// Only builds the message; the caller records it with rememberMessage. For a group, callers pass
// the group's id and name as the device, and the group fields decide the conversation.
IncomingMessage
TransferAppController::outboundMessage(const QString &deviceId, const QString &deviceName,
                                       MessageKind kind, const QString &content,
                                       const std::optional<GroupConversation> &group) const
{
    IncomingMessage message;
    message.id = IncomingMessage::newId();
    message.deviceId = deviceId;
    message.deviceName = deviceName;
    message.kind = kind;
    message.content = content;
    message.receivedAt = _environment.clock->now();
    message.isOutbound = true;
    if (group) {
        message.groupId = group->id;
        message.groupName = group->name;
        message.groupMembers = group->members;
    }
    return message;
}

// Turns a finished media transfer into a message. Any other kind or status is ignored, so a
// transfer still running or failed never shows up in the conversation.
void TransferAppController::rememberInlineMessage(const FileTransferTask &task, MessageKind kind,
                                                  const QString &content,
                                                  const std::optional<GroupConversation> &group)
{
    if (task.status != FileTransferStatus::completed ||
        (kind != MessageKind::image && kind != MessageKind::audio && kind != MessageKind::video))
        return;
    IncomingMessage message =
        outboundMessage(group ? group->id : task.deviceId, group ? group->name : task.deviceName,
                        kind, content, group);
    message.imageNote = task.imageNote.value_or(QString());
    rememberMessage(message);
}

// Shrinks the list in memory from its end, where the oldest messages are. With a limit of 100 the
// 101st entry is dropped when a new one comes in front.
void TransferAppController::trimMessagesToLimit()
{
    const qsizetype limit = _settings.historyLimit;
    if (_messages.size() > limit)
        _messages.resize(limit);
}

// Sends one direct message. Errors of the delivery reach the caller and nothing is recorded then;
// an error while saving the trust afterwards does not.
QCoro::Task<void> TransferAppController::sendMessage(QString text, RemoteDevice device,
                                                     MessageKind kind)
{
    const DeviceIdentity identity = requireIdentity();
    QPointer<TransferAppController> self(this);
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    // The device that really took the message, which after a fallback is the offline one and not
    // the one asked for.
    const RemoteDevice used = co_await sendMessageWithFallback(text, current, kind, identity);
    if (!self)
        co_return;
    // The peer has it: it is recorded before anything else can fail.
    if (!isOfflinePeerDevice(used))
        rememberMessage(outboundMessage(used.id, used.name, kind, text, std::nullopt));
    co_await trustAfterDelivery(used);
}

QCoro::Task<void> TransferAppController::sendSticker(RemoteDevice device, QString sticker)
{
    co_await sendMessage(std::move(sticker), std::move(device), MessageKind::sticker);
}

// Tries the LAN first unless the device is an offline peer from the start, and returns the device
// that was used. The caller needs it to tell whether to record the message itself.
QCoro::Task<RemoteDevice> TransferAppController::sendMessageWithFallback(QString text,
                                                                         RemoteDevice device,
                                                                         MessageKind kind,
                                                                         DeviceIdentity identity)
{
    QPointer<TransferAppController> self(this);
    if (isOfflinePeerDevice(device)) {
        co_await sendOfflineMessage(text, device, kind);
        co_return device;
    }
    try {
        co_return co_await sendMessageWithEndpointRefresh(text, device, kind, identity,
                                                          localEndpoint(), std::nullopt);
    } catch (const std::exception &error) {
        // Only a device that stopped answering on the LAN and has a nearby
        // link falls back to it.
        if (!self || !isRecoverableEndpointFailure(error) ||
            !_offlinePeerDevices.contains(device.id))
            throw;
    }
    // Reached only when the handler above did not throw again. The fallback stands outside it
    // because co_await is not allowed in a handler. Nothing was awaited since the contains()
    // check, so the entry is still there.
    const RemoteDevice offline = _offlinePeerDevices.value(device.id);
    co_await sendOfflineMessage(text, offline, kind);
    co_return offline;
}

QCoro::Task<RemoteDevice> TransferAppController::sendMessageWithEndpointRefresh(
    QString text, RemoteDevice device, MessageKind kind, DeviceIdentity identity,
    std::optional<QString> senderEndpoint, std::optional<GroupConversation> group)
{
    const TransferClient *client = &_transferClient;
    // The lambda takes the device as its argument, so the same message can be posted again to a
    // refreshed address. Text, group and identity are captured as copies because it may run after
    // this call has suspended.
    std::function<QCoro::Task<void>(RemoteDevice)> post = [client, text, group, kind, identity,
                                                           senderEndpoint](RemoteDevice target) {
        return client->sendMessage(std::move(target), text, group, kind, identity, senderEndpoint);
    };
    auto delivery = deliverWithEndpointRefresh(std::move(device), std::move(post));
    co_return co_await delivery;
}

// Allows one message to an offline peer until that peer answers. After the first send a second one
// throws, and any inbound message from the device lifts the limit in rememberMessage.
QCoro::Task<void> TransferAppController::sendOfflineMessage(QString text, RemoteDevice device,
                                                            MessageKind kind)
{
    if (!isOfflinePeerDevice(device))
        throw StateError(u"This message cannot be sent over offline peer."_s);
    if (_devicesAwaitingOfflineReply.contains(device.id))
        throw StateError(u"Wait for a reply before sending again."_s);
    QPointer<TransferAppController> self(this);
    co_await _offlinePeerLink->sendMessage(device, text, kind);
    // Marked only after the send came through, so a failed one can be tried again at once.
    if (self)
        _devicesAwaitingOfflineReply.insert(device.id);
}

// The message has already been delivered, so an error while saving the trust is logged and not
// thrown. Otherwise the caller would take the message for unsent and send it again.
QCoro::Task<void> TransferAppController::trustAfterDelivery(RemoteDevice device)
{
    try {
        co_await trustDeviceIfNeeded(device);
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote()
            << "trust not saved after a delivery: device=" << diagnosticFingerprint(device.id)
            << "error=" << errorText(error);
    }
}

// Sends the text to each reachable member in turn and records one message for all. A member that
// fails does not stop the others; the failures are collected and reported in one error at the end.
QCoro::Task<void> TransferAppController::sendGroupMessage(QString text, GroupConversation group,
                                                          MessageKind kind)
{
    const DeviceIdentity identity = requireIdentity();
    QPointer<TransferAppController> self(this);
    // The stored group goes out with the message, and the caller's copy serves only if the group
    // is not stored.
    const GroupConversation stored = _groups.value(group.id, group);
    const QList<RemoteDevice> recipients = recipientDevicesFor(group);
    QStringList failures;
    for (const RemoteDevice &recipient : std::as_const(recipients)) {
        // Set only on success. The trust step stands outside the try block, so it runs just for
        // members that got the message.
        std::optional<RemoteDevice> used;
        try {
            used = co_await sendMessageWithEndpointRefresh(text, recipient, kind, identity,
                                                           localEndpoint(), stored);
        } catch (const std::exception &error) {
            // The member's name is put before the error, as all failures end up in one text.
            failures.append(recipient.name + u": "_s + errorText(error));
            qCWarning(lcVantrel).noquote() << "group message missed a member:"
                                           << "group=" << diagnosticFingerprint(group.id)
                                           << "device=" << diagnosticFingerprint(recipient.id)
                                           << "error=" << displayTextOf(error).simplified();
        }
        if (!self)
            co_return;
        if (used)
            co_await trustAfterDelivery(*used);
        if (!self)
            co_return;
    }
    GroupConversation recorded = group;
    // Members are read again, because messages arriving during the sends may have added some.
    // rememberMessage passes this list on as a local change, which replaces held members, so an
    // old copy could undo newer data.
    recorded.members = _groups.value(group.id, group).members;
    rememberMessage(outboundMessage(group.id, group.name, kind, text, recorded));
    // Thrown only after the message is recorded, so the conversation keeps it even if some members
    // missed it. The error also carries how many were reached: 5 recipients with 2 failures give
    // 3.
    if (!failures.isEmpty())
        throw GroupDeliveryError(u"Some group members could not be reached: "_s +
                                     failures.join(u"; "_s),
                                 int(recipients.size() - failures.size()));
}

QCoro::Task<void> TransferAppController::sendGroupSticker(GroupConversation group, QString sticker)
{
    co_await sendGroupMessage(std::move(sticker), std::move(group), MessageKind::sticker);
}

// Builds a group from the local device and the chosen ones, stores it and returns it. Nothing is
// sent to the members here; the group travels with its messages.
QCoro::Task<GroupConversation> TransferAppController::createGroup(QList<RemoteDevice> devices,
                                                                  QString name)
{
    const std::optional<int> port = localPort();
    // The local member needs an id, an address and a port that others can reach, so without one of
    // these no group is made.
    if (!_identity || !_localHostAddress || !port)
        throw StateError(u"Local identity is not ready yet."_s);
    GroupMember local;
    local.id = _identity->id;
    local.name = _identity->name;
    local.platform = _identity->platform;
    local.host = *_localHostAddress;
    local.port = *port;
    local.publicKey = _identity->publicKey;
    local.avatarEmoji = _identity->avatarEmoji;
    // The local device comes first in the list, followed by the chosen ones in their order.
    QList<GroupMember> members{local};
    for (const RemoteDevice &device : devices) {
        GroupMember member;
        member.id = device.id;
        member.name = device.name;
        member.platform = device.platform;
        member.host = device.host;
        member.port = device.port;
        member.publicKey = device.publicKey;
        member.avatarEmoji = device.avatarEmoji;
        // An id may stand in the list only once. If a device is chosen twice, the later entry
        // replaces the earlier one in its place.
        const auto existing = std::find_if(members.begin(), members.end(),
                                           [&](const GroupMember &m) { return m.id == member.id; });
        if (existing != members.end())
            *existing = member;
        else
            members.append(member);
    }
    const QDateTime now = _environment.clock->now();
    GroupConversation group;
    group.id = GroupConversation::newId();
    // A name of spaces only counts as empty and gives the default, while " Team " becomes "Team".
    group.name = name.trimmed().isEmpty() ? u"LAN group"_s : name.trimmed();
    group.members = members;
    group.createdAt = now;
    group.updatedAt = now;
    // Notifies at once, since no message follows that would do so. The stored copy gets its own
    // updatedAt in rememberGroup, so it can be slightly later than the one returned.
    rememberGroup(group, true, GroupSource::local);
    co_return group;
}

} // namespace vantrel
