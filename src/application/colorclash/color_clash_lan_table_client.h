// This device's seat at a Color Clash table another device hosts. The shared
// table client runs the table's timing (the join sent again until answered,
// presence, the host watch, quiet sends, the leave); this adds Color Clash's
// side over its client binding: the join of the chosen room (its token asked
// of the host when the listing gave none), the person's moves, rematches and
// reactions, the one action and the one rematch that wait for the host's
// answer (sent again once, then the table pulled, then failed), and the
// standing, the sounds and the seats shown away that its screen shows.
#pragma once

#include "application/colorclash/color_clash_lan_client_binding.h"
#include "application/colorclash/color_clash_lan_client_rules.h"
#include "application/colorclash/color_clash_sound_cues.h"
#include "application/gamehub/lan_pending_request.h"
#include "application/gamehub/lan_table_client.h"
#include "domain/gamehub/lan_request_ids.h"

#include <QHash>
#include <functional>

namespace vantrel {

class ColorClashLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    struct Options : LanTableClientOptions
    {
        // Asks the network who is around again before a retry or after a
        // resume; nothing when not given.
        std::function<QCoro::Task<void>()> refreshDevices;
    };

    ColorClashLanTableClient(LanGameLink &link, QString localDeviceId, QObject *parent = nullptr,
                             Options options = {});
    ~ColorClashLanTableClient() override;

    ColorClashLanClientBinding &binding() { return _binding; }
    const ColorClashLanClientBinding &binding() const { return _binding; }

    // Joins the room: now, or once its host is listed.
    void open(ColorClashLanRoomAnnouncement room);
    // Joins again after a refusal, a closed room or a join without answer.
    void retry();
    // The device list changed: a room waiting for its host joins once listed.
    void handleDevicesChanged();
    // After the device slept: the devices asked again, the table pulled.
    QCoro::Task<void> recoverAfterResume();

    // The person's moves on their seat, while it is their turn; a wild card
    // is played as `wildColor`. A move that cannot go sounds invalid.
    void play(const ColorClashCard &card, ColorClashColor wildColor);
    void draw();
    void pass();
    // Sends the intent as it is, and waits for its answer.
    void act(const ColorClashActionIntent &intent);
    // Asks the host for the next round once this one is over.
    void requestRematch();
    // Shows the reaction at once and sends it to the host.
    void react(const QString &reactionId);
    // Tells the host and leaves the table; the farewell goes even if this
    // client goes at once.
    void leave();

    ColorClashLanClientStatus status() const { return _standing; }
    const std::optional<QString> &rejectionReason() const { return _rejectionReason; }
    const std::optional<ColorClashLanRoomAnnouncement> &room() const { return _room; }
    // The table as the host last showed this seat; none before the join or
    // after the table went.
    const std::optional<ColorClashTableSnapshot> &table() const
    {
        return _binding.activeSnapshot();
    }
    // The seats the host's fill-in plays while their devices are away.
    const QStringList &awayPlayerIds() const { return _binding.awayPlayerIds(); }
    // The names of the seats the host and other devices hold, by player id.
    // A seat whose device is away, or not on this device's list, has the
    // name the host gives it.
    QHash<QString, QString> seatNames() const;

Q_SIGNALS:
    void cue(ColorClashSoundCue cue);
    // A reaction to show at a seat: this device's own, or one the host relayed.
    void reactionShown(const QString &playerId, const QString &reactionEventId,
                       const QString &reactionId);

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
    void setStanding(ColorClashLanClientStatus status);
    // This device's seat while it is on turn; otherwise the invalid cue.
    std::optional<QString> seatOnTurn();
    QCoro::Task<void> join();
    QCoro::Task<void> joinAfterRefresh(bool toTable);
    // Takes the announced room's token (and what else its host announced).
    void adoptAnnouncedRoom();
    bool takeReaction(const LanGameFrame &envelope);
    void followFrame(QStringView type, const std::optional<ColorClashTableSnapshot> &previous);
    void settleAnswered();
    QCoro::Task<void> pullTable();
    void requestStepped(bool rematch, LanPendingRequest::Step step);
    LanRequestIds &ids();

    ColorClashLanClientBinding _binding;
    std::function<QCoro::Task<void>()> _refreshDevices;
    std::optional<ColorClashLanRoomAnnouncement> _room;
    std::unique_ptr<LanRequestIds> _ids;
    ColorClashLanClientStatus _standing = ColorClashLanClientStatus::joining;
    std::optional<QString> _rejectionReason;
    // The host was not listed when the join was due.
    bool _waitingForHost = false;
    // Each join attempt; an older one that waited on the host stops.
    int _joinAttempt = 0;
    std::optional<QString> _soundSignature;
    LanPendingRequest _action;
    LanPendingRequest _rematch;
    // The round the pending rematch asked to follow.
    std::optional<int> _rematchRound;
};

} // namespace vantrel
