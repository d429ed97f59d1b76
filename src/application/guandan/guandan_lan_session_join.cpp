// Joining a table on the LAN, on both sides, and the table's voice room.
#include "application/guandan/guandan_lan_session.h"

#include "application/gamehub/lan_game_link.h"
#include "application/guandan/guandan_lan_frames.h"
#include "application/guandan/guandan_lan_session_parts.h"
#include "application/guandan/guandan_session_controller.h"
#include "platform/logging.h"
#include "platform/text_format.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Codes outside the five known ones, the empty one included, end in the general text at the
// bottom, so a rejection still has something to tell the person.
QString lanRejectionText(const QString &reason)
{
    if (reason == QLatin1String(guandan_lan::duplicateDeviceIdentity))
        return u"这台设备身份已在牌桌中，请重新生成设备身份后再加入"_s;
    if (reason == QLatin1String(guandan_lan::invalidDeviceIdentity))
        return u"设备身份校验失败，请重建身份后再加入"_s;
    if (reason == QLatin1String(guandan_lan::passwordIncorrect))
        return u"房间密码不正确"_s;
    if (reason == QLatin1String(guandan_lan::roomLocked))
        return u"这张牌桌已锁房"_s;
    if (reason == QLatin1String(guandan_lan::strangersNotAllowed))
        return u"这张牌桌只允许熟人进入"_s;
    return u"暂时不能加入这张牌桌"_s;
}

} // namespace

