/*
 * Builds each id from room, kind, instance and a counter passed by reference, so every kind of
 * request is numbered on its own within one instance.
 */
#include "domain/gamehub/lan_request_ids.h"

#include "platform/secure_random.h"

namespace vantrel {

LanRequestIds::LanRequestIds(QString roomId) : LanRequestIds(std::move(roomId), randomHex(4)) {}

LanRequestIds::LanRequestIds(QString roomId, QString instance)
    : _roomId(std::move(roomId)), _instance(std::move(instance))
{
}

QString LanRequestIds::next(const QString &kind, qint64 &counter)
{
    ++counter;
    return _roomId + u'-' + kind + u'-' + _instance + u'-' + QString::number(counter);
}

} // namespace vantrel
