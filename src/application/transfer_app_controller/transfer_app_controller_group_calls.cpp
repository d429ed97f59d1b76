// The audio group call: the voice room of a game table, a mesh of one media
// session per peer device negotiated with group-call signals. There is no
// ring and no call-wide end: each peer connects, fails or leaves on its own,
// and the local call lasts until the local side leaves.
//
// Only the host of the table the user sits at can bring this device into a
// call without asking; once in it, the table's other seated devices may
// connect too, so everyone hears everyone. Only the call's current peers can
// steer it: other devices' signals change nothing, not even where signals go.
// An invitation or a join starts a pair afresh (a peer may come back from a
// program started again).
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/media/lan_call_media_session.h"
#include "platform/json.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Only the three fields that stay fixed for a call are compared. Peers, mute state and names
// change while it runs, so a copy taken before a wait still counts as the same call afterwards.
bool sameGroupCall(const LanGroupCallSession &a, const LanGroupCallSession &b)
{
    return a.callId == b.callId && a.roomId == b.roomId && a.kind == b.kind;
}

} // namespace

// --- Public operations -------------------------------------------------------

QCoro::Task<void> TransferAppController::startLanGroupCall(QString callId, QString participantId,
                                                           std::optional<QString> participantName,
                                                           QString roomId,
                                                           QList<LanGroupCallInviteTarget> targets)
{
    // The controller can be destroyed while this coroutine is suspended. The guarded pointer then
    // turns null, so after a co_await it is tested before members are touched; the other
    // coroutines here follow the same rule.
    QPointer<TransferAppController> self(this);
    if (!_identity)
        throw StateError(u"Local identity is not ready yet."_s);
    // Trimming comes before the empty check, so an id made only of spaces is refused as well.
    callId = callId.trimmed();
    roomId = roomId.trimmed();
    participantId = participantId.trimmed();
    if (callId.isEmpty() || roomId.isEmpty() || participantId.isEmpty())
        throw ArgumentError(u"Group call room, call, and participant are required."_s);
    if (_activeGroupCall)
        throw StateError(u"Another LAN group call is already in progress."_s);

    // Targets are gathered in local maps first. If a later target is unusable and throws, no call
    // has been started and the controller's state is as it was. Both maps use the device id as
    // key, so each device has one entry however often it is listed.
    InsertionOrderedMap<RemoteDevice> devices;
    InsertionOrderedMap<LanGroupCallPeer> peers;
    for (const LanGroupCallInviteTarget &target : targets) {
        auto reaching = lanDeviceForCall(target.device, u"Group calls require LAN devices."_s);
        const RemoteDevice device = co_await reaching;
        if (!self)
            co_return;
        const QString peerParticipant = target.participantId.trimmed();
        if (peerParticipant.isEmpty())
            throw ArgumentError(u"Group call peer participant id is required."_s);
        LanGroupCallPeer peer;
        peer.deviceId = device.id;
        peer.deviceName = device.name;
        peer.participantId = peerParticipant;
        peer.participantName = target.participantName;
        peer.status = LanGroupCallPeerStatus::invited;
        devices.insert(device.id, device);
        peers.insert(device.id, peer);
    }
    if (peers.isEmpty())
        throw ArgumentError(u"At least one group call peer is required."_s);
    // Asked a second time because the device lookups above suspend, and an invitation may have
    // been accepted meanwhile. From here to the assignment of _activeGroupCall nothing suspends,
    // so the answer holds.
    if (_activeGroupCall)
        throw StateError(u"Another LAN group call is already in progress."_s);

    LanGroupCallSession call;
    call.callId = callId;
    call.roomId = roomId;
    call.kind = LanCallKind::audio;
    call.participantId = participantId;
    call.participantName = participantName;
    call.startedAt = _environment.clock->now();
    call.peers = peers.values();
    call.isMuted = false;
    // The call and its devices are stored before the first invitation goes out. A quick device may
    // join while later ones are still being invited, and handleGroupCallSignal drops a join that
    // matches no active call and peer.
    _activeGroupCall = call;
    _groupCallDevices.clear();
    for (const RemoteDevice &device : devices.values())
        _groupCallDevices.insert(device.id, device);
    // These four tables are keyed by device id, not by call. An entry left from an earlier call
    // with the same device would make a fresh pair look as if its descriptions had already been
    // exchanged.
    _pendingLocalGroupCallCandidates.clear();
    _pendingRemoteGroupCallCandidates.clear();
    _groupCallPeersReadyForCandidates.clear();
    _groupCallPeersWithRemoteDescription.clear();
    _groupCallParticipantName = participantName;
    notifyListeners();

    // The loop runs over the local map, because _groupCallDevices can change while a send is
    // suspended. An exception from a send is not caught here: it reaches the caller with the call
    // still active.
    for (const RemoteDevice &device : devices.values()) {
        // The user may leave during an earlier send, so the call is checked before each invitation
        // rather than once.
        if (!_activeGroupCall || !isSameActiveGroupCall(call))
            throw StateError(u"The group call ended before every peer was invited."_s);
        // Both maps were filled with the same keys, so the entry exists. The local map no longer
        // changes, which keeps the pointer valid.
        const LanGroupCallPeer *peer = peers.find(device.id);
        GroupSignalOptions options;
        options.targetParticipantId = peer->participantId;
        options.targetParticipantName = peer->participantName;
        auto sending =
            sendGroupCallActionToTarget(LanGroupCallAction::invite, call, device, options);
        co_await sending;
        if (!self)
            co_return;
    }
}

