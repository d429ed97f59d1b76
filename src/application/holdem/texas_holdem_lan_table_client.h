// This device's side of Hold'em tables hosted elsewhere: the rooms hosts
// announce, and the one table it joins and sits at. The shared table client
// sends the join again until its answer or its wait ends, tells the host the
// seat is there, and watches the host; Hold'em adds the join's password (only
// to the host it was typed for), a join sent again when the host announces a
// new token, actions answered within the reply wait (sent again once, then
// the table pulled, then failed), next-hand requests and leaving. What the
// person is to be told is its status.
#pragma once

#include "application/gamehub/lan_pending_request.h"
#include "application/gamehub/lan_table_client.h"
#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/holdem/texas_holdem_table_notice.h"
#include "domain/holdem/texas_holdem_hand_state.h"

#include <QSet>
#include <optional>

namespace vantrel {

class TexasHoldemLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    TexasHoldemLanTableClient(LanGameLink &link, QString localDeviceId, QObject *parent = nullptr,
                              Options options = {});
    ~TexasHoldemLanTableClient() override;

    const TexasHoldemLanClientBinding &binding() const { return _binding; }
    // The rooms by title, without one this device hosts.
    QList<TexasHoldemLanRoomAnnouncement> rooms() const;
    bool hasRemoteDevices() const;
    bool isRefreshing() const { return _refreshing; }
    const std::optional<TexasHoldemStatus> &status() const { return _status; }
    std::optional<QString> pendingJoinHostDeviceId() const;
    std::optional<QString> pendingActionId() const { return _action.id(); }
    // The players the host shows away, from its last view.
    const QStringList &awayPlayerIds() const { return _awayPlayerIds; }

    bool isSeated() const override { return _binding.isAtTable(); }
    bool isJoining() const override { return _pending.has_value(); }

    // One pull over the known devices, one after another; a device that
    // answers without a room, or not at all, hosts none now.
    QCoro::Task<void> refreshRooms();
    // The room as its host announces it now: a room known only by its host
    // is looked up with a pull. Nothing when the host has no room to offer.
    QCoro::Task<std::optional<TexasHoldemLanRoomAnnouncement>>
    lookUp(TexasHoldemLanRoomAnnouncement room);
    // Sends the join, again until its answer or its wait ends; the password
    // goes only to this room's host, and only when the room asks for one.
    void join(const TexasHoldemLanRoomAnnouncement &room, const std::optional<QString> &password);
    // The seat's action, answered within the reply wait or sent again.
    void act(const TexasHoldemAction &action);
    void requestNextHand();
    // Tells the host and gives the seat up (or the join).
    void leave();
    // The device list changed: rooms of devices no longer listed go (the
    // table stays, its host is watched).
    void keepRoomsOf(const QSet<QString> &listedDeviceIds);
    // A status the owner no longer shows.
    void clearStatus();

Q_SIGNALS:
    // The status line changed (nothing: it says nothing now).
    void statusChanged(const std::optional<TexasHoldemStatus> &status);

protected:
    bool takeTrusted(const LanGameFrame &envelope) override;
    std::optional<QString> activeHostDeviceId() const override
    {
        return _binding.activeHostDeviceId();
    }
    bool isFromActiveTable(const LanGameFrame &envelope) const override;
    Json presenceFrame() const override;
    void forgetJoin() override;
    void forgetTable() override;

private:
    struct PendingJoin
    {
        QString hostDeviceId;
        QString roomId;
        QString roomToken;
        QString title;
        std::optional<QString> password;
    };

    void setStatus(std::optional<TexasHoldemStatus> status);
    void notice(TexasHoldemNotice notice, const QString &subject = {});
    bool answersJoin(const LanGameFrame &envelope) const;
    // The table's host is listed; else the person is told it is offline.
    bool hostListed();
    // The host announced a new token for the room being joined: the join
    // goes again under it.
    bool joinAgainUnderNewToken(const LanGameFrame &envelope);
    void actionStepped(LanPendingRequest::Step step, const QString &id);
    QCoro::Task<void> pullForAction();
    void readAway(const Json &frame);
    // Tells the host the seat (or the join) is given up, and forgets it.
    void giveUpSeat();
    // A frame pull of the device, taken as if pushed; whether it answered,
    // and with a frame.
    enum class Pull
    {
        failed,
        nothing,
        taken,
    };
    QCoro::Task<Pull> pull(RemoteDevice device);

    TexasHoldemLanClientBinding _binding;
    std::optional<PendingJoin> _pending;
    LanPendingRequest _action;
    std::optional<TexasHoldemStatus> _status;
    QStringList _awayPlayerIds;
    bool _refreshing = false;
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

} // namespace vantrel
