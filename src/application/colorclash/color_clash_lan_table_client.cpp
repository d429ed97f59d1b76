#include "application/colorclash/color_clash_lan_table_client.h"

#include "domain/gamehub/lan_game_protocol.h"

#include <QPointer>

namespace vantrel {

ColorClashLanTableClient::ColorClashLanTableClient(LanGameLink &link, QString localDeviceId,
                                                   QObject *parent, Options options)
    : LanTableClient(link, std::move(localDeviceId), "color clash",
                     QStringLiteral("Color Clash host is not reachable."), parent,
                     std::move(options))
{
}

bool ColorClashLanTableClient::isFromActiveTable(const LanGameFrame &envelope) const
{
    return LanGameProtocol::isFromActiveHost(envelope, _binding.activeHostDeviceId(),
                                             _binding.activeRoomId(), _binding.activeRoomToken());
}

void ColorClashLanTableClient::forgetJoin()
{
    if (!_binding.hasActiveTable())
        _binding.leaveActiveTable();
}

bool ColorClashLanTableClient::takeTrusted(const LanGameFrame &envelope)
{
    return _binding.handleFrame(envelope);
}

std::optional<QString> ColorClashLanTableClient::activeHostDeviceId() const
{
    return _binding.activeHostDeviceId();
}

QCoro::Task<void> ColorClashLanTableClient::join(ColorClashLanRoomAnnouncement announcement)
{
    const Json frame = _binding.joinRequestFrameFor(announcement, localDeviceId());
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

} // namespace vantrel
