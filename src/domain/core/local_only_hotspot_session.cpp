/*
 * Writes the three values needed to join a hotspot as a JSON object under fixed keys.
 */
#include "domain/core/local_only_hotspot_session.h"

#include "platform/json.h"

namespace vantrel {

Json LocalOnlyHotspotSession::toJson() const
{
    Json json = Json::object();
    json["ssid"] = ssid;
    json["password"] = password;
    json["securityType"] = securityType;
    return json;
}

} // namespace vantrel