// Adds devices to the running call, finishing one target before looking at the next. With no call
// it returns quietly, and when a target throws, those before it stay invited.
QCoro::Task<void>
TransferAppController::inviteToLanGroupCall(QList<LanGroupCallInviteTarget> targets)
{
    QPointer<TransferAppController> self(this);
    for (const LanGroupCallInviteTarget &target : targets) {
        if (!_activeGroupCall)
            co_return;
        // This copy is what the checks after each wait compare against. They stop the work both
        // when the call has ended and when another has taken its place.
        const LanGroupCallSession call = *_activeGroupCall;
        auto reaching = lanDeviceForCall(target.device, u"Group calls require LAN devices."_s);
        const RemoteDevice device = co_await reaching;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        const QString participant = target.participantId.trimmed();
        if (participant.isEmpty())
            throw ArgumentError(u"Group call peer participant id is required."_s);
        // Whatever the pair had goes: the invited device starts it afresh.
        auto dropping = dropGroupCallPeerMedia(device.id);
        co_await dropping;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        LanGroupCallPeer peer;
        peer.deviceId = device.id;
        peer.deviceName = device.name;
        peer.participantId = participant;
        peer.participantName = target.participantName;
        peer.status = LanGroupCallPeerStatus::invited;
        // The new list is built from the current call, not from the copy taken above, so peer
        // changes that arrived during the waits are kept.
        _activeGroupCall = _activeGroupCall->copyWith({.peers = _activeGroupCall->peersWith(peer)});
        _groupCallDevices.insert(device.id, device);
        notifyListeners();
        GroupSignalOptions options;
        options.targetParticipantId = participant;
        options.targetParticipantName = target.participantName;
        // The call is a by-value parameter of the sending coroutine, which therefore has its own
        // copy if the active call is reset while the request is under way.
        auto sending = sendGroupCallActionToTarget(LanGroupCallAction::invite, *_activeGroupCall,
                                                   device, options);
        co_await sending;
        if (!self)
            co_return;
    }
}

// Ends the call locally first and tells the peers afterwards. The call and the device list are
// copied before clearActiveGroupCall, which empties both and would leave nobody to notify.
QCoro::Task<void> TransferAppController::leaveLanGroupCall()
{
    QPointer<TransferAppController> self(this);
    if (!_activeGroupCall)
        co_return;
    const LanGroupCallSession call = *_activeGroupCall;
    const QList<RemoteDevice> devices = _groupCallDevices.values();
    auto clearing = clearActiveGroupCall();
    co_await clearing;
    // The media may finish closing after the controller went (the program ending).
    if (!self)
        co_return;
    for (const RemoteDevice &device : devices) {
        // Each farewell runs on its own with its errors ignored, so a peer that can't be reached
        // neither delays the others nor makes leaving fail.
        spawn(ignoringErrors(sendGroupCallActionToTarget(LanGroupCallAction::leave, call, device)),
              u"group call leave"_s);
    }
}

// Applies the setting to the existing media sessions, then records it, then tells the peers. If a
// session throws, the recorded flag stays as it was and no mute signal is sent. Sessions created
// later take the flag over in ensureGroupCallMediaSession.
QCoro::Task<void> TransferAppController::setLanGroupCallMuted(bool muted)
{
    QPointer<TransferAppController> self(this);
    if (!_activeGroupCall)
        co_return;
    for (const std::shared_ptr<LanCallMediaSession> &media : _groupCallMediaSessions.values()) {
        auto muting = media->setMuted(muted);
        co_await muting;
        if (!self)
            co_return;
    }
    // The call may have been left while the sessions were being muted, so the optional is tested
    // again before it is read.
    if (!_activeGroupCall)
        co_return;
    _activeGroupCall = _activeGroupCall->copyWith({.isMuted = muted});
    for (const RemoteDevice &device : _groupCallDevices.values()) {
        GroupSignalOptions options;
        options.isMuted = muted;
        spawn(ignoringErrors(sendGroupCallActionToTarget(LanGroupCallAction::mute,
                                                         *_activeGroupCall, device, options)),
              u"group call mute"_s);
    }
    notifyListeners();
}

