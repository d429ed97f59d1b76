// A seated guest's view of its host, measured as the host measures its seats:
// every frame of the table counts as the host heard; after the seat silence
// the guest asks the host for the table (each check until an answer comes),
// and a host that answers without the table, or stays silent past the host
// bound, has gone.
#pragma once

#include "application/gamehub/lan_table_timing.h"

#include <QDateTime>
#include <QString>

namespace vantrel {

class LanHostWatch
{
public:
    enum class Step
    {
        nothing,
        // Pull the host's frame and report it with answered().
        ask,
        gone,
    };

    // Starts watching the host of the table just sat at, heard now.
    void watch(const QString &hostDeviceId, const QDateTime &now);
    void stop() { _hostDeviceId.clear(); }
    bool isWatching() const { return !_hostDeviceId.isEmpty(); }
    const QString &hostDeviceId() const { return _hostDeviceId; }

    // A frame of the table from its host.
    void heard(const QDateTime &now);
    // What the check at `now` asks of the guest.
    Step check(const QDateTime &now, const LanTableTiming &timing) const;
    // The host answered a pull asked at `askedAt`: with the table, or
    // without it (it no longer holds it: its room-closed was lost).
    Step answered(bool withTable, const QDateTime &askedAt, const QDateTime &now);

private:
    QString _hostDeviceId;
    QDateTime _heardAt;
};

} // namespace vantrel
