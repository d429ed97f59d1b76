/*
 * Combines a room host for this device's own table and a client for tables elsewhere into one
 * state that a screen can draw. The current view is worked out from both on each call and not
 * stored, so it cannot drift from them. Signals from either side update the status or the hosting
 * and are passed on as changed(). Joining is a coroutine that may resume after this object has
 * gone, so it checks a guard after each wait.
 */
#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"
#include "platform/json.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// No devices, nowhere to send: a table played on this device alone.
class NoNetworkLink : public LanGameLink
{
public:
    QList<RemoteDevice> devices() const override { return {}; }
    // Sending and pulling both finish at once, a pull with no frame, so nothing waits for an
    // answer that cannot come.
    QCoro::Task<void> sendFrame(RemoteDevice, Json) override { co_return; }
    QCoro::Task<std::optional<Json>> fetchFrame(RemoteDevice) override { co_return std::nullopt; }
    void setSnapshotProvider(SnapshotProvider) override {}
};

} // namespace

TexasHoldemSessionState::TexasHoldemSessionState(LanGameLink *link, Inputs inputs, QObject *parent)
    : QObject(parent), _inputs(std::move(inputs))
{
    if (!_inputs.clock)
        _inputs.clock = Clock::system();
    if (!link) {
        _offline = std::make_unique<NoNetworkLink>();
        link = _offline.get();
    }
    _link = link;
    // A weak handle on the link's life, since a link passed in is not owned here;
    // handleDevicesChanged checks it before touching the pointer.
    _linkLifetime = link->lifetime();
    TexasHoldemLanRoomHost::Options host;
    if (_inputs.identity) {
        host.hostDeviceId = _inputs.identity->id;
        host.hostName = _inputs.identity->name;
        host.hostPublicKey = _inputs.identity->publicKey;
    }
    host.clock = _inputs.clock;
    host.timing = _inputs.timing;
    _host = std::make_unique<TexasHoldemLanRoomHost>(*link, host);
    TexasHoldemLanTableClient::Options client;
    client.clock = _inputs.clock;
    client.timing = _inputs.timing;
    _client = std::make_unique<TexasHoldemLanTableClient>(
        *link, _inputs.identity ? _inputs.identity->id : QString(), nullptr, client);

    connect(_host.get(), &TexasHoldemLanRoomHost::changed, this, &TexasHoldemSessionState::changed);
    // Clears the status without announcing it; the new value is seen at the next changed().
    connect(_host.get(), &TexasHoldemLanRoomHost::lobbyEdited, this,
            [this] { setStatus(std::nullopt); });
    connect(_host.get(), &TexasHoldemLanRoomHost::tableChanged, this,
            &TexasHoldemSessionState::hostTableChanged);
    connect(_host.get(), &TexasHoldemLanRoomHost::noticed, this,
            [this](const TexasHoldemStatus &status) {
                setStatus(status);
                Q_EMIT changed();
            });
    connect(_client.get(), &TexasHoldemLanTableClient::statusChanged, this,
            [this](const std::optional<TexasHoldemStatus> &status) { setStatus(status); });
    // The hosting is adjusted before changed() goes out, so listeners read the state after the
    // seat change was acted on.
    connect(_client.get(), &LanTableClient::changed, this, [this] {
        followClient();
        Q_EMIT changed();
    });
    // Comes after the connections, so that what the host reports while opening is passed on.
    if (openedAsTable())
        _host->open();
}

TexasHoldemSessionState::~TexasHoldemSessionState()
{
    // The host table goes first: it reads the session it is given.
    _hostTable.reset();
    // Cut before the two are destroyed: a signal sent during teardown would otherwise run handlers
    // on this half-destroyed object, and followClient could open the room again.
    disconnect(_client.get(), nullptr, this, nullptr);
    disconnect(_host.get(), nullptr, this, nullptr);
    // The room closes for everyone at it, and its pushes run on after this
    // screen goes; a seat elsewhere is given up as the client goes.
    if (_host->isOpen())
        spawn(_host->close(), u"holdem room closed"_s);
    // Both were built on the link, so they go before _offline, which may own it and is released
    // with the remaining members.
    _client.reset();
    _host.reset();
}

