/*
 * Maps transport kinds to their wire names and back. The reverse lookup keeps no table of its own:
 * it compares against the forward mapping, so the two directions cannot disagree.
 */
#include "infrastructure/nearby/offline_peer_transport_kind.h"

namespace vantrel {

QString transportName(OfflinePeerTransportKind kind)
{
    switch (kind) {
    case OfflinePeerTransportKind::googleNearby:
        return QStringLiteral("google_nearby");
    case OfflinePeerTransportKind::huaweiNearby:
        return QStringLiteral("huawei_nearby");
    case OfflinePeerTransportKind::harmonySoftBus:
        return QStringLiteral("harmony_softbus");
    }
    return {};
}

std::optional<OfflinePeerTransportKind> offlinePeerTransportKindFromName(const QString &name)
{
    // A kind left out of this list would still have a name but could not be found by it.
    for (auto kind : {OfflinePeerTransportKind::googleNearby, OfflinePeerTransportKind::huaweiNearby,
                      OfflinePeerTransportKind::harmonySoftBus}) {
        if (transportName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

} // namespace vantrel
