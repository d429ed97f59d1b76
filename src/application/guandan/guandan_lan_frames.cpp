/*
 * Reads and builds the pieces of the Guandan LAN protocol from values passed in, keeping no state
 * of its own. On the way in, it pulls text and room ids out of frames and names the copy of a
 * device they came from. On the way out, it turns a session state into the advert, with a fresh
 * nonce supplied by the caller, and assembles the payload a join is signed over. Missing or blank
 * input yields an empty string or no value rather than an error.
 */
#include "application/guandan/guandan_lan_frames.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/secure_random.h"

using namespace Qt::StringLiterals;

namespace vantrel::guandan_lan {

QString frameText(const Json &frame, std::string_view key)
{
    return gamejson::cleanString(gamejson::fieldValue(frame, key)).value_or(QString());
}

QString frameRoomId(const Json &frame)
{
    // The frame's own "roomId" wins over the nested ones; a blank one counts as absent and falls
    // through to the room, then to the event.
    if (QString id = frameText(frame, "roomId"); !id.isEmpty())
        return id;
    // The object check comes first so that findKey is called only on a frame that can have keys.
    if (const Json *room = frame.is_object() ? findKey(frame, "room") : nullptr) {
        if (QString id = frameText(*room, "id"); !id.isEmpty())
            return id;
    }
    const Json *event = frame.is_object() ? findKey(frame, "event") : nullptr;
    return event ? frameText(*event, "roomId") : QString();
}

bool isRoundPhase(GuandanGamePhase phase)
{
    return phase == GuandanGamePhase::dealing || phase == GuandanGamePhase::tribute ||
           phase == GuandanGamePhase::playing;
}

bool logContains(const GuandanSessionState &state, const QString &eventId)
{
    // A linear walk over the whole log, so the cost of each check grows with the number of events
    // kept.
    for (const auto &event : state.events) {
        if (event->eventId == eventId)
            return true;
    }
    return false;
}

QString newNonce()
{
    return randomHex(16);
}

QString statusLabel(const GuandanSessionState &state)
{
    // The first match wins, so the order is the priority: a locked table with a password shows
    // "需密码", and a locked one shows "已锁房" even with seats free. With four players and none of the
    // limits set, spectators decide between "可观战" and "满员".
    const auto &settings = state.assistSettings;
    if (settings.requiresPassword)
        return u"需密码"_s;
    if (!settings.allowStrangers)
        return u"仅熟人"_s;
    if (settings.isLocked)
        return u"已锁房"_s;
    if (state.players().size() < capacity)
        return u"可加入"_s;
    if (settings.allowSpectators)
        return u"可观战"_s;
    return u"满员"_s;
}

std::optional<GuandanOfflineRoom> advert(const GuandanSessionState &state, const QString &hostName,
                                         const QString &hostDeviceId, const QString &nonce)
{
    const qsizetype players = state.players().size();
    if (!state.roomId || state.roomId->isEmpty() || players == 0)
        return std::nullopt;
    GuandanOfflineRoom room;
    room.id = *state.roomId;
    // A title still at its default is swapped for "附近掼蛋"; a title the table was given goes out
    // unchanged.
    room.title =
        state.title == QLatin1String(guandanDefaultRoomTitle) ? u"附近掼蛋"_s : state.title;
    room.hostName = hostName;
    room.levelLabel = u"打 "_s + toWire(state.levelRank);
    room.statusLabel = statusLabel(state);
    room.playerCount = int(players);
    room.capacity = capacity;
    room.hostDeviceId = hostDeviceId;
    room.joinChallengeNonce = nonce;
    room.assistSettings = state.assistSettings;
    // Wider than isRoundPhase: every phase other than waiting and ready counts as started, not
    // just dealing, tribute and playing.
    room.started =
        state.phase != GuandanGamePhase::waiting && state.phase != GuandanGamePhase::ready;
    return room;
}

std::optional<QString> sourceKey(const std::optional<QString> &endpoint,
                                 const std::optional<QString> &instanceId)
{
    const QString e = endpoint.value_or(QString()).trimmed();
    const QString i = instanceId.value_or(QString()).trimmed();
    // With endpoint "e1" and instance "i1" this gives "lan:e1|instance:i1", so the key changes
    // when either part does.
    if (!e.isEmpty() && !i.isEmpty())
        return u"lan:"_s + e + u"|instance:"_s + i;
    if (!e.isEmpty())
        return u"lan:"_s + e;
    if (!i.isEmpty())
        return u"instance:"_s + i;
    return std::nullopt;
}

std::optional<QString> runningCopy(const std::optional<QString> &endpoint,
                                   const std::optional<QString> &instanceId)
{
    const QString i = instanceId.value_or(QString()).trimmed();
    // The instance id is returned bare, without the "instance:" prefix sourceKey adds, so keys
    // from the two functions must not be compared with each other.
    if (!i.isEmpty())
        return i;
    const QString e = endpoint.value_or(QString()).trimmed();
    if (!e.isEmpty())
        return u"lan:"_s + e;
    return std::nullopt;
}

Json joinAuthPayload(const QString &roomId, const QString &deviceId, const QString &publicKey,
                     const QString &signingPublicKey, const QString &sessionNonce,
                     const GuandanParticipant &participant)
{
    // Signer and verifier must arrive at the same content, so adding, renaming or retyping a field
    // here breaks verification between devices that differ in it.
    Json payload = Json::object();
    payload["purpose"] = "guandan-lan-join-request";
    payload["version"] = 1;
    payload["roomId"] = roomId;
    payload["deviceId"] = deviceId;
    payload["publicKey"] = publicKey;
    payload["signingPublicKey"] = signingPublicKey;
    payload["sessionNonce"] = sessionNonce;
    Json who = Json::object();
    who["id"] = participant.id;
    who["displayName"] = participant.displayName;
    who["role"] = toWire(participant.role);
    payload["participant"] = who;
    return payload;
}

QString defaultPlayerName(const QString &playerId)
{
    // The index counts from 0 and the name from 1, so "player-1" becomes "玩家1"; an id outside the
    // four is returned as its own name.
    const qsizetype index = playerIds.indexOf(playerId);
    return index < 0 ? playerId : u"玩家"_s + QString::number(index + 1);
}

std::optional<QString> availablePlayerId(const GuandanSessionState &state)
{
    // Takes the lowest gap: with player-1 and player-3 present, the next id is player-2.
    for (const auto &id : playerIds) {
        if (!state.participantById(id))
            return id;
    }
    return std::nullopt;
}

} // namespace vantrel::guandan_lan
