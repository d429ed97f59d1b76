/*
 * Holds the settings of the table this device hosts and turns them into a running game. Setters
 * for seats, chips and robots go through lobbyConfigChanged, which rebuilds the lobby, while the
 * name and password setters leave it standing. startHostTable then checks password and player
 * count, rebuilds the controller, deals, and last connects the host table state to the snapshot
 * broadcasts.
 */
#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "presentation/games/holdem/texas_holdem_host_table_state.h"

using namespace Qt::StringLiterals;

// The lobby of the hosted table: its settings and the first deal.
namespace vantrel {

namespace {

// Without robots a table needs this many seated devices to deal.
constexpr int playersToDeal = 2;

} // namespace

// --- Lobby ---------------------------------------------------------------

QString TexasHoldemSessionState::effectiveTableName() const
{
    // _tableName keeps the text as typed and is trimmed only on reading, so a name of blanks gives
    // the default.
    const QString name = _tableName.trimmed();
    return name.isEmpty() ? defaultTableName : name;
}

QString TexasHoldemSessionState::hostName() const
{
    return _inputs.identity ? _inputs.identity->name : u"Vantrel"_s;
}

int TexasHoldemSessionState::joinedPlayerCount() const
{
    return int(_hostBinding->playerIdsByDeviceId().playerIds().size());
}

void TexasHoldemSessionState::setTableName(const QString &text)
{
    _tableName = text;
    setStatus(std::nullopt);
    Q_EMIT changed();
    broadcastRoomFrame();
}

// Of the callers only setSeatCount announces, as capacity is part of what a listed room shows.
void TexasHoldemSessionState::lobbyConfigChanged(bool announce)
{
    setStatus(std::nullopt);
    rebuildForLobbyConfig();
    if (announce)
        broadcastRoomFrame();
    Q_EMIT changed();
}

void TexasHoldemSessionState::setSeatCount(int count)
{
    _seatCount = count;
    lobbyConfigChanged(true);
}

void TexasHoldemSessionState::setStartingStack(qint64 stack)
{
    _startingStack = stack;
    lobbyConfigChanged(false);
}

void TexasHoldemSessionState::setSmallBlind(qint64 blind)
{
    _smallBlind = blind;
    // Keeps the big blind at no less than twice the small one: a small blind of 50 lifts a big
    // blind of 60 to 100, while one of 10 leaves 100 alone.
    _bigBlind = std::max(_bigBlind, blind * 2);
    lobbyConfigChanged(false);
}

void TexasHoldemSessionState::setBigBlind(qint64 blind)
{
    _bigBlind = blind;
    lobbyConfigChanged(false);
}

void TexasHoldemSessionState::setFillEmptySeatsWithBots(bool on)
{
    _fillEmptySeatsWithBots = on;
    lobbyConfigChanged(false);
}

void TexasHoldemSessionState::setRequirePassword(bool on)
{
    _requirePassword = on;
    // Switching the password off forgets it, so switching it on again needs a new one before
    // startHostTable will deal.
    if (!on)
        _roomPassword.clear();
    setStatus(std::nullopt);
    Q_EMIT changed();
    broadcastRoomFrame();
}

void TexasHoldemSessionState::setRoomPassword(const QString &text)
{
    // Must run before the new text is stored. Both sides are trimmed, so an added blank at the end
    // does not count as a new secret.
    if (text.trimmed() != _roomPassword.trimmed())
        _passwordGuard.startNewSecret();
    _roomPassword = text;
    setStatus(std::nullopt);
    Q_EMIT changed();
}

// A refused start leaves _hostTableStarted false and can be tried again. After a successful one,
// further calls do nothing.
void TexasHoldemSessionState::startHostTable()
{
    if (_hostTableStarted)
        return;
    configureLocalSeat();
    if (_requirePassword && _roomPassword.trimmed().isEmpty()) {
        setStatus(u"请先设置房间密码"_s);
        Q_EMIT changed();
        return;
    }
    if (!_fillEmptySeatsWithBots && joinedPlayerCount() < playersToDeal) {
        setStatus(u"至少需要 2 位玩家"_s);
        Q_EMIT changed();
        return;
    }
    rebuildHostController(_fillEmptySeatsWithBots);
    configureLocalSeat();
    clearPendingJoin();
    _hostTableStarted = true;
    setStatus(std::nullopt);
    _session->startHand();
    runRobots();
    TexasHoldemHostTableState::Inputs table;
    table.canAutoActForPlayer = [this](const QString &playerId) {
        return canAutoActForPlayer(playerId);
    };
    table.sounds = _inputs.makeSounds ? _inputs.makeSounds() : nullptr;
    table.localeTag = _inputs.localeTag;
    table.seedSource = _inputs.seedSource;
    // Created after the first deal and the robots' moves, which therefore reach nobody through
    // stateChanged. The explicit broadcasts below send that first state.
    _hostTable = std::make_unique<TexasHoldemHostTableState>(*_session, std::move(table));
    connect(_hostTable.get(), &TexasHoldemHostTableState::stateChanged, this,
            &TexasHoldemSessionState::broadcastSnapshotFrames);
    connect(this, &TexasHoldemSessionState::hostTableChanged, _hostTable.get(),
            &TexasHoldemHostTableState::refresh);
    Q_EMIT hostTableChanged();
    broadcastRoomFrame();
    broadcastSnapshotFrames();
    Q_EMIT changed();
}

} // namespace vantrel
