/*
 * Builds request addresses for a peer and makes changed copies of its record. A copy is made in
 * two passes, first the given values and then the clear flags, so a flag beats a value given for
 * the same field.
 */
#include "domain/core/remote_device.h"

namespace vantrel {

QUrl RemoteDevice::uri(const QString &path) const
{
    QUrl url;
    url.setScheme(scheme);
    // QUrl writes an IPv6 host in brackets itself; a bracketed host is taken as is.
    url.setHost(host);
    url.setPort(port);
    // The path should start with "/", since a URL with a host is not valid otherwise. A "?" in it
    // is taken as part of the path, not as the start of a query.
    url.setPath(path);
    return url;
}

RemoteDevice RemoteDevice::copyWith(const Changes &changes) const
{
    RemoteDevice copy = *this;
    // An unset change means "keep", so it cannot empty an optional field; the clear flags below
    // exist for that.
    if (changes.avatarImageCachePath)
        copy.avatarImageCachePath = changes.avatarImageCachePath;
    if (changes.discoverySource)
        copy.discoverySource = *changes.discoverySource;
    if (changes.expiresWhenStale)
        copy.expiresWhenStale = *changes.expiresWhenStale;
    if (changes.faceToFaceGroupCode)
        copy.faceToFaceGroupCode = changes.faceToFaceGroupCode;
    if (changes.faceToFaceGroupExpiresAt)
        copy.faceToFaceGroupExpiresAt = changes.faceToFaceGroupExpiresAt;
    if (changes.faceToFaceGroupName)
        copy.faceToFaceGroupName = changes.faceToFaceGroupName;
    if (changes.faceToFaceGroupSessionId)
        copy.faceToFaceGroupSessionId = changes.faceToFaceGroupSessionId;
    if (changes.temporaryHotspot)
        copy.temporaryHotspot = changes.temporaryHotspot;
    if (changes.clearAvatarImage) {
        copy.avatarImageVersion.reset();
        copy.avatarImageCachePath.reset();
    }
    // The version stays, so the record still tells which avatar the peer has.
    if (changes.clearAvatarImageCache)
        copy.avatarImageCachePath.reset();
    if (changes.clearFaceToFaceGroup) {
        copy.faceToFaceGroupCode.reset();
        copy.faceToFaceGroupSessionId.reset();
        copy.faceToFaceGroupName.reset();
        copy.faceToFaceGroupExpiresAt.reset();
        copy.temporaryHotspot.reset();
    }
    return copy;
}

} // namespace vantrel
