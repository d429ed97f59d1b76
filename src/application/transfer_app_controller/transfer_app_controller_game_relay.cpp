// The five room games' frame relay: pushing a frame to a device, pulling a
// device's current frame, publishing the frames that arrive, and the slots of
// the snapshot providers that answer pulls while this device hosts a room.
#include "application/transfer_app_controller/transfer_app_controller.h"

#include "application/gamehub/lan_game_link.h"
#include "infrastructure/peer/peer_http_client.h"
#include "platform/logging.h"
#include "platform/text_format.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// One game's relay as the game's rooms see it.
class ControllerLanGameLink : public LanGameLink
{
public:
    ControllerLanGameLink(TransferAppController *controller, LanGame game)
        : _controller(controller), _game(game)
    {
    }

    QList<RemoteDevice> devices() const override
    {
        return _controller ? _controller->devices() : QList<RemoteDevice>();
    }

    bool isKnownDevice(const QString &deviceId, const QString &publicKey) const override
    {
        return _controller && _controller->isKnownDevice(deviceId, publicKey);
    }

    std::optional<RemoteDevice> device(const QString &deviceId) const override
    {
        return _controller ? _controller->listedDevice(deviceId) : std::nullopt;
    }

    QCoro::Task<void> sendFrame(RemoteDevice device, Json frame) override
    {
        // A query can answer with nothing when the controller is gone, but a frame that cannot be
        // sent must not look delivered, so this throws.
        if (!_controller)
            throw StateError(u"Local identity is not ready yet."_s);
        QCoro::Task<void> send = _controller->sendGameFrame(_game, device, frame);
        co_await send;
    }

    QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice device) override
    {
        if (!_controller)
            throw StateError(u"Local identity is not ready yet."_s);
        QCoro::Task<std::optional<Json>> fetch = _controller->fetchGameFrame(_game, device);
        co_return co_await fetch;
    }

    void setSnapshotProvider(SnapshotProvider provider) override
    {
        if (!_controller)
            return;
        // An empty provider must be passed on as empty. Wrapped in the lambda below it would look
        // like an occupied slot to snapshotForwarder, which would then call a provider that is not
        // there.
        if (!provider) {
            _controller->setSnapshotProvider(_game, {});
            return;
        }
        // Adapts two signatures: the relay passes optional viewer data while the game's provider
        // takes plain strings, so a missing id or key arrives there as an empty string.
        _controller->setSnapshotProvider(_game,
                                         [provider](const std::optional<QString> &viewerDeviceId,
                                                    const std::optional<QString> &viewerPublicKey) {
                                             return provider(viewerDeviceId.value_or(QString()),
                                                             viewerPublicKey.value_or(QString()));
                                         });
    }

private:
    // Turns null when the controller is destroyed, so every method tests it first: queries answer
    // empty, setting a provider does nothing, and sending or fetching throws.
    QPointer<TransferAppController> _controller;
    LanGame _game;
};

} // namespace

// Creates a game's link on first use and returns the same object afterwards. The slot is the enum
// value, so the array needs a place for every game.
LanGameLink &TransferAppController::gameLink(LanGame game)
{
    std::shared_ptr<LanGameLink> &link = _gameLinks[std::size_t(game)];
    if (!link)
        link = std::make_shared<ControllerLanGameLink>(this, game);
    return *link;
}

// Identity, block list and endpoint back-off are all checked before anything is sent. The result
// of the call then feeds the back-off, which decides whether the next frame may go out.
QCoro::Task<void> TransferAppController::sendGameFrame(LanGame game, RemoteDevice device,
                                                       Json frame)
{
    const DeviceIdentity identity = requireIdentity();
    // The caller may hold an older copy of the device, so the checks, the call and the back-off
    // all use this record and not the argument.
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    ensureEndpointMayBeCalled(current);
    QPointer<TransferAppController> self(this);
    try {
        // Frame traffic runs in the background: it never makes a device trusted.
        QCoro::Task<void> send = _transferClient.sendGameFrame(game, current, frame, identity,
                                                               localEndpoint(), _runtimeInstanceId);
        co_await send;
    } catch (const std::exception &error) {
        // The failure is counted only if the controller still exists, but it is rethrown in either
        // case so that the game learns the frame did not arrive.
        if (self)
            self->endpointFailed(current, error);
        throw;
    }
    // Reached only after a successful call; this tells the back-off that the endpoint answers.
    if (self)
        self->_endpointBackoff.answered(endpointFor(current));
}

// The counterpart of sendGameFrame, with the same checks in the same order. The result is empty
// when the device answered without a frame.
QCoro::Task<std::optional<Json>> TransferAppController::fetchGameFrame(LanGame game,
                                                                       RemoteDevice device)
{
    const DeviceIdentity identity = requireIdentity();
    const RemoteDevice current = freshDevice(device);
    ensureNotBlocked(current.id);
    ensureEndpointMayBeCalled(current);
    QPointer<TransferAppController> self(this);
    std::optional<Json> frame;
    try {
        QCoro::Task<std::optional<Json>> fetch = _transferClient.fetchGameFrame(
            game, current, identity, localEndpoint(), _runtimeInstanceId);
        frame = co_await fetch;
    } catch (const std::exception &error) {
        // Counted and rethrown as in sendGameFrame, so pulls and pushes to one endpoint share a
        // single back-off.
        if (self)
            self->endpointFailed(current, error);
        throw;
    }
    // An answer without a frame still shows that the endpoint works, so the back-off is told in
    // both cases. Only an actual frame counts as hearing from the device.
    if (self) {
        self->_endpointBackoff.answered(endpointFor(current));
        // A frame comes sealed under the key the device is listed with.
        if (frame)
            self->heardFrom(current.id, current.publicKey);
    }
    co_return frame;
}

