// A settings seam whose reading a test sets directly and which records every
// call in order ("profile <emoji>|<path>|<clear>|<name>", "room <url>"...).
// A step named in `failAt` fails with a state error.
#pragma once

#include "platform/errors.h"
#include "presentation/dashboard/settings/settings_operations.h"

#include <QStringList>

namespace vantrel::test {

using namespace Qt::StringLiterals;

// Stands in for the settings back end in tests and keeps a log of what it was asked to do. Every
// operation goes through record first, which appends the call and then throws if its kind equals
// failAt, so a failed call is logged but changes nothing else. Removing a trusted device and
// unblocking edit the reading, while the other updates leave it as the test set it. No operation
// emits changed, so a test that wants listeners to read again calls publish.
class RecordingSettingsOperations : public SettingsOperations
{
public:
    SettingsReading reading;
    QStringList calls;
    // The call kind ("profile", "room", ...) that fails.
    QString failAt;
    OfflinePeerDiagnostics diagnostics;
    // The receive settings of the last call.
    std::optional<QString> lastPinHash;
    std::optional<QString> lastPinSalt;
    bool lastRequirePin = false;
    // Set by the history call, not by the receive call, and 0 until one has succeeded.
    int lastHistoryLimit = 0;

    void publish() { Q_EMIT changed(); }

    SettingsReading read() const override { return reading; }
    QCoro::Task<OfflinePeerDiagnostics> offlinePeerProviderDiagnostics() override
    {
        record(u"diagnostics"_s);
        co_return diagnostics;
    }
    QCoro::Task<void> updateLanguageCode(QString code) override
    {
        record(u"language"_s, code);
        co_return;
    }
    QCoro::Task<void> removeTrustedDevice(QString id) override
    {
        record(u"removeTrusted"_s, id);
        // Comes after record, so a refused removal leaves the device in the reading.
        reading.trustedDevices.removeIf([&](const TrustedDevice &d) { return d.id == id; });
        co_return;
    }
    QCoro::Task<void> unblockDevice(QString id) override
    {
        record(u"unblock"_s, id);
        reading.blockedDevices.removeIf([&](const RemoteDevice &d) { return d.id == id; });
        co_return;
    }
    QCoro::Task<void> updateProfile(QString emoji, std::optional<QString> path, bool clear,
                                    QString name) override
    {
        record(u"profile"_s, emoji + u'|' + path.value_or(u"<none>"_s) + u'|' +
                                 (clear ? u"clear"_s : u"keep"_s) + u'|' + name);
        co_return;
    }
    QCoro::Task<void> updateRoomServerUrl(QString url) override
    {
        record(u"room"_s, url);
        co_return;
    }
    QCoro::Task<void> updateDiscoverySettings(bool lan, bool bluetooth) override
    {
        // The flags appear as digits, for example "discovery lan=1 bluetooth=0".
        record(u"discovery"_s, u"lan=%1 bluetooth=%2"_s.arg(lan).arg(bluetooth));
        co_return;
    }
    QCoro::Task<void> updateTransferSettings(FileTransferSecurityMode mode) override
    {
        record(u"transfer"_s, toWire(mode));
        co_return;
    }
    QCoro::Task<void> updateReceiveSettings(BatchReceivePolicy policy, QString folder,
                                            std::optional<QString> hash,
                                            std::optional<QString> salt, bool requirePin) override
    {
        // The log holds only the policy and folder. Hash, salt and the PIN flag go to the fields
        // below, which keep their earlier values if this call is refused.
        record(u"receive"_s, toWire(policy) + u'|' + folder);
        lastPinHash = hash;
        lastPinSalt = salt;
        lastRequirePin = requirePin;
        co_return;
    }
    QCoro::Task<void> updateHistorySettings(int limit, bool saveHistory) override
    {
        record(u"history"_s, u"%1 %2"_s.arg(limit).arg(saveHistory));
        lastHistoryLimit = limit;
        co_return;
    }

    // The kinds of the calls, in order.
    QStringList kinds() const
    {
        QStringList names;
        for (const QString &call : calls)
            names.append(call.section(u' ', 0, 0));
        return names;
    }

private:
    void record(const QString &kind, const QString &detail = {}) const
    {
        // Writing through the cast is defined only as long as the object itself was not created
        // const.
        auto *self = const_cast<RecordingSettingsOperations *>(this);
        self->calls.append(detail.isEmpty() ? kind : kind + u' ' + detail);
        // The callers are coroutines, so the error reaches whoever awaits the task, not the place
        // of the call.
        if (kind == failAt)
            throw StateError(kind + u" refused."_s);
    }
};

} // namespace vantrel::test