// Host side of a join. The seats make one decision from the request and the table, and the
// branches below act on it in a fixed order: ignored, contested, challenge spent, rejected,
// admitted. A request that waited on a contested place comes through here a second time, from
// settleContestedJoin, and is decided afresh.
void GuandanLanSession::handleJoinRequest(const LanGameFrame &envelope)
{
    const QString roomId = lanText(envelope.frame, "roomId");
    if (!isHostForRoom(roomId))
        return;
    GuandanLanSeats::JoinRequest request;
    request.roomId = roomId;
    request.senderDeviceId = envelope.senderDeviceId;
    request.senderPublicKey = trimmedOr(envelope.senderPublicKey);
    request.sourceKey = guandan_lan::sourceKey(envelope.senderEndpoint, envelope.senderInstanceId);
    request.copy = runningCopyOf(envelope);
    request.frame = envelope.frame;
    // The request carries its own key and, beside it, the keys the device list holds for the
    // sender; for an unlisted device these two stay unset.
    if (const auto listed = listedDevice(envelope.senderDeviceId)) {
        request.registryPublicKey = listed->publicKey;
        request.registrySigningPublicKey = listed->signingPublicKey;
    }
    request.remoteAddress = envelope.remoteAddress;
    request.knownDevice =
        _env.link && _env.link->isKnownDevice(request.senderDeviceId, request.senderPublicKey);
    const QDateTime now = _env.clock->now();
    const GuandanLanSeats::HostTable table{&_controller->state(), _sessionNonce, _roomPassword, now,
                                           _env.timing.seatSilence};
    // Nothing in the controller has changed yet at this point. Participants leave or join only
    // further down, once the decision is known not to be a refusal.
    const GuandanLanSeats::Decision decision = _seats.admit(request, table);
    if (decision.ignored)
        throw LanFrameRefused{decision.ignored};
    if (decision.contested) {
        // The copy holding the place answers within the silence limit, or
        // this copy takes the place over then.
        qCInfo(lcVantrel).noquote()
            << "Guandan LAN join waits for the copy holding the place: from="
            << diagnosticFingerprint(envelope.senderDeviceId);
        // Keyed by device, so a device has at most one request waiting. It is settled by
        // noteHeardFrom when the holding copy is heard, or by checkSeats once the claim is no
        // longer contested.
        _contestedJoins.insert(envelope.senderDeviceId, envelope);
        return;
    }
    if (decision.challengeSpent) {
        // The attempt spent the advertised challenge; the asking device
        // learns the next one before its answer.
        _sessionNonce = guandan_lan::newNonce();
        if (const auto advert = roomAdvertFrame())
            sendToDeviceId(envelope.senderDeviceId, *advert);
    }
    if (decision.guessingNoticed && _hooks.notice)
        _hooks.notice(LanJoinPasswordGuard::guessedNotice(), std::nullopt);
    if (decision.reason) {
        qCInfo(lcVantrel).noquote()
            << "Guandan LAN join rejected: from=" << diagnosticFingerprint(envelope.senderDeviceId)
            << "reason=" << *decision.reason;
        Json reply = joinReplyTarget(envelope, guandan_lan::joinRejectedFrame, roomId);
        reply["reason"] = *decision.reason;
        sendJoinReply(envelope, reply);
        return;
    }
    const GuandanParticipant participant = *decision.participant;
    // A vacated place is given up before the new participant joins, and both come before accept(),
    // whose answer is built from the controller's state and the log.
    if (decision.vacated)
        _controller->leaveLocalParticipant(*decision.vacated);
    if (decision.isNew)
        _controller->joinLocalParticipant(participant, roomId);
    if (decision.reclaimed && _hooks.seatReclaimed)
        _hooks.seatReclaimed(participant.id);
    qCInfo(lcVantrel).noquote() << "Guandan LAN join accepted: from="
                                << diagnosticFingerprint(envelope.senderDeviceId);
    // Captures the request and the participant by value because the timers below run it after this
    // function has returned. The participant, the seats and the events are read again on each run,
    // so a repeated answer carries the table as it is then, not as it was at admission.
    const auto accept = [this, envelope, roomId, participant] {
        Json reply = joinReplyTarget(envelope, guandan_lan::joinAcceptedFrame, roomId);
        const auto current =
            _controller ? _controller->state().participantById(participant.id) : std::nullopt;
        reply["participant"] = current.value_or(participant).toJson();
        reply["playerDeviceIds"] = _seats.playerDeviceIds();
        reply["events"] = logFor(participant.id);
        sendJoinReply(envelope, reply);
        // The table learns its new place now; the others at their next advert.
        advertiseRoom(false);
    };
    accept();
    if (const QString call = u"guandan-voice-"_s + roomId;
        participant.isPlayer() && _announcedVoiceRooms.contains(call)) {
        // A player back at the table is asked into its call again: by the
        // host, and by itself of the others once it hears the call again.
        _voiceReturned.insert(envelope.senderDeviceId);
        // Drops the count of earlier invitations, so a device that had used up its five is asked
        // again after coming back.
        _voiceInviteAttempts.remove(envelope.senderDeviceId);
        announceVoiceRoom(roomId, _voiceHostParticipantId, envelope.senderDeviceId);
    }
    // Lost answers are made up twice; the timers only outlive a gone screen
    // as far as this check.
    for (const auto delay : {std::chrono::milliseconds(500), std::chrono::milliseconds(1500)}) {
        // Both delays count from now, so the answer goes out at 0, 500 and 1500 ms. The callback
        // holds a copy of this shared holder, which keeps the timer running after the function
        // returns. A client that took the first answer has no request pending any more and ignores
        // the other two.
        auto timer = std::make_shared<std::unique_ptr<ClockTimer>>();
        const std::weak_ptr<bool> alive = _alive;
        *timer = _env.clock->startTimer(delay, false, [alive, timer, accept, this] {
            if (alive.expired())
                return;
            if (_controller && isHostForCurrentRoom())
                accept();
            timer->reset();
        });
    }
}

