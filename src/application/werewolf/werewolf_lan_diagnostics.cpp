/*
 * Turns the frames that pass a set of recording points into labelled JSON records and builds a
 * report from them. Each recording point picks labels with path(), adds an identity or recovery
 * step where one applies, and hands over to recordInbound or recordOutbound, which convert the
 * frame and append the record to one bounded list. Three counters shared across calls decide which
 * join request, leave request and scan result gets a recovery label, so the order of calls shapes
 * the evidence. report() only reads: it combines the stored records with the state in the source
 * it is given, and reportText() turns the result into text.
 */
#include "application/werewolf/werewolf_lan_diagnostics.h"

#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_host_binding.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_lan_protocol.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/text_format.h"

namespace vantrel {

namespace {

using Labels = WerewolfFrameDiagnosticsLabels;

Labels path(const char *direction, const char *transportPath)
{
    Labels labels;
    labels.direction = QString::fromLatin1(direction);
    labels.transportPath = QString::fromLatin1(transportPath);
    return labels;
}

// Takes the labels by value and returns the changed copy, so a caller can derive several variants
// from one const base without them affecting each other.
Labels identity(Labels labels, const char *scenario, const char *step)
{
    labels.identityScenario = QString::fromLatin1(scenario);
    labels.identityStep = QString::fromLatin1(step);
    return labels;
}

// Fills the single recovery scenario and step that a labels object can hold. A second call on the
// result would overwrite the first pair, so a frame that proves two scenarios needs two records.
Labels recovery(Labels labels, const char *scenario, const char *step)
{
    labels.recoveryScenario = QString::fromLatin1(scenario);
    labels.recoveryStep = QString::fromLatin1(step);
    return labels;
}

// Gives JSON null when cleanString yields no value, so a missing id does not appear as the
// fingerprint of some placeholder text.
Json fingerprintOrNull(const std::optional<QString> &value)
{
    const auto cleaned = gamejson::cleanString(value);
    return cleaned ? Json(diagnosticFingerprint(*cleaned)) : Json(nullptr);
}

Json stringArray(std::initializer_list<const char *> items)
{
    // Starting from an explicit array keeps the result an array even for an empty list; a default
    // Json value would be null.
    Json list = Json::array();
    for (const char *item : items)
        list.push_back(item);
    return list;
}

} // namespace

void WerewolfLanDiagnostics::append(Json record)
{
    _records.append(std::move(record));
    // Drops from the front, where the oldest records are. With 240 stored, the next append makes
    // 241 and removes one.
    if (_records.size() > capacity)
        _records.remove(0, _records.size() - capacity);
}

void WerewolfLanDiagnostics::recordInbound(const WerewolfLanFrame &envelope, Labels labels)
{
    // Overrides whatever direction the caller's labels carry, so the record matches the method
    // used even if path() was given something else.
    labels.direction = QStringLiteral("inbound");
    append(envelope.toDiagnosticsJson(labels));
}

void WerewolfLanDiagnostics::recordOutbound(const Json &frame, const LocalSender &sender,
                                            Labels labels)
{
    // An outgoing frame has no envelope yet, so one is built around it to share the conversion
    // used for inbound frames. The fallback texts apply only to an unset id or name; an empty
    // string that is set stays empty.
    WerewolfLanFrame envelope;
    envelope.senderDeviceId = sender.deviceId.value_or(QStringLiteral("local-device"));
    envelope.senderName = sender.name.value_or(QStringLiteral("Vantrel"));
    envelope.frame = frame;
    envelope.senderPlatform = sender.platform;
    envelope.senderPublicKey = sender.publicKey;
    labels.direction = QStringLiteral("outbound");
    append(envelope.toDiagnosticsJson(labels));
}

void WerewolfLanDiagnostics::recordSnapshotProviderAnswer(const Json &frame,
                                                          const LocalSender &sender, bool seatView)
{
    const Labels labels = path("outbound", "snapshot-provider");
    // The seatView flag alone chooses the label: true records that a new key was accepted, false
    // that a wrong key got metadata only. The frame itself is not inspected, so the caller must
    // pass the flag that matches what it sent.
    recordOutbound(frame, sender,
                   seatView ? identity(labels, "rotatedPublicKey", "newKeyAccepted")
                            : identity(labels, "wrongPublicKey", "metadataOnly"));
}

void WerewolfLanDiagnostics::recordSnapshotBroadcast(const Json &frame, const LocalSender &sender)
{
    recordOutbound(frame, sender, path("outbound", "snapshot-broadcast"));
}

void WerewolfLanDiagnostics::recordRoomCloseSend(const Json &frame, const LocalSender &sender)
{
    recordOutbound(frame, sender, path("outbound", "room-close-send"));
}

void WerewolfLanDiagnostics::recordHostResponseSend(const Json &frame, const LocalSender &sender)
{
    const Labels labels = path("outbound", "host-response-send");
    // The same path carries other answers too; only a join-accepted frame is evidence of an
    // accepted key, so the rest keep the plain path labels.
    const bool accepted = LanGameProtocol::hasType(frame, LanFrameType::joinAccepted);
    recordOutbound(frame, sender,
                   accepted ? identity(labels, "rotatedPublicKey", "newKeyAccepted") : labels);
}

void WerewolfLanDiagnostics::recordJoinRequestSend(const Json &frame, const LocalSender &sender)
{
    const Labels labels = path("outbound", "join-request-send");
    // Counted before the comparison, so the first call sees 1. The counter is never reset, so a
    // third request gets no recovery label however much later it comes.
    ++_joinRequests;
    if (_joinRequests == 1) {
        // One send produces two records of the same frame here, one for each scenario it opens.
        // The number of records is therefore not the number of sends, and both count towards the
        // capacity.
        recordOutbound(frame, sender, recovery(labels, "closeRejoin", "initialJoin"));
        recordOutbound(frame, sender, recovery(labels, "minimizeResume", "activeTableResume"));
    } else if (_joinRequests == 2) {
        recordOutbound(frame, sender, recovery(labels, "closeRejoin", "rejoin"));
    } else {
        recordOutbound(frame, sender, labels);
    }
}

void WerewolfLanDiagnostics::recordLeaveRequestSend(const Json &frame, const LocalSender &sender)
{
    const Labels labels = path("outbound", "leave-request-send");
    // The increment is part of the condition, so it runs once per call and only the first leave
    // request gets the recovery label.
    recordOutbound(frame, sender,
                   ++_leaveRequests == 1 ? recovery(labels, "closeRejoin", "leaveAfterClose")
                                         : labels);
}

void WerewolfLanDiagnostics::recordActionIntentSend(const Json &frame, const LocalSender &sender)
{
    recordOutbound(frame, sender, path("outbound", "action-intent-send"));
}

void WerewolfLanDiagnostics::recordLiveFrame(const WerewolfLanFrame &envelope)
{
    recordInbound(envelope, path("inbound", "live-frame-stream"));
}

void WerewolfLanDiagnostics::recordHostKeyCheck(const WerewolfLanFrame &envelope)
{
    const Labels labels = path("inbound", "host-key-check");
    const Json &frame = envelope.frame;
    // Names the step by the type of the request. For a frame of another type it stays null, which
    // selects the rotated-key label below instead of the mismatched-sender one.
    const char *step =
        LanGameProtocol::hasType(frame, LanFrameType::joinRequest)    ? "joinRejected"
        : LanGameProtocol::hasType(frame, LanFrameType::actionIntent) ? "actionRejected"
        : LanGameProtocol::hasType(frame, LanFrameType::leaveRequest) ? "leaveRejected"
                                                                      : nullptr;
    recordInbound(envelope, step ? identity(labels, "mismatchedSenderPublicKey", step)
                                 : identity(labels, "rotatedPublicKey", "oldKeyRejected"));
}

void WerewolfLanDiagnostics::recordJoinAnnouncement(const WerewolfLanRoomAnnouncement &announcement)
{
    // An announcement is not a received envelope, so one is rebuilt from its host id, name and
    // room frame. Platform and public key are not filled in.
    WerewolfLanFrame envelope;
    envelope.senderDeviceId = announcement.hostDeviceId;
    envelope.senderName = announcement.hostName;
    envelope.frame = announcement.roomFrame();
    recordInbound(envelope, path("inbound", "join-announcement"));
}

void WerewolfLanDiagnostics::recordSnapshotFetch(const WerewolfLanFrame &envelope)
{
    recordInbound(envelope, path("inbound", "snapshot-fetch"));
}

void WerewolfLanDiagnostics::recordRoomScanFetch(const WerewolfLanFrame &envelope)
{
    const Labels labels = path("inbound", "room-scan-fetch");
    // Only the first result counted here is labelled as the room list refresh, whatever room it
    // describes.
    recordInbound(envelope, ++_scanResults == 1 ? recovery(labels, "closeRejoin", "roomListRefresh")
                                                : labels);
}

Json WerewolfLanDiagnostics::report(const WerewolfDiagnosticsSource &source) const
{
    // A client binding takes precedence over a host binding; with neither, the role is "local".
    const QString role = source.client ? QStringLiteral("client")
                         : source.host ? QStringLiteral("host")
                                       : QStringLiteral("local");
    std::optional<QString> roomId;
    if (source.host)
        roomId = source.host->roomId();
    else if (source.joinedRoomId)
        roomId = source.joinedRoomId;
    // Diagnostics carry fingerprints, the room id included.
    const Json roomIdValue = fingerprintOrNull(roomId);
    // Built as the device fingerprint, then a slash and the key fingerprint when a key is present,
    // for example "A/B", or just "A" without a key. It stays unset without a device id, and the
    // report then omits its hint fields rather than writing null.
    std::optional<QString> hint;
    if (const auto device = gamejson::cleanString(source.localDeviceId)) {
        hint = diagnosticFingerprint(*device);
        if (const auto key = gamejson::cleanString(source.localPublicKey))
            *hint += u'/' + diagnosticFingerprint(*key);
    }
    // Works on a copy, since the source is const and the screen keeps showing the original text.
    std::optional<QString> status = source.lanStatus;
    if (status) {
        for (const QString &name : source.lanStatusNames) {
            // Blank names must be skipped: an empty search text matches at every position, so
            // replacing it would scatter fingerprints through the whole status.
            if (!name.trimmed().isEmpty())
                status->replace(name.trimmed(), diagnosticFingerprint(name));
        }
    }

    Json report = Json::object();
    report["game"] = "werewolf";
    report["screen"] = "werewolf_game";
    report["copiedAtUtc"] = formatIso8601(source.copiedAt);
    report["screenRole"] = role;
    if (hint)
        report["sourceDeviceIdHint"] = *hint;
    Json origin = Json::object();
    origin["role"] = role;
    origin["localLanguage"] = source.languageCode;
    origin["roomId"] = roomIdValue;
    if (hint)
        origin["sourceDeviceId"] = *hint;
    report["diagnosticsSource"] = std::move(origin);
    report["hasTransferController"] = true;
    report["lanStatus"] = status ? Json(*status) : Json(nullptr);
    Json frames = Json::object();
    frames["schema"] = "werewolfLanFrameDiagnostics.v1";
    // A fixed value, not computed from the records. Whoever adds a field to the records has to
    // keep it true.
    frames["framesContainNoLocalizedStrings"] = true;
    frames["frames"] = Json::array();
    // Records are copied, not taken, so copying the report twice repeats the earlier frames,
    // oldest first.
    for (const Json &record : _records)
        frames["frames"].push_back(record);
    report["frameDiagnostics"] = std::move(frames);

    // A fixed checklist of what a complete set of evidence needs. Apart from role, language, room
    // and device hint it does not depend on the session, so a listed frame type need not occur
    // among the records.
    Json hints = Json::object();
    hints["schemaVersion"] = 1;
    hints["purpose"] = "werewolf_lan_real_device_evidence";
    hints["screenRole"] = role;
    hints["localLanguage"] = source.languageCode;
    hints["roomId"] = roomIdValue;
    if (hint)
        hints["sourceDeviceIdHint"] = *hint;
    hints["manualFieldsRequired"] =
        stringArray({"hostLanguage", "clientLanguage", "timings.discoverySeconds",
                     "timings.joinSeconds", "groupInvite", "privacy", "stateSync", "identityProof",
                     "recoveryProof", "evidenceFiles.hostScreenRecording",
                     "evidenceFiles.clientScreenRecording", "evidenceFiles.frameDiagnosticsJson",
                     "evidenceFiles.hostDiagnosticsLog", "evidenceFiles.clientDiagnosticsLog"});
    hints["frameDiagnosticsRequiredFrameTypes"] =
        stringArray({"room", "join-request", "join-accepted", "leave-request", "action-intent",
                     "action-accepted", "action-rejected", "snapshot", "room-closed"});
    hints["variantsRequired"] = stringArray({"werewolf", "mafia", "imposter"});
    hints["actionsRequired"] =
        stringArray({"nightAction", "specialRoleSkip", "actionRejectionRecovery", "vote"});
    report["readinessEvidenceHints"] = std::move(hints);

    if (source.host) {
        Json host = Json::object();
        host["roomIdFingerprint"] = fingerprintOrNull(source.host->roomId());
        // Writes only how many devices are bound, and below only whether a join secret exists, not
        // the ids or the secret themselves.
        host["boundDeviceCount"] = source.host->playerIdsByDeviceId().size();
        host["hasJoinSecret"] = source.host->joinSecret().has_value();
        report["host"] = std::move(host);
    }
    if (const WerewolfLanClientBinding *client = source.client) {
        // The snapshot on screen wins over the binding's latest one, so the report describes what
        // the user saw. If both are unset, phase and variant become null.
        const std::optional<WerewolfTableSnapshot> &shown =
            source.shownSnapshot ? source.shownSnapshot : client->activeSnapshot();
        // Unlike fingerprintOrNull, passes the text through unchanged, so the rejection reasons
        // stay readable in the report.
        const auto textOrNull = [](const std::optional<QString> &value) {
            return value ? Json(*value) : Json(nullptr);
        };
        Json object = Json::object();
        object["hasActiveTable"] = client->isAtTable();
        object["hasPendingAction"] = client->pendingActionId().has_value();
        object["lastJoinRejectionReason"] = textOrNull(client->lastJoinRejectionReason());
        object["lastActionRejectionReason"] = textOrNull(client->lastActionRejectionReason());
        object["snapshotPhase"] = shown ? Json(toName(shown->phase)) : Json(nullptr);
        object["snapshotVariant"] = shown ? Json(wireName(shown->variant)) : Json(nullptr);
        // Records only that the viewer has a role, not which one. Testing shown first keeps an
        // unset snapshot from being dereferenced.
        object["hasViewerRole"] = shown && shown->viewerRole.has_value();
        report["client"] = std::move(object);
    }
    return report;
}

// Formats the report it is given and reads no records, so frames recorded after report() ran are
// not in the text.
QByteArray WerewolfLanDiagnostics::reportText(const Json &report)
{
    return indentedJson(report);
}

} // namespace vantrel
