// Which device sits on which seat of a hosted table, in the order of binding.
// A device holds at most one seat and a seat at most one device.
#pragma once

#include "platform/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace vantrel {

class LanSeatMap
{
public:
    struct Entry
    {
        QString deviceId;
        QString playerId;
        bool operator==(const Entry &) const = default;
    };

    LanSeatMap() = default;
    explicit LanSeatMap(QList<Entry> entries);

    const QList<Entry> &entries() const { return _entries; }
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }

    std::optional<QString> playerFor(const QString &deviceId) const;
    std::optional<QString> deviceFor(const QString &playerId) const;
    // The distinct player ids held.
    QSet<QString> playerIds() const;

    // Seats the device on the player id, replacing the seat it held.
    void bind(const QString &deviceId, const QString &playerId);
    // The player id the device held, or nothing.
    std::optional<QString> unbind(const QString &deviceId);

    // The map inverted, player id to device id, in binding order.
    Json playerDeviceIdsJson() const;

    bool operator==(const LanSeatMap &) const = default;

private:
    QList<Entry> _entries;
};

} // namespace vantrel