// Sets whose invitations may be accepted. With no room set, acceptIncomingGroupCallInvite refuses
// every invitation; a call already running is not touched by the change.
void TransferAppController::setGroupCallVoiceRoom(std::optional<GroupCallVoiceRoom> room)
{
    _groupCallVoiceRoom = std::move(room);
}

// The pointer is borrowed and null when the device has no session. Ownership stays with the
// session map, and dropping the peer or leaving the call takes the session out, so callers should
// fetch it anew rather than keep it.
LanCallMediaSession *TransferAppController::groupCallMedia(const QString &deviceId) const
{
    return _groupCallMediaSessions.value(deviceId).get();
}

// --- Incoming signals ------------------------------------------------------------

bool TransferAppController::matchesGroupCallEnvelope(const LanGroupCallSignal &signal) const
{
    // Says only that the signal is about this call, not that its sender belongs to it. Seated
    // members who are not peers yet are judged by this weaker test when they send an invitation.
    return _activeGroupCall && signal.callId == _activeGroupCall->callId &&
           signal.roomId == _activeGroupCall->roomId && signal.kind == _activeGroupCall->kind;
}

// Adds the sender to the test: it must be in the peer list. Peers marked left or failed stay in
// that list, so a later join from them is still heard.
bool TransferAppController::matchesActiveGroupCall(const LanGroupCallSignal &signal) const
{
    return matchesGroupCallEnvelope(signal) && _activeGroupCall->peer(signal.senderDeviceId);
}

// The usual check after a wait. It is false when the call has ended and also when a different one
// has started since.
bool TransferAppController::isSameActiveGroupCall(const LanGroupCallSession &call) const
{
    return _activeGroupCall && sameGroupCall(*_activeGroupCall, call);
}

// Filters a signal, then passes it to the step for its action. For one pair the order is: A sends
// invite, B replies join, A sends offer, B sends answer, and candidates follow in both directions.
// Since the side that receives the join makes the offer, the joining side just waits for it.
QCoro::Task<void> TransferAppController::handleGroupCallSignal(LanGroupCallSignal signal)
{
    if (_identity && signal.senderDeviceId == _identity->id)
        co_return;
    if (isBlocked(signal.senderDeviceId))
        co_return;
    // A signal without a target is let through; one that names another device is dropped.
    if (signal.targetDeviceId && _identity && *signal.targetDeviceId != _identity->id)
        co_return;
    const std::optional<RemoteDevice> sender = deviceForSignalSender(
        signal.senderDeviceId, signal.senderDeviceName, signal.senderPlatform,
        signal.senderPublicKey, signal.senderAvatarEmoji, signal.senderEndpoint);
    // Invitations branch off before the peer check, because an inviter need not be a peer yet.
    // They have their own rules in acceptIncomingGroupCallInvite.
    if (signal.action == LanGroupCallAction::invite) {
        {
            auto step = acceptIncomingGroupCallInvite(signal, sender);
            co_await step;
        }
        co_return;
    }
    if (!matchesActiveGroupCall(signal))
        co_return;
    // Only a current peer's signal says where that peer's signals go.
    if (sender) {
        // Done before the action is handled, so that a reply made below already goes to the
        // address this signal carried.
        rememberDevice(*sender);
        _groupCallDevices.insert(sender->id, *sender);
    }
    const QString peer = signal.senderDeviceId;
    switch (signal.action) {
    case LanGroupCallAction::invite:
        co_return;
    case LanGroupCallAction::join: {
        // A join starts the pair afresh: a peer that came back (its program
        // started again) has none of the old connection.
        const QPointer<TransferAppController> self(this);
        // Dropping the old media suspends, so the call is remembered here and compared afterwards.
        // Otherwise an offer could be made for a call that started in between.
        const LanGroupCallSession call = *_activeGroupCall;
        auto dropping = dropGroupCallPeerMedia(peer);
        co_await dropping;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        updateGroupCallPeer(peer, {.status = LanGroupCallPeerStatus::connecting});
        auto step = beginGroupCallOffer(peer);
        co_await step;
        co_return;
    }
    // Both actions remove just the sender. The local call goes on, even when no other peer is
    // left.
    case LanGroupCallAction::leave:
    case LanGroupCallAction::end: {
        auto step = removeGroupCallPeer(peer);
        co_await step;
        co_return;
    }
    case LanGroupCallAction::offer:
        if (signal.sessionDescription) {
            auto step = answerIncomingGroupCallOffer(peer, *signal.sessionDescription);
            co_await step;
        }
        co_return;
    case LanGroupCallAction::answer:
        if (signal.sessionDescription) {
            auto step = acceptGroupCallAnswer(peer, *signal.sessionDescription);
            co_await step;
        }
        co_return;
    case LanGroupCallAction::candidate: {
        // A candidate that does not survive the cleaning is dropped without marking the peer as
        // failed.
        const std::optional<Json> cleaned = cleanCallCandidate(signal.candidate);
        if (cleaned) {
            auto step = handleRemoteGroupCallCandidate(peer, *cleaned);
            co_await step;
        }
        co_return;
    }
    case LanGroupCallAction::mute:
        // The flag is optional in a signal; when it is absent the peer keeps the mute state it
        // had.
        if (signal.isMuted)
            updateGroupCallPeer(peer, {.isMuted = *signal.isMuted});
        co_return;
    }
}

