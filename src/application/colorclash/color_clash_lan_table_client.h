// This device's side of a remote Color Clash table: the shared table client
// over Color Clash's client binding, with the game's requests (join, action,
// rematch, reaction, leave).
#pragma once

#include "application/colorclash/color_clash_lan_client_binding.h"
#include "application/gamehub/lan_table_client.h"

namespace vantrel {

class ColorClashLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    ColorClashLanTableClient(LanGameLink &link, QString localDeviceId, QObject *parent = nullptr,
                             Options options = {});

    ColorClashLanClientBinding &binding() { return _binding; }
    const ColorClashLanClientBinding &binding() const { return _binding; }

    // Each pushes one frame to the host; a failed push throws and leaves no
    // pending action or rematch behind.
    QCoro::Task<void> join(ColorClashLanRoomAnnouncement announcement);
    QCoro::Task<void> act(ColorClashActionIntent intent);
    QCoro::Task<void> requestRematch(QString requestId);
    QCoro::Task<void> react(QString reactionEventId, QString reactionId);
    // Tells the host and leaves the table whatever the push does.
    QCoro::Task<void> leave();

protected:
    bool takeTrusted(const LanGameFrame &envelope) override;
    std::optional<QString> activeHostDeviceId() const override;
    bool isJoining() const override { return _binding.hasPendingJoin(); }
    bool isSeated() const override { return _binding.hasActiveTable(); }
    bool isFromActiveTable(const LanGameFrame &envelope) const override;
    Json presenceFrame() const override { return _binding.presenceFrame(); }
    void forgetJoin() override;
    void forgetTable() override { _binding.leaveActiveTable(); }

private:
    ColorClashLanClientBinding _binding;
};

} // namespace vantrel
