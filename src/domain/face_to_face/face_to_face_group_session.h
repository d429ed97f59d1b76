// One face-to-face session of the host device: the invitation it shows, its
// four-digit code and the devices that were already visible when it started
// (those never become participants).
#pragma once

#include "domain/face_to_face/face_to_face_group_advertisement.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace vantrel {

struct FaceToFaceGroupSession
{
    static constexpr int inviteLifetimeSeconds = 300;

    // "ftf-" and 16 lowercase hexadecimal digits.
    QString id;
    QString name;
    QDateTime startedAt;
    // Start, or the last refresh, plus five minutes.
    QDateTime expiresAt;
    QString invitePayload;
    QString joinCode;
    QSet<QString> baselineDeviceIds;

    static QString newId();

    FaceToFaceGroupSession copyWith(const QDateTime &newExpiresAt,
                                    const QString &newInvitePayload) const;
    FaceToFaceGroupAdvertisement toAdvertisement() const;

    bool operator==(const FaceToFaceGroupSession &) const = default;
};

} // namespace vantrel