// Decides whether an invitation may bring this device into a call or link it to one more peer,
// sets up the pair's state and replies with a join. Refusals are silent: the inviter gets no
// signal back.
QCoro::Task<void>
TransferAppController::acceptIncomingGroupCallInvite(LanGroupCallSignal signal,
                                                     std::optional<RemoteDevice> senderDevice)
{
    QPointer<TransferAppController> self(this);
    // The invitation tells this device which participant it is. A missing or blank id can't be
    // used as the local participant, so the invitation is ignored.
    const QString localParticipant = signal.targetParticipantId.value_or(QString()).trimmed();
    if (!_identity || localParticipant.isEmpty())
        co_return;
    // Joining opens the microphone: only the host of the table the user sits
    // at may start that, and only for that table's room. Once in that call,
    // the table's other seated devices may connect too.
    if (!_groupCallVoiceRoom || _groupCallVoiceRoom->roomId != signal.roomId)
        co_return;
    // With host H and member M in room R, an invitation from M is refused while no call runs. Once
    // H has brought this device into call C, M's invitation for C passes, but one for another call
    // id does not.
    const bool fromHost = _groupCallVoiceRoom->hostDeviceId == signal.senderDeviceId;
    const bool fromMember = _groupCallVoiceRoom->memberDeviceIds.contains(signal.senderDeviceId) &&
                            matchesGroupCallEnvelope(signal);
    if (!fromHost && !fromMember)
        co_return;
    // A running call is never replaced by an invitation, not even by one from the host for the
    // same room with a new call id.
    if (_activeGroupCall && !matchesGroupCallEnvelope(signal))
        co_return;
    // When the signal alone gives no usable device, a device already visible under that id serves
    // instead. With neither there is nowhere to send the join.
    std::optional<RemoteDevice> device = senderDevice;
    if (!device) {
        if (const RemoteDevice *known = _visibleDevices.find(signal.senderDeviceId))
            device = *known;
    }
    if (!device)
        co_return;
    rememberDevice(*device);
    // Only the host's invitation gets here, since a member's needs a matching active call. The
    // call therefore starts with the host as its single peer, and the others are added by their
    // own invitations.
    if (!_activeGroupCall) {
        LanGroupCallSession call;
        call.callId = signal.callId;
        call.roomId = signal.roomId;
        call.kind = signal.kind;
        call.participantId = localParticipant;
        // Without a name in the invitation, the participant id is used as the name, so the local
        // name is always set on this path.
        call.participantName = signal.targetParticipantName
                                   ? signal.targetParticipantName
                                   : std::optional<QString>(localParticipant);
        call.startedAt = _environment.clock->now();
        call.isMuted = false;
        LanGroupCallPeer peer;
        peer.deviceId = signal.senderDeviceId;
        peer.deviceName = signal.senderDeviceName;
        peer.participantId = signal.participantId;
        peer.participantName = signal.participantName;
        peer.status = LanGroupCallPeerStatus::connecting;
        call.peers = {peer};
        _activeGroupCall = call;
        _groupCallDevices.clear();
        _groupCallMediaSessions.clear();
        _pendingLocalGroupCallCandidates.clear();
        _pendingRemoteGroupCallCandidates.clear();
        _groupCallPeersReadyForCandidates.clear();
        _groupCallPeersWithRemoteDescription.clear();
        _groupCallParticipantName = call.participantName;
    } else if (_activeGroupCall->peer(signal.senderDeviceId) || fromMember) {
        // Asked again: the pair starts afresh from the join.
        const LanGroupCallSession call = *_activeGroupCall;
        // The old session and its queues must go before the join is sent, because the inviter
        // answers a join with a new offer that needs a fresh session.
        auto dropping = dropGroupCallPeerMedia(signal.senderDeviceId);
        co_await dropping;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        LanGroupCallPeer peer;
        peer.deviceId = signal.senderDeviceId;
        peer.deviceName = signal.senderDeviceName;
        peer.participantId = signal.participantId;
        peer.participantName = signal.participantName;
        // A peer already in the list keeps its stored entry, mute state included, and only its
        // status changes. The entry built from the signal is used for a member not listed yet.
        if (const LanGroupCallPeer *known = _activeGroupCall->peer(signal.senderDeviceId))
            peer = *known;
        peer.status = LanGroupCallPeerStatus::connecting;
        _activeGroupCall = _activeGroupCall->copyWith({.peers = _activeGroupCall->peersWith(peer)});
    }
    // Stored before the join goes out: the offer may come back at once, and
    // answerIncomingGroupCallOffer gives up on a device missing from this map.
    _groupCallDevices.insert(device->id, *device);
    notifyListeners();
    auto sending =
        sendGroupCallActionToTarget(LanGroupCallAction::join, *_activeGroupCall, *device);
    co_await sending;
}