// Fields common to both answers. The asking copy's instance and request id are echoed so that
// another copy with the same device id can tell the answer is not for it. Either is left out when
// the request lacks it, and the receiver takes a missing field as a match.
Json GuandanLanSession::joinReplyTarget(const LanGameFrame &request, const char *type,
                                        const QString &roomId) const
{
    Json reply = Json::object();
    reply["type"] = type;
    reply["roomId"] = roomId;
    reply["targetDeviceId"] = request.senderDeviceId;
    if (const QString instance = trimmedOr(request.senderInstanceId); !instance.isEmpty())
        reply["targetInstanceId"] = instance;
    if (const Json *id = findKey(request.frame, "requestId"); id && id->is_string()) {
        const QString text = fromUtf8String(id->get<std::string>()).trimmed();
        if (!text.isEmpty())
            reply["requestId"] = text;
    }
    return reply;
}

void GuandanLanSession::sendJoinReply(const LanGameFrame &request, Json reply)
{
    // Answers go only to the registry's record of the device, never to an
    // address the request names.
    if (request.senderDeviceId.isEmpty() || !sendToDeviceId(request.senderDeviceId, reply))
        qCInfo(lcVantrel).noquote() << "Guandan LAN join answer not sent: device not listed"
                                    << diagnosticFingerprint(request.senderDeviceId);
}

// Guest side of a join: records what is being waited for, then sends the request, signed when the
// identity can sign. False comes back when there is no room, controller, identity or listed host,
// when the room is hosted here, or when sendToHost reports failure.
bool GuandanLanSession::requestJoin(const QString &roomId, const GuandanParticipant &participant,
                                    const std::optional<QString> &password)
{
    if (roomId.isEmpty() || isHostForRoom(roomId) || !_controller)
        return false;
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    const auto host = hostOf(roomId);
    // The request, and any password in it, goes to the room's host alone.
    if (!identity || !host || !listedDevice(*host)) {
        // An earlier request is given up too: with no id pending, takesJoinAnswer turns down any
        // answer that still arrives for it.
        _pendingJoinRequestId.reset();
        _pendingJoinRoomId.reset();
        return false;
    }
    // Trimmed and cut to 32 characters before it is either remembered or sent, so a later rejoin
    // repeats exactly what the host was given. " ab " becomes "ab"; a text of blanks counts as no
    // password and forgets the one remembered for the room.
    const QString typed = password.value_or(QString()).trimmed().left(32);
    if (typed.isEmpty())
        _recentJoinPasswords.remove(roomId);
    else
        _recentJoinPasswords.insert(roomId, typed);
    // Room, time and nonce together: room "r1" asked at millisecond 5000 gives "r1-5000000-" and
    // then the nonce, which keeps two requests of the same millisecond apart.
    const QString requestId = roomId + u'-' +
                              QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' +
                              guandan_lan::newNonce();
    // Set before sending, since an answer counts only against these two. A newer request
    // overwrites them, and answers that name the older id are then ignored.
    _pendingJoinRequestId = requestId;
    _pendingJoinRoomId = roomId;
    // A late rejection of an earlier join must not undo the place this one may win. Forgetting the
    // room that was left, on the next line, lets rejoinIfAway ask for the seat again.
    _roomConfirmedJoin.reset();
    _leftRoomId.reset();
    // Another table than the one watched: this device leaves that one.
    if (_hostWatch.isWatching() && _watchedRoomId != roomId)
        stopWatchingHost();

    Json frame = Json::object();
    frame["type"] = guandan_lan::joinRequestFrame;
    frame["roomId"] = roomId;
    frame["participant"] = participant.toJson();
    frame["lastSequence"] = _controller->state().lastSequence;
    frame["requestId"] = requestId;
    if (!typed.isEmpty())
        frame["password"] = typed;
    const QString signingKey = trimmedOr(identity->signingPublicKey);
    QString nonce;
    // The challenge comes from the host's advert as the lobby keeps it; this session's own nonce
    // stands in when the room is unlisted or its entry has none.
    if (const GuandanOfflineRoom *room = _nearbyRooms.find(roomId))
        nonce = trimmedOr(room->joinChallengeNonce);
    if (nonce.isEmpty())
        nonce = _sessionNonce;
    if (!signingKey.isEmpty()) {
        // The signature ties the room, the device id, both keys, the challenge and the participant
        // together. The auth block below must repeat the same id, keys and nonce, or the host
        // would check the signature against a different payload.
        const Json payload = guandan_lan::joinAuthPayload(roomId, identity->id, identity->publicKey,
                                                          signingKey, nonce, participant);
        // Without a signing key or a signature the request still goes out, only without "auth";
        // what becomes of it is the host's decision.
        if (const auto signature = identity->signCanonicalJson(payload);
            signature && !signature->isEmpty()) {
            Json auth = Json::object();
            auth["algorithm"] = guandan_lan::authAlgorithm;
            auth["deviceId"] = identity->id;
            auth["publicKey"] = identity->publicKey;
            auth["signingPublicKey"] = signingKey;
            auth["sessionNonce"] = nonce;
            auth["signature"] = *signature;
            frame["auth"] = auth;
        }
    }
    return sendToHost(roomId, frame);
}

