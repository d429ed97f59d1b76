// What LAN discovery announces of a running face-to-face group session:
// enough for a nearby device to find the host by its four-digit code.
#pragma once

#include <QDateTime>
#include <QString>

namespace vantrel {

struct FaceToFaceGroupAdvertisement
{
    QString sessionId;
    QString name;
    QString code;
    QDateTime expiresAt;

    // Expired from `expiresAt` on.
    bool isExpiredAt(const QDateTime &time) const { return !(time < expiresAt); }

    bool operator==(const FaceToFaceGroupAdvertisement &) const = default;
};

} // namespace vantrel