// --- Negotiation, one peer at a time ----------------------------------------------

QCoro::Task<void> TransferAppController::beginGroupCallOffer(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    if (!_activeGroupCall || !_groupCallDevices.contains(deviceId))
        co_return;
    const LanGroupCallSession call = *_activeGroupCall;
    // An error in the negotiation is kept to this pair. The peer is marked failed, and the call
    // and the other peers carry on.
    try {
        auto ensure = ensureGroupCallMediaSession(deviceId);
        const std::shared_ptr<LanCallMediaSession> media = co_await ensure;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        auto creating = media->createOffer();
        const Json offer = co_await creating;
        // The peer may have left while the offer was being made, and its device entry went with
        // it. Without this check the offer would be addressed to an empty device.
        if (!self || !isSameActiveGroupCall(call) || !_groupCallDevices.contains(deviceId))
            co_return;
        auto sending = sendGroupCallDescription(LanGroupCallAction::offer, call, deviceId, offer);
        co_await sending;
    } catch (const std::exception &) {
        if (self)
            markGroupCallPeerFailed(call, deviceId);
    }
}

// The joining side of a pair: it creates the session on demand, answers the offer, feeds in the
// candidates that came early, and then sends the answer.
QCoro::Task<void> TransferAppController::answerIncomingGroupCallOffer(QString deviceId, Json offer)
{
    QPointer<TransferAppController> self(this);
    if (!_activeGroupCall || !_groupCallDevices.contains(deviceId))
        co_return;
    const LanGroupCallSession call = *_activeGroupCall;
    try {
        auto ensure = ensureGroupCallMediaSession(deviceId);
        const std::shared_ptr<LanCallMediaSession> media = co_await ensure;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        auto creating = media->createAnswer(offer);
        const Json answer = co_await creating;
        if (!self || !isSameActiveGroupCall(call) || !_groupCallDevices.contains(deviceId))
            co_return;
        // The mark must come before the draining, which does nothing for an unmarked device. It
        // also lets candidates arriving from now on skip the queue.
        _groupCallPeersWithRemoteDescription.insert(deviceId);
        auto draining = drainPendingRemoteGroupCallCandidates(deviceId);
        co_await draining;
        if (!self || !isSameActiveGroupCall(call) || !_groupCallDevices.contains(deviceId))
            co_return;
        auto sending = sendGroupCallDescription(LanGroupCallAction::answer, call, deviceId, answer);
        co_await sending;
        // Active here means that the answer was sent, not that sound is flowing. A connection that
        // breaks later is reported by the session's failure callback.
        if (self && isSameActiveGroupCall(call))
            updateGroupCallPeer(deviceId, {.status = LanGroupCallPeerStatus::active});
    } catch (const std::exception &) {
        if (self)
            markGroupCallPeerFailed(call, deviceId);
    }
}

