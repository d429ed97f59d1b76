/*
 * Routes the screen's actions and queries by _mode to the pass-and-play game, the hosted room or
 * the joined table. Moves made on this device run through play(), which picks the hosted or the
 * local closure and turns an exception into an error; a joined device's moves go to _client
 * instead. Opening or joining a room first closes a hosted one and drops the old client, so the
 * two kinds of room don't run side by side. The new room object is connected before it opens or
 * joins, and its signals come back as changed() or turnInputsCleared(). Incoming LAN frames enter
 * through handleFrame().
 */
#include "application/drawingtelephone/drawing_telephone_session.h"

#include "application/gamehub/lan_game_link.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/secure_random.h"

#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <chrono>

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// The getters return references, so their empty answers need objects that outlive the call; a
// temporary nullopt would dangle.
const std::optional<DrawingTelephoneGame> noGame;
const std::optional<DrawingTelephoneViewerSnapshot> noSnapshot;

} // namespace

DrawingTelephoneSession::DrawingTelephoneSession(LanGameLink *link,
                                                 std::optional<Identity> identity, QObject *parent,
                                                 Options options)
    : QObject(parent), _link(link), _identity(std::move(identity)), _options(std::move(options)),
      _joinInstance(randomHex(4))
{
    if (!_options.clock)
        _options.clock = Clock::system();
    // A caller may replace this after construction; local rounds and the hosted room both look it
    // up at the moment of use.
    now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    for (int i = 0; i < maxPlayers; ++i)
        _setupNames[i] = u"Player "_s + QString::number(i + 1);
}

DrawingTelephoneSession::~DrawingTelephoneSession()
{
    // The screen that listens is going away, and its owner may be too: the
    // room closes (or is left, as the client goes) without a word to them.
    blockSignals(true);
    // The client is destroyed after this body has run, when members declared below it, such as
    // _error, are already gone. Blocking signals silences only what this object emits, so the
    // client's connections to it are cut as well.
    if (_client)
        _client->disconnect(this);
    closeHost(false);
}

// ---- what the screen shows -----------------------------------------------

const std::optional<DrawingTelephoneGame> &DrawingTelephoneSession::game() const
{
    // closeHost() leaves _host set, so a closed room's game can still be read here until another
    // room is opened or joined.
    switch (_mode) {
    case LaunchMode::lanHost:
        return _host ? _host->game() : noGame;
    case LaunchMode::lanClient:
        return _client ? _client->game() : noGame;
    case LaunchMode::localPassAndPlay:
    case LaunchMode::none:
        break;
    }
    return _localGame;
}

const std::optional<DrawingTelephoneViewerSnapshot> &DrawingTelephoneSession::viewerSnapshot() const
{
    return _mode == LaunchMode::lanClient && _client ? _client->viewerSnapshot() : noSnapshot;
}

const std::optional<DrawingTelephoneLanRoomAnnouncement> &DrawingTelephoneSession::shownRoom() const
{
    // _shownRoom counts only while there is no client, as when a join was asked for without a link
    // or an identity.
    return _client ? _client->shownRoom() : _shownRoom;
}

bool DrawingTelephoneSession::joined() const
{
    if (_mode == LaunchMode::lanHost)
        return bool(_host);
    return _mode == LaunchMode::lanClient && _client && _client->joined();
}

std::optional<DrawingTelephoneNotice> DrawingTelephoneSession::notice() const
{
    if (_mode == LaunchMode::lanHost && _host)
        return _host->notice();
    if (_mode == LaunchMode::lanClient && _client)
        return _client->notice();
    return _notice;
}

std::optional<DrawingTelephoneError> DrawingTelephoneSession::error() const
{
    // There is no host branch: the hosted room's refusals are copied into _error by the connection
    // made in startLanRoom().
    if (_mode == LaunchMode::lanClient && _client)
        return _client->error();
    return _error;
}

QList<DrawingTelephonePlayer> DrawingTelephoneSession::lanPlayers() const
{
    return _host ? _host->lanPlayers() : QList<DrawingTelephonePlayer>();
}

QStringList DrawingTelephoneSession::awayPlayerIds() const
{
    if (_mode == LaunchMode::lanHost && _host)
        return _host->awayDeviceIds();
    if (_mode == LaunchMode::lanClient && _client)
        return _client->awayPlayerIds();
    return {};
}

LanTableClient::Status DrawingTelephoneSession::tableStatus() const
{
    return _client ? _client->tableStatus() : LanTableClient::Status::idle;
}

std::optional<Json> DrawingTelephoneSession::currentRoomFrame() const
{
    // Needs an open room, not just a host object, since a closed host stays in _host.
    if (!isHosting())
        return std::nullopt;
    return _host->roomFrame();
}

