// The one-to-one call machine: placing, accepting, rejecting and ending a
// call, every incoming call signal in arrival order, the ring and connect
// time limits, the exchange of offer, answer and candidates between the two
// media sessions, the busy reply and the diagnostics of the last 100 events.
//
// Every step that waits re-checks that the call is still the same one (call
// id, device and kind) and stops quietly when it is not.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/transfer_app_controller/controller_support.h"
#include "infrastructure/alerts/vantrel_alert_presenter.h"
#include "infrastructure/media/lan_call_media_session.h"
#include "platform/json.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// Used for a reject signal and for an end signal with the reason "failed" or "timeout". A missing
// reason, "declined" and unknown words all give "Call declined.", so a peer can send a new reason
// without leaving the text empty.
QString terminalTextOf(const std::optional<QString> &reason)
{
    const QString value = reason.value_or(QString());
    if (value == u"busy")
        return u"Device is busy."_s;
    if (value == u"timeout")
        return u"Call timed out."_s;
    if (value == u"failed")
        return u"Call failed."_s;
    return u"Call declined."_s;
}

// Builds the tail of the time-out events, so a call that rang too long is recorded as
// "timeout.ringing".
QString statusName(LanCallStatus status)
{
    switch (status) {
    case LanCallStatus::ringing:
        return u"ringing"_s;
    case LanCallStatus::connecting:
        return u"connecting"_s;
    case LanCallStatus::active:
        return u"active"_s;
    case LanCallStatus::failed:
        return u"failed"_s;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a new status
    // needs its own case or it is reported as failed.
    return u"failed"_s;
}

// What a failed call shows: a state error prints "Bad state: " before its text.
QString callFailureReason(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const VantrelError *>(&error))
        return known->displayText();
    return errorText(error);
}

// Status is left out on purpose: the steps keep a copy of the call taken while it was ringing, and
// that copy must still match once the call is connecting or active.
bool sameCall(const LanCallSession &a, const LanCallSession &b)
{
    return a.callId == b.callId && a.deviceId == b.deviceId && a.kind == b.kind;
}

} // namespace

// --- Delivery ----------------------------------------------------------------

QCoro::Task<RemoteDevice> TransferAppController::deliverWithEndpointRefresh(
    RemoteDevice device, std::function<QCoro::Task<void>(RemoteDevice)> post)
{
    // Sends can outlast the controller, so every step after a wait that touches a member must
    // check this pointer first.
    QPointer<TransferAppController> self(this);
    std::exception_ptr firstFailure;
    try {
        co_await post(device);
        co_return device;
    } catch (const std::exception &error) {
        // Only a failure that a new address could cure leads to a second try; anything else goes
        // straight to the caller.
        if (!isRecoverableEndpointFailure(error))
            throw;
        // Kept for later because C++ does not allow co_await inside a catch block, and the lookup
        // below has to wait.
        firstFailure = std::current_exception();
    }
    // Deliveries run on after their sender is gone (spawned ends and replies).
    if (!self)
        std::rethrow_exception(firstFailure);
    // Asks who answers at the address now on record, since the device may have changed its
    // endpoint or another one may have taken it over.
    auto lookup = tryFetchIdentity(endpointFor(device));
    const std::optional<RemoteDevice> answer = co_await lookup;
    if (!self)
        std::rethrow_exception(firstFailure);
    const std::optional<QString> pinned = pinnedKeyFor(device.id);
    // The id must match and, when a key is pinned for that id, so must the key. Without a pinned
    // key the id alone decides. No answer counts as a different device.
    const bool sameDevice =
        answer && answer->id == device.id && (!pinned || answer->publicKey.trimmed() == *pinned);
    if (!sameDevice) {
        forgetDevice(device);
        // The caller gets the error of its own send, not the outcome of the lookup, which it never
        // asked for.
        std::rethrow_exception(firstFailure);
    }
    rememberAnsweredDevice(*answer);
    std::exception_ptr secondFailure;
    bool secondRecoverable = false;
    try {
        // The second and last attempt, sent to the record that just answered. That record is
        // returned so the caller can keep using the address that worked.
        co_await post(*answer);
        co_return *answer;
    } catch (const std::exception &error) {
        // The error can only be examined while it is caught, so the verdict is saved here for the
        // cleanup below.
        secondRecoverable = isRecoverableEndpointFailure(error);
        secondFailure = std::current_exception();
    }
    // A device that answered the lookup but still cannot be reached is dropped. After any other
    // kind of error it stays known.
    if (self && secondRecoverable)
        forgetDevice(*answer);
    std::rethrow_exception(secondFailure);
}

QCoro::Task<RemoteDevice> TransferAppController::sendCallSignalWithEndpointRefresh(
    RemoteDevice device, DeviceIdentity identity, LanCallSignal signal)
{
    // Points into this controller, so the second post relies on the self check that
    // deliverWithEndpointRefresh makes after its lookup.
    const TransferClient *client = &_transferClient;
    const std::optional<QString> endpoint = localEndpoint();
    // Identity, endpoint and signal are held as copies, so a second attempt posts the same signal
    // and only the target differs.
    std::function<QCoro::Task<void>(RemoteDevice)> post = [client, identity, endpoint,
                                                           signal](RemoteDevice target) {
        return client->sendCallSignal(std::move(target), identity, endpoint, signal);
    };
    auto delivery = deliverWithEndpointRefresh(std::move(device), std::move(post));
    co_return co_await delivery;
}

