// What a nearby transport reports: peers found and lost, connection states,
// received bytes and files, transfer progress and provider errors.
#pragma once

#include "infrastructure/nearby/offline_peer.h"
#include "infrastructure/nearby/offline_peer_connection_state.h"

#include <QByteArray>
#include <QMetaType>
#include <variant>

namespace vantrel {

struct OfflinePeerFound
{
    OfflinePeer peer;
};

struct OfflinePeerLost
{
    QString endpointId;
};

struct OfflinePeerConnectionChanged
{
    QString endpointId;
    OfflinePeerConnectionState state = OfflinePeerConnectionState::failed;
    std::optional<QString> message;
};

struct OfflinePeerBytesReceived
{
    QString endpointId;
    QByteArray payload;
};

struct OfflinePeerFileReceived
{
    QString endpointId;
    QString payloadId;
    QString path;
    std::optional<QString> fileName;
};

struct OfflinePeerTransferProgress
{
    QString endpointId;
    QString payloadId;
    qint64 transferredBytes = 0;
    std::optional<qint64> totalBytes;
};

struct OfflinePeerTransportError
{
    QString code;
    QString message;
    std::optional<QString> endpointId;
};

using OfflinePeerEvent =
    std::variant<OfflinePeerFound, OfflinePeerLost, OfflinePeerConnectionChanged,
                 OfflinePeerBytesReceived, OfflinePeerFileReceived, OfflinePeerTransferProgress,
                 OfflinePeerTransportError>;

// The event an event map describes ("type"), or nothing for another type.
// Throws FormatError when a key of a known type is missing or badly typed.
std::optional<OfflinePeerEvent> offlinePeerEventFromJson(const ChannelValue &map,
                                                         OfflinePeerTransportKind kind);

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::OfflinePeerEvent)
