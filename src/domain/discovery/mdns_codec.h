// The few DNS messages LAN discovery exchanges on the mDNS group: the PTR
// query for our service type, the four-record response with which a running
// copy announces itself, and the reader that turns another copy's response
// into a RemoteDevice.
//
// Only this subset of DNS is spoken: names are written in full (no
// compression), no cache-flush bit, and only PTR, SRV, TXT and A records are
// read. The readers never fail outward: a malformed, truncated or looping
// packet answers false or nothing.
#pragma once

#include "domain/core/device_identity.h"
#include "domain/core/remote_device.h"
#include "domain/face_to_face/face_to_face_group_advertisement.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace vantrel {

inline constexpr char16_t mdnsServiceType[] = u"_vantrel._tcp.local";

// The input of the response writer.
struct MdnsServiceAnnouncement
{
    DeviceIdentity identity;
    int port = 0;
    QHostAddress address;
    QString serviceType = QString::fromUtf16(mdnsServiceType);
    std::optional<QString> instanceId;
    std::optional<FaceToFaceGroupAdvertisement> faceToFaceGroupAdvertisement;
};

class MdnsCodec
{
public:
    static constexpr quint16 typeA = 1;
    static constexpr quint16 typePtr = 12;
    static constexpr quint16 typeTxt = 16;
    static constexpr quint16 typeSrv = 33;
    static constexpr quint32 recordTtlSeconds = 120;
    static constexpr int maxTxtStringBytes = 255;

    static QByteArray buildPtrQuery();
    // Throws FormatError for a label over 63 UTF-8 bytes.
    static QByteArray buildServiceResponse(const MdnsServiceAnnouncement &announcement);

    // True when a question asks for PTR records of our service type.
    static bool isPtrQueryForService(const QByteArray &packet);
    // The device another copy announces, or nothing.
    static std::optional<RemoteDevice> decodeDeviceAnnouncement(const QByteArray &packet,
                                                                const QHostAddress &sourceAddress,
                                                                const QDateTime &seenAt);

    // "Vantrel-<first 8 id characters>.<service type>".
    static QString instanceName(const QString &deviceId);
    // "vantrel-<first 12 id characters>.local".
    static QString hostName(const QString &deviceId);
    // The text trimmed, when it is exactly four ASCII digits.
    static std::optional<QString> cleanFaceToFaceGroupCode(const QString &text);
};

} // namespace vantrel