QCoro::Task<RemoteDevice> TransferAppController::lanDeviceForCall(RemoteDevice device,
                                                                  QString offlineError)
{
    QPointer<TransferAppController> self(this);
    // The caller's record may be old, so the visible list wins when it holds the same id.
    RemoteDevice target =
        _visibleDevices.contains(device.id) ? *_visibleDevices.find(device.id) : device;
    ensureNotBlocked(target.id);
    if (!isOfflinePeerDevice(target))
        co_return target;
    // An offline record gets one chance to become a reachable LAN device before the call is
    // refused.
    const std::optional<RemoteDevice> promoted =
        co_await tryPromoteOfflineLanEndpointCandidateFor(target.id);
    // The task has to produce a device, so it cannot end quietly here and throws instead.
    if (!self)
        throw StateError(offlineError);
    // Without a promotion the list is read again, because the device may have come online by
    // itself during the wait.
    if (promoted)
        target = *promoted;
    else if (const RemoteDevice *current = _visibleDevices.find(target.id))
        target = *current;
    if (isOfflinePeerDevice(target))
        throw StateError(offlineError);
    co_return target;
}

// --- Public operations ---------------------------------------------------------

QCoro::Task<void> TransferAppController::startLanCall(RemoteDevice device, LanCallKind kind)
{
    QPointer<TransferAppController> self(this);
    // A failed call stays in place only to show its text, so it does not block a new one.
    if (_activeCall && _activeCall->status == LanCallStatus::failed)
        clearActiveCall();
    if (_activeCall)
        throw StateError(u"Another LAN call is already in progress."_s);
    const DeviceIdentity identity = requireIdentity();
    auto reaching =
        lanDeviceForCall(std::move(device), u"Voice and video calls require a LAN device."_s);
    const RemoteDevice target = co_await reaching;
    if (!self)
        co_return;
    // Checked again because an invite may have arrived, or another call may have been started,
    // while the device was being looked up.
    if (_activeCall)
        throw StateError(u"Another LAN call is already in progress."_s);

    LanCallSession call;
    call.callId = LanCallSignal::newCallId();
    call.deviceId = target.id;
    call.deviceName = target.name;
    call.kind = kind;
    call.direction = LanCallDirection::outgoing;
    call.status = LanCallStatus::ringing;
    call.startedAt = _environment.clock->now();
    const LanCallSignal invite =
        LanCallSignal::fromIdentity(LanCallAction::invite, call.callId, kind, identity,
                                    localEndpoint(), call.startedAt.toUTC());
    // Set up before the invite is sent: the accept can arrive before the delivery returns, and it
    // is dropped unless a ringing outgoing call with this id is in place. The ring limit therefore
    // also covers the time spent sending.
    beginCall(call, target);

    recordCallDiagnostic(u"signal.out.invite.attempted"_s, call);
    try {
        auto delivery = sendCallSignalWithEndpointRefresh(target, identity, invite);
        const RemoteDevice delivered = co_await delivery;
        if (!self)
            co_return;
        recordCallDiagnostic(u"signal.out.invite.delivered"_s, call);
        // The call may have ended or been replaced during the send. Storing the device then would
        // direct the next call's signals to the wrong peer.
        if (isSameActiveCall(call))
            _activeCallDevice = delivered;
    } catch (const std::exception &error) {
        if (self) {
            recordCallDiagnostic(u"signal.out.invite.failed"_s, call, nullptr, errorText(error));
            // Only the call id is compared, so a call that has meanwhile timed out is removed as
            // well, while a newer call is left alone. The error goes on to the caller in either
            // case.
            if (_activeCall && _activeCall->callId == call.callId)
                clearActiveCall();
        }
        throw;
    }
}

QCoro::Task<void> TransferAppController::acceptLanCall()
{
    QPointer<TransferAppController> self(this);
    if (!_activeCall || !_activeCall->isIncomingRinging())
        co_return;
    const LanCallSession call = *_activeCall;
    // The accept is delivered before the state changes. If the send fails, the error leaves this
    // method with the call still ringing, so the user can try again.
    auto delivery = sendCallAction(call, LanCallAction::accept);
    co_await delivery;
    if (!self || !_activeCall || *_activeCall != call)
        co_return;
    // The caller's offer is taken only while the call is connecting. The status must also be set
    // before scheduleCallTimeout, which picks the limit from it.
    _activeCall = call.copyWith(LanCallStatus::connecting);
    stopIncomingCallRing();
    scheduleCallTimeout(*_activeCall);
    recordCallDiagnostic(u"state.connecting"_s, *_activeCall);
    notifyListeners();
}

QCoro::Task<void> TransferAppController::rejectLanCall()
{
    if (!_activeCall)
        co_return;
    const LanCallSession call = *_activeCall;
    // Looked up first, because clearActiveCall empties the device field that targetForCall reads.
    const std::optional<RemoteDevice> target = targetForCall(call);
    // The call disappears locally at once; the user does not wait for the network to carry the
    // reject.
    clearActiveCall();
    if (!target)
        co_return;
    // The call record is gone: send to the device it had.
    _activeCallDevice = target;
    // A QCoro task starts running when it is called and stops at its first real wait, so
    // sendCallAction has copied the target before the field is emptied again. Emptying it sooner
    // would leave only the visible list to search.
    auto send =
        sendCallAction(call, LanCallAction::reject, std::nullopt, std::nullopt, u"declined"_s);
    _activeCallDevice.reset();
    spawn(ignoringErrors(std::move(send)), u"call reject"_s);
}

QCoro::Task<void> TransferAppController::endLanCall()
{
    if (!_activeCall)
        co_return;
    const LanCallSession call = *_activeCall;
    // The same order as in rejectLanCall: find the target, clear the call, then lend the device
    // field to the send. The status is not checked, so this also dismisses a failed call.
    const std::optional<RemoteDevice> target = targetForCall(call);
    clearActiveCall();
    if (!target)
        co_return;
    _activeCallDevice = target;
    auto send = sendCallAction(call, LanCallAction::end);
    _activeCallDevice.reset();
    spawn(ignoringErrors(std::move(send)), u"call end"_s);
}