void GuandanLanSession::localIdentityReplaced(const QString &oldDeviceId)
{
    if (!oldDeviceId.isEmpty())
        _seats.forgetDevice(oldDeviceId);
    _pendingJoinRequestId.reset();
    _pendingJoinRoomId.reset();
    // The watch rested on the place the old id held. checkTableHost begins a new one when this
    // device is seen at a table again.
    stopWatchingHost();
}

std::optional<QString> GuandanLanSession::recentJoinPassword(const QString &roomId) const
{
    const auto found = _recentJoinPasswords.constFind(roomId);
    if (found == _recentJoinPasswords.cend())
        return std::nullopt;
    return *found;
}

// Device and instance must both fit, and a name missing on either side fits. On device A running
// instance i1, an answer for A and i2 is turned down, while one for A without an instance is
// taken.
bool GuandanLanSession::isReplyTargetedHere(const Json &frame) const
{
    const QString target = lanText(frame, "targetDeviceId");
    if (const auto local = localDeviceId(); !target.isEmpty() && local && target != *local)
        return false;
    const QString instance = lanText(frame, "targetInstanceId");
    return instance.isEmpty() || _env.instanceId.trimmed().isEmpty() ||
           instance == _env.instanceId.trimmed();
}

// Adds the request id to the check. An answer that names an id fails when nothing is pending, as
// an empty optional equals no string; one without an id passes on its target alone.
bool GuandanLanSession::isReplyForLocalDevice(const Json &frame) const
{
    if (!isReplyTargetedHere(frame))
        return false;
    const QString requestId = lanText(frame, "requestId");
    return requestId.isEmpty() || requestId == _pendingJoinRequestId;
}

// The two failures differ: a sender other than the host throws and the frame is refused, while
// false means a late or repeated answer, which callers pass over quietly.
bool GuandanLanSession::takesJoinAnswer(const LanGameFrame &envelope, const QString &roomId) const
{
    // Only the host of the room this device asked to join answers it; its
    // repeated answers change nothing.
    if (!isFromHost(roomId, envelope))
        throw LanFrameRefused{"join answer not from the room's host"};
    return _pendingJoinRequestId && _pendingJoinRoomId == roomId &&
           isReplyForLocalDevice(envelope.frame);
}

void GuandanLanSession::handleJoinAccepted(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    // Checked before anything changes here.
    if (!takesJoinAnswer(envelope, lanText(frame, "roomId")))
        return;
    const Json *participantJson = findKey(frame, "participant");
    if (!participantJson || !participantJson->is_object())
        throw FormatError(u"Expected an object at participant"_s);
    const GuandanParticipant participant = GuandanParticipant::fromJson(*participantJson);
    if (participant.id.isEmpty())
        return;
    // Cleared first, so the host's repeated answers stop at takesJoinAnswer and neither run the
    // hook nor apply the log again.
    _pendingJoinRequestId.reset();
    // holdsPlaceAt looks this entry up; until it is there and the table's state shows the
    // participant, handleEvent drops the room's live events.
    if (const auto local = localDeviceId())
        _seats.remember(*local, participant.id);
    // Runs before the log is applied: the screen has to make the participant its own first,
    // because the events that follow are the host's for that participant.
    if (_hooks.joinAccepted)
        _hooks.joinAccepted(participant, lanText(frame, "roomId"));
    _seats.learn(frame.value("playerDeviceIds", Json::object()));
    applyLog(findKey(frame, "events"));
    _pendingJoinRoomId.reset();
    notifyChanged();
}

