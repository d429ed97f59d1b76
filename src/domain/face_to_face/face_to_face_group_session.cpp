/*
 * Creates session ids and derives a renewed copy or an announcement from a session, leaving the
 * session itself unchanged.
 */
#include "domain/face_to_face/face_to_face_group_session.h"

#include "platform/secure_random.h"

namespace vantrel {

QString FaceToFaceGroupSession::newId()
{
    return QStringLiteral("ftf-") + randomHex(8);
}

FaceToFaceGroupSession FaceToFaceGroupSession::copyWith(const QDateTime &newExpiresAt,
                                                        const QString &newInvitePayload) const
{
    FaceToFaceGroupSession copy = *this;
    copy.expiresAt = newExpiresAt;
    copy.invitePayload = newInvitePayload;
    return copy;
}

FaceToFaceGroupAdvertisement FaceToFaceGroupSession::toAdvertisement() const
{
    // Filled by position: swapping the name and the code would still compile.
    return {id, name, joinCode, expiresAt};
}

} // namespace vantrel
