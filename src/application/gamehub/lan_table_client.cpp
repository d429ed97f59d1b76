#include "application/gamehub/lan_table_client.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/gamehub/lan_game_link.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/errors.h"

#include <QPointer>

namespace vantrel {

LanTableClient::LanTableClient(LanGameLink &link, QString localDeviceId, const char *game,
                               QString unreachable, QObject *parent)
    : QObject(parent), _link(link), _localDeviceId(std::move(localDeviceId)), _game(game),
      _unreachable(std::move(unreachable))
{
}

void LanTableClient::handleFrame(const LanGameFrame &envelope)
{
    takeFrame(envelope);
}

bool LanTableClient::takeFrame(const LanGameFrame &envelope)
{
    try {
        if (!LanGameProtocol::isTrustedSender(envelope, _link.device(envelope.senderDeviceId),
                                              _localDeviceId) ||
            !takeTrusted(envelope))
            return false;
    } catch (const std::exception &error) {
        logDroppedLanFrame(_game, envelope, error);
        return false;
    }
    Q_EMIT changed();
    return true;
}

QCoro::Task<void> LanTableClient::sendToHost(QString hostDeviceId, Json frame)
{
    const auto host = _link.device(hostDeviceId);
    if (!host)
        throw StateError(_unreachable);
    co_await _link.sendFrame(*host, std::move(frame));
}

QCoro::Task<bool> LanTableClient::pullActiveTable()
{
    const auto hostId = activeHostDeviceId();
    const auto host = hostId ? _link.device(*hostId) : std::nullopt;
    if (!host)
        co_return false;
    QPointer<LanTableClient> self(this);
    const std::weak_ptr<const void> link = _link.lifetime();
    const std::optional<Json> frame = co_await _link.fetchFrame(*host);
    // The frame is judged against the link's devices: not once it has gone.
    if (!self || link.expired() || !frame)
        co_return false;
    co_return takeFrame(LanGameProtocol::pulledFrame(*host, *frame));
}

} // namespace vantrel
