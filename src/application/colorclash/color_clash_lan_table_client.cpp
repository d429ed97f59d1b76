#include "application/colorclash/color_clash_lan_table_client.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"

#include <QPointer>

namespace vantrel {

ColorClashLanTableClient::ColorClashLanTableClient(LanGameLink &link, QString localDeviceId,
                                                   QObject *parent)
    : QObject(parent), _link(link), _localDeviceId(std::move(localDeviceId))
{
}

void ColorClashLanTableClient::handleFrame(const LanGameFrame &envelope)
{
    takeFrame(envelope);
}

bool ColorClashLanTableClient::takeFrame(const LanGameFrame &envelope)
{
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _link.devices(), _localDeviceId) ||
            !_binding.handleFrame(envelope))
            return false;
    } catch (const std::exception &error) {
        logDroppedLanFrame("color clash", envelope, error);
        return false;
    }
    Q_EMIT changed();
    return true;
}

QCoro::Task<void> ColorClashLanTableClient::sendToHost(QString hostDeviceId, Json frame)
{
    const auto host = LanGameProtocol::knownDevice(_link.devices(), hostDeviceId);
    if (!host)
        throw StateError(QStringLiteral("Color Clash host is not reachable."));
    co_await _link.sendFrame(*host, std::move(frame));
}

QCoro::Task<void> ColorClashLanTableClient::join(ColorClashLanRoomAnnouncement announcement)
{
    const Json frame = _binding.joinRequestFrameFor(announcement, _localDeviceId);
    co_await sendToHost(announcement.hostDeviceId, frame);
}

QCoro::Task<void> ColorClashLanTableClient::act(ColorClashActionIntent intent)
{
    const Json frame = _binding.actionIntentFrame(intent);
    const QString host = _binding.activeHostDeviceId().value_or(QString());
    QPointer<ColorClashLanTableClient> self(this);
    try {
        co_await sendToHost(host, frame);
    } catch (...) {
        if (self && self->_binding.pendingActionId() == intent.actionId)
            self->_binding.forgetPendingAction();
        throw;
    }
}

QCoro::Task<void> ColorClashLanTableClient::requestRematch(QString requestId)
{
    const Json frame = _binding.rematchRequestFrame(requestId);
    const QString host = _binding.activeHostDeviceId().value_or(QString());
    QPointer<ColorClashLanTableClient> self(this);
    try {
        co_await sendToHost(host, frame);
    } catch (...) {
        if (self && self->_binding.pendingRematchRequestId() == requestId)
            self->_binding.forgetPendingRematch();
        throw;
    }
}

QCoro::Task<void> ColorClashLanTableClient::react(QString reactionEventId, QString reactionId)
{
    const Json frame = _binding.quickReactionFrame(reactionEventId, reactionId);
    co_await sendToHost(_binding.activeHostDeviceId().value_or(QString()), frame);
}

QCoro::Task<void> ColorClashLanTableClient::leave()
{
    const Json frame = _binding.leaveRequestFrame();
    const QString host = _binding.activeHostDeviceId().value_or(QString());
    _binding.leaveActiveTable();
    Q_EMIT changed();
    try {
        co_await sendToHost(host, frame);
    } catch (const std::exception &) {
        // The host frees the seat when the room closes in any case.
    }
}

QCoro::Task<bool> ColorClashLanTableClient::pullActiveTable()
{
    const auto hostId = _binding.activeHostDeviceId();
    const auto host =
        hostId ? LanGameProtocol::knownDevice(_link.devices(), *hostId) : std::nullopt;
    if (!host)
        co_return false;
    QPointer<ColorClashLanTableClient> self(this);
    const std::optional<Json> frame = co_await _link.fetchFrame(*host);
    if (!self || !frame)
        co_return false;
    LanGameFrame envelope;
    envelope.senderDeviceId = host->id;
    envelope.senderName = host->name;
    envelope.frame = *frame;
    envelope.senderEndpoint = host->host + u':' + QString::number(host->port);
    envelope.senderInstanceId = host->instanceId;
    envelope.senderPlatform = host->platform;
    envelope.senderPublicKey = host->publicKey;
    co_return takeFrame(envelope);
}

} // namespace vantrel