void GuandanLanSession::handleJoinRejected(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString roomId = lanText(frame, "roomId");
    // A join whose place the host's room frames seemed to show: they showed
    // another copy of this device's, and the host refuses this one.
    const bool settledByRoom = _roomConfirmedJoin && _roomConfirmedJoin->second == roomId &&
                               !lanText(frame, "requestId").isEmpty() &&
                               lanText(frame, "requestId") == _roomConfirmedJoin->first &&
                               isReplyTargetedHere(frame);
    // takesJoinAnswer is called first on purpose: it throws for a sender that is not the host, so
    // the settledByRoom path is covered by that check as well.
    if (!takesJoinAnswer(envelope, roomId) && !settledByRoom)
        return;
    _pendingJoinRequestId.reset();
    _pendingJoinRoomId.reset();
    // Takes back what confirmJoinFromRoom had accepted. The place belongs to another copy of this
    // device, so the watch on the host, the learnt seats and the events waiting for an echo all go
    // before the screen is told.
    if (settledByRoom) {
        _roomConfirmedJoin.reset();
        stopWatchingHost();
        _seats.clear();
        dropPendingEvents();
        if (_hooks.seatRefused)
            _hooks.seatRefused(roomId);
    }
    const QString reason = lanText(frame, "reason");
    qCInfo(lcVantrel).noquote() << "Guandan LAN join rejected by host: reason="
                                << diagnosticFingerprint(reason);
    // The room id goes along only for a duplicate identity, the one case of a code whose text asks
    // for a new identity and then another try; the other reasons pass none.
    if (_hooks.notice)
        _hooks.notice(lanRejectionText(reason),
                      reason == QLatin1String(guandan_lan::duplicateDeviceIdentity)
                          ? std::optional(roomId)
                          : std::nullopt);
    notifyChanged();
}

// Settles a pending join without its answer, for the case that the answer was lost but a room
// frame already shows this device's place. It needs a request pending, this room as the current
// table, and a remembered place whose participant the state knows; otherwise the request goes on
// waiting.
void GuandanLanSession::confirmJoinFromRoom(const QString &roomId, const Json *events)
{
    if (!_pendingJoinRequestId || !_controller)
        return;
    const auto local = localDeviceId();
    const auto &state = _controller->state();
    if (!local || state.roomId != roomId)
        return;
    const auto held = _seats.participantOf(*local);
    if (!held)
        return;
    const auto participant = state.participantById(*held);
    if (!participant)
        return;
    // Kept because the place shown may be another copy's. handleJoinRejected compares a later
    // refusal with this id and room, and undoes the join on a match. The pair must be stored
    // before the reset below drops the id.
    _roomConfirmedJoin = std::pair(*_pendingJoinRequestId, roomId);
    _pendingJoinRequestId.reset();
    _pendingJoinRoomId.reset();
    if (_hooks.joinAccepted)
        _hooks.joinAccepted(*participant, roomId);
    applyLog(events);
}

