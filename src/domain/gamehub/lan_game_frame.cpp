/*
 * Writes a received frame and its sender as JSON, leaving out unset sender details instead of
 * writing null.
 */
#include "domain/gamehub/lan_game_frame.h"

namespace vantrel {

Json LanGameFrame::toJson() const
{
    Json json = Json::object();
    json["senderDeviceId"] = senderDeviceId;
    json["senderName"] = senderName;
    // The member `frame` travels under the key "payload".
    json["payload"] = frame;
    if (senderEndpoint)
        json["senderEndpoint"] = *senderEndpoint;
    if (senderInstanceId)
        json["senderInstanceId"] = *senderInstanceId;
    if (senderPlatform)
        json["senderPlatform"] = *senderPlatform;
    if (senderPublicKey)
        json["senderPublicKey"] = *senderPublicKey;
    return json;
}

} // namespace vantrel
