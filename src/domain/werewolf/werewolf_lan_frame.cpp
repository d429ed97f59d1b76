/*
 * Condenses a received frame and its sender into one JSON record for diagnostics. Small helpers
 * decide the form in which a value appears: text or null, a fingerprint, a flag, a count, or a
 * copy as received. toDiagnosticsJson writes the labels first, then the facts of frame, sender and
 * room, and adds the snapshot and action parts when the frame holds objects under those keys. It
 * reads the raw JSON without validating it, so a malformed frame still leaves a record.
 */
#include "domain/werewolf/werewolf_lan_frame.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/json.h"
#include "platform/text_format.h"

namespace vantrel {

namespace {

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Cleans before hashing: a value that is absent, or of which cleanString leaves nothing, becomes
// null, so no fingerprint ever stands for a blank text.
Json fingerprint(const std::optional<QString> &value)
{
    const auto cleaned = gamejson::cleanString(value);
    return cleaned ? Json(diagnosticFingerprint(*cleaned)) : Json(nullptr);
}

// Keeps the kind the sender used: a protocolVersion sent as the text "1" stays a text in the
// record, which makes such a mismatch visible.
Json asReceived(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    return value ? *value : Json(nullptr);
}

bool hasValue(const Json &object, std::string_view key)
{
    return gamejson::fieldValue(object, key) != nullptr;
}

// A missing, null or non-array field counts as 0, so the result does not tell an empty list from
// an absent one.
qint64 listLength(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    return value && value->is_array() ? qint64(value->size()) : 0;
}

const Json *objectPayload(const Json &object, std::string_view key)
{
    const Json *value = gamejson::fieldValue(object, key);
    return value && value->is_object() ? value : nullptr;
}

// Counts the seats that carry a role. For a snapshot of six seats made by
// WerewolfTableSnapshot::fromState this is 0 without a viewer, 1 with one, and 6 once the game is
// resolved. The is_object test comes first so that no field is looked up in an entry that is not
// an object.
qint64 publicPlayerRoleCount(const Json &snapshot)
{
    const Json *players = gamejson::fieldValue(snapshot, "players");
    if (!players || !players->is_array())
        return 0;
    qint64 count = 0;
    for (const auto &player : *players)
        count += player.is_object() && hasValue(player, "role");
    return count;
}

// Works on the raw JSON because WerewolfTableSnapshot::fromJson throws at the first bad field and
// would leave nothing to summarise. Viewer role, seer result and similar details shrink to flags
// that say whether they were sent, not what they said.
Json snapshotSummary(const Json &snapshot)
{
    Json summary = Json::object();
    summary["roundNumber"] = asReceived(snapshot, "roundNumber");
    summary["variant"] = textOrNull(readTrimmedString(snapshot, "variant"));
    summary["phase"] = textOrNull(readTrimmedString(snapshot, "phase"));
    summary["viewerPlayerIdFingerprint"] =
        fingerprint(readTrimmedString(snapshot, "viewerPlayerId"));
    summary["hasViewerRole"] = hasValue(snapshot, "viewerRole");
    summary["publicPlayerRoleCount"] = publicPlayerRoleCount(snapshot);
    summary["playerCount"] = listLength(snapshot, "players");
    summary["alivePlayerCount"] = asReceived(snapshot, "alivePlayerCount");
    summary["hasAliveWerewolfCount"] = hasValue(snapshot, "aliveWerewolfCount");
    summary["hasAliveVillageCount"] = hasValue(snapshot, "aliveVillageCount");
    summary["knownWerewolfCount"] = listLength(snapshot, "knownWerewolfPlayerIds");
    summary["hasLastNightEliminatedPlayerId"] = hasValue(snapshot, "lastNightEliminatedPlayerId");
    summary["hasLastVoteResult"] = hasValue(snapshot, "lastVoteResult");
    summary["hasSeerResult"] = hasValue(snapshot, "seerResult");
    summary["winner"] = textOrNull(readTrimmedString(snapshot, "winner"));
    return summary;
}

} // namespace

Json WerewolfLanFrame::toDiagnosticsJson(const WerewolfFrameDiagnosticsLabels &labels) const
{
    // Both pointers refer into `frame`. A snapshot or action of another kind counts as absent
    // here, so its flag below is false and its part is left out.
    const Json *snapshot = objectPayload(frame, "snapshot");
    const Json *action = objectPayload(frame, "action");
    Json record = Json::object();
    record["game"] = "werewolf";
    const std::pair<const char *, const std::optional<QString> &> labelFields[] = {
        {"direction", labels.direction},
        {"transportPath", labels.transportPath},
        {"recoveryScenario", labels.recoveryScenario},
        {"recoveryStep", labels.recoveryStep},
        {"identityScenario", labels.identityScenario},
        {"identityStep", labels.identityStep},
    };
    for (const auto &[key, value] : labelFields) {
        // A label that is absent or blank leaves its key out, whereas a frame text that is absent
        // is written as null.
        if (const auto cleaned = gamejson::cleanString(value))
            record[key] = *cleaned;
    }
    record["frameType"] = textOrNull(readTrimmedString(frame, "type"));
    record["protocolVersion"] = asReceived(frame, "protocolVersion");
    record["packageId"] = textOrNull(readTrimmedString(frame, "packageId"));
    // The envelope's own variant wins. The snapshot's steps in for frames sent without one, and if
    // neither has it the record says null.
    std::optional<QString> variant = readTrimmedString(frame, "variant");
    if (!variant && snapshot)
        variant = readTrimmedString(*snapshot, "variant");
    record["variant"] = textOrNull(variant);
    // Measures the frame serialised again in compact form, which need not match the size in which
    // it was sent.
    record["payloadByteCount"] = compactJson(frame).size();
    // These flags look at the optional itself, while the fingerprints below clean the text first.
    // A true flag beside a null fingerprint therefore means the value was there but blank.
    record["hasSenderEndpoint"] = senderEndpoint.has_value();
    record["hasSenderInstanceId"] = senderInstanceId.has_value();
    record["hasSenderPublicKey"] = senderPublicKey.has_value();
    record["senderDeviceIdFingerprint"] = fingerprint(senderDeviceId);
    record["senderNameFingerprint"] = fingerprint(senderName);
    record["senderEndpointFingerprint"] = fingerprint(senderEndpoint);
    record["senderInstanceIdFingerprint"] = fingerprint(senderInstanceId);
    record["senderPlatform"] = textOrNull(gamejson::cleanString(senderPlatform));
    record["senderPublicKeyFingerprint"] = fingerprint(senderPublicKey);
    record["roomIdFingerprint"] = fingerprint(readTrimmedString(frame, "roomId"));
    record["roomTokenFingerprint"] = fingerprint(readTrimmedString(frame, "roomToken"));
    // True for a value of whatever kind except null, but the fingerprint needs a text: a number
    // sent as joinSecret gives true and a null fingerprint.
    record["hasJoinSecret"] = hasValue(frame, "joinSecret");
    record["joinSecretFingerprint"] = fingerprint(readTrimmedString(frame, "joinSecret"));
    record["hasSnapshot"] = snapshot != nullptr;
    if (snapshot)
        record["snapshotSummary"] = snapshotSummary(*snapshot);
    record["hasAction"] = action != nullptr;
    if (action) {
        record["actionType"] = textOrNull(readTrimmedString(*action, "type"));
        record["actionPlayerIdFingerprint"] = fingerprint(readTrimmedString(*action, "playerId"));
        record["actionTargetPlayerIdFingerprint"] =
            fingerprint(readTrimmedString(*action, "targetPlayerId"));
        record["hasActionTargetPlayerId"] = hasValue(*action, "targetPlayerId");
        record["actionIdFingerprint"] = fingerprint(readTrimmedString(*action, "actionId"));
    }
    return record;
}

} // namespace vantrel