// Shared path of the media controls. Without a media session the step is skipped, so a setting
// made before the session exists is not remembered. Listeners are told either way, but not when
// the step throws, since the error then goes to the caller.
QCoro::Task<void> TransferAppController::onActiveCallMedia(
    std::function<QCoro::Task<void>(LanCallMediaSession &)> step)
{
    QPointer<TransferAppController> self(this);
    // Held here: the call may end while the step runs.
    if (const std::shared_ptr<LanCallMediaSession> media = _activeCallMedia) {
        auto stepping = step(*media);
        co_await stepping;
    }
    if (self)
        notifyListeners();
}

QCoro::Task<void> TransferAppController::setLanCallMuted(bool muted)
{
    return onActiveCallMedia([muted](LanCallMediaSession &media) { return media.setMuted(muted); });
}

QCoro::Task<void> TransferAppController::setLanCallSpeakerOn(bool on)
{
    return onActiveCallMedia([on](LanCallMediaSession &media) { return media.setSpeakerOn(on); });
}

QCoro::Task<void> TransferAppController::setLanCallCameraEnabled(bool enabled)
{
    return onActiveCallMedia(
        [enabled](LanCallMediaSession &media) { return media.setCameraEnabled(enabled); });
}

QCoro::Task<void> TransferAppController::switchLanCallCamera()
{
    return onActiveCallMedia([](LanCallMediaSession &media) { return media.switchCamera(); });
}

QCoro::Task<void> TransferAppController::toggleLanCallScreenShare()
{
    return onActiveCallMedia([](LanCallMediaSession &media) {
        // The direction is read when the step runs, so two toggles in a row depend on how far the
        // first one has got.
        return media.isScreenSharing() ? media.stopScreenShare() : media.startScreenShare();
    });
}

bool TransferAppController::isCallMuted() const
{
    return _activeCallMedia && _activeCallMedia->isMuted();
}

bool TransferAppController::isCallSpeakerOn() const
{
    return _activeCallMedia && _activeCallMedia->isSpeakerOn();
}

bool TransferAppController::isCallCameraEnabled() const
{
    // Unlike the other queries this one answers true without a session, so the camera is shown as
    // on until media says otherwise.
    return !_activeCallMedia || _activeCallMedia->isCameraEnabled();
}

bool TransferAppController::isCallScreenSharing() const
{
    return _activeCallMedia && _activeCallMedia->isScreenSharing();
}

bool TransferAppController::canSwitchCallCamera() const
{
    return _activeCallMedia && _activeCallMedia->canSwitchCamera();
}

bool TransferAppController::canShareCallScreen() const
{
    // Depends on the kind of the running session, so a voice call never offers screen sharing.
    return _activeCallMedia && _activeCallMedia->kind() == LanCallKind::video;
}

bool TransferAppController::isCallMicrophoneMissing() const
{
    return _activeCallMedia && _activeCallMedia->isMicrophoneMissing();
}

bool TransferAppController::isCallCameraMissing() const
{
    return _activeCallMedia && _activeCallMedia->isCameraMissing();
}

// --- Incoming signals ------------------------------------------------------------

bool TransferAppController::matchesActiveCall(const LanCallSignal &signal) const
{
    // All three must agree, so a late signal of an earlier call, or one from another device that
    // reuses the id, has no effect. Status is not part of the test: a failed call still matches,
    // and each action checks the status it needs.
    return _activeCall && signal.callId == _activeCall->callId &&
           signal.senderDeviceId == _activeCall->deviceId && signal.kind == _activeCall->kind;
}

bool TransferAppController::isSameActiveCall(const LanCallSession &call) const
{
    // A failed call has released its media: no later step may open it again.
    return _activeCall && _activeCall->status != LanCallStatus::failed &&
           sameCall(*_activeCall, call);
}

std::optional<RemoteDevice>
TransferAppController::preferredCallReplyDevice(const LanCallSignal &signal) const
{
    // The record the service made from the request (its observed address)
    // wins over the endpoint the sender declares.
    return deviceForSignalSender(signal.senderDeviceId, signal.senderDeviceName,
                                 signal.senderPlatform, signal.senderPublicKey,
                                 signal.senderAvatarEmoji, signal.senderEndpoint);
}

std::optional<RemoteDevice> TransferAppController::targetForCall(const LanCallSession &call) const
{
    // The last address that worked comes first, then the visible list by id. The stored device is
    // not compared with the call, so pass the active call or set the field beforehand, as
    // rejectLanCall does.
    if (_activeCallDevice)
        return _activeCallDevice;
    if (const RemoteDevice *known = _visibleDevices.find(call.deviceId))
        return *known;
    return std::nullopt;
}

