// A Hold'em table hosted on this device: its lobby settings, the session of
// its hands over a fixed roster of ten seats (the host always on
// "player-1"), and the shared room host for everything the devices at it
// share with other games: adverts, pulls, joins held to the key a seat was
// taken with, presence, away seats and the close.
//
// Hold'em's own rules: a join passes the room password (one guess per sealed
// join, guesses held back as they pile up) and takes the first seat with
// chips nobody holds; a table that is over seats nobody new and leaves the
// lists of the devices not at it; a seat's action is answered once per
// action id, the same answer again for a repeat; a seat that leaves is
// folded and played by the robot from then on. The fill-in of an away seat
// is the same robot, but the seat, its cards and its chips stay its
// device's, and the device plays on from them when it is back. A turn that
// a device still there let stand is played by the robot alone: the next
// turn of the seat is the device's.
#pragma once

#include "application/gamehub/lan_join_password_guard.h"
#include "application/gamehub/lan_room_host.h"
#include "application/holdem/texas_holdem_lan_host_binding.h"
#include "application/holdem/texas_holdem_session_controller.h"
#include "application/holdem/texas_holdem_table_notice.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

namespace vantrel {

class TexasHoldemLanRoomHost : public LanRoomHost
{
    Q_OBJECT

public:
    struct Settings
    {
        QString tableName = defaultTableName;
        int seatCount = 10;
        qint64 startingStack = 1000;
        qint64 smallBlind = 10;
        qint64 bigBlind = 20;
        bool fillEmptySeatsWithBots = true;
        bool requirePassword = false;
        QString roomPassword;
    };

    static const QString defaultTableName;
    static const QString hostPlayerId;

    // The room token is made once and kept through every lobby change.
    TexasHoldemLanRoomHost(LanGameLink &link, Options options, QObject *parent = nullptr);
    ~TexasHoldemLanRoomHost() override;

    // --- Lobby (each change before the first deal rebuilds the session;
    // every change is told by lobbyEdited()) ---
    const Settings &settings() const { return _settings; }
    // The trimmed name, or the default one when that is empty.
    QString effectiveTableName() const;
    void setTableName(const QString &text);
    void setSeatCount(int count);
    void setStartingStack(qint64 stack);
    void setSmallBlind(qint64 blind);
    void setBigBlind(qint64 blind);
    void setFillEmptySeatsWithBots(bool on);
    void setRequirePassword(bool on);
    void setRoomPassword(const QString &text);
    // Distinct seats held by devices, the host's own included.
    int joinedPlayerCount() const;
    // Deals the first hand; what stops it when it cannot.
    std::optional<TexasHoldemNotice> startTable();
    bool tableStarted() const { return _tableStarted; }

    // --- The table ---
    TexasHoldemSessionController &session() const { return *_session; }
    const TexasHoldemLanHostBinding &binding() const { return *_binding; }
    // The robot plays the seat: no device holds it, or its device is away.
    bool canAutoActForPlayer(const QString &playerId) const;
    // The players whose devices are away, in seat order.
    QStringList awayPlayerIds() const;
    // One player holds every chip.
    bool isTableOver() const;
    // The host's own seat changed the table: the seats get their views.
    void ownTableChanged();
    // Gives up every seat but the host's own (its table closed while the
    // host sits at another device's table).
    void releaseOtherSeats();

    Json roomFrame() const override;
    bool offeredToOthers() const override { return !isTableOver(); }

Q_SIGNALS:
    // The lobby, the seats or the table changed.
    void changed();
    // A lobby setting was set (by the person hosting).
    void lobbyEdited();
    // The session changed outside the host's own table (a seat acted, left,
    // went away): the host's table reads it again.
    void tableChanged();
    void noticed(TexasHoldemStatus status);

protected:
    Json roomClosedFrame() const override { return _binding->roomClosedFrame(); }
    Json snapshotFrameFor(const QString &deviceId) const override;
    QStringList seatedDeviceIds() const override;
    Json joinResponseFrameFor(const LanGameFrame &envelope) override;
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override;
    void handleSeatFrame(const LanGameFrame &envelope) override;
    void seatWentAway(const QString &deviceId) override;
    void seatCameBack(const QString &deviceId) override;
    std::optional<AwaitedTurn> awaitedTurn() const override;
    bool playStoodTurn(const QString &deviceId) override;

private:
    int lobbySeatCapacity() const;
    std::vector<TexasHoldemParticipant> participantsFor(bool includeEmptySeats) const;
    void rebuildSession(bool includeEmptySeats);
    void lobbyChanged(bool announceNow);
    void bindOwnSeat();
    bool holdsSeat(const QString &deviceId) const;
    // Null when the join is dropped unanswered, a rejection, or nothing when
    // the password lets it in.
    std::optional<Json> passwordRefusal(const TexasHoldemLanFrame &envelope);
    LanJoinPasswordGuard::Join guardedJoin(const TexasHoldemLanFrame &envelope) const;
    void handleActionIntent(const TexasHoldemLanFrame &envelope);
    void handleNextHandRequest(const TexasHoldemLanFrame &envelope);
    void handleLeaveRequest(const TexasHoldemLanFrame &envelope);
    // Frees the device's seat (its hand folded) and forgets its answers.
    std::optional<QString> releaseSeat(const QString &deviceId);
    void runRobots();
    // The seats' table moved on: robots, the host's table, the seats' views.
    void tableMoved();

    LanGameLink &_link;
    Settings _settings;
    std::unique_ptr<TexasHoldemSessionController> _session;
    std::unique_ptr<TexasHoldemLanHostBinding> _binding;
    bool _tableStarted = false;
    LanJoinPasswordGuard _passwordGuard;
    // The answer sent for each action id of a seat, so a repeat gets it again.
    QHash<QString, Json> _actionAnswers;
    QHash<QString, QStringList> _answerOrderByDevice;
};

} // namespace vantrel