// Sends an offer or answer and then releases the local candidates held back for that peer. Both
// sides of the negotiation use it, so a candidate never goes out ahead of its description.
QCoro::Task<void> TransferAppController::sendGroupCallDescription(LanGroupCallAction action,
                                                                  LanGroupCallSession call,
                                                                  QString deviceId,
                                                                  Json description)
{
    QPointer<TransferAppController> self(this);
    GroupSignalOptions options;
    options.sessionDescription = description;
    auto sending =
        sendGroupCallActionToTarget(action, call, _groupCallDevices.value(deviceId), options);
    co_await sending;
    if (!self || !isSameActiveGroupCall(call))
        co_return;
    // Set only after the send has succeeded and before the flush, which returns at once for a
    // device without it. Candidates found from here on are sent directly.
    _groupCallPeersReadyForCandidates.insert(deviceId);
    auto flushing = flushLocalGroupCallCandidates(deviceId);
    co_await flushing;
}

QCoro::Task<void> TransferAppController::acceptGroupCallAnswer(QString deviceId, Json answer)
{
    QPointer<TransferAppController> self(this);
    // An answer makes sense only for a session that already exists because an offer was made.
    // Unlike the offer path, nothing is created here, and a stray answer is ignored.
    const std::shared_ptr<LanCallMediaSession> media = _groupCallMediaSessions.value(deviceId);
    if (!_activeGroupCall || !media)
        co_return;
    const LanGroupCallSession call = *_activeGroupCall;
    try {
        auto accepting = media->acceptAnswer(answer);
        co_await accepting;
        if (!self || !isSameActiveGroupCall(call))
            co_return;
        // Same order as for an offer: mark first, then drain, otherwise the queued candidates
        // would stay where they are.
        _groupCallPeersWithRemoteDescription.insert(deviceId);
        auto draining = drainPendingRemoteGroupCallCandidates(deviceId);
        co_await draining;
        if (self && isSameActiveGroupCall(call))
            updateGroupCallPeer(deviceId, {.status = LanGroupCallPeerStatus::active});
    } catch (const std::exception &) {
        if (self)
            markGroupCallPeerFailed(call, deviceId);
    }
}

// Signals can overtake each other, so a candidate may come before the session is ready for it. It
// then waits in the peer's queue until the offer or answer has been taken in.
QCoro::Task<void> TransferAppController::handleRemoteGroupCallCandidate(QString deviceId,
                                                                        Json candidate)
{
    QPointer<TransferAppController> self(this);
    const std::shared_ptr<LanCallMediaSession> media = _groupCallMediaSessions.value(deviceId);
    if (!media || !_groupCallPeersWithRemoteDescription.contains(deviceId)) {
        _pendingRemoteGroupCallCandidates[deviceId].append(candidate);
        co_return;
    }
    const LanGroupCallSession call = *_activeGroupCall;
    try {
        auto adding = media->addCandidate(candidate);
        co_await adding;
    } catch (const std::exception &) {
        if (self)
            markGroupCallPeerFailed(call, deviceId);
    }
}

// Hands the waiting candidates to the session in order of arrival. Errors are left to the caller,
// which marks the peer as failed.
QCoro::Task<void> TransferAppController::drainPendingRemoteGroupCallCandidates(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    const std::shared_ptr<LanCallMediaSession> media = _groupCallMediaSessions.value(deviceId);
    if (!media || !_groupCallPeersWithRemoteDescription.contains(deviceId))
        co_return;
    // Taking the list out of the map before the first wait means that no candidate is added twice,
    // even if another drain starts meanwhile.
    const QList<Json> queued = _pendingRemoteGroupCallCandidates.take(deviceId);
    for (const Json &candidate : queued) {
        auto adding = media->addCandidate(candidate);
        co_await adding;
        if (!self)
            co_return;
    }
}

// Called by a session's callback with the call that session was made for, so candidates from a
// session of an earlier call are dropped. If three are found while the offer is being sent, they
// wait for the flush; a fourth found after it goes straight out.
void TransferAppController::queueOrSendLocalGroupCallCandidate(const LanGroupCallSession &call,
                                                               const QString &deviceId,
                                                               const Json &candidate)
{
    const std::optional<Json> cleaned = cleanLocalCallCandidate(candidate);
    if (!cleaned || !isSameActiveGroupCall(call))
        return;
    if (!_groupCallPeersReadyForCandidates.contains(deviceId)) {
        _pendingLocalGroupCallCandidates[deviceId].append(*cleaned);
        return;
    }
    if (!_groupCallDevices.contains(deviceId))
        return;
    GroupSignalOptions options;
    options.candidate = *cleaned;
    // The media callback can't wait for a request, so the send runs by itself and its errors are
    // ignored. One lost candidate does not mark the peer as failed.
    spawn(
        ignoringErrors(sendGroupCallActionToTarget(LanGroupCallAction::candidate, *_activeGroupCall,
                                                   _groupCallDevices.value(deviceId), options)),
        u"group call candidate"_s);
}