// The controller must already hold the new room. Everything kept for the table before is cleared
// first, even if the check below then finds no room or identity; in that case nothing is hosted or
// advertised.
void GuandanLanSession::roomCreated(const QString &password)
{
    _seats.clear();
    _relayed.clear();
    _contestedJoins.clear();
    _awayPlayerIds.clear();
    _awaitedTurn.clear();
    _voiceInviteAttempts.clear();
    _voiceReturned.clear();
    _pendingJoinRequestId.reset();
    _pendingJoinRoomId.reset();
    _leftRoomId.reset();
    stopWatchingHost();
    setRoomPassword(password);
    const auto local = localDeviceId();
    if (!_controller || !local || !_controller->state().roomId)
        return;
    _hostedRoomId = _controller->state().roomId;
    _hostDeviceIds.insert(*_controller->state().roomId, *local);
    if (const auto player = _controller->state().localPlayerId) {
        const auto identity = _env.identity();
        // The host's own seat is recorded like a guest's. closeRoomIfEmpty counts only players
        // whose seat a device holds, so without this entry a table with just its host and robots
        // would be closed as empty.
        _seats.remember(*local, *player,
                        identity ? std::optional<QString>(identity->publicKey) : std::nullopt);
    }
    broadcastRoomAdvertisement();
}

void GuandanLanSession::localPlayerLeaving()
{
    _pendingJoinRequestId.reset();
    _pendingJoinRoomId.reset();
    stopWatchingHost();
    // Read from the state while the table is still there, which is why this runs before the
    // controller leaves. rejoinIfAway checks it, so a later advert showing the seat away does not
    // bring the person back; a new join or a new room clears it.
    if (_controller && _controller->state().roomId && !isHostForCurrentRoom())
        _leftRoomId = _controller->state().roomId;
    // Nobody else hosts the table: it goes with its host, and its guests
    // go back to their lobbies.
    if (_controller && isHostForCurrentRoom())
        closeRoom(*_controller->state().roomId);
}

// Ends the wait of a contested join in one of two ways: the holder was heard and the newcomer is
// refused as a duplicate, or the holder lost its claim and the request is handled again. Does
// nothing for a device with no request waiting.
void GuandanLanSession::settleContestedJoin(const QString &deviceId, bool holderAnswered)
{
    const auto found = _contestedJoins.constFind(deviceId);
    if (found == _contestedJoins.cend())
        return;
    // Copied and erased before it is handled, because handleFrame may put a request of the same
    // device back into the map.
    const LanGameFrame request = *found;
    _contestedJoins.erase(found);
    if (!holderAnswered) {
        // The holder went quiet (or gave its place up): admitted afresh.
        handleFrame(request);
        return;
    }
    const QString roomId = lanText(request.frame, "roomId");
    // Both copies share the device id, so the refusal relies on the newcomer's instance and
    // request id, where its request gave them, to be ignored by the seated copy.
    Json reply = joinReplyTarget(request, guandan_lan::joinRejectedFrame, roomId);
    reply["reason"] = guandan_lan::duplicateDeviceIdentity;
    sendJoinReply(request, reply);
}

void GuandanLanSession::rejoinIfAway(const QString &roomId)
{
    const auto local = localDeviceId();
    const auto held = local ? _seats.participantOf(*local) : std::nullopt;
    // A person who chose to leave stays away; a device that did not (its
    // network lost for a while) asks again.
    if (!held || !_awayPlayerIds.contains(*held) || _leftRoomId == roomId)
        return;
    // One request at a time; a lost one is asked again after a few adverts.
    const QDateTime now = _env.clock->now();
    // With an advert period of 2000 ms, a request still pending is left alone for 6000 ms after
    // the last ask; after that a new request with a new id replaces it.
    if (_pendingJoinRequestId && _rejoinAskedAt.isValid() &&
        _rejoinAskedAt.msecsTo(now) < 3 * _env.timing.advertPeriod.count())
        return;
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    GuandanParticipant participant;
    participant.id = *held;
    participant.displayName = identity ? identity->name : QString();
    // The state's record of the participant is preferred; the one built above from id and name
    // serves only when the state has none.
    participant = _controller->state().participantById(*held).value_or(participant);
    _rejoinAskedAt = now;
    qCInfo(lcVantrel).noquote() << "Guandan seat shown away here: asking for it again";
    requestJoin(roomId, participant, recentJoinPassword(roomId));
}

