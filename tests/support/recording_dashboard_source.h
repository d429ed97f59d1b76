// A dashboard source whose snapshot a test or tool sets directly, and which
// records the operations it is asked for ("accept <id>", "markRead <id>"...).
// Marking a conversation read removes it from the unread set, as the
// controller does.
#pragma once

#include "presentation/dashboard/dashboard_source.h"

#include <QStringList>

namespace vantrel::test {

// Serves a test-controlled snapshot and logs requests. Each operation appends a line to calls,
// through record() in all but markConversationRead(). The coroutine operations finish without
// suspending, and since QCoro tasks start eagerly the line is there as soon as the call returns,
// even before the caller awaits it. After editing state by hand a test must call publish(),
// because the edit itself emits nothing.
class RecordingDashboardSource : public DashboardSource
{
public:
    DashboardSnapshot state;
    QStringList calls;
    OfflinePeerDiagnostics diagnostics;
    int snapshots = 0;

    DashboardSnapshot snapshot() const override
    {
        // The override has to be const, so the counter is raised through a cast; this is valid
        // only while the object itself is not declared const.
        ++const_cast<RecordingDashboardSource *>(this)->snapshots;
        return state;
    }
    // Publishes a change the way the controller does.
    void publish() { Q_EMIT changed(); }

    void markConversationRead(const QString &id) override
    {
        // The state is updated before the signal, so a listener that takes a new snapshot sees the
        // conversation as read. With a and b unread, marking a keeps anyUnread true and marking b
        // then clears it. An id that is not in the set is still logged and still emits.
        calls.append(QStringLiteral("markRead ") + id);
        state.unreadConversationIds.remove(id);
        state.anyUnread = !state.unreadConversationIds.isEmpty();
        Q_EMIT changed();
    }
    QCoro::Task<void> refreshNearbyDevices() override { co_return record(u"refresh"); }
    QCoro::Task<void> removeTrustedDevice(QString id) override
    {
        co_return record(u"removeTrust", id);
    }
    QCoro::Task<void> unblockDevice(QString id) override { co_return record(u"unblock", id); }
    void updateMessageImageNote(const QString &id, const QString &note) override
    {
        record(u"note", id + u' ' + note);
    }
    QCoro::Task<void> deleteMessageRecord(QString id) override
    {
        co_return record(u"deleteMessage", id);
    }
    QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() override
    {
        record(u"diagnostics");
        co_return diagnostics;
    }
    QCoro::Task<void> startLocalOnlyHotspot() override { co_return record(u"startHotspot"); }
    QCoro::Task<void> stopLocalOnlyHotspot() override { co_return record(u"stopHotspot"); }
    QCoro::Task<void> acceptTransfer(QString id, std::optional<QString> name,
                                     std::optional<QString> folder) override
    {
        // An unset name or folder is logged as a dash, so t1 with no name and the folder /tmp
        // gives "accept t1 - /tmp".
        co_return record(u"accept",
                         id + u' ' + name.value_or(u"-"_qs) + u' ' + folder.value_or(u"-"_qs));
    }
    QCoro::Task<void> rejectTransfer(QString id) override { co_return record(u"reject", id); }
    QCoro::Task<void> pauseTransfer(QString id) override { co_return record(u"pause", id); }
    QCoro::Task<void> resumeTransfer(QString id) override { co_return record(u"resume", id); }
    QCoro::Task<void> cancelTransfer(QString id) override { co_return record(u"cancel", id); }
    QCoro::Task<void> deleteTransferRecord(QString id) override
    {
        co_return record(u"deleteTransfer", id);
    }
    QCoro::Task<void> acceptTransferBatch(QString id) override
    {
        co_return record(u"acceptBatch", id);
    }
    QCoro::Task<void> rejectTransferBatch(QString id) override
    {
        co_return record(u"rejectBatch", id);
    }
    QCoro::Task<void> pauseTransferBatch(QString id) override
    {
        co_return record(u"pauseBatch", id);
    }
    QCoro::Task<void> resumeTransferBatch(QString id) override
    {
        co_return record(u"resumeBatch", id);
    }
    QCoro::Task<void> cancelTransferBatch(QString id) override
    {
        co_return record(u"cancelBatch", id);
    }

private:
    void record(QStringView name, const QString &argument = {})
    {
        // An empty argument leaves no trailing space, so the entry is the bare name.
        calls.append(argument.isEmpty() ? name.toString() : name.toString() + u' ' + argument);
    }
};

} // namespace vantrel::test
