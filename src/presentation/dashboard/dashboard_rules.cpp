/*
 * Holds the dashboard's decisions as functions that keep no state between calls. A selection is
 * first brought up to date by resolveSelection, then visibleMessages and visibleTransfers filter
 * the records through one shared membership rule, and visibleTransfersWithBatchContext widens the
 * filtered transfers to whole batches. Where a selection carries both a group and a device, the
 * group decides its id, its title and its records. The rest turns launch files, devices, counts
 * and the service state into the values the panels show.
 */
#include "presentation/dashboard/dashboard_rules.h"

#include "infrastructure/storage/local_folders.h"
#include "presentation/kit/theme.h"
#include "presentation/widgets/device_labels.h"
#include "presentation/widgets/local_file_actions.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

// The group is asked first, as in title() and belongsTo, so the id, the heading and the filtered
// records describe the same conversation.
std::optional<QString> ConversationSelection::conversationId() const
{
    if (group)
        return group->id;
    if (device)
        return device->id;
    return std::nullopt;
}

// Both fields pass through as they are: an empty selection gives a target with neither device nor
// group.
FileSendTarget ConversationSelection::fileSendTarget(std::optional<QString> rootDirectory) const
{
    return {.device = device, .group = group, .rootDirectory = std::move(rootDirectory)};
}

std::optional<QString> ConversationSelection::title() const
{
    if (group)
        return group->name;
    if (device)
        return device->name;
    return std::nullopt;
}

ConversationSelection resolveSelection(const ConversationSelection &selection,
                                       const QList<RemoteDevice> &devices,
                                       const QList<GroupConversation> &groups,
                                       const QStringList &blockedDeviceIds)
{
    // Starts empty, so whatever the steps below do not carry over is closed.
    ConversationSelection resolved;
    // The blocked test comes before the lookup, so a blocked device closes even while it is still
    // in `devices`.
    if (selection.device && !blockedDeviceIds.contains(selection.device->id)) {
        // The old record is the fallback; a listed one with the same id replaces it and brings its
        // current name and address.
        resolved.device = selection.device;
        for (const RemoteDevice &device : devices) {
            if (device.id == selection.device->id) {
                resolved.device = device;
                break;
            }
        }
    }
    // Unlike the device, a group has no fallback: it is set only when the list still holds its id.
    if (selection.group) {
        for (const GroupConversation &group : groups) {
            if (group.id == selection.group->id) {
                resolved.group = group;
                break;
            }
        }
    }
    return resolved;
}

namespace {

// Whether a record of a group id and a device id belongs to the selection.
bool belongsTo(const std::optional<QString> &groupId, const QString &deviceId,
               const ConversationSelection &selection)
{
    // A record without a group id is compared by its device id instead: with group "g1" open, a
    // record with no group id and device id "g1" belongs, and one with device id "d1" does not.
    if (selection.group)
        return groupId.value_or(deviceId) == selection.group->id;
    // Group records stay out of the direct conversation: with device "d1" open, a record from "d1"
    // that carries group "g1" is left out.
    if (selection.device)
        return !groupId && deviceId == selection.device->id;
    return true;
}

} // namespace

QList<IncomingMessage> visibleMessages(const QList<IncomingMessage> &messages,
                                       const ConversationSelection &selection)
{
    if (selection.isEmpty())
        return messages;
    QList<IncomingMessage> visible;
    for (const IncomingMessage &message : messages) {
        if (belongsTo(message.groupId, message.deviceId, selection))
            visible.append(message);
    }
    return visible;
}

QList<FileTransferTask> visibleTransfers(const QList<FileTransferTask> &transfers,
                                         const ConversationSelection &selection)
{
    if (selection.isEmpty())
        return transfers;
    QList<FileTransferTask> visible;
    for (const FileTransferTask &task : transfers) {
        if (belongsTo(task.groupId, task.deviceId, selection))
            visible.append(task);
    }
    return visible;
}