// Sends the held candidates one after another, in the order they were found. The queue is taken
// out whole first, so a second flush finds nothing to repeat.
QCoro::Task<void> TransferAppController::flushLocalGroupCallCandidates(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    if (!_groupCallPeersReadyForCandidates.contains(deviceId))
        co_return;
    const QList<Json> queued = _pendingLocalGroupCallCandidates.take(deviceId);
    for (const Json &candidate : queued) {
        // Tested on every turn, because the call can end or this peer can leave while the previous
        // candidate is being sent.
        if (!_activeGroupCall || !_groupCallDevices.contains(deviceId))
            co_return;
        GroupSignalOptions options;
        options.candidate = candidate;
        auto sending = sendGroupCallActionToTarget(LanGroupCallAction::candidate, *_activeGroupCall,
                                                   _groupCallDevices.value(deviceId), options);
        co_await sending;
        if (!self)
            co_return;
    }
}

// --- Sending, peers, media ------------------------------------------------------

QCoro::Task<void> TransferAppController::sendGroupCallActionToTarget(LanGroupCallAction action,
                                                                     LanGroupCallSession call,
                                                                     RemoteDevice device,
                                                                     GroupSignalOptions options)
{
    QPointer<TransferAppController> self(this);
    if (!_identity)
        throw StateError(u"Local identity is not ready yet."_s);
    const DeviceIdentity identity = *_identity;
    // The signal is built from the call passed in, not from the active one. That is why
    // leaveLanGroupCall can still send its farewell after the call has been cleared; the
    // participant name then comes from the call copy as well.
    const LanGroupCallSignal signal = LanGroupCallSignal::fromIdentity(
        action, call.callId, call.roomId, call.kind, identity, localEndpoint(),
        _environment.clock->now().toUTC(), call.participantId,
        _groupCallParticipantName ? _groupCallParticipantName : call.participantName, device.id,
        options.targetParticipantId, options.targetParticipantName, options.sessionDescription,
        options.candidate, options.isMuted);
    const TransferClient *client = &_transferClient;
    const std::optional<QString> endpoint = localEndpoint();
    // Identity, endpoint and signal are captured by value and only the target is a parameter, so
    // the same signal can be posted to the device under a different address.
    std::function<QCoro::Task<void>(RemoteDevice)> post = [client, identity, endpoint,
                                                           signal](RemoteDevice target) {
        return client->sendGroupCallSignal(std::move(target), identity, endpoint, signal);
    };
    auto delivery = deliverWithEndpointRefresh(std::move(device), std::move(post));
    const RemoteDevice delivered = co_await delivery;
    // The device that delivery returns replaces the stored one, so later signals use the address
    // that worked. The contains check keeps a peer that left during the send from being put back.
    if (self && isSameActiveGroupCall(call) && _groupCallDevices.contains(delivered.id))
        _groupCallDevices.insert(delivered.id, delivered);
}

// The single way to change one peer's entry. It does nothing without a call or for an unknown
// device, so late callers need no check of their own, and listeners are told only after a real
// update.
void TransferAppController::updateGroupCallPeer(const QString &deviceId,
                                                LanGroupCallPeer::Changes changes)
{
    if (!_activeGroupCall)
        return;
    const LanGroupCallPeer *peer = _activeGroupCall->peer(deviceId);
    if (!peer)
        return;
    _activeGroupCall =
        _activeGroupCall->copyWith({.peers = _activeGroupCall->peersWith(peer->copyWith(changes))});
    notifyListeners();
}

// Changes the status and nothing else: media and device entry stay until the peer leaves, is
// invited again or sends a new join. The call comparison discards failures reported late by a
// session of an earlier call.
void TransferAppController::markGroupCallPeerFailed(const LanGroupCallSession &call,
                                                    const QString &deviceId)
{
    if (isSameActiveGroupCall(call))
        updateGroupCallPeer(deviceId, {.status = LanGroupCallPeerStatus::failed});
}

QCoro::Task<void> TransferAppController::removeGroupCallPeer(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    if (!_activeGroupCall || !_activeGroupCall->peer(deviceId))
        co_return;
    auto dropping = dropGroupCallPeerMedia(deviceId);
    co_await dropping;
    if (!self)
        co_return;
    // The device goes so that nothing more is sent to it, while the peer stays listed as left.
    // That entry lets its later join pass matchesActiveGroupCall.
    _groupCallDevices.remove(deviceId);
    updateGroupCallPeer(deviceId, {.status = LanGroupCallPeerStatus::left});
}

