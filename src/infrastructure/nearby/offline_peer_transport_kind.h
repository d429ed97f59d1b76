// The nearby providers a transport can stand for; the transport name is the
// wire form in channel names and peer records.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

enum class OfflinePeerTransportKind { googleNearby, huaweiNearby, harmonySoftBus };

QString transportName(OfflinePeerTransportKind kind);
std::optional<OfflinePeerTransportKind> offlinePeerTransportKindFromName(const QString &name);

} // namespace vantrel