// ---- setup -------------------------------------------------------------

void DrawingTelephoneSession::setSetupName(int index, const QString &name)
{
    if (index < 0 || index >= maxPlayers)
        return;
    // Kept exactly as typed, blanks included; localPlayers() does the trimming and fills in a
    // default.
    _setupNames[index] = name;
}

bool DrawingTelephoneSession::canRemovePlayer() const
{
    return _mode == LaunchMode::localPassAndPlay && _playerCount > minPlayers;
}

bool DrawingTelephoneSession::canAddPlayer() const
{
    return _mode == LaunchMode::localPassAndPlay && _playerCount < maxPlayers;
}

void DrawingTelephoneSession::removePlayer()
{
    if (!canRemovePlayer())
        return;
    // Only the count changes. Going from 4 to 3 leaves the fourth name in its slot, and
    // addPlayer() brings it back.
    --_playerCount;
    notify();
}

void DrawingTelephoneSession::addPlayer()
{
    if (!canAddPlayer())
        return;
    ++_playerCount;
    notify();
}

bool DrawingTelephoneSession::canStartRound() const
{
    if (_mode == LaunchMode::localPassAndPlay)
        return true;
    return _mode == LaunchMode::lanHost && isHosting() && _host->canStartRound();
}

QList<DrawingTelephonePlayer> DrawingTelephoneSession::localPlayers() const
{
    QList<DrawingTelephonePlayer> players;
    for (int i = 0; i < _playerCount; ++i) {
        // Ids count from 0 and default names from 1: a blank third field (i = 2) gives id
        // "player-2" and name "Player 3".
        const QString name = _setupNames[i].trimmed();
        players.append({u"player-"_s + QString::number(i),
                        name.isEmpty() ? u"Player "_s + QString::number(i + 1) : name});
    }
    return players;
}

void DrawingTelephoneSession::syncLanPlayersToSetup()
{
    const QList<DrawingTelephonePlayer> joined = lanPlayers();
    if (joined.isEmpty())
        return;
    // The upper bound keeps the loop inside _setupNames, and the list is known not to be empty
    // here, so joined[i] is in range too. Slots past the new count keep their old names.
    _playerCount = int(std::clamp<qsizetype>(joined.size(), 1, maxPlayers));
    for (int i = 0; i < _playerCount; ++i)
        _setupNames[i] = joined[i].name;
}

// ---- queries -----------------------------------------------------------

std::optional<DrawingTelephoneAssignment> DrawingTelephoneSession::shownAssignment() const
{
    // On a joined device this is empty until the reveal; its open turn is in viewerSnapshot()
    // until then.
    const auto &shown = game();
    if (!shown)
        return std::nullopt;
    if (_mode == LaunchMode::localPassAndPlay) {
        for (const DrawingTelephonePlayer &player : shown->players()) {
            if (auto assignment = drawingtelephone::openAssignmentFor(*shown, player.id))
                return assignment;
        }
        return std::nullopt;
    }
    return drawingtelephone::openAssignmentFor(*shown, _identity ? _identity->id : QString());
}

QString DrawingTelephoneSession::playerName(const QString &playerId) const
{
    if (const auto &shown = game()) {
        for (const DrawingTelephonePlayer &player : shown->players()) {
            if (player.id == playerId)
                return player.name;
        }
    }
    // An id the shown game doesn't know, or any id when there is no game, comes back unchanged.
    return playerId;
}

// ---- local play and rounds ---------------------------------------------

void DrawingTelephoneSession::refuse(const std::exception &error)
{
    const DrawingTelephoneError refusal{DrawingTelephoneError::Code::refused,
                                        DrawingTelephoneRefusal::fromText(displayTextOf(error)),
                                        {}};
    // A refusal the table has no words for is told in general; its text,
    // which may name players, goes to the log.
    if (refusal.refusal.reason == DrawingTelephoneRefusal::Reason::other)
        logDrawingTelephoneFailure("a move was refused", error);
    // In this mode error() reads the client's error, so a refusal stored in _error would not be
    // shown.
    if (_mode == LaunchMode::lanClient && _client) {
        _client->showError(refusal);
        return;
    }
    _error = refusal;
    notify();
}

void DrawingTelephoneSession::startLocalPassAndPlay()
{
    _mode = LaunchMode::localPassAndPlay;
    notify();
}