void TexasHoldemSessionState::start()
{
    if (_inputs.roomToJoin)
        spawn(joinRoom(*_inputs.roomToJoin), u"holdem join"_s);
}

// The order of the checks is the rule: a seat elsewhere wins over this device's own table, and a
// session opened to join stops at joining, so it never shows the lobby or a host table.
TexasHoldemSessionState::View TexasHoldemSessionState::view() const
{
    if (isSeatedWithSnapshot())
        return View::snapshotTable;
    if (isSeated())
        return View::waitingForStart;
    if (!openedAsTable())
        return View::joining;
    if (_host->tableStarted())
        return View::hostTable;
    return View::lobby;
}

// Before start() _joinBegun is false, so a fresh screen has not ended. During the lookup and the
// password dialog _lookingUp holds it open, as the client is not joining yet. After a cancelled
// dialog neither applies and the answer is true.
bool TexasHoldemSessionState::hasEnded() const
{
    return !openedAsTable() && _joinBegun && !_lookingUp && !isSeated() && !_client->isJoining();
}

// Does not emit changed(); a caller that needs a redraw emits it itself.
void TexasHoldemSessionState::setStatus(std::optional<TexasHoldemStatus> status)
{
    _status = std::move(status);
}

QString TexasHoldemSessionState::hostName() const
{
    return _inputs.identity ? _inputs.identity->name : u"Vantrel"_s;
}

// Acts only when the seat is gained or lost, not on each client change. _wasSeated is updated
// before the host is touched, so a nested call finds nothing new.
void TexasHoldemSessionState::followClient()
{
    const bool seated = isSeated();
    if (seated == _wasSeated)
        return;
    _wasSeated = seated;
    if (!openedAsTable())
        return;
    if (seated && _host->isOpen()) {
        // Sitting elsewhere, this device offers no table of its own: the
        // devices that heard of it are told it closed.
        spawn(_host->close(), u"holdem room closed"_s);
        _host->releaseOtherSeats();
    } else if (!seated && !_host->isOpen()) {
        _host->open();
    }
}

// --- Lobby ---------------------------------------------------------------

void TexasHoldemSessionState::startHostTable()
{
    if (_host->tableStarted())
        return;
    // A value here is the reason the table could not start; it becomes the status and no table
    // state is created.
    if (const auto refusal = _host->startTable()) {
        setStatus(TexasHoldemStatus{*refusal, {}});
        Q_EMIT changed();
        return;
    }
    setStatus(std::nullopt);
    TexasHoldemHostTableState::Inputs table;
    table.canAutoActForPlayer = [this](const QString &playerId) {
        return canAutoActForPlayer(playerId);
    };
    table.sounds = _inputs.makeSounds ? _inputs.makeSounds() : nullptr;
    table.localeTag = _inputs.localeTag;
    table.seedSource = _inputs.seedSource;
    _hostTable = std::make_unique<TexasHoldemHostTableState>(_host->session(), std::move(table));
    // The two connections run in opposite directions: the table's own changes go to the room host,
    // and changes from outside the table refresh it. They are made before hostTableChanged() is
    // emitted below, so the new table gets that first refresh.
    connect(_hostTable.get(), &TexasHoldemHostTableState::stateChanged, _host.get(),
            &TexasHoldemLanRoomHost::ownTableChanged);
    connect(this, &TexasHoldemSessionState::hostTableChanged, _hostTable.get(),
            &TexasHoldemHostTableState::refresh);
    Q_EMIT hostTableChanged();
    Q_EMIT changed();
}

// --- Joining -------------------------------------------------------------

bool TexasHoldemSessionState::isSeatedWithSnapshot() const
{
    return isSeated() && clientBinding().snapshot().has_value();
}

