/*
 * Builds the JSON that tells a browser what this device offers. Only id, name and platform are
 * taken from the identity, and the capabilities are fixed values. The answer needs no token, so a
 * field added here becomes public.
 */
#include "infrastructure/peer/workspace/web_workspace_status.h"

#include "platform/json.h"

namespace vantrel {

Json WebWorkspaceStatus::document(const DeviceIdentity &identity)
{
    Json device = Json::object();
    device["id"] = identity.id;
    device["name"] = identity.name;
    device["platform"] = identity.platform;
    device["version"] = 2;

    Json upload = Json::object();
    upload["available"] = true;
    upload["queue"] = true;
    upload["resumable"] = true;
    // 16777216 is 16 × 1024 × 1024; the page learns the chunk size from here.
    upload["chunkSize"] = uploadChunkSize;
    upload["pauseResume"] = true;
    upload["cancel"] = true;
    upload["folders"] = true;
    upload["oneTimeTokens"] = true;

    Json download = Json::object();
    download["oneTimeTokens"] = true;
    download["rangeRequests"] = true;
    download["archives"] = true;

    Json document = Json::object();
    document["device"] = device;
    document["localNetworkOnly"] = true;
    document["browserWorkspace"] = true;
    document["upload"] = upload;
    document["download"] = download;
    return document;
}

} // namespace vantrel
