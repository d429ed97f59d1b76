// The dedupe keys of the requests a host already applied, so that a repeated
// request is answered without being applied twice. Keys begin with the sending
// device's id and "|" (LanGameProtocol::actionDedupeKey).
#pragma once

#include <QSet>
#include <QString>

namespace vantrel {

class LanHandledKeys
{
public:
    bool contains(const QString &key) const { return _keys.contains(key); }
    void insert(const QString &key) { _keys.insert(key); }
    qsizetype size() const { return _keys.size(); }
    // Forgets every key of this device.
    void dropDevice(const QString &deviceId);

private:
    QSet<QString> _keys;
};

} // namespace vantrel
