/*
 * Translates connection states to and from their wire names, with toWire() as the single table
 * that both directions use.
 */
#include "infrastructure/nearby/offline_peer_connection_state.h"

namespace vantrel {

QString toWire(OfflinePeerConnectionState state)
{
    switch (state) {
    case OfflinePeerConnectionState::connecting:
        return QStringLiteral("connecting");
    case OfflinePeerConnectionState::awaitingAcceptance:
        return QStringLiteral("awaiting_acceptance");
    case OfflinePeerConnectionState::connected:
        return QStringLiteral("connected");
    case OfflinePeerConnectionState::disconnected:
        return QStringLiteral("disconnected");
    case OfflinePeerConnectionState::failed:
        return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

OfflinePeerConnectionState offlinePeerConnectionStateFromWire(const QString &wireName)
{
    // `failed` is not listed because it is the fallback below. A new state must be added here too,
    // or its wire name reads back as `failed`.
    for (auto state : {OfflinePeerConnectionState::connecting,
                       OfflinePeerConnectionState::awaitingAcceptance,
                       OfflinePeerConnectionState::connected,
                       OfflinePeerConnectionState::disconnected}) {
        if (toWire(state) == wireName)
            return state;
    }
    return OfflinePeerConnectionState::failed;
}

} // namespace vantrel
