// The state of a connection to one nearby endpoint, as providers report it.
#pragma once

#include <QString>

namespace vantrel {

enum class OfflinePeerConnectionState { connecting, awaitingAcceptance, connected, disconnected, failed };

QString toWire(OfflinePeerConnectionState state);
// Exact, case-sensitive match; anything else is `failed`.
OfflinePeerConnectionState offlinePeerConnectionStateFromWire(const QString &wireName);

} // namespace vantrel
