/*
 * Builds a JSON report of one mini app run from the state of its runtime and from values the
 * caller passes in. The verdicts on bridge and rooms are derived from the event log, so they cover
 * only what the log still holds. Details that mini_app_runtime_rooms.cpp records, such as "queued"
 * and "messageCount", are read here by name, and renaming them there would turn the verdicts
 * false. The log itself is appended in its own order.
 */
#include "application/miniapps/mini_app_runtime_smoke_fragment.h"

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

bool logged(const MiniAppRuntimeState &state, const QString &method)
{
    return std::any_of(state.events.cbegin(), state.events.cend(),
                       [&](const MiniAppBridgeEvent &event) { return event.method == method; });
}

// A detail that is missing or not a boolean counts as false, so events logged without details are
// harmless.
bool detailIsTrue(const MiniAppBridgeEvent &event, const char *key)
{
    const auto found = event.details.find(key);
    return found != event.details.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

Json miniAppRuntimeSmokePlatformFragment(
    const QString &appVersion, const Json &device, const QString &hostMode,
    const InstalledMiniAppPackage &package, const QString &platform,
    const QString &remoteRoomServerUrl, const QString &scenarioId, const MiniAppRuntimeState &state)
{
    Json install = Json::object();
    install["installedFromCatalog"] = true;
    install["entryExists"] = state.entryExists;
    // Needs all three: an address alone does not count when the entry file is missing or the
    // launch reported an error.
    install["openedRuntime"] = state.entryExists && state.launchUri && !state.launchError;
    if (state.launchUri)
        install["runtimeUrl"] = state.launchUri->toString();

    Json bridge = Json::object();
    bridge["uiShowToastOk"] = logged(state, u"ui.showToast"_s);
    bridge["storageLocalSetOk"] = logged(state, u"storage.local.set"_s);
    bridge["storageLocalGetOk"] = logged(state, u"storage.local.get"_s);

    bool queued = false;
    bool advanced = false;
    // Empty until a poll with a count is met, which keeps "no poll yet" apart from "polled
    // nothing". If the newest poll counted 0 and an older one 2, the result is false, whereas
    // queued and advanced turn true on any matching event.
    std::optional<bool> received;
    for (const MiniAppBridgeEvent &event : state.events) {
        if (event.method == u"room.message"_s)
            queued = queued || detailIsTrue(event, "queued");
        if (event.method != u"room.poll"_s)
            continue;
        advanced = advanced || detailIsTrue(event, "nextCursorAdvanced");
        const auto count = event.details.find("messageCount");
        // The log is newest first: the first poll with a count decides.
        if (!received && count != event.details.end() && count->is_number())
            received = count->get<double>() > 0;
    }
    Json rooms = Json::object();
    rooms["roomCreateOk"] = logged(state, u"room.create"_s);
    rooms["roomJoinOk"] = logged(state, u"room.join"_s);
    rooms["roomMessageQueued"] = queued;
    rooms["pollReceivedMessage"] = received.value_or(false);
    rooms["nextCursorAdvanced"] = advanced;
    rooms["roomKeyRedacted"] = true;
    rooms["cloudFileRelay"] = false;
    rooms["remoteRoomServerUrl"] = remoteRoomServerUrl;

    Json events = Json::object();
    events["install_open"] = std::move(install);
    events["runtime_bridge"] = std::move(bridge);
    events["remote_room_v1"] = std::move(rooms);

    Json bridgeEvents = Json::array();
    for (const MiniAppBridgeEvent &event : state.events) {
        Json entry = Json::object();
        entry["method"] = event.method;
        entry["message"] = event.message;
        entry["createdAt"] = event.createdAt;
        // Left out when empty, so a reader of the report must not expect "details" in each entry.
        if (event.details.is_object() && !event.details.empty())
            entry["details"] = event.details;
        bridgeEvents.push_back(std::move(entry));
    }

    Json fragment = Json::object();
    fragment["platform"] = platform;
    fragment["scenarioId"] = scenarioId;
    fragment["appVersion"] = appVersion;
    fragment["device"] = device;
    fragment["hostMode"] = hostMode;
    // The digest is the one stored with the installed package; nothing is hashed here.
    fragment["package"] = Json{{"id", package.manifest.id},
                               {"version", package.manifest.version},
                               {"artifactSha256", package.archiveSha256}};
    fragment["events"] = std::move(events);
    fragment["bridgeEvents"] = std::move(bridgeEvents);
    return fragment;
}

} // namespace vantrel