// Returns one pair to its starting point while leaving the peer and device entries alone. All
// tables are emptied before the first wait, so a signal handled during closing finds a blank pair,
// and nothing is erased afterwards that a new negotiation may have added.
QCoro::Task<void> TransferAppController::dropGroupCallPeerMedia(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    _pendingLocalGroupCallCandidates.remove(deviceId);
    _pendingRemoteGroupCallCandidates.remove(deviceId);
    _groupCallPeersReadyForCandidates.remove(deviceId);
    _groupCallPeersWithRemoteDescription.remove(deviceId);
    if (const std::shared_ptr<LanCallMediaSession> media = _groupCallMediaSessions.take(deviceId)) {
        // Cuts the session's signals to the controller before closing it, so that closing does not
        // trigger notifications for a session no longer in use.
        disconnect(media.get(), nullptr, this, nullptr);
        auto closing = ignoringErrors(media->close());
        co_await closing;
    }
}

// Returns the peer's session, creating it at first use. An active call is a precondition, as it is
// read without a test; both callers check for one first.
QCoro::Task<std::shared_ptr<LanCallMediaSession>>
TransferAppController::ensureGroupCallMediaSession(QString deviceId)
{
    QPointer<TransferAppController> self(this);
    if (const std::shared_ptr<LanCallMediaSession> existing =
            _groupCallMediaSessions.value(deviceId))
        co_return existing;
    const LanGroupCallSession call = *_activeGroupCall;
    // Diagnostics name the peer by a fingerprint, never by its id.
    const QString peerTag = diagnosticFingerprint(deviceId);
    LanCallMediaCallbacks callbacks;
    // The callbacks keep the call and device id by value and the controller as a guarded pointer,
    // since a session can report after the call has changed or the controller is gone.
    callbacks.onLocalCandidate = [self, call, deviceId](Json candidate) {
        if (self)
            runGuarded("group call candidate", [&] {
                self->queueOrSendLocalGroupCallCandidate(call, deviceId, candidate);
            });
    };
    callbacks.onConnectionFailure = [self, call, deviceId, peerTag](QString failure) {
        if (!self)
            return;
        self->recordCallDiagnostic(u"group.media.failed"_s, std::nullopt, nullptr,
                                   peerTag + u' ' + failure);
        self->markGroupCallPeerFailed(call, deviceId);
    };
    callbacks.onDiagnostic = [self, peerTag](QString name, std::optional<QString> detail) {
        if (self)
            self->recordCallDiagnostic(u"group."_s + peerTag + u'.' + name, std::nullopt, nullptr,
                                       detail);
    };
    auto creating = _callMediaFactory->create(LanCallKind::audio, callbacks);
    const std::shared_ptr<LanCallMediaSession> media = co_await creating;
    // The new session is not in the map yet, so leaving the call or dropping the peer would not
    // close it. It is closed here, and the exception makes the negotiating caller give up.
    if (!self || !isSameActiveGroupCall(call) || _groupCallMediaSessions.contains(deviceId)) {
        spawn(ignoringErrors(media->close()), u"group call media close"_s);
        throw StateError(u"Group call changed while media was starting."_s);
    }
    // Muting happens before the session is stored and returned, so a muted user is not heard by
    // someone who connects later.
    if (call.isMuted || _activeGroupCall->isMuted) {
        auto muting = media->setMuted(true);
        co_await muting;
        if (!self)
            co_return media;
    }
    _groupCallMediaSessions.insert(deviceId, media);
    // Changes in a session are passed on as changes of the controller. Dropping the peer and
    // clearing the call both undo this connection.
    connect(media.get(), &LanCallMediaSession::changed, this,
            &TransferAppController::notifyListeners);
    co_return media;
}

// Resets the whole call state before the first wait. Listeners and incoming signals then see no
// call at once, without waiting for the media to close.
QCoro::Task<void> TransferAppController::clearActiveGroupCall()
{
    QPointer<TransferAppController> self(this);
    // This list now holds the sessions, keeping them alive until they are closed below although
    // the map is already empty.
    const QList<std::shared_ptr<LanCallMediaSession>> sessions = _groupCallMediaSessions.values();
    _groupCallMediaSessions.clear();
    _activeGroupCall.reset();
    _groupCallParticipantName.reset();
    _groupCallDevices.clear();
    _pendingLocalGroupCallCandidates.clear();
    _pendingRemoteGroupCallCandidates.clear();
    _groupCallPeersReadyForCandidates.clear();
    _groupCallPeersWithRemoteDescription.clear();
    notifyListeners();
    for (const std::shared_ptr<LanCallMediaSession> &media : sessions) {
        disconnect(media.get(), nullptr, this, nullptr);
        auto closing = ignoringErrors(media->close());
        co_await closing;
        if (!self)
            co_return;
    }
}

} // namespace vantrel