// Host only, and once for each room. A call that finds the round not running, robots seated or the
// plan incomplete leaves no trace, so a later call can still start the room.
void GuandanLanSession::maybeStartVoiceRoom()
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller || !_env.link)
        return;
    const auto &state = _controller->state();
    if (!state.roomId || !isLanRoundPhase(state.phase) || !isHostForCurrentRoom())
        return;
    if (_hooks.hasRobots && _hooks.hasRobots())
        return;
    const QString roomId = *state.roomId;
    // This name is the key of both voice-room sets and the id of the call itself,
    // "guandan-voice-r1" for room r1. The join, the announcement and the upkeep build it the same
    // way, so a change has to be made in all of them.
    const QString callId = u"guandan-voice-"_s + roomId;
    if (_announcedVoiceRooms.contains(callId))
        return;
    const auto result = buildGuandanVoiceRoomPlan(
        _seats.assignments(), callId, _env.link->devices(), identity->id, state.players(), roomId);
    if (!result.plan) {
        qCDebug(lcVantrel).noquote() << "Guandan voice room not ready:" << textForm(*result.failure)
                                     << "missingPlayers=" << result.missingPlayerIds.size()
                                     << "missingDevices=" << result.missingDeviceIds.size();
        return;
    }
    // Recorded before the hook runs, so the room cannot be started twice. The first set stops
    // another start and lets returning players be announced; the second is what maintainVoiceRoom
    // requires before it invites anyone.
    _announcedVoiceRooms.insert(callId);
    _startedVoiceRooms.insert(callId);
    if (_hooks.startVoiceRoom)
        _hooks.startVoiceRoom(*result.plan);
    announceVoiceRoom(roomId, result.plan->localParticipant.id);
}

void GuandanLanSession::announceVoiceRoom(const QString &roomId, const QString &localParticipantId,
                                          const std::optional<QString> &returnedDeviceId)
{
    const auto identity = _env.identity ? _env.identity() : std::nullopt;
    if (!identity || !_controller)
        return;
    // Remembered for handleJoinRequest, which announces the call again when a player returns and
    // has no plan at hand to take the participant from.
    _voiceHostParticipantId = localParticipantId;
    Json participants = Json::array();
    for (const auto &player : _controller->state().players())
        participants.push_back(player.toJson());
    Json frame = Json::object();
    frame["type"] = guandan_lan::voiceRoomFrame;
    frame["roomId"] = roomId;
    frame["callId"] = QString(u"guandan-voice-"_s + roomId);
    frame["hostDeviceId"] = identity->id;
    frame["localParticipantId"] = localParticipantId;
    frame["playerDeviceIds"] = _seats.playerDeviceIds();
    frame["participants"] = participants;
    if (returnedDeviceId)
        frame["returnedDeviceId"] = *returnedDeviceId;
    sendToTable(frame);
}

