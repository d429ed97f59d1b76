// This device's seat at a Werewolf table hosted elsewhere: the shared table
// client (joins sent again until answered, presence, the host watch, leaving)
// over Werewolf's client binding, with the seat's requests: its action (sent
// again once and then checked against the host's table), a refresh, and the
// leave. It says in one outcome what the last step came to; once the table
// is over for it (closed, its host gone, the join refused or unanswered)
// nothing of it waits on that table.
#pragma once

#include "application/gamehub/lan_pending_request.h"
#include "application/gamehub/lan_table_client.h"
#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_diagnostics.h"

#include <tuple>

namespace vantrel {

class WerewolfLanTableClient : public LanTableClient
{
    Q_OBJECT

public:
    struct Options : LanTableClientOptions
    {
        // Records the frames the seat sends and takes; it outlives the client.
        WerewolfLanDiagnostics *diagnostics = nullptr;
        // The local identity (its device id names this device to the host).
        WerewolfLanDiagnostics::LocalSender sender;
    };
    // What the last step came to; screens turn it into words.
    enum class Outcome
    {
        joining,
        joined,
        joinRejected,
        // No answer came within the join's wait.
        joinUnanswered,
        roomClosed,
        // The host opened its room anew, or answered a refresh without the seat.
        tableChanged,
        // The host went quiet, or no longer holds the table.
        hostGone,
        // The host is not listed, or hosts nothing any more.
        hostUnavailable,
        actionSent,
        actionRejected,
        // Unanswered after its resend and a look at the host's table, or refused here.
        actionFailed,
        refreshed,
        refreshFailed,
    };
    // The action this seat chose in the phase its table shows now.
    struct ChosenAction
    {
        WerewolfActionIntentType type;
        std::optional<QString> targetPlayerId;
        // The host took it.
        bool taken = false;

        bool operator==(const ChosenAction &) const = default;
    };

    WerewolfLanTableClient(LanGameLink &link, Options options, QObject *parent = nullptr);
    ~WerewolfLanTableClient() override;

    const WerewolfLanClientBinding &binding() const { return _binding; }
    // The room joined, as announced.
    const std::optional<WerewolfLanRoomAnnouncement> &room() const { return _room; }
    std::optional<Outcome> outcome() const { return _outcome; }
    // Joined once, and now neither seated nor joining.
    bool isOver() const;
    std::optional<ChosenAction> chosenAction() const;

    // Joins the room (its announcement is taken as its room frame first).
    void join(const WerewolfLanRoomAnnouncement &room);
    // The seat's action for the round its table shows.
    void act(WerewolfActionIntentType type, const std::optional<QString> &targetPlayerId);
    // Pulls the seat's table from the host.
    QCoro::Task<void> refresh();
    // Tells the host (a seat held or a join under way) and leaves the table.
    void leave();

protected:
    bool takeTrusted(const LanGameFrame &envelope) override;
    std::optional<QString> activeHostDeviceId() const override;
    bool isJoining() const override { return _binding.hasPendingJoin(); }
    bool isSeated() const override { return _binding.isAtTable(); }
    bool isFromActiveTable(const LanGameFrame &envelope) const override;
    Json presenceFrame() const override { return _binding.presenceFrame(); }
    void forgetJoin() override;
    void forgetTable() override { _binding.leaveActiveTable(); }

private:
    bool takeTableFrame(const WerewolfLanFrame &envelope);
    void settleAction();
    void endWith(Outcome outcome);
    void actionStepped(LanPendingRequest::Step step);
    QCoro::Task<void> pullForAction();

    WerewolfLanDiagnostics *_diagnostics;
    WerewolfLanDiagnostics::LocalSender _sender;
    WerewolfLanClientBinding _binding;
    std::optional<WerewolfLanRoomAnnouncement> _room;
    std::optional<Outcome> _outcome;
    LanPendingRequest _action;
    qint64 _lastActionMicros = 0;
    // The chosen action with the round and phase it was chosen in.
    std::optional<std::tuple<int, WerewolfPhase, ChosenAction>> _chosen;
    // A refresh's frame is being taken, and whether it was.
    bool _refreshing = false;
    bool _took = false;
};

} // namespace vantrel
