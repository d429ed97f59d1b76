/*
 * Runs the nearby link: it advertises this device, discovers peers, connects to them and turns
 * their frames into signals for devices, messages and file transfers. Transport events enter
 * through handleEvent; received bytes go on through handleBytes to dispatchFrame, which sorts them
 * by type. A hello, message or file meta ties an endpoint to a device, and two maps hold that tie
 * in both directions until the endpoint is forgotten. An identity must be set through start before
 * anything that names the sender can be sent. Coroutines hold a QPointer to the controller because
 * it may be destroyed while they wait.
 */
#include "application/offline_link/offline_peer_link_controller.h"

#include "application/offline_link/offline_peer_link_transfers.h"
#include "platform/iso_time.h"
#include "platform/json.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;
using namespace offline_link;

// Picks the text by the error's dynamic type: a StateError gives its display text, and a
// TimeoutError saying "no answer" gives "TimeoutException: no answer". Other errors take the
// general wording.
QString offlineTaskErrorText(const std::exception &error)
{
    if (const auto *state = dynamic_cast<const StateError *>(&error))
        return state->displayText();
    if (const auto *timeout = dynamic_cast<const TimeoutError *>(&error))
        return u"TimeoutException: "_s + timeout->text();
    return errorText(error);
}

// Received files go to the temporary folder until setReceiveFolder names another.
OfflinePeerLinkController::OfflinePeerLinkController(QList<OfflinePeerTransport *> candidates,
                                                     QObject *parent)
    : QObject(parent), _transport(new RoutedOfflinePeerTransport(std::move(candidates), this)),
      _store(QDir::tempPath())
{
}

OfflinePeerLinkController::~OfflinePeerLinkController()
{
    // Cut before the members are destroyed, so that no transport event reaches a partly destroyed
    // controller.
    disconnect(_subscription);
}

void OfflinePeerLinkController::setReceiveFolder(const QString &folder)
{
    _store.setReceiveFolder(folder);
}

void OfflinePeerLinkController::setWaitTimes(std::chrono::milliseconds statusWait,
                                             std::chrono::milliseconds ackWait)
{
    _statusWait = statusWait;
    _ackWait = ackWait;
}

const DeviceIdentity &OfflinePeerLinkController::requireIdentity() const
{
    // Throws until start has stored an identity. Whatever builds a sender object passes this
    // check, so such callers either test _identity first or let the StateError through.
    if (!_identity)
        throw StateError(u"Local identity is not ready yet."_s);
    return *_identity;
}

Json OfflinePeerLinkController::senderObject() const
{
    return identityMetadata(requireIdentity(), _localEndpoint);
}

bool OfflinePeerLinkController::ownsDevice(const RemoteDevice &device) const
{
    // The scheme alone decides; rememberEndpointDevice and fallbackDevice both set it on the
    // devices they build.
    return device.scheme == QString::fromUtf16(offlineNearbyScheme);
}

QCoro::Task<QList<OfflinePeerProviderDiagnostic>> OfflinePeerLinkController::providerDiagnostics()
{
    co_return co_await _transport->diagnostics();
}

void OfflinePeerLinkController::publishWarning(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        Q_EMIT warnings(trimmed);
}

QCoro::Task<void> OfflinePeerLinkController::start(DeviceIdentity identity, QString localEndpoint)
{
    QPointer<OfflinePeerLinkController> self(this);
    // Stored before the check for a running link, so a repeated start also takes over the new
    // identity. It does not advertise again; connected peers learn of the change through a fresh
    // hello.
    _identity = identity;
    const QString endpoint = localEndpoint.trimmed();
    // A blank endpoint is stored as none, which keeps "localEndpoint" out of the sender object.
    _localEndpoint = endpoint.isEmpty() ? std::nullopt : std::optional<QString>(endpoint);
    if (_started) {
        co_await sendHelloToConnectedPeers();
        co_return;
    }
    try {
        const bool available = co_await _transport->isAvailable();
        if (!self || !available)
            co_return;
        // Connected before advertising and discovery begin, so that peers reported during start-up
        // are not missed. The test prevents a second connection, which would deliver each event
        // twice.
        if (!_subscription)
            _subscription = connect(_transport, &OfflinePeerTransport::eventReceived, this,
                                    &OfflinePeerLinkController::handleEvent);
        const QString name = _identity->name;
        co_await _transport->startAdvertising(QString::fromLatin1(serviceId), name,
                                              ChannelValue::fromJson(senderObject()));
        // The controller may have been destroyed during the wait; members may be touched only
        // after this check, which therefore follows each wait here.
        if (!self)
            co_return;
        co_await _transport->startDiscovery(QString::fromLatin1(serviceId),
                                            ChannelValue::fromJson(senderObject()));
        if (!self)
            co_return;
        // Set only once advertising and discovery have both begun; until then another start goes
        // through the whole sequence.
        _started = true;
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // Undoes the subscription so that a later start can begin afresh. The failure reaches the
        // user as a warning and is not thrown to the caller.
        disconnect(_subscription);
        _subscription = {};
        _started = false;
        publishWarning(u"Offline peer discovery is unavailable: "_s + errorText(error));
    }
}