// Runs on every tick, at the host and at guests alike, and acts only while the group call under
// way here is this table's own. Each pass sorts the peers into those already connected, those to
// wait for and those to invite now.
void GuandanLanSession::maintainVoiceRoom()
{
    if (!_controller || !_env.link || !_hooks.activeVoiceCall || !_hooks.inviteToVoiceRoom)
        return;
    const auto &state = _controller->state();
    const auto local = localDeviceId();
    if (!local || !state.roomId || !isLanRoundPhase(state.phase))
        return;
    const QString roomId = *state.roomId;
    const QString callId = u"guandan-voice-"_s + roomId;
    const auto host = hostOf(roomId);
    const auto call = _hooks.activeVoiceCall();
    if (!host || !_startedVoiceRooms.contains(callId) || !call || call->callId != callId)
        return;
    const auto result = buildGuandanVoiceRoomPlan(
        _seats.assignments(), callId, _env.link->devices(), *local, state.players(), roomId);
    if (!result.plan)
        return;
    QList<GuandanVoiceRoomPeerPlan> candidates =
        guandanVoiceRoomPeersToInvite(*result.plan, *local, *host);
    // A returned peer is added even when the plan leaves inviting it to another device; the check
    // for listed peers keeps it from being invited twice in one pass.
    for (const auto &peer : result.plan->peers) {
        const bool listed = std::any_of(candidates.begin(), candidates.end(), [&](const auto &c) {
            return c.device.id == peer.device.id;
        });
        if (_voiceReturned.contains(peer.device.id) && !listed)
            candidates.append(peer);
    }
    QList<GuandanVoiceRoomPeerPlan> due;
    for (const auto &peer : candidates) {
        const QString &id = peer.device.id;
        const LanGroupCallPeer *known = call->peer(id);
        // For a returned peer the call's status is skipped, since it may still show the connection
        // from before the device went away.
        if (!_voiceReturned.contains(id) && known) {
            if (known->status == LanGroupCallPeerStatus::connecting ||
                known->status == LanGroupCallPeerStatus::active) {
                _voiceInviteAttempts.remove(id);
                continue;
            }
            // One who left the call while seated stays out until it comes
            // back to the table; a pair whose connection failed (a busy
            // LAN) is asked again, as an unanswered invitation is.
            if (known->status != LanGroupCallPeerStatus::invited &&
                known->status != LanGroupCallPeerStatus::failed)
                continue;
            // An invitation under way gets a tick to be answered.
            if (known->status == LanGroupCallPeerStatus::invited &&
                !_voiceInviteAttempts.contains(id)) {
                // A zero marks the invitation as seen. If the peer is still only invited on the
                // next tick, the entry exists, the check above lets it through and the count goes
                // to 1.
                _voiceInviteAttempts.insert(id, 0);
                continue;
            }
        }
        // A missing entry starts at 0, so a peer that keeps failing is invited on five passes and
        // then left alone. The count starts over when the peer connects, when it comes back to the
        // table, or when the host announces the call again.
        int &attempts = _voiceInviteAttempts[id];
        if (attempts >= voiceInvites)
            continue;
        ++attempts;
        // The returned mark is spent by one invitation; from the next tick on the call's status
        // decides again.
        _voiceReturned.remove(id);
        due.append(peer);
    }
    if (!due.isEmpty())
        _hooks.inviteToVoiceRoom(due);
}

// Guest side of the announcement. It opens no call itself: it learns who sits where and marks the
// call as started, which lets maintainVoiceRoom invite peers once the call is under way here.
void GuandanLanSession::handleVoiceRoom(const LanGameFrame &envelope)
{
    const Json &frame = envelope.frame;
    const QString roomId = lanText(frame, "roomId");
    const QString callId = lanText(frame, "callId");
    if (roomId.isEmpty() || callId.isEmpty() || !_controller ||
        _controller->state().roomId != roomId)
        return;
    const QString named = lanText(frame, "hostDeviceId").trimmed();
    if (!isFromHost(roomId, envelope) || (!named.isEmpty() && named != envelope.senderDeviceId))
        throw LanFrameRefused{"voice-room frame not from the room's host"};
    // Learnt before the loop below, which goes through the seats to mark every player a returned
    // device has to ask. The host is left out there because it invites the returned device itself.
    _seats.learn(frame.value("playerDeviceIds", Json::object()));
    _startedVoiceRooms.insert(callId);
    // The host announces the call again when a player comes back to the
    // table: that device asks every other player afresh (the others, who
    // may still think they hear it, wait for it).
    _voiceInviteAttempts.clear();
    if (const auto local = localDeviceId(); local && lanText(frame, "returnedDeviceId") == *local) {
        for (const auto &[device, participant] : _seats.assignments()) {
            if (device != *local && device != envelope.senderDeviceId)
                _voiceReturned.insert(device);
        }
    }
    notifyChanged();
}

} // namespace vantrel
