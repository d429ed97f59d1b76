/*
 * Drops a device's keys by prefix; the "|" stops "a1" matching "a12|".
 */
#include "domain/gamehub/lan_handled_keys.h"

namespace vantrel {

void LanHandledKeys::dropDevice(const QString &deviceId)
{
    const QString prefix = deviceId + u'|';
    _keys.removeIf([&](const QString &key) { return key.startsWith(prefix); });
}

} // namespace vantrel