QStringList TexasHoldemSessionState::awayPlayerIds() const
{
    return isSeated() ? _client->awayPlayerIds() : _host->awayPlayerIds();
}

std::optional<HoldemRoomLabel> TexasHoldemSessionState::tableRoom() const
{
    if (!isSeated())
        return HoldemRoomLabel{effectiveTableName(), joinedPlayerCount(), settings().seatCount};
    // Both the room id and the host device must match, so a room of another host with an equal id
    // is not taken for the joined one.
    for (const TexasHoldemLanRoomAnnouncement &room : clientBinding().rooms()) {
        if (room.room.id == clientBinding().activeRoomId() &&
            room.hostDeviceId == clientBinding().activeHostDeviceId())
            return HoldemRoomLabel{room.room.title, int(room.room.playerCount),
                                   int(room.room.capacity)};
    }
    return std::nullopt;
}

std::optional<QString> TexasHoldemSessionState::pendingJoinHostDeviceId() const
{
    return _client->pendingJoinHostDeviceId();
}

std::optional<QString>
TexasHoldemSessionState::passwordFor(const TexasHoldemLanRoomAnnouncement &room) const
{
    // A password goes only to the host it was typed for, and only to a room
    // that asks for one.
    if (!room.room.requiresPassword)
        return std::nullopt;
    const auto typed = _joinPasswordsByHost.constFind(room.hostDeviceId);
    if (typed == _joinPasswordsByHost.constEnd() || typed->trimmed().isEmpty())
        return std::nullopt;
    return *typed;
}

QCoro::Task<void> TexasHoldemSessionState::joinRoom(TexasHoldemLanRoomAnnouncement announcement)
{
    QPointer<TexasHoldemSessionState> self(this);
    // Both flags are set before the first wait, so that hasEnded() stays false from here on while
    // the room is looked up.
    _joinBegun = true;
    _lookingUp = true;
    Q_EMIT changed();
    const auto room = co_await _client->lookUp(std::move(announcement));
    if (!self)
        co_return;
    std::optional<QString> password;
    if (room) {
        password = passwordFor(*room);
        if (room->room.requiresPassword && _inputs.askPassword) {
            // Prefilled with the last password kept for this host. What is typed replaces the
            // remembered one: " ab " is stored and sent to the join as "ab", while cancelling
            // leaves the stored one as it was.
            auto asking = _inputs.askPassword(room->room.title,
                                              _joinPasswordsByHost.value(room->hostDeviceId));
            const std::optional<QString> typed = co_await asking;
            if (!self)
                co_return;
            password = typed ? std::optional(typed->trimmed()) : std::nullopt;
            if (password && !password->isEmpty())
                _joinPasswordsByHost.insert(room->hostDeviceId, *password);
        }
    }
    // Cleared only after the dialog has been answered, so an open dialog does not count as an
    // ended session.
    _lookingUp = false;
    // A cancelled password dialog joins nothing.
    if (room && (!room->room.requiresPassword || !_inputs.askPassword ||
                 (password && !password->isEmpty())))
        _client->join(*room, password);
    // Emitted even when nothing was joined, because a failed lookup or a cancelled dialog changes
    // what hasEnded() answers.
    Q_EMIT changed();
}

QCoro::Task<void> TexasHoldemSessionState::refreshRoomFrames()
{
    if (!_inputs.identity)
        co_return;
    co_await _client->refreshRooms();
}

void TexasHoldemSessionState::handleFrame(const TexasHoldemLanFrame &envelope)
{
    // Each takes the frames of its own side and drops the rest.
    _host->handleFrame(envelope);
    _client->handleFrame(envelope);
}

void TexasHoldemSessionState::handleDevicesChanged()
{
    if (_linkLifetime.expired())
        return;
    QSet<QString> listed;
    for (const RemoteDevice &device : _link->devices())
        listed.insert(device.id);
    _client->keepRoomsOf(listed);
}

} // namespace vantrel