void TransferAppController::ensureEndpointMayBeCalled(const RemoteDevice &device) const
{
    // The back-off is kept per endpoint, so devices not reached through an endpoint pass
    // unchecked.
    if (!isEndpointBackedDevice(device) ||
        _endpointBackoff.mayCall(endpointFor(device), _environment.clock->now()))
        return;
    // Thrown without any network traffic, which spares a game that polls often from waiting on a
    // silent device each time.
    throw PeerConnectionError(u"The device is not answering."_s, device.uri(QString()));
}

// Counts a failure against the endpoint and, once the back-off reports true, drops the listed
// devices there that nobody here knows.
void TransferAppController::endpointFailed(const RemoteDevice &device, const std::exception &error)
{
    // Other errors do not show that the endpoint is silent, so they neither count against it nor
    // remove a device.
    if (!isEndpointBackedDevice(device) || !isRecoverableEndpointFailure(error))
        return;
    const QString endpoint = endpointFor(device);
    if (!_endpointBackoff.failed(endpoint, _environment.clock->now()))
        return;
    // Nobody here knows the devices there, and they stopped answering.
    const QSet<QString> known = knownDeviceIds();
    // Ids are collected first and removed together after the loop, so the device list is not
    // changed while it is read. With three devices listed at the endpoint and one of them known,
    // two ids end up here.
    QStringList gone;
    for (const RemoteDevice &listed : _visibleDevices.values()) {
        if (!known.contains(listed.id) && isEndpointBackedDevice(listed) &&
            endpointFor(listed) == endpoint)
            gone.append(listed.id);
    }
    qCInfo(lcVantrel).noquote() << "endpoint left alone: it stopped answering"
                                << "endpoint=" << diagnosticFingerprint(endpoint)
                                << "devices forgotten=" << gone.size();
    forgetUnknownDevices(gone);
}

// Defines one game's pair of public methods by pasting the name: Guandan gives sendGuandanFrame
// and fetchGuandanFrame. Both only add the game's enum value and leave the work to the shared
// methods.
#define VANTREL_GAME_RELAY(Name, game)                                                             \
    QCoro::Task<void> TransferAppController::send##Name##Frame(RemoteDevice device, Json frame)    \
    {                                                                                              \
        return sendGameFrame(game, std::move(device), std::move(frame));                           \
    }                                                                                              \
    QCoro::Task<std::optional<Json>> TransferAppController::fetch##Name##Frame(                    \
        RemoteDevice device)                                                                       \
    {                                                                                              \
        return fetchGameFrame(game, std::move(device));                                            \
    }

// One line per game. A new game also needs a case in relayGameFrame and a place in the arrays
// indexed by LanGame.
VANTREL_GAME_RELAY(Guandan, LanGame::guandan)
VANTREL_GAME_RELAY(TexasHoldem, LanGame::texasHoldem)
VANTREL_GAME_RELAY(ColorClash, LanGame::colorClash)
VANTREL_GAME_RELAY(Werewolf, LanGame::werewolf)
VANTREL_GAME_RELAY(DrawingTelephone, LanGame::drawingTelephone)

#undef VANTREL_GAME_RELAY

void TransferAppController::relayGameFrame(LanGame game, const LanGameFrame &frame)
{
    // Every frame the service takes came sealed under its sender's key.
    heardFrom(frame.senderDeviceId, frame.senderPublicKey);
    // The sender has been noted by now, so listeners find it up to date. This signal serves
    // listeners of all games; the switch then emits the frame again in the game's own type.
    Q_EMIT gameFrameReceived(game, frame);
    // There is no default branch, so a compiler that checks enum switches can point out a game
    // without a case.
    switch (game) {
    case LanGame::guandan:
        Q_EMIT guandanFrames(lanFrameAs<GuandanLanFrame>(frame));
        break;
    case LanGame::texasHoldem:
        Q_EMIT texasHoldemFrames(lanFrameAs<TexasHoldemLanFrame>(frame));
        break;
    case LanGame::colorClash:
        Q_EMIT colorClashFrames(lanFrameAs<ColorClashLanFrame>(frame));
        break;
    case LanGame::werewolf:
        Q_EMIT werewolfFrames(lanFrameAs<WerewolfLanFrame>(frame));
        break;
    case LanGame::drawingTelephone:
        Q_EMIT drawingTelephoneFrames(lanFrameAs<DrawingTelephoneLanFrame>(frame));
        break;
    }
}

// Gives the function that answers pulls for one game. It holds the game and not the provider, so
// it stays valid while rooms open and close.
LanFrameSnapshotProvider TransferAppController::snapshotForwarder(LanGame game)
{
    // Always asks the slot's current occupant; an empty slot gives nothing.
    return [this, game](const std::optional<QString> &viewerDeviceId,
                        const std::optional<QString> &viewerPublicKey) -> std::optional<Json> {
        const LanFrameSnapshotProvider &provider = _snapshotProviders[std::size_t(game)];
        // Checked before the viewer is noted: with no room hosted here, a pull does not count as
        // hearing from the device.
        if (!provider)
            return std::nullopt;
        // A device at a table hosted here pulls it while it plays.
        if (viewerDeviceId)
            heardFrom(*viewerDeviceId, viewerPublicKey);
        // The optionals go on unchanged; a provider set through ControllerLanGameLink turns
        // missing values into empty strings itself.
        return provider(viewerDeviceId, viewerPublicKey);
    };
}

} // namespace vantrel