// The device id is left out of the key on purpose of grouping: tasks of one batch that go to
// different devices get the same key, while the same batch id in the other direction or in another
// group gets a different one.
std::optional<QString> transferBatchContextKey(const FileTransferTask &task)
{
    if (!task.batchId)
        return std::nullopt;
    const QString direction =
        task.direction == FileTransferDirection::receive ? u"receive"_s : u"send"_s;
    const QString scope = task.groupId ? u"group:"_s + *task.groupId : u"direct"_s;
    return *task.batchId + u'|' + direction + u'|' + scope;
}

QList<FileTransferTask> visibleTransfersWithBatchContext(const QList<FileTransferTask> &all,
                                                         const QList<FileTransferTask> &visible)
{
    // Tasks outside a batch add no key, so they never pull in other tasks.
    QSet<QString> keys;
    for (const FileTransferTask &task : visible) {
        if (const auto key = transferBatchContextKey(task))
            keys.insert(*key);
    }
    if (keys.isEmpty())
        return visible;
    // Insertion-ordered by id: a task met again keeps its place and takes the later record.
    QList<FileTransferTask> ordered;
    // Maps a task id to its index in `ordered`. The indexes stay valid because the list is only
    // appended to or overwritten in place.
    QHash<QString, qsizetype> position;
    const auto put = [&](const FileTransferTask &task) {
        const auto it = position.constFind(task.id);
        if (it != position.constEnd()) {
            ordered[*it] = task;
            return;
        }
        position.insert(task.id, ordered.size());
        ordered.append(task);
    };
    // The visible tasks go first and so keep the front places. With t2 of batch b visible and
    // `all` holding t1 and t2 of b and t3 of no batch, the result is t2, t1: t2 takes the record
    // from `all`, t1 is appended and t3 is skipped.
    for (const FileTransferTask &task : visible)
        put(task);
    for (const FileTransferTask &task : all) {
        const auto key = transferBatchContextKey(task);
        if (key && keys.contains(*key))
            put(task);
    }
    return ordered;
}

QList<FileTransferTask> receivedFileTransfers(const QList<FileTransferTask> &transfers)
{
    QList<FileTransferTask> received;
    for (const FileTransferTask &task : transfers) {
        if (task.direction == FileTransferDirection::receive)
            received.append(task);
    }
    // The stable sort leaves tasks with equal creation times in their input order, so rows do not
    // swap places between refreshes of the same list.
    std::stable_sort(received.begin(), received.end(),
                     [](const FileTransferTask &a, const FileTransferTask &b) {
                         return a.createdAt > b.createdAt;
                     });
    return received;
}

// Can be smaller than the list from receivedFileTransfers, which takes incoming tasks of any
// status.
qint64 receivedFileCount(const QList<FileTransferTask> &transfers)
{
    return std::count_if(transfers.begin(), transfers.end(), [](const FileTransferTask &task) {
        return task.direction == FileTransferDirection::receive &&
               task.status == FileTransferStatus::completed;
    });
}

std::optional<RemoteDevice> deviceTargetForMessage(const IncomingMessage &message,
                                                   const ConversationSelection &selection,
                                                   const QList<RemoteDevice> &devices)
{
    // The open device is tried first, so a reply still finds its target when resolveSelection has
    // kept a device that is no longer listed.
    if (selection.device && selection.device->id == message.deviceId)
        return selection.device;
    for (const RemoteDevice &device : devices) {
        if (device.id == message.deviceId)
            return device;
    }
    return std::nullopt;
}

std::optional<GroupConversation> groupTargetForMessage(const IncomingMessage &message,
                                                       const ConversationSelection &selection,
                                                       const QList<GroupConversation> &groups,
                                                       const QDateTime &now)
{
    if (!message.groupId)
        return std::nullopt;
    if (selection.group && selection.group->id == *message.groupId)
        return selection.group;
    for (const GroupConversation &group : groups) {
        if (group.id == *message.groupId)
            return group;
    }
    // The group is not known here, so it is rebuilt from what the message carries. Without members
    // there would be nobody to address, hence none.
    if (message.groupMembers.isEmpty())
        return std::nullopt;
    GroupConversation group;
    group.id = *message.groupId;
    // A message without a group name lends the group its device name, so the heading is not left
    // unset.
    group.name = message.groupName.value_or(message.deviceName);
    group.members = message.groupMembers;
    // The receipt time stands in for the unknown creation time; `now` comes from the caller, which
    // keeps the result independent of the clock.
    group.createdAt = message.receivedAt;
    group.updatedAt = now;
    return group;
}

