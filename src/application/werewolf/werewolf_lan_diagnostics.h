// The Werewolf screen's record of the LAN frames it sends and receives, and
// the report it copies: evidence for tests of LAN play on real devices. Records
// hold fingerprints, never ids, names, keys, tokens or secrets; at most the
// newest 240 stay. Lives as long as the screen; nothing clears it.
#pragma once

#include "domain/werewolf/werewolf_lan_frame.h"
#include "domain/werewolf/werewolf_lan_room.h"
#include "domain/werewolf/werewolf_table_snapshot.h"
#include "platform/json_fwd.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

class WerewolfLanClientBinding;
class WerewolfLanHostBinding;

// What the report reads of the screen at the moment of copying.
struct WerewolfDiagnosticsSource
{
    QDateTime copiedAt;
    // "en", "es", "fr", "ja", "ko", "ru" or "zh".
    QString languageCode = QStringLiteral("en");
    // The local identity; no hint without a device id.
    std::optional<QString> localDeviceId;
    std::optional<QString> localPublicKey;
    const WerewolfLanHostBinding *host = nullptr;
    const WerewolfLanClientBinding *client = nullptr;
    // The room id of the joined room, when the screen still knows one.
    std::optional<QString> joinedRoomId;
    // The LAN status line as shown, and the device and player names it may
    // contain: those are written as fingerprints.
    std::optional<QString> lanStatus;
    QStringList lanStatusNames;
    // The snapshot the seat view shows, if any.
    std::optional<WerewolfTableSnapshot> shownSnapshot;
};

class WerewolfLanDiagnostics
{
public:
    static constexpr qsizetype capacity = 240;

    // The local device as the sender of outbound records ("local-device" and
    // "Vantrel" without an identity).
    struct LocalSender
    {
        std::optional<QString> deviceId;
        std::optional<QString> name;
        std::optional<QString> platform;
        std::optional<QString> publicKey;
    };

    void recordInbound(const WerewolfLanFrame &envelope, WerewolfFrameDiagnosticsLabels labels);
    void recordOutbound(const Json &frame, const LocalSender &sender,
                        WerewolfFrameDiagnosticsLabels labels);

    // The recording points, each with the labels it carries.
    void recordSnapshotProviderAnswer(const Json &frame, const LocalSender &sender, bool seatView);
    void recordSnapshotBroadcast(const Json &frame, const LocalSender &sender);
    void recordRoomCloseSend(const Json &frame, const LocalSender &sender);
    void recordHostResponseSend(const Json &frame, const LocalSender &sender);
    // The first join request is recorded twice (close-rejoin, then
    // minimize-resume); the second once as a rejoin; later ones unlabelled.
    void recordJoinRequestSend(const Json &frame, const LocalSender &sender);
    void recordLeaveRequestSend(const Json &frame, const LocalSender &sender);
    void recordActionIntentSend(const Json &frame, const LocalSender &sender);
    void recordLiveFrame(const WerewolfLanFrame &envelope);
    // A frame for the hosted room whose sender key differs from the listed one.
    void recordHostKeyCheck(const WerewolfLanFrame &envelope);
    // The announcement replayed as a room frame when joining starts.
    void recordJoinAnnouncement(const WerewolfLanRoomAnnouncement &announcement);
    void recordSnapshotFetch(const WerewolfLanFrame &envelope);
    void recordRoomScanFetch(const WerewolfLanFrame &envelope);

    // Oldest first.
    const QList<Json> &records() const { return _records; }

    Json report(const WerewolfDiagnosticsSource &source) const;
    // Two-space indent, as copied to the clipboard.
    static QByteArray reportText(const Json &report);

private:
    void append(Json record);

    QList<Json> _records;
    int _joinRequests = 0;
    int _leaveRequests = 0;
    int _scanResults = 0;
};

} // namespace vantrel