QCoro::Task<void> TransferAppController::handleCallSignal(LanCallSignal signal)
{
    // Our own signals and those of blocked devices stop here, before the diagnostics and the
    // device list are touched.
    if (_identity && signal.senderDeviceId == _identity->id)
        co_return;
    if (isBlocked(signal.senderDeviceId))
        co_return;
    recordCallDiagnostic(u"signal.in."_s + toWire(signal.action), std::nullopt, &signal,
                         signal.reason);
    const std::optional<RemoteDevice> replyDevice = preferredCallReplyDevice(signal);
    // Done before the call is matched, so even a signal for a call that is over refreshes what is
    // known about its sender.
    if (replyDevice)
        rememberDevice(*replyDevice);

    switch (signal.action) {
    case LanCallAction::invite:
        // As in startLanCall, a failed call that is still on show does not count as busy.
        if (_activeCall && _activeCall->status == LanCallStatus::failed)
            clearActiveCall();
        if (!_activeCall)
            startRinging(signal, replyDevice);
        else
            spawn(ignoringErrors(rejectBusyIncomingCall(signal, replyDevice)), u"busy reply"_s);
        co_return;
    case LanCallAction::accept:
        // Only a ringing call that we placed can be accepted. beginOutgoingCallOffer sets
        // connecting before its first wait, so a second accept for the same call finds the wrong
        // status and is dropped.
        if (!matchesActiveCall(signal) || _activeCall->direction != LanCallDirection::outgoing ||
            _activeCall->status != LanCallStatus::ringing)
            co_return;
        // The signal shows where the peer is now, so the offer goes to that address.
        if (replyDevice)
            _activeCallDevice = replyDevice;
        {
            auto step = beginOutgoingCallOffer(*_activeCall);
            co_await step;
        }
        co_return;
    case LanCallAction::reject:
        // The peer has already closed its side, so it is not notified. The call stays as failed to
        // show, for example, "Device is busy." for the reason "busy".
        if (matchesActiveCall(signal))
            markCallFailed(terminalTextOf(signal.reason), false);
        co_return;
    case LanCallAction::end:
        if (!matchesActiveCall(signal))
            co_return;
        // An end caused by trouble keeps the call on screen with its text; a normal hang-up
        // removes it at once.
        if (signal.reason == u"failed" || signal.reason == u"timeout")
            markCallFailed(terminalTextOf(signal.reason), false);
        else
            clearActiveCall();
        co_return;
    case LanCallAction::offer:
        // An offer is taken only after the user has accepted, which is what moves an incoming call
        // to connecting.
        if (!matchesActiveCall(signal) || _activeCall->direction != LanCallDirection::incoming ||
            _activeCall->status != LanCallStatus::connecting || !signal.sessionDescription)
            co_return;
        if (replyDevice)
            _activeCallDevice = replyDevice;
        {
            auto step = answerIncomingCallOffer(*_activeCall, *signal.sessionDescription);
            co_await step;
        }
        co_return;
    case LanCallAction::answer:
        // acceptCallAnswer uses the media session without a null check, so this test must stay in
        // front of it.
        if (!matchesActiveCall(signal) || !_activeCallMedia || !signal.sessionDescription)
            co_return;
        {
            auto step = acceptCallAnswer(*_activeCall, *signal.sessionDescription, replyDevice);
            co_await step;
        }
        co_return;
    case LanCallAction::candidate: {
        if (!matchesActiveCall(signal))
            co_return;
        // An empty candidate ends the step quietly, but one whose text is not a string throws a
        // FormatError out of this method.
        const std::optional<Json> cleaned = cleanCallCandidate(signal.candidate);
        if (!cleaned)
            co_return;
        if (replyDevice)
            _activeCallDevice = replyDevice;
        {
            auto step = handleRemoteCallCandidate(signal, *cleaned);
            co_await step;
        }
        co_return;
    }
    }
}

void TransferAppController::startRinging(const LanCallSignal &signal,
                                         const std::optional<RemoteDevice> &replyDevice)
{
    LanCallSession call;
    call.callId = signal.callId;
    call.deviceId = signal.senderDeviceId;
    call.deviceName = signal.senderDeviceName;
    call.kind = signal.kind;
    call.direction = LanCallDirection::incoming;
    call.status = LanCallStatus::ringing;
    // Counted from the local receipt: the peer's clock may be in another zone.
    call.startedAt = _environment.clock->now();
    std::optional<RemoteDevice> device = replyDevice;
    // Without a usable sender record the call still rings if the device is not in the visible list
    // either, but sending a reply then fails unless it becomes visible.
    if (!device) {
        if (const RemoteDevice *known = _visibleDevices.find(signal.senderDeviceId))
            device = *known;
    }
    beginCall(call, device);
    startIncomingCallRing(call);
}

// Common start of outgoing and incoming calls. It drops what an earlier call left behind, so old
// candidates and gate flags cannot leak into the new call. The status must already be set, because
// the time limit is chosen from it.
void TransferAppController::beginCall(LanCallSession call, std::optional<RemoteDevice> device)
{
    _activeCall = call;
    _activeCallDevice = std::move(device);
    _callStatusMessage.reset();
    _pendingLocalCallCandidates.clear();
    _pendingRemoteCallCandidates.clear();
    // Two gates hold candidates back: ours until the peer has our description, the peer's until
    // its description is applied to the media session.
    _canSendLocalCallCandidates = false;
    _hasRemoteCallDescription = false;
    scheduleCallTimeout(call);
    recordCallDiagnostic(u"state.ringing"_s, call);
    notifyListeners();
}

// --- Negotiation ---------------------------------------------------------------

void TransferAppController::failCallIfSame(const LanCallSession &call, const std::exception &error)
{
    // A late error of an earlier call must not fail the current one. A call that has already
    // failed is skipped too, so its first message stays.
    if (isSameActiveCall(call))
        markCallFailed(callFailureReason(error));
}

QCoro::Task<std::shared_ptr<LanCallMediaSession>>
TransferAppController::connectCallMedia(const LanCallSession &call)
{
    // This is not a coroutine: the status and the new limit are set before the task is returned.
    // For an incoming call, which is already connecting, the limit starts afresh when the offer
    // arrives.
    _activeCall = call.copyWith(LanCallStatus::connecting);
    scheduleCallTimeout(*_activeCall);
    recordCallDiagnostic(u"state.connecting"_s, *_activeCall);
    notifyListeners();
    return ensureCallMediaSession(*_activeCall);
}