// `call` is tested before it is dereferenced, so the order of the conditions matters. An unset
// `minimizedCallId` equals no call id, and a flag left from an earlier call does not minimize the
// next one.
bool isLanCallWindowMinimized(bool minimized, const std::optional<QString> &minimizedCallId,
                              const std::optional<LanCallSession> &call)
{
    return minimized && call && minimizedCallId == call->callId &&
           call->kind == LanCallKind::video && call->status != LanCallStatus::ringing &&
           call->status != LanCallStatus::failed;
}

QStringList sendableUniqueFiles(const QStringList &paths)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &path : paths) {
        // Duplicates are judged by identity path, not by the text given: two spellings that
        // resolve to one identity count once, at the place of the first. A path without an
        // identity is dropped.
        const std::optional<QString> identity = localFileIdentityPath(path);
        if (!identity || seen.contains(*identity))
            continue;
        seen.insert(*identity);
        unique.append(*identity);
    }
    return unique;
}

// Order counts: the same paths in another sequence are not the same.
bool sameFilePaths(const QStringList &a, const QStringList &b)
{
    return a == b;
}

QString selectedFileSummary(const QStringList &paths)
{
    QStringList names;
    // Five paths a to e give "a, b, c +2"; exactly three give no suffix, and an empty list gives
    // an empty text.
    for (qsizetype i = 0; i < paths.size() && i < 3; ++i)
        names.append(fileNameFromPath(paths[i]));
    QString summary = names.join(u", "_s);
    if (paths.size() > 3)
        summary += u" +"_s + QString::number(paths.size() - 3);
    return summary;
}

QString dashboardRouteLabel(const RemoteDevice &device)
{
    if (device.scheme == QString::fromUtf16(offlineNearbyScheme))
        return u"Nearby"_s;
    return device.host + u':' + QString::number(device.port);
}

IconKind platformIcon(const QString &platform)
{
    const QString name = platform.toLower();
    // "web" is settled before platformLook is asked, and after lower-casing, so "Web" matches too.
    return name == u"web" ? IconKind::devices : platformLook(name).icon;
}

QString platformDisplayName(const QString &platform)
{
    const QString name = platform.toLower();
    // Makes the same exception as platformIcon; change both together or the icon and the label
    // disagree.
    return name == u"web" ? u"Device"_s : platformLook(name).label;
}

// The text returned is the trimmed one, so surrounding blanks do not reach the card.
std::optional<QString> cleanNetworkWarning(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString countBadgeText(qint64 count)
{
    // Negative counts are treated like 0. Above that, 99 gives "99" and 100 gives "99+".
    if (count <= 0)
        return {};
    return count > 99 ? u"99+"_s : QString::number(count);
}

ServiceState serviceState(bool isStarted, bool isStarting)
{
    // Started wins when both flags are set.
    if (isStarted)
        return ServiceState::online;
    return isStarting ? ServiceState::starting : ServiceState::offline;
}

QString serviceStateLabel(ServiceState state, const TransferStrings &strings)
{
    // Without a default case, compilers can warn when a new state is not handled here; the return
    // after the switch covers values outside the enum.
    switch (state) {
    case ServiceState::online:
        return strings.online();
    case ServiceState::starting:
        return strings.starting();
    case ServiceState::offline:
        return strings.offline();
    }
    return strings.offline();
}

// Offline shares the error colour, which is also the fallback, just as serviceStateLabel falls
// back to the offline text.
QColor serviceStateColor(ServiceState state)
{
    switch (state) {
    case ServiceState::online:
        return Theme::online();
    case ServiceState::starting:
        return Theme::starting();
    case ServiceState::offline:
        return Theme::error();
    }
    return Theme::error();
}

} // namespace vantrel
