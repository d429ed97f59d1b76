/*
 * Checks that LAN frames are logged as records which describe a frame by facts and fingerprints,
 * and that a readable report can be built from them. Small helpers supply a received envelope and
 * a local sender; each test feeds these to its own recorder, then compares the stored records or
 * the report with exact keys and values. Call order matters, because the recorder labels repeated
 * joins by how many came before and drops its oldest records once full. The report combines those
 * records with a source struct that points at optional host and client bindings.
 */
#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_diagnostics.h"
#include "application/werewolf/werewolf_lan_host_binding.h"
#include "platform/json.h"
#include "platform/text_format.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Returns the keys in iteration order, so comparing the result with a literal list checks field
// order as well as presence. Adding, removing or moving a field in a record or report therefore
// fails these tests.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    // An explicit iterator is needed because a range-based for would yield the values without
    // their keys.
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Builds a received envelope whose sender endpoint and instance id stay unset, which is what the
// null endpoint fingerprint in the first test relies on. The padding around the device id is
// deliberate input for the trimming check.
WerewolfLanFrame inbound(const Json &frame)
{
    WerewolfLanFrame envelope;
    envelope.senderDeviceId = QStringLiteral("  abc ");
    envelope.senderName = QStringLiteral("Alice's phone");
    envelope.frame = test::overTheWire(frame);
    envelope.senderPlatform = QStringLiteral("linux");
    envelope.senderPublicKey = QStringLiteral("KEY");
    return envelope;
}

// Stands in for this device on the calls that record outgoing frames, which take a bare frame and
// no envelope.
const WerewolfLanDiagnostics::LocalSender local{QStringLiteral("me"), QStringLiteral("Me"),
                                                QStringLiteral("linux"), QStringLiteral("my-key")};

} // namespace