QCoro::Task<void> TransferAppController::sendCallDescription(LanCallSession call,
                                                             LanCallAction action, Json description)
{
    QPointer<TransferAppController> self(this);
    auto sending = sendCallAction(call, action, description);
    co_await sending;
    if (!self || !isSameActiveCall(call))
        co_return;
    // Opened before the flush, which takes the queue only once. A candidate found during the flush
    // is then sent directly; with the gate still closed it would join the queue after that and
    // never go out.
    _canSendLocalCallCandidates = true;
    auto flushing = flushLocalCallCandidates(call);
    co_await flushing;
}

QCoro::Task<void> TransferAppController::beginOutgoingCallOffer(LanCallSession call)
{
    QPointer<TransferAppController> self(this);
    try {
        auto connecting = connectCallMedia(call);
        const std::shared_ptr<LanCallMediaSession> media = co_await connecting;
        if (!self || !isSameActiveCall(call))
            co_return;
        auto creating = media->createOffer();
        const Json offer = co_await creating;
        if (!self || !isSameActiveCall(call))
            co_return;
        recordCallDiagnostic(u"media.offer_created"_s, call);
        // The call remains connecting with its limit running after this, until acceptCallAnswer
        // makes it active.
        auto sending = sendCallDescription(call, LanCallAction::offer, offer);
        co_await sending;
    } catch (const std::exception &error) {
        // The error ends here: the call shows it, and the code that received the signal does not
        // see it.
        if (self)
            failCallIfSame(call, error);
    }
}

QCoro::Task<void> TransferAppController::answerIncomingCallOffer(LanCallSession call, Json offer)
{
    QPointer<TransferAppController> self(this);
    try {
        auto connecting = connectCallMedia(call);
        const std::shared_ptr<LanCallMediaSession> media = co_await connecting;
        if (!self || !isSameActiveCall(call))
            co_return;
        auto creating = media->createAnswer(offer);
        const Json answer = co_await creating;
        if (!self || !isSameActiveCall(call))
            co_return;
        recordCallDiagnostic(u"media.answer_created"_s, call);
        // createAnswer has taken in the offer, so the session can now accept the peer's
        // candidates. The flag must be set before the drain, which does nothing without it.
        _hasRemoteCallDescription = true;
        auto draining = drainPendingRemoteCallCandidates(call);
        co_await draining;
        if (!self || !isSameActiveCall(call))
            co_return;
        auto sending = sendCallDescription(call, LanCallAction::answer, answer);
        co_await sending;
        if (!self || !isSameActiveCall(call))
            co_return;
        // The call turns active once the answer is delivered, not when media is reported as
        // flowing, and an active call has no time limit. Later connection trouble arrives through
        // onConnectionFailure.
        _callTimeoutTimer.reset();
        _activeCall = call.copyWith(LanCallStatus::active);
        recordCallDiagnostic(u"state.active"_s, *_activeCall);
        notifyListeners();
    } catch (const std::exception &error) {
        if (self)
            failCallIfSame(call, error);
    }
}

QCoro::Task<void> TransferAppController::acceptCallAnswer(LanCallSession call, Json answer,
                                                          std::optional<RemoteDevice> replyDevice)
{
    QPointer<TransferAppController> self(this);
    try {
        // A copy, so the session outlives the wait even if the call ends and empties the field.
        const std::shared_ptr<LanCallMediaSession> media = _activeCallMedia;
        auto accepting = media->acceptAnswer(answer);
        co_await accepting;
        if (!self || !isSameActiveCall(call))
            co_return;
        // From here new candidates go straight to the session, while the drain below applies those
        // that came before the answer.
        _hasRemoteCallDescription = true;
        auto draining = drainPendingRemoteCallCandidates(call);
        co_await draining;
        if (!self || !isSameActiveCall(call))
            co_return;
        _callTimeoutTimer.reset();
        _activeCall = _activeCall->copyWith(LanCallStatus::active);
        // The peer's address is stored only after its answer has been applied, whereas accept,
        // offer and candidate store it first.
        if (replyDevice)
            _activeCallDevice = replyDevice;
        recordCallDiagnostic(u"state.active"_s, *_activeCall);
        notifyListeners();
    } catch (const std::exception &error) {
        if (self)
            failCallIfSame(call, error);
    }
}

// --- Candidates ----------------------------------------------------------------

std::optional<Json> TransferAppController::cleanCallCandidate(const std::optional<Json> &candidate)
{
    // Three outcomes: nothing to add gives no value, a candidate that is not text throws, and
    // anything else gives a fresh object.
    if (!candidate || !candidate->is_object())
        return std::nullopt;
    const Json *text = findKey(*candidate, "candidate");
    if (!text)
        return std::nullopt;
    if (!text->is_string())
        throw FormatError(u"The candidate is not a text."_s);
    if (text->get<QString>().trimmed().isEmpty())
        return std::nullopt;
    // Built anew so that only the three known keys pass on; whatever else the input holds is left
    // out.
    Json cleaned = Json::object();
    cleaned["candidate"] = *text;
    // A media id that is not text is left out without an error, because the candidate text itself
    // is still usable.
    if (const Json *mid = findKey(*candidate, "sdpMid"); mid && mid->is_string())
        cleaned["sdpMid"] = *mid;
    if (const Json *index = findKey(*candidate, "sdpMLineIndex"); index) {
        if (index->is_number_integer()) {
            cleaned["sdpMLineIndex"] = *index;
        } else {
            bool ok = false;
            // Some senders may give the index as text: "1" becomes 1. A fraction such as 1.5 is
            // dumped as "1.5", does not parse as a whole number and is left out, as are true and
            // null.
            const int parsed =
                (index->is_string() ? index->get<QString>() : QString::fromUtf8(index->dump()))
                    .toInt(&ok, 10);
            if (ok)
                cleaned["sdpMLineIndex"] = parsed;
        }
    }
    return cleaned;
}