QCoro::Task<void> OfflinePeerLinkController::updateIdentity(DeviceIdentity identity,
                                                            QString localEndpoint)
{
    // A link that is not running is started instead, so a new identity also serves as another
    // attempt after a failed start.
    if (!_started) {
        co_await start(identity, localEndpoint);
        co_return;
    }
    _identity = identity;
    const QString endpoint = localEndpoint.trimmed();
    _localEndpoint = endpoint.isEmpty() ? std::nullopt : std::optional<QString>(endpoint);
    co_await sendHelloToConnectedPeers();
}

QCoro::Task<void> OfflinePeerLinkController::sendHelloToConnectedPeers()
{
    QPointer<OfflinePeerLinkController> self(this);
    // Works on a copy, because events handled during a wait may add or remove endpoints. An
    // endpoint that has gone meanwhile does no harm to the rest, since sendHello swallows its
    // failure.
    const QStringList endpoints = _connectedEndpoints;
    for (const auto &endpoint : endpoints) {
        co_await sendHello(endpoint, false);
        if (!self)
            co_return;
    }
}

QCoro::Task<QString> OfflinePeerLinkController::sendFrame(QString endpointId, Json frame)
{
    co_return co_await _transport->sendBytes(endpointId, encodeFrame(frame));
}

namespace {

// Takes its arguments by value, since it may still be waiting after the caller has returned. The
// transport pointer is used only after the controller is found alive. A failure is logged with a
// fingerprint of the endpoint, not its id, and goes no further.
QCoro::Task<void> sendQuietly(QPointer<OfflinePeerLinkController> link,
                              RoutedOfflinePeerTransport *transport, QString endpointId,
                              QByteArray bytes, QString what)
{
    if (!link)
        co_return;
    try {
        co_await transport->sendBytes(endpointId, bytes);
    } catch (const std::exception &error) {
        qCDebug(lcVantrel).noquote()
            << "offline frame not sent: what=" << what
            << "endpoint=" << diagnosticFingerprint(endpointId) << "error=" << errorText(error);
    }
}

// A task that is already done, for queued handlers whose controller no longer exists; they must
// return a task either way.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

void OfflinePeerLinkController::sendFrameInBackground(const QString &endpointId, const Json &frame,
                                                      const QString &what)
{
    // The frame is encoded before the task is spawned, so later changes to it have no effect and
    // an encoding error still reaches the caller.
    spawn(sendQuietly(this, _transport, endpointId, encodeFrame(frame), what), what);
}

QCoro::Task<void> OfflinePeerLinkController::sendHello(QString endpointId, bool reply)
{
    // Without an identity there is no sender to name, so the hello is left out without an error.
    if (!_identity)
        co_return;
    try {
        Json frame = Json::object();
        frame["type"] = frame_type::hello;
        frame["sender"] = senderObject();
        // Marks the hello as an answer. The receiver does not answer a marked hello, which keeps
        // two peers from greeting each other forever.
        if (reply)
            frame["reply"] = true;
        co_await sendFrame(endpointId, frame);
    } catch (const std::exception &) {
        // A hello that does not go out is repeated with the next connection.
    }
}

QCoro::Task<void> OfflinePeerLinkController::sendMessage(RemoteDevice device, QString content,
                                                         MessageKind kind)
{
    QPointer<OfflinePeerLinkController> self(this);
    // Built first, so a missing identity throws before anything is sent.
    const Json sender = senderObject();
    const QString messageId = IncomingMessage::newId();
    Json frame = Json::object();
    frame["type"] = frame_type::message;
    frame["id"] = messageId;
    frame["kind"] = toWire(kind);
    frame["content"] = content;
    frame["sentAt"] = formatIso8601(QDateTime::currentDateTime());
    frame["sender"] = sender;
    co_await sendFrame(endpointForDevice(device), frame);
    if (!self)
        co_return;
    // The local copy is reported only after the transport has taken the frame, and under the id
    // the frame carried. If sending throws, the caller gets the error and no message is reported.
    IncomingMessage message;
    message.id = messageId;
    message.deviceId = device.id;
    message.deviceName = device.name;
    message.kind = kind;
    message.content = content;
    message.receivedAt = QDateTime::currentDateTime();
    message.isOutbound = true;
    Q_EMIT messages(message);
}

QString OfflinePeerLinkController::endpointForDevice(const RemoteDevice &device) const
{
    // Prefers the endpoint the device was last heard on; the fallback works because devices built
    // here carry their endpoint id as host.
    return _deviceEndpoints.value(device.id, device.host);
}

bool OfflinePeerLinkController::isDeviceEndpoint(const QString &deviceId,
                                                 const QString &endpointId) const
{
    // An unknown device looks up as the empty text, so it matches no real endpoint.
    return _deviceEndpoints.value(deviceId) == endpointId;
}

void OfflinePeerLinkController::handleEvent(const OfflinePeerEvent &event)
{
    // Qt does not support exceptions that leave a slot, so a failing event is logged and dropped
    // here and the following ones are still handled.
    try {
        if (const auto *found = std::get_if<OfflinePeerFound>(&event)) {
            _peers.insert(found->peer.endpointId, found->peer);
            spawn(requestConnection(found->peer.endpointId), u"offline connection request"_s);
        } else if (const auto *changed = std::get_if<OfflinePeerConnectionChanged>(&event)) {
            handleConnectionState(changed->endpointId, changed->state);
        } else if (const auto *bytes = std::get_if<OfflinePeerBytesReceived>(&event)) {
            handleBytes(bytes->endpointId, bytes->payload);
        } else if (const auto *lost = std::get_if<OfflinePeerLost>(&event)) {
            // Transfers are marked before forgetEndpoint drops the tie between endpoint and
            // device, so the tie still exists while they are handled.
            markEndpointTransfersInterrupted(
                lost->endpointId, u"Nearby peer was lost. Reconnect and resume transfer."_s);
            forgetEndpoint(lost->endpointId);
        } else if (const auto *file = std::get_if<OfflinePeerFileReceived>(&event)) {
            IncomingFilePayload payload;
            payload.endpointId = file->endpointId;
            payload.payloadId = file->payloadId;
            payload.path = file->path;
            payload.fileName = file->fileName;
            // Stored before the completion check, which is given only the payload id.
            _filePayloads.insert(file->payloadId, payload);
            completeIncomingFileIfReady(file->payloadId, true);
        } else if (const auto *error = std::get_if<OfflinePeerTransportError>(&event)) {
            // An error that names no endpoint cannot be tied to a transfer and changes nothing
            // here.
            if (error->endpointId)
                markEndpointTransfersInterrupted(*error->endpointId, error->message);
        }
    } catch (const std::exception &error) {
        qCWarning(lcVantrel).noquote() << "offline peer event dropped: error=" << errorText(error);
    }
}

QCoro::Task<void> OfflinePeerLinkController::requestConnection(QString endpointId)
{
    if (_connectedEndpoints.contains(endpointId) || _requestedEndpoints.contains(endpointId))
        co_return;
    QPointer<OfflinePeerLinkController> self(this);
    // Entered before the wait, so that a second report of the same peer does not ask twice. After
    // a success the entry stays until forgetEndpoint removes it; after a failure it is removed
    // below.
    _requestedEndpoints.insert(endpointId);
    // Building a sender object without an identity would throw, so an empty map is sent instead.
    const ChannelValue metadata =
        _identity ? ChannelValue::fromJson(senderObject()) : ChannelValue::emptyMap();
    try {
        co_await _transport->requestConnection(endpointId, metadata);
    } catch (const std::exception &) {
        // The next report of the peer asks again.
        if (self)
            _requestedEndpoints.remove(endpointId);
    }
}

void OfflinePeerLinkController::handleConnectionState(const QString &endpointId,
                                                      OfflinePeerConnectionState state)
{
    switch (state) {
    case OfflinePeerConnectionState::connecting:
        return;
    case OfflinePeerConnectionState::awaitingAcceptance:
        // Incoming requests are accepted at once; which device is behind the endpoint becomes
        // known only with a frame that carries a sender.
        spawn(_transport->acceptConnection(endpointId, true), u"offline connection acceptance"_s);
        return;
    case OfflinePeerConnectionState::connected:
        // The state may be reported again, so the list is kept free of duplicates; a hello goes
        // out each time.
        if (!_connectedEndpoints.contains(endpointId))
            _connectedEndpoints.append(endpointId);
        spawn(sendHello(endpointId, false), u"offline hello"_s);
        return;
    case OfflinePeerConnectionState::disconnected:
    case OfflinePeerConnectionState::failed:
        markEndpointTransfersInterrupted(
            endpointId, u"Nearby link disconnected. Reconnect and resume transfer."_s);
        forgetEndpoint(endpointId);
        return;
    }
}

void OfflinePeerLinkController::handleBytes(const QString &endpointId, const QByteArray &bytes)
{
    // Bytes that are no frame are dropped without a log entry. A frame with a wrongly typed field
    // throws further down and costs only itself, not the connection.
    const auto frame = decodeFrame(bytes);
    if (!frame)
        return;
    try {
        dispatchFrame(endpointId, *frame);
    } catch (const std::exception &error) {
        qCDebug(lcVantrel).noquote()
            << "offline frame dropped: endpoint=" << diagnosticFingerprint(endpointId)
            << "error=" << errorText(error);
    }
}

void OfflinePeerLinkController::dispatchFrame(const QString &endpointId, const Json &frame)
{
    const auto typeIt = frame.find("type");
    if (typeIt == frame.end() || !typeIt->is_string())
        return;
    const std::string type = typeIt->get<std::string>();
    // Read for every type, so a sender field of the wrong type drops even a frame that does not
    // need a sender. A missing sender is no error here; the branches that need one return.
    const auto sender = senderFromFrame(frame);

    if (type == frame_type::hello) {
        // A refused device gets no reply, and its LAN address is not passed on.
        if (!sender || !rememberEndpointDevice(endpointId, *sender))
            return;
        rememberLanEndpointCandidate(*sender);
        const auto reply = frame.find("reply");
        if (!(reply != frame.end() && reply->is_boolean() && reply->get<bool>()))
            spawn(sendHello(endpointId, true), u"offline hello reply"_s);
    } else if (type == frame_type::message) {
        if (!sender)
            return;
        // The text fields are read before the device is remembered, so a wrongly typed one drops
        // the frame without a device being reported.
        const auto id = readOptionalString(frame, "id");
        const auto kind = readOptionalString(frame, "kind");
        const auto content = readOptionalString(frame, "content");
        const auto sentAt = readOptionalString(frame, "sentAt");
        const auto device = rememberEndpointDevice(endpointId, *sender);
        if (!device)
            return;
        IncomingMessage message;
        // Missing fields are filled in: a new id, the kind "text", empty content, and the present
        // time when "sentAt" is missing or cannot be parsed.
        message.id = id.value_or(IncomingMessage::newId());
        message.deviceId = device->id;
        message.deviceName = device->name;
        message.kind = messageKindFromWire(kind.value_or(u"text"_s));
        message.content = content.value_or(QString());
        message.receivedAt =
            (sentAt ? parseIso8601(*sentAt) : std::nullopt).value_or(QDateTime::currentDateTime());
        message.isOutbound = false;
        Q_EMIT messages(message);
    } else if (type == frame_type::fileMeta) {
        if (!sender)
            return;
        IncomingFileMeta meta;
        meta.taskId = readOptionalString(frame, "taskId").value_or(FileTransferTask::newId());
        meta.fileName = readOptionalString(frame, "fileName").value_or(u"Nearby file"_s);
        const auto total = frame.find("totalBytes");
        // A missing or null size counts as 0. Another type is refused here, because frameInt would
        // turn a text such as "12" into 0 unnoticed.
        if (total != frame.end() && !total->is_null() && !total->is_number())
            throw FormatError(u"Expected a number for \"totalBytes\"."_s);
        meta.totalBytes = frameInt(frame, "totalBytes");
        const auto kind = readOptionalString(frame, "kind");
        if (kind)
            meta.kind = messageKindFromWire(*kind);
        meta.imageNote = readOptionalString(frame, "imageNote").value_or(QString());
        const auto sentAt = readOptionalString(frame, "sentAt");
        meta.sentAt =
            (sentAt ? parseIso8601(*sentAt) : std::nullopt).value_or(QDateTime::currentDateTime());
        const auto device = rememberEndpointDevice(endpointId, *sender);
        if (!device)
            return;
        meta.device = *device;
        // Kept under the endpoint, not under the task id.
        _fileMetaByEndpoint.insert(endpointId, meta);
    } else if (type == frame_type::fileOffer) {
        if (!sender)
            return;
        const QString taskId = frameTaskId(frame);
        QPointer<OfflinePeerLinkController> self(this);
        const PeerIdentity peer = *sender;
        // The handler may run after this call has returned, so it owns copies of the frame and the
        // sender and checks that the controller still exists.
        enqueueIncomingFileFrame(taskId, [self, endpointId, frame, peer] {
            return self ? self->handleFileOfferFrame(endpointId, frame, peer) : nothing();
        });
    } else if (type == frame_type::fileStatusRequest) {
        if (!sender)
            return;
        const QString taskId = frameTaskId(frame);
        QPointer<OfflinePeerLinkController> self(this);
        const PeerIdentity peer = *sender;
        enqueueIncomingFileFrame(taskId, [self, endpointId, frame, peer] {
            return self ? self->handleFileStatusRequestFrame(endpointId, frame, peer) : nothing();
        });
    } else if (type == frame_type::fileChunk || type == frame_type::fileComplete ||
               type == frame_type::fileCancel) {
        const QString taskId = frameTaskId(frame);
        QPointer<OfflinePeerLinkController> self(this);
        // The kind is settled now as a number, so the handler need not carry the type text. A
        // cancel takes the same way as chunks and completion, under its task id, and is not
        // handled at once.
        const int kind = type == frame_type::fileChunk      ? 0
                         : type == frame_type::fileComplete ? 1
                                                            : 2;
        enqueueIncomingFileFrame(taskId, [self, endpointId, frame, kind] {
            if (!self)
                return nothing();
            if (kind == 0)
                return self->handleFileChunkFrame(endpointId, frame);
            if (kind == 1)
                return self->handleFileCompleteFrame(endpointId, frame);
            return self->handleFileCancelFrame(endpointId, frame);
        });
    } else if (type == frame_type::fileOfferAck) {
        // Answers to this device's own offers, chunks and requests are handled directly, as are
        // pause and resume. A type that matches no branch is ignored.
        completeFileOfferAck(endpointId, frame);
    } else if (type == frame_type::fileChunkAck) {
        completeFileChunkAck(endpointId, frame);
    } else if (type == frame_type::fileCompleteAck) {
        completeFileCompleteAck(endpointId, frame);
    } else if (type == frame_type::fileStatus) {
        completeFileStatus(endpointId, frame);
    } else if (type == frame_type::filePause) {
        handleFilePauseFrame(endpointId, frame);
    } else if (type == frame_type::fileResume) {
        handleFileResumeFrame(endpointId, frame);
    }
}

std::optional<RemoteDevice>
OfflinePeerLinkController::rememberEndpointDevice(const QString &endpointId,
                                                  const PeerIdentity &sender)
{
    // A device id keeps the key it was first heard with while it is
    // reachable: another endpoint claiming the id with a different key does
    // not take its messages and files over.
    const QString knownEndpoint = _deviceEndpoints.value(sender.id);
    // With device d1 known at endpoint e1 under key k1, a sender at e2 claiming d1 with key k2 is
    // refused, while one with k1 moves d1 to e2.
    if (!knownEndpoint.isEmpty() && knownEndpoint != endpointId) {
        const auto known = _endpointDevices.constFind(knownEndpoint);
        if (known != _endpointDevices.constEnd() && !known->publicKey.isEmpty() &&
            known->publicKey != sender.publicKey) {
            qCWarning(lcVantrel).noquote()
                << "offline sender refused: device=" << diagnosticFingerprint(sender.id)
                << "endpoint=" << diagnosticFingerprint(endpointId) << "reason=key-mismatch";
            return std::nullopt;
        }
    }
    RemoteDevice device;
    device.id = sender.id;
    device.name = sender.name;
    device.platform = sender.platform;
    device.publicKey = sender.publicKey;
    device.signingPublicKey = sender.signingPublicKey;
    device.avatarEmoji = sender.avatarEmoji;
    device.instanceId = sender.instanceId;
    // The host is the endpoint id, not a network address, and the port has no use. The device does
    // not expire by age; forgetEndpoint reports its loss instead.
    device.host = endpointId;
    device.port = 0;
    device.version = 2;
    device.lastSeenAt = QDateTime::currentDateTime();
    device.scheme = QString::fromUtf16(offlineNearbyScheme);
    device.expiresWhenStale = false;
    device.discoverySource = u"nearby"_s;
    // Both directions are written together. When a device moves, the old endpoint keeps its entry
    // until it is forgotten, and forgetEndpoint allows for that.
    _endpointDevices.insert(endpointId, device);
    _deviceEndpoints.insert(device.id, endpointId);
    Q_EMIT devices(device);
    return device;
}

void OfflinePeerLinkController::rememberLanEndpointCandidate(const PeerIdentity &sender)
{
    if (!sender.localEndpoint)
        return;
    const QString endpoint = sender.localEndpoint->trimmed();
    if (endpoint.isEmpty())
        return;
    // Only reported, not stored: the blank-free address goes out with the device id on each
    // accepted hello that names one.
    Q_EMIT lanEndpointCandidates(OfflinePeerLanEndpointCandidate{sender.id, endpoint});
}

// Describes an endpoint from what discovery reported, or from fixed texts if nothing is known.
// Endpoint "ab12" gets the id "nearby-ab12". The result is neither stored nor reported.
RemoteDevice OfflinePeerLinkController::fallbackDevice(const QString &endpointId) const
{
    const auto peer = _peers.constFind(endpointId);
    RemoteDevice device;
    device.id = u"nearby-"_s + endpointId;
    device.name = peer != _peers.constEnd() ? peer->name : u"Nearby device"_s;
    device.platform =
        peer != _peers.constEnd() ? peer->platform.value_or(u"unknown"_s) : u"unknown"_s;
    device.host = endpointId;
    device.port = 0;
    device.version = 1;
    device.lastSeenAt = QDateTime::currentDateTime();
    device.scheme = QString::fromUtf16(offlineNearbyScheme);
    device.expiresWhenStale = false;
    device.discoverySource = u"nearby"_s;
    return device;
}

void OfflinePeerLinkController::rememberOutboundInlineMessage(const FileTransferTask &task)
{
    // Only image, audio and video tasks with a local file appear as messages; other files are left
    // to the transfer itself.
    if (!task.messageKind || !task.localPath)
        return;
    const MessageKind kind = *task.messageKind;
    if (kind != MessageKind::image && kind != MessageKind::audio && kind != MessageKind::video)
        return;
    IncomingMessage message;
    // A new id is made on each call, so calling this twice for one task would report two messages.
    // The content is the local path.
    message.id = IncomingMessage::newId();
    message.deviceId = task.deviceId;
    message.deviceName = task.deviceName;
    message.kind = kind;
    message.content = *task.localPath;
    message.receivedAt = QDateTime::currentDateTime();
    message.isOutbound = true;
    message.imageNote = task.imageNote.value_or(QString());
    Q_EMIT messages(message);
}

void OfflinePeerLinkController::forgetEndpoint(const QString &endpointId)
{
    _connectedEndpoints.removeAll(endpointId);
    _requestedEndpoints.remove(endpointId);
    _peers.remove(endpointId);
    // Gives an empty device when no sender was remembered. An empty id marks that case reliably,
    // since senderFromFrame refuses empty ids; a second call for the same endpoint therefore ends
    // here.
    const auto device = _endpointDevices.take(endpointId);
    if (device.id.isEmpty())
        return;
    // A device that has moved from e1 to e2 is still reachable, so forgetting e1 must neither
    // remove its new entry nor report it lost.
    if (_deviceEndpoints.value(device.id) == endpointId) {
        _deviceEndpoints.remove(device.id);
        Q_EMIT lostDevices(OfflinePeerLostDevice{device.id, endpointId});
    }
}

} // namespace vantrel