bool DrawingTelephoneSession::play(const std::function<void()> &hosted,
                                   const std::function<void()> &local)
{
    try {
        if (_mode == LaunchMode::lanHost) {
            // A room that has closed makes the move fail quietly: false, with no error set and no
            // changed().
            if (!isHosting())
                return false;
            hosted();
        } else {
            local();
        }
    } catch (const std::exception &error) {
        refuse(error);
        return false;
    }
    // Reached only when the move didn't throw, so an earlier error stays until a move goes
    // through.
    _error.reset();
    notify();
    return true;
}

void DrawingTelephoneSession::startGame()
{
    // Only the local closure clears the inputs; for a hosted room the roundDealt connection does
    // it.
    play([this] { _host->startGame(); },
         [this] {
             _localGame = DrawingTelephoneGame::createNewGame(localPlayers(), now());
             clearTurnInputs();
         });
}

void DrawingTelephoneSession::newRound()
{
    if (_mode == LaunchMode::lanClient) {
        if (!_client) {
            _error = DrawingTelephoneError{DrawingTelephoneError::Code::hostUnreachable};
            notify();
            return;
        }
        _client->requestNewRound();
        return;
    }
    // Also guards the local closure below, which dereferences _localGame.
    if (!game())
        return;
    // Checked ahead of play() so that too few players gets its own error code instead of a general
    // refusal.
    if (isHosting() && !canStartRound()) {
        _error = DrawingTelephoneError{DrawingTelephoneError::Code::tooFewForNewRound};
        notify();
        return;
    }
    play([this] { _host->newRound(); },
         [this] {
             _localGame = _localGame->newRound(now());
             clearTurnInputs();
         });
}

bool DrawingTelephoneSession::submit(const DrawingTelephoneAssignment &assignment,
                                     const QString &payload)
{
    // A joined device's turns go through sendViewerSubmission(); without a game there is no turn
    // to take.
    if (_mode == LaunchMode::lanClient || !game())
        return false;
    return play(
        [&] {
            // If this throws, the clearing after it is skipped and the player's input survives the
            // refusal.
            _host->submit(assignment, payload);
            clearTurnInputs();
        },
        [&] {
            // The step and the advance are worked out on new values and assigned together at the
            // end, so an exception from either leaves the current game as it was.
            _localGame =
                _localGame
                    ->submitStep(assignment.kind, assignment.chainId, assignment.playerId, payload)
                    .advanceIfReady();
            clearTurnInputs();
        });
}

// ---- hosting -------------------------------------------------------------

void DrawingTelephoneSession::startLanRoom()
{
    // Microseconds since the epoch keep ids of rooms opened at different times apart: 1700000000
    // seconds gives "drawing-1700000000000000".
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    startLanRoom(u"drawing-"_s + QString::number(micros), QString());
}

void DrawingTelephoneSession::startLanRoom(const QString &roomId, const QString &title)
{
    // Returns before anything is closed, so a blank id or a missing link or identity leaves the
    // present room or table alone. It also makes the _identity and _link dereferences below valid.
    if (!canHost() || roomId.trimmed().isEmpty())
        return;
    closeHost(true);
    _client.reset();
    DrawingTelephoneLanRoomHost::Options options;
    options.hostDeviceId = _identity->id;
    options.hostName = _identity->name;
    options.clock = _options.clock;
    options.timing = _options.timing;
    options.roomId = roomId;
    options.roomTitle = title;
    options.now = [this] { return now(); };
    _host = std::make_unique<DrawingTelephoneLanRoomHost>(*_link, std::move(options));
    // Seat and game changes alike refresh the setup names before the screen is told, so it redraws
    // with the current players.
    const auto follow = [this] {
        syncLanPlayersToSetup();
        notify();
    };
    connect(_host.get(), &DrawingTelephoneLanRoomHost::changed, this, follow);
    connect(_host.get(), &LanRoomHost::seatsChanged, this, follow);
    connect(_host.get(), &DrawingTelephoneLanRoomHost::roundDealt, this,
            &DrawingTelephoneSession::clearTurnInputs);
    connect(_host.get(), &DrawingTelephoneLanRoomHost::refused, this,
            [this](const DrawingTelephoneError &error) {
                _error = error;
                notify();
            });
    _mode = LaunchMode::lanHost;
    _shownRoom.reset();
    _error.reset();
    _setupNames[0] = _host->lanPlayers().first().name;
    syncLanPlayersToSetup();
    if (onRoomActivity)
        onRoomActivity(true);
    notify();
    // Comes last, with the connections made and the mode set, so anything the host signals while
    // opening meets a session already in host mode.
    _host->open();
}

void DrawingTelephoneSession::closeLanRoom()
{
    closeHost(true);
}

void DrawingTelephoneSession::closeHost(bool tellOwner)
{
    // Callers needn't check for a room first, and the owner isn't told false when none is open.
    if (!isHosting())
        return;
    // The pushes of room-closed outlive the host.
    spawn(_host->close(), u"drawing telephone room closed"_s);
    if (tellOwner && onRoomActivity)
        onRoomActivity(false);
}