TEST(WerewolfLanDiagnostics, RecordsHoldFingerprintsAndFrameFacts)
{
    Json frame = parseJson(
        std::string_view(R"({"type":"snapshot","protocolVersion":"1","packageId":"werewolf",
        "variant":"  ","roomId":"room-\u00e9","roomToken":"tok","joinSecret":null,
        "snapshot":{"roundNumber":2.5,"variant":"imposter","phase":"night","viewerPlayerId":"player-1",
        "players":[{"id":"player-1","role":"seer"},{"id":"player-2","role":null},3],
        "alivePlayerCount":"five","knownWerewolfPlayerIds":{}}})"));
    WerewolfLanDiagnostics diagnostics;
    diagnostics.recordLiveFrame(inbound(frame));
    // Taken by value, so the later recording in this test cannot affect it.
    const Json record = diagnostics.records().front();
    EXPECT_EQ(keysOf(record), (std::vector<std::string>{"game",
                                                        "direction",
                                                        "transportPath",
                                                        "frameType",
                                                        "protocolVersion",
                                                        "packageId",
                                                        "variant",
                                                        "payloadByteCount",
                                                        "hasSenderEndpoint",
                                                        "hasSenderInstanceId",
                                                        "hasSenderPublicKey",
                                                        "senderDeviceIdFingerprint",
                                                        "senderNameFingerprint",
                                                        "senderEndpointFingerprint",
                                                        "senderInstanceIdFingerprint",
                                                        "senderPlatform",
                                                        "senderPublicKeyFingerprint",
                                                        "roomIdFingerprint",
                                                        "roomTokenFingerprint",
                                                        "hasJoinSecret",
                                                        "joinSecretFingerprint",
                                                        "hasSnapshot",
                                                        "snapshotSummary",
                                                        "hasAction"}));
    EXPECT_EQ(record["senderDeviceIdFingerprint"], "3:1a47e90b"); // "abc", trimmed
    EXPECT_EQ(record["protocolVersion"], "1");                    // as received
    EXPECT_EQ(record["variant"], "imposter");                     // blank: the snapshot's
    // Measured on the frame before it went through the wire helper, so the count is that of the
    // compact JSON text, not of the indented literal above.
    EXPECT_EQ(record["payloadByteCount"], compactJson(frame).size());
    EXPECT_TRUE(record["senderEndpointFingerprint"].is_null());
    // A key that is present but null counts as no secret.
    EXPECT_FALSE(record["hasJoinSecret"].get<bool>());
    const Json &summary = record["snapshotSummary"];
    // Odd values are passed through unchanged: 2.5 is not rounded and "five" is not turned into a
    // number.
    EXPECT_EQ(summary["roundNumber"], 2.5);
    EXPECT_EQ(summary["alivePlayerCount"], "five");
    // Each array entry counts, even the bare 3, giving 3 players. Roles are counted where one is
    // set: "seer" counts, null and the bare number do not, giving 1.
    EXPECT_EQ(summary["playerCount"], 3);
    EXPECT_EQ(summary["publicPlayerRoleCount"], 1);
    // An object in place of the id list counts as zero known ids and is not an error.
    EXPECT_EQ(summary["knownWerewolfCount"], 0);
    EXPECT_TRUE(summary["winner"].is_null());
    // Nothing identifying stays in clear.
    const std::string text = compactJson(record).toStdString();
    // The search is case-sensitive and the samples are chosen to miss the field names: "room-"
    // does not match "roomIdFingerprint", nor "tok" the "Token" in "roomTokenFingerprint".
    for (const char *secret : {"abc", "Alice", "KEY", "room-", "tok", "player-1"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    Json action = Json::object();
    action["type"] = "action-intent";
    action["action"] = Json{{"type", "cast-vote"}, {"playerId", "player-2"}, {"actionId", "x"}};
    diagnostics.recordActionIntentSend(action, local);
    const Json &sent = diagnostics.records().back();
    EXPECT_EQ(sent["direction"], "outbound");
    EXPECT_FALSE(sent["hasSnapshot"].get<bool>());
    // Without a snapshot the summary key is left out altogether, unlike the missing winner above,
    // which is written as null.
    EXPECT_FALSE(sent.contains("snapshotSummary"));
    EXPECT_EQ(sent["actionType"], "cast-vote");
    // The action names a playerId but no target, and the acting player must not be mistaken for
    // one.
    EXPECT_FALSE(sent["hasActionTargetPlayerId"].get<bool>());
    EXPECT_EQ(keysOf(sent).back(), "actionIdFingerprint");
}

TEST(WerewolfLanDiagnostics, LabelsCountersAndTheRing)
{
    WerewolfLanDiagnostics diagnostics;
    const Json join = Json{{"type", "join-request"}};
    // Three identical sends leave four records, so one send can write more than one. The labels
    // come from the position in the sequence, since the frames do not differ.
    for (int i = 0; i < 3; ++i)
        diagnostics.recordJoinRequestSend(join, local);
    const auto &records = diagnostics.records();
    // A fatal assertion, because the indexing below would run past the end if fewer records
    // existed.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0]["recoveryScenario"], "closeRejoin");
    EXPECT_EQ(records[0]["recoveryStep"], "initialJoin");
    EXPECT_EQ(records[1]["recoveryScenario"], "minimizeResume");
    EXPECT_EQ(records[1]["recoveryStep"], "activeTableResume");
    EXPECT_EQ(records[2]["recoveryStep"], "rejoin");
    EXPECT_FALSE(records[3].contains("recoveryScenario"));

    // The identity labels depend on the frame type and on which method is called; the false passed
    // to the snapshot provider call below gives "metadataOnly".
    diagnostics.recordHostKeyCheck(inbound(Json{{"type", "action-intent"}}));
    EXPECT_EQ(diagnostics.records().back()["identityStep"], "actionRejected");
    diagnostics.recordHostKeyCheck(inbound(Json{{"type", "snapshot"}}));
    EXPECT_EQ(diagnostics.records().back()["identityScenario"], "rotatedPublicKey");
    diagnostics.recordSnapshotProviderAnswer(Json{{"type", "room"}}, local, false);
    EXPECT_EQ(diagnostics.records().back()["identityStep"], "metadataOnly");

    // The ring holds 240 records. After 300 more frames, the earlier records and frames 0 to 59
    // have been pushed out, so the oldest one left carries room id 60.
    for (int i = 0; i < 300; ++i)
        diagnostics.recordLiveFrame(
            inbound(Json{{"type", "snapshot"}, {"roomId", QString::number(i).toStdString()}}));
    ASSERT_EQ(diagnostics.records().size(), 240);
    EXPECT_EQ(diagnostics.records().front()["roomIdFingerprint"],
              toUtf8String(diagnosticFingerprint(QStringLiteral("60"))));
}

TEST(WerewolfLanDiagnostics, ReportOrderIndentAndNothingInClear)
{
    WerewolfLanDiagnostics diagnostics;
    WerewolfSessionController engine({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D"), QStringLiteral("E")},
                                     {WerewolfGameVariant::werewolf, 5, std::nullopt, true, true});
    WerewolfLanHostBinding host(engine, QStringLiteral("secret"), QStringLiteral("kitchen-room"));
    diagnostics.recordRoomCloseSend(host.roomClosedFrame(), local);

    WerewolfDiagnosticsSource source;
    // A fixed UTC time keeps the expected text exact, including the milliseconds and the Z suffix.
    source.copiedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    source.languageCode = QStringLiteral("zh");
    source.localDeviceId = QStringLiteral("abc");
    // A plain pointer to a local object, so the host must outlive the report call.
    source.host = &host;
    source.lanStatus = QStringLiteral("Hosting for Alice");
    // Names listed here are replaced by their fingerprints wherever the status text mentions them,
    // while the rest of the sentence stays readable.
    source.lanStatusNames = {QStringLiteral("Alice")};
    const Json report = diagnostics.report(source);
    EXPECT_EQ(keysOf(report),
              (std::vector<std::string>{"game", "screen", "copiedAtUtc", "screenRole",
                                        "sourceDeviceIdHint", "diagnosticsSource",
                                        "hasTransferController", "lanStatus", "frameDiagnostics",
                                        "readinessEvidenceHints", "host"}));
    EXPECT_EQ(report["copiedAtUtc"], "2026-01-02T03:04:05.000Z");
    EXPECT_EQ(report["screenRole"], "host");
    EXPECT_EQ(report["sourceDeviceIdHint"], "3:1a47e90b");
    EXPECT_EQ(report["diagnosticsSource"]["roomId"],
              toUtf8String(diagnosticFingerprint(QStringLiteral("kitchen-room"))));
    EXPECT_EQ(report["lanStatus"],
              "Hosting for " + toUtf8String(diagnosticFingerprint(QStringLiteral("Alice"))));
    EXPECT_EQ(report["host"]["hasJoinSecret"], true);
    EXPECT_EQ(report["frameDiagnostics"]["frames"].size(), 1u);
    EXPECT_EQ(report["readinessEvidenceHints"]["frameDiagnosticsRequiredFrameTypes"].size(), 9u);

    const QByteArray text = WerewolfLanDiagnostics::reportText(report);
    EXPECT_TRUE(text.startsWith("{\n  \"game\": \"werewolf\",\n  \"screen\""));
    EXPECT_EQ(parseJson(text), report);
    // The closing quote makes the last sample match a string that ends in lower-case "secret", as
    // the value itself would; the key "hasJoinSecret" has a capital S and does not match.
    for (const char *secret : {"kitchen", "Alice", "secret\""})
        EXPECT_EQ(text.indexOf(secret), -1) << secret;

    // Neither binding: local, no host or client object, no room id.
    WerewolfLanClientBinding client;
    WerewolfDiagnosticsSource none;
    none.copiedAt = source.copiedAt;
    // From here on this name hides the file-level sender used earlier in the test.
    const Json local = diagnostics.report(none);
    EXPECT_EQ(local["screenRole"], "local");
    EXPECT_FALSE(local.contains("host") || local.contains("client") ||
                 local.contains("sourceDeviceIdHint"));
    EXPECT_TRUE(local["diagnosticsSource"]["roomId"].is_null());
    // With both bindings set, the client decides the screen role, yet both objects are still
    // written.
    none.client = &client;
    none.host = &host;
    const Json both = diagnostics.report(none);
    EXPECT_EQ(both["screenRole"], "client");
    EXPECT_TRUE(both.contains("host") && both.contains("client"));
    EXPECT_EQ(keysOf(both["client"]),
              (std::vector<std::string>{"hasActiveTable", "hasPendingAction",
                                        "lastJoinRejectionReason", "lastActionRejectionReason",
                                        "snapshotPhase", "snapshotVariant", "hasViewerRole"}));
}