std::optional<Json> TransferAppController::cleanLocalCallCandidate(const Json &candidate)
{
    // Local candidates arrive through a media callback with nobody to handle an error, so a
    // malformed one is skipped instead of failing the call.
    try {
        return cleanCallCandidate(candidate);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString TransferAppController::candidateDiagnosticDetail(const Json &candidate)
{
    // Names only the media line, never the candidate text. An id of "0" with index 0 gives "mid=0
    // mLine=0"; with neither present the detail is just "candidate".
    QStringList parts;
    if (const Json *mid = findKey(candidate, "sdpMid");
        mid && mid->is_string() && !mid->get<QString>().isEmpty())
        parts.append(u"mid="_s + mid->get<QString>());
    if (const Json *index = findKey(candidate, "sdpMLineIndex");
        index && index->is_number_integer())
        parts.append(u"mLine="_s + QString::number(index->get<qint64>()));
    return parts.isEmpty() ? u"candidate"_s : parts.join(u' ');
}

void TransferAppController::queueOrSendLocalCallCandidate(const LanCallSession &call,
                                                          const Json &candidate)
{
    const std::optional<Json> cleaned = cleanLocalCallCandidate(candidate);
    // The callback keeps the call it was created for, so candidates from the session of an ended
    // or failed call stop here.
    if (!cleaned || !isSameActiveCall(call))
        return;
    if (_canSendLocalCallCandidates) {
        // The callback cannot wait, so the send runs on its own. Its failure is recorded in
        // sendLocalCallCandidate and does not end the call.
        spawn(ignoringErrors(sendLocalCallCandidate(*_activeCall, *cleaned)), u"call candidate"_s);
        return;
    }
    _pendingLocalCallCandidates.append(*cleaned);
    recordCallDiagnostic(u"candidate.local.queued"_s, call, nullptr,
                         candidateDiagnosticDetail(*cleaned));
}

QCoro::Task<void> TransferAppController::sendLocalCallCandidate(LanCallSession call, Json candidate)
{
    QPointer<TransferAppController> self(this);
    // A flush may still be working through its queue after the call was cleared; the remaining
    // candidates then end here.
    if (!_activeCall)
        co_return;
    const QString detail = candidateDiagnosticDetail(candidate);
    recordCallDiagnostic(u"candidate.local.send.attempted"_s, call, nullptr, detail);
    try {
        auto sending = sendCallAction(call, LanCallAction::candidate, std::nullopt, candidate);
        co_await sending;
    } catch (const std::exception &error) {
        if (self)
            recordCallDiagnostic(u"candidate.local.send.failed"_s, call, nullptr, errorText(error));
        // What this means depends on the sender: during a flush it stops the queue and fails the
        // call through the offer or answer step, while for a single late candidate it is ignored.
        throw;
    }
    if (self)
        recordCallDiagnostic(u"candidate.local.send.delivered"_s, call, nullptr, detail);
}

QCoro::Task<void> TransferAppController::flushLocalCallCandidates(LanCallSession call)
{
    QPointer<TransferAppController> self(this);
    // Taking the whole queue at once means each candidate is sent once, and a change to the member
    // during a wait cannot disturb the loop.
    const QList<Json> queued = std::exchange(_pendingLocalCallCandidates, {});
    for (const Json &candidate : queued) {
        auto sending = sendLocalCallCandidate(call, candidate);
        co_await sending;
        if (!self)
            co_return;
    }
}

QCoro::Task<void> TransferAppController::handleRemoteCallCandidate(LanCallSignal signal,
                                                                   Json candidate)
{
    QPointer<TransferAppController> self(this);
    const QString detail = candidateDiagnosticDetail(candidate);
    // Read without a check because handleCallSignal has just matched the call and nothing waits in
    // between. A new caller must make the same check.
    const LanCallSession call = *_activeCall;
    // Candidates can overtake the offer or answer they belong to. They are kept in arrival order
    // until drainPendingRemoteCallCandidates applies them.
    if (!_activeCallMedia || !_hasRemoteCallDescription) {
        _pendingRemoteCallCandidates.append(candidate);
        recordCallDiagnostic(u"candidate.remote.queued"_s, call, nullptr, detail);
        co_return;
    }
    try {
        const std::shared_ptr<LanCallMediaSession> media = _activeCallMedia;
        auto adding = media->addCandidate(candidate);
        co_await adding;
        if (self)
            recordCallDiagnostic(u"candidate.remote.applied"_s, call, nullptr, detail);
    } catch (const std::exception &error) {
        // The call may have changed while the candidate was being added; an error from the old
        // call must not end the new one.
        if (self && matchesActiveCall(signal)) {
            recordCallDiagnostic(u"candidate.remote.failed"_s, call, nullptr, errorText(error));
            markCallFailed(callFailureReason(error));
        }
    }
}

QCoro::Task<void> TransferAppController::drainPendingRemoteCallCandidates(LanCallSession call)
{
    QPointer<TransferAppController> self(this);
    // Callers set the description flag before calling. Returning here leaves the queue untouched.
    if (!_activeCallMedia || !_hasRemoteCallDescription)
        co_return;
    const std::shared_ptr<LanCallMediaSession> media = _activeCallMedia;
    const QList<Json> queued = std::exchange(_pendingRemoteCallCandidates, {});
    for (const Json &candidate : queued) {
        try {
            auto adding = media->addCandidate(candidate);
            co_await adding;
        } catch (const std::exception &error) {
            if (self)
                recordCallDiagnostic(u"candidate.remote.failed"_s, call, nullptr, errorText(error));
            // One bad candidate stops the drain, and the calling step then fails the call.
            throw;
        }
        // Only the controller is checked inside the loop; the caller checks the call itself once
        // the drain is done.
        if (!self)
            co_return;
        recordCallDiagnostic(u"candidate.remote.applied"_s, call, nullptr,
                             candidateDiagnosticDetail(candidate));
    }
}

// --- Time limits, sending, media --------------------------------------------

void TransferAppController::scheduleCallTimeout(const LanCallSession &call)
{
    // The old limit goes first, so a call never has two running, and a status without a limit ends
    // up with none.
    _callTimeoutTimer.reset();
    std::chrono::milliseconds limit{0};
    if (call.status == LanCallStatus::ringing)
        limit = callRingTimeout;
    else if (call.status == LanCallStatus::connecting)
        limit = callConnectTimeout;
    else
        return;
    QPointer<TransferAppController> self(this);
    _callTimeoutTimer = _environment.clock->startTimer(limit, false, [self, call] {
        // The timer holds the call as it was when it started. A ring limit that fires once the
        // call is connecting sees a different status and does nothing.
        if (!self || !self->isSameActiveCall(call) || self->_activeCall->status != call.status)
            return;
        runGuarded("call time-out", [&] {
            self->recordCallDiagnostic(u"timeout."_s + statusName(call.status), call);
            // The peer is sent an end with the reason "timeout", which its own end handling turns
            // into "Call timed out.". The longer text here is shown only on this side.
            self->markCallFailed(call.status == LanCallStatus::ringing
                                     ? u"Call timed out waiting for a response."_s
                                     : u"Call timed out while connecting."_s,
                                 true, u"timeout"_s);
        });
    });
}

QCoro::Task<void> TransferAppController::sendCallAction(LanCallSession call, LanCallAction action,
                                                        std::optional<Json> sessionDescription,
                                                        std::optional<Json> candidate,
                                                        std::optional<QString> reason)
{
    QPointer<TransferAppController> self(this);
    // Fixed before the first wait; callers that clear or change the device right after the call
    // depend on that.
    const std::optional<RemoteDevice> target = targetForCall(call);
    if (!target)
        throw StateError(u"Call device is no longer reachable."_s);
    const DeviceIdentity identity = requireIdentity();
    const LanCallSignal signal = LanCallSignal::fromIdentity(
        action, call.callId, call.kind, identity, localEndpoint(),
        _environment.clock->now().toUTC(), sessionDescription, candidate, reason);
    const QString name = u"signal.out."_s + toWire(action);
    // Each send leaves an attempted event, followed by delivered or failed unless the controller
    // is gone by then.
    recordCallDiagnostic(name + u".attempted"_s, call, nullptr, reason);
    try {
        auto delivery = sendCallSignalWithEndpointRefresh(*target, identity, signal);
        const RemoteDevice delivered = co_await delivery;
        if (!self)
            co_return;
        recordCallDiagnostic(name + u".delivered"_s, call, nullptr, reason);
        // Later signals use the address that worked. A reject or end is sent after its call was
        // cleared, so it does not write the device back.
        if (isSameActiveCall(call))
            _activeCallDevice = delivered;
    } catch (const std::exception &error) {
        if (self)
            recordCallDiagnostic(name + u".failed"_s, call, nullptr, errorText(error));
        // Passed on so that each caller decides: a failed description ends the call, while a
        // failed reject or end is ignored.
        throw;
    }
}

QCoro::Task<void>
TransferAppController::rejectBusyIncomingCall(LanCallSignal invite,
                                              std::optional<RemoteDevice> replyDevice)
{
    // Without our identity or an address for the caller there is nothing to send, and the other
    // side runs into its own ring limit.
    if (!_identity || !replyDevice)
        co_return;
    // Carries the id and kind of the refused invite so the caller can match it. It does not go
    // through sendCallAction, which would pick the device of the call now in progress.
    const LanCallSignal reject = LanCallSignal::fromIdentity(
        LanCallAction::reject, invite.callId, invite.kind, *_identity, localEndpoint(),
        _environment.clock->now().toUTC(), std::nullopt, std::nullopt, u"busy"_s);
    auto delivery = sendCallSignalWithEndpointRefresh(*replyDevice, *_identity, reject);
    co_await delivery;
}

QCoro::Task<std::shared_ptr<LanCallMediaSession>>
TransferAppController::ensureCallMediaSession(LanCallSession call)
{
    QPointer<TransferAppController> self(this);
    // One session per call: a later step of the same call gets the one already running.
    if (_activeCallMedia)
        // QCoro moves a named non-const lvalue into the result: return a copy.
        co_return std::as_const(_activeCallMedia);
    LanCallMediaCallbacks callbacks;
    // The callbacks may fire after the call or the controller is gone, so they hold a guarded
    // pointer and a copy of the call. Candidates found before the description is sent are queued
    // by the method called here.
    callbacks.onLocalCandidate = [self, call](Json candidate) {
        if (self)
            runGuarded("call candidate",
                       [&] { self->queueOrSendLocalCallCandidate(call, candidate); });
    };
    callbacks.onConnectionFailure = [self, call](QString failure) {
        if (self && self->isSameActiveCall(call))
            runGuarded("call media failure",
                       [&] { self->markCallFailed(StateError(failure).displayText()); });
    };
    // Not tied to the call the session was made for: the event is filed under whichever call is
    // active, and dropped when there is none.
    callbacks.onDiagnostic = [self](QString name, std::optional<QString> detail) {
        if (self && self->_activeCall)
            self->recordCallDiagnostic(name, self->_activeCall, nullptr, detail);
    };
    auto creating = _callMediaFactory->create(call.kind, callbacks);
    const std::shared_ptr<LanCallMediaSession> media = co_await creating;
    // While the factory worked, the call may have ended or another step may have stored a session.
    // The new one has no owner yet, so it must be closed here, or it would be dropped without
    // closing.
    if (!self || !isSameActiveCall(call) || _activeCallMedia) {
        spawn(ignoringErrors(media->close()), u"call media close"_s);
        throw StateError(u"Call changed while media was starting."_s);
    }
    _activeCallMedia = media;
    connect(media.get(), &LanCallMediaSession::changed, this,
            &TransferAppController::notifyListeners);
    recordCallDiagnostic(u"media.session_created"_s, call);
    notifyListeners();
    co_return media;
}

void TransferAppController::disposeActiveCallMedia()
{
    // The field is emptied first, so no later step can pick up a session that is being closed.
    if (const std::shared_ptr<LanCallMediaSession> media = std::exchange(_activeCallMedia, {})) {
        // Cut before closing, so changes during the shutdown no longer reach the listeners.
        disconnect(media.get(), nullptr, this, nullptr);
        // Closing keeps the session alive until it is done.
        spawn(
            [](std::shared_ptr<LanCallMediaSession> session) -> QCoro::Task<void> {
                // The session is a parameter, not a capture, because the coroutine keeps its
                // parameters in its own frame. A capture would vanish with the temporary lambda
                // while the close is still waiting.
                co_await session->close();
            }(media),
            u"call media close"_s);
    }
    // The queue of remote candidates is not touched here; both callers clear it themselves.
    _pendingLocalCallCandidates.clear();
    _canSendLocalCallCandidates = false;
    _hasRemoteCallDescription = false;
}

void TransferAppController::markCallFailed(const QString &failure, bool notifyPeer,
                                           const QString &reason)
{
    _callTimeoutTimer.reset();
    recordCallDiagnostic(u"state.failed"_s, _activeCall, nullptr, failure);
    // Must come before the status changes and while the device is still stored. Marking an already
    // failed call again replaces its text but sends no second end.
    if (notifyPeer && _activeCall && _activeCall->status != LanCallStatus::failed) {
        spawn(ignoringErrors(sendCallAction(*_activeCall, LanCallAction::end, std::nullopt,
                                            std::nullopt, reason)),
              u"call end"_s);
    }
    _callStatusMessage = failure;
    stopIncomingCallRing();
    disposeActiveCallMedia();
    _pendingRemoteCallCandidates.clear();
    // The record stays so the failure can be shown. It goes away with the next call, an incoming
    // invite, or when the user ends or rejects it.
    if (_activeCall)
        _activeCall = _activeCall->copyWith(LanCallStatus::failed);
    notifyListeners();
}

void TransferAppController::clearActiveCall()
{
    // Recorded first, while the call can still supply its ids to the event.
    recordCallDiagnostic(u"state.cleared"_s, _activeCall);
    _callTimeoutTimer.reset();
    disposeActiveCallMedia();
    _activeCall.reset();
    _activeCallDevice.reset();
    _callStatusMessage.reset();
    stopIncomingCallRing();
    _pendingLocalCallCandidates.clear();
    _pendingRemoteCallCandidates.clear();
    _canSendLocalCallCandidates = false;
    _hasRemoteCallDescription = false;
    // Told once, at the end, so listeners never see a half-cleared call.
    notifyListeners();
}

void TransferAppController::recordCallDiagnostic(const QString &name,
                                                 const std::optional<LanCallSession> &call,
                                                 const LanCallSignal *signal,
                                                 std::optional<QString> detail)
{
    LanCallDiagnosticEvent event;
    event.time = QDateTime::currentDateTime();
    event.name = name;
    // The call wins when both are given, since the signal only helps where no call was passed.
    // With neither, the event carries just its name, time and detail.
    if (call) {
        event.callId = call->callId;
        event.deviceId = call->deviceId;
        event.deviceName = call->deviceName;
    } else if (signal) {
        event.callId = signal->callId;
        event.deviceId = signal->senderDeviceId;
        event.deviceName = signal->senderDeviceName;
    }
    event.detail = std::move(detail);
    _callDiagnostics.append(event);
    // The oldest events go first: with a maximum of 100, the 101st entry removes one from the
    // front.
    if (_callDiagnostics.size() > maxCallDiagnostics)
        _callDiagnostics.remove(0, _callDiagnostics.size() - maxCallDiagnostics);
}

void TransferAppController::startIncomingCallRing(const LanCallSession &call)
{
    // The stored id marks the alert as running, so a second start for the same call only refreshes
    // the badge and does not ring twice.
    if (_ringingCallId == call.callId) {
        syncAppBadge();
        return;
    }
    _ringingCallId = call.callId;
    syncAppBadge();
    spawn(ignoringErrors(_alertPresenter->startIncomingCallAlert(call)), u"call ring"_s);
}

void TransferAppController::stopIncomingCallRing()
{
    // Also reached for outgoing calls and calls that never rang, so the presenter is asked to stop
    // only when an alert was started.
    if (!_ringingCallId) {
        syncAppBadge();
        return;
    }
    // Reset before the badge is synced and the alert stopped, so a second stop in the meantime
    // does not ask the presenter again.
    _ringingCallId.reset();
    syncAppBadge();
    spawn(ignoringErrors(_alertPresenter->stopIncomingCallAlert()), u"call ring stop"_s);
}

} // namespace vantrel