// ---- joined to another device's room -----------------------------------

void DrawingTelephoneSession::joinLanRoom(const DrawingTelephoneLanRoomAnnouncement &announcement)
{
    closeHost(true);
    _host.reset();
    _client.reset();
    // Set before the canHost() check: without a link or identity the session is still in client
    // mode but has no _client, and the getters fall back to _shownRoom and _notice.
    _mode = LaunchMode::lanClient;
    if (!canHost()) {
        _shownRoom = announcement;
        _notice = DrawingTelephoneNotice{DrawingTelephoneNotice::Code::lanNotReady, {}};
        notify();
        return;
    }
    _shownRoom.reset();
    LanTableClient::Options options;
    options.clock = _options.clock;
    options.timing = _options.timing;
    _client = std::make_unique<DrawingTelephoneLanTableClient>(
        *_link, _identity->id, _identity->name, _joinInstance, _nextJoinNumber, nullptr, options);
    // Connected before join(), so changes signalled during the join already reach the screen.
    connect(_client.get(), &LanTableClient::changed, this, &DrawingTelephoneSession::notify);
    connect(_client.get(), &DrawingTelephoneLanTableClient::turnInputsCleared, this,
            &DrawingTelephoneSession::clearTurnInputs);
    _client->join(announcement);
    // Each join makes a new client under the same _joinInstance, so the numbering has to carry
    // over. If the binding reports 2 after a first join, the next client starts at 2 rather than
    // at 1 again.
    _nextJoinNumber = _client->binding().nextJoinNumber();
}

void DrawingTelephoneSession::joinNamedRoom(const QString &hostDeviceId, const QString &roomId)
{
    spawn(pullAndJoin(hostDeviceId, roomId), u"drawing telephone open room"_s);
}

// The parameters are taken by value because the coroutine can outlast the caller's strings while
// it waits for the frame.
QCoro::Task<void> DrawingTelephoneSession::pullAndJoin(QString hostDeviceId, QString roomId)
{
    // The session may be destroyed during the fetch, so no member may be touched after the
    // co_await until this has been checked.
    QPointer<DrawingTelephoneSession> self(this);
    std::optional<DrawingTelephoneLanRoomAnnouncement> found;
    if (_link) {
        // _link is a raw pointer and can't tell that its object has gone; this is taken before the
        // wait and tested after it.
        const std::weak_ptr<const void> linkLifetime = _link->lifetime();
        if (const auto host = _link->device(hostDeviceId)) {
            try {
                const auto frame = co_await _link->fetchFrame(*host);
                // A throwaway binding parses the pulled frame the way a received one would be,
                // without touching a client already in use. No frame leaves its room list empty.
                DrawingTelephoneLanClientBinding reader;
                if (frame) {
                    LanGameFrame envelope;
                    envelope.senderDeviceId = host->id;
                    envelope.senderName = host->name;
                    envelope.frame = *frame;
                    reader.handleFrame(envelope);
                }
                for (const auto &room : reader.rooms()) {
                    if (room.room.id == roomId)
                        found = room;
                }
            } catch (const std::exception &) {
                // Shown below as an unreachable host.
            }
        }
        // The join goes out through the link: not once it has gone.
        if (!self || linkLifetime.expired())
            co_return;
    }
    if (!found) {
        found.emplace();
        found->room.id = roomId;
        found->hostDeviceId = u"-"_s;
    }
    joinLanRoom(*found);
}

void DrawingTelephoneSession::leaveLanRoom()
{
    if (_client) {
        // Cut before leave(), so the client's own signals don't redraw a half-cleared state; the
        // single notify() at the end does it.
        _client->disconnect(this);
        _client->leave();
        _client.reset();
    }
    _mode = LaunchMode::none;
    _shownRoom.reset();
    _notice.reset();
    _error.reset();
    notify();
}

void DrawingTelephoneSession::sendViewerSubmission(
    const DrawingTelephoneViewerAssignment &assignment, const QString &payload)
{
    if (!_client) {
        _error = DrawingTelephoneError{DrawingTelephoneError::Code::hostUnavailable};
        notify();
        return;
    }
    _client->submit(assignment, payload);
}

void DrawingTelephoneSession::handleFrame(const LanGameFrame &envelope)
{
    // An open hosted room takes the frame first. A closed host doesn't count, and with neither
    // room nor client the frame is dropped.
    if (isHosting())
        _host->handleFrame(envelope);
    else if (_client)
        _client->handleFrame(envelope);
}

} // namespace vantrel
