/*
 * Keeps the game rooms that nearby devices offer, one list for each game, and answers the hub's
 * questions about them. Frames arrive pushed, through the controller's signal and `handleFrame`,
 * or pulled, through `refresh` and `askHost`; both ways meet in `takeFrame`, which checks the
 * sender and hands the frame to that game's list. Rooms leave when their host is no longer
 * visible, falls silent, closes the room or answers a pull without a frame. A timer looks for
 * silent hosts while rooms are listed. The summaries, `merge` and the lookups read the same lists,
 * and `changed` tells views to read them again.
 */
#include "application/gamehub/game_hub_rooms.h"

#include "application/gamehub/lan_frame_diagnostics.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/async.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Used for logs and, through `gameIdOf`, as the game ids in summaries and lookups. Changing a name
// here therefore changes an id that `merge` and `lanGameForId` compare.
const char *hubGameLogName(LanGame game)
{
    switch (game) {
    case LanGame::guandan:
        return "guandan";
    case LanGame::texasHoldem:
        return "texas_holdem";
    case LanGame::colorClash:
        return "color_clash";
    case LanGame::werewolf:
        return "werewolf";
    case LanGame::drawingTelephone:
        return "drawing_telephone";
    }
    return "game";
}

QSet<QString> hubLiveDeviceIds(const TransferAppController &controller)
{
    QSet<QString> ids;
    for (const RemoteDevice &device : controller.devices())
        ids.insert(device.id);
    // This device counts as live too, so pruning by this set does not drop rooms it hosts itself.
    // `nearbyRoomSummaries` leaves those out later.
    if (controller.identity())
        ids.insert(controller.identity()->id);
    return ids;
}

// Works for the announcement types that carry a `room` and a `hostDeviceId`. Guandan lists its
// rooms in another shape and builds its summary by hand.
template<typename Announcement>
NearbyGameRoomSummary hubRoomSummary(const Announcement &room, LanGame game, QString title)
{
    return {room.room.id,
            gameIdOf(game),
            std::move(title),
            room.room.hostName,
            int(room.room.playerCount),
            int(room.room.capacity),
            room.hostDeviceId};
}

// Without a host the room id alone decides, and the first match wins. Pass the host wherever it is
// known, since two hosts could use the same id.
template<typename Announcement>
std::optional<Announcement> findHubRoom(const QList<Announcement> &rooms, const QString &roomId,
                                        const std::optional<QString> &hostDeviceId)
{
    for (const Announcement &room : rooms) {
        if (room.room.id == roomId && (!hostDeviceId || room.hostDeviceId == *hostDeviceId))
            return room;
    }
    return std::nullopt;
}

} // namespace

QString gameIdOf(LanGame game)
{
    return QString::fromLatin1(hubGameLogName(game));
}

std::optional<LanGame> lanGameForId(const QString &gameId)
{
    // Goes through the hub's own games, so an id outside that list gives nothing.
    for (LanGame game : hubGameOrder) {
        if (gameIdOf(game) == gameId)
            return game;
    }
    return std::nullopt;
}

GameHubRooms::GameHubRooms(TransferAppController *controller, QObject *parent)
    : QObject(parent), _controller(controller)
{
    configure();
}

// The flag is shared with suspended `refresh` and `askHost` calls and is lowered before anything
// else, so that a call resumed later sees it and leaves the members alone.
GameHubRooms::~GameHubRooms()
{
    *_alive = false;
    clear();
}

void GameHubRooms::setController(TransferAppController *controller)
{
    if (controller == _controller)
        return;
    // The old signals are cut before the new controller is connected, so frames from both cannot
    // mix. Rooms whose host the new controller does not see are then pruned. With a null
    // controller there is nothing to compare against and the lists stay as they are.
    clear();
    _controller = controller;
    configure();
    for (LanGame game : hubGameOrder)
        prune(game);
}

void GameHubRooms::configure()
{
    if (!_controller)
        return;
    _connections.append(connect(_controller, &TransferAppController::changed, this,
                                &GameHubRooms::handleControllerChanged));
    _connections.append(connect(_controller, &TransferAppController::gameFrameReceived, this,
                                &GameHubRooms::handleFrame));
}

void GameHubRooms::clear()
{
    // Stored connections are cut one by one, which leaves any other connection to the controller
    // untouched.
    for (const QMetaObject::Connection &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
}

std::optional<QString> GameHubRooms::localDeviceId() const
{
    if (!_controller || !_controller->identity())
        return std::nullopt;
    return _controller->identity()->id;
}

void GameHubRooms::handleControllerChanged()
{
    if (!_controller)
        return;
    // One set for every game: a change costs one walk of the list.
    const QSet<QString> live = hubLiveDeviceIds(*_controller);
    for (LanGame game : hubGameOrder) {
        prune(game, live);
        // Changes can come quickly. A refresh still running for this game makes the new call
        // return at once, so pulls do not pile up.
        if (_hubVisible)
            spawn(refresh(game), u"hub room refresh"_s);
    }
}

void GameHubRooms::prune(LanGame game)
{
    if (_controller)
        prune(game, hubLiveDeviceIds(*_controller));
}

// Guandan's lobby also drops rooms by age here; for the other games that is left to
// `dropSilentRooms`. The signal goes out for each call, whether or not a room was removed.
void GameHubRooms::prune(LanGame game, const QSet<QString> &live)
{
    switch (game) {
    case LanGame::guandan:
        _guandan.removeHostsUnless([&](const QString &host) { return live.contains(host); });
        _guandan.removeStale(_clock->now());
        break;
    case LanGame::texasHoldem:
        _texasHoldem.pruneRoomsForHostDeviceIds(live);
        break;
    case LanGame::colorClash:
        _colorClash.pruneRoomsForHostDeviceIds(live);
        break;
    case LanGame::werewolf:
        _werewolf.pruneRoomsForHostDeviceIds(live);
        break;
    case LanGame::drawingTelephone:
        _drawingTelephone.pruneRoomsForHostDeviceIds(live);
        break;
    }
    Q_EMIT changed();
}

void GameHubRooms::setClock(std::shared_ptr<Clock> clock)
{
    _clock = std::move(clock);
    // The running timer belongs to the previous clock. It must go first, because `updateSweep`
    // keeps a timer it finds; a new one starts only if rooms are listed.
    _sweep.reset();
    updateSweep();
}

bool GameHubRooms::hasListedRooms() const
{
    return !_guandan.rooms().isEmpty() || !_texasHoldem.rooms().isEmpty() ||
           !_colorClash.rooms().isEmpty() || !_werewolf.rooms().isEmpty() ||
           !_drawingTelephone.rooms().isEmpty();
}

void GameHubRooms::updateSweep()
{
    if (!hasListedRooms()) {
        _sweep.reset();
        return;
    }
    // A timer already running is left alone. Restarting it on each frame would push the sweep back
    // again and again, and a busy network could keep silent rooms listed.
    if (_sweep)
        return;
    const QPointer<GameHubRooms> self(this);
    _sweep = _clock->startTimer(sweepPeriod, true, [self] {
        if (self)
            self->dropSilentRooms();
    });
}

// Guandan's lobby ages its own rooms. For the other games the time of the last room frame is kept
// by host in `_lastHeard`, and hosts past the limit lose their rooms. If `silentAfter` were 30
// seconds, a sweep at 12:01:00 would keep a host heard at 12:00:30 and drop one heard at 12:00:29.
void GameHubRooms::dropSilentRooms()
{
    const QDateTime now = _clock->now();
    bool dropped = !_guandan.removeStale(now).isEmpty();
    const QDateTime oldest = now.addSecs(-silentAfter.count());
    for (LanGame game : hubGameOrder) {
        if (game == LanGame::guandan)
            continue;
        QHash<QString, QDateTime> &heard = _lastHeard[std::size_t(game)];
        // The hosts are gathered before any is dropped, because `forgetRoomsOf` changes the lists
        // being read. The set also means a host with several rooms is handled once.
        QSet<QString> hosts;
        const auto collect = [&](const auto &binding) {
            for (const auto &room : binding.rooms())
                hosts.insert(room.hostDeviceId);
        };
        switch (game) {
        case LanGame::texasHoldem:
            collect(_texasHoldem);
            break;
        case LanGame::colorClash:
            collect(_colorClash);
            break;
        case LanGame::werewolf:
            collect(_werewolf);
            break;
        case LanGame::drawingTelephone:
            collect(_drawingTelephone);
            break;
        case LanGame::guandan:
            break;
        }
        for (const QString &host : std::as_const(hosts)) {
            // A listed host with no recorded time is treated like a silent one.
            const auto at = heard.constFind(host);
            if (at != heard.constEnd() && *at >= oldest)
                continue;
            heard.remove(host);
            // The call stands on the left on purpose: with `dropped` first, the short circuit
            // would skip it once one host had been dropped.
            dropped = forgetRoomsOf(game, host) || dropped;
        }
        // Times kept for hosts without a listed room are cleared, so the table does not grow with
        // devices that come and go.
        heard.removeIf([&](const auto &entry) { return !hosts.contains(entry.key()); });
    }
    // If the last room has just gone, this stops the timer.
    updateSweep();
    if (dropped)
        Q_EMIT changed();
}

void GameHubRooms::handleFrame(LanGame game, const LanGameFrame &envelope)
{
    // Our own frames come back from nowhere we trust.
    if (localDeviceId() && envelope.senderDeviceId == *localDeviceId())
        return;
    if (takeFrame(game, envelope))
        Q_EMIT changed();
}

// Returns whether the list changed, so the caller decides about the signal. `pulledAfter` is set
// for answers to a pull and holds Guandan's count of closes from before the request; it is empty
// for pushed frames. An exception from a malformed frame is logged and counts as no change, so one
// bad frame cannot end a refresh.
bool GameHubRooms::takeFrame(LanGame game, const LanGameFrame &envelope,
                             std::optional<quint64> pulledAfter)
{
    if (!_controller)
        return false;
    try {
        // Comes before any state is touched: a frame turned away here does not even renew the
        // host's time in `_lastHeard`.
        if (!LanGameProtocol::isTrustedSender(envelope,
                                              _controller->listedDevice(envelope.senderDeviceId),
                                              localDeviceId().value_or(QString())))
            return false;
        if (game != LanGame::guandan &&
            LanGameProtocol::hasType(envelope.frame, LanFrameType::room))
            _lastHeard[std::size_t(game)].insert(envelope.senderDeviceId, _clock->now());
        // Whatever the frame did to the lists, the sweep follows them.
        const auto sweepAfter = qScopeGuard([this] { updateSweep(); });
        switch (game) {
        case LanGame::guandan:
            // The lobby is told how the frame was heard, because a pulled answer may be older than
            // a close that arrived while it was on its way.
            return takeGuandanFrame(envelope, pulledAfter ? GuandanLobbyRooms::pulled(*pulledAfter)
                                                          : GuandanLobbyRooms::pushed(envelope));
        case LanGame::texasHoldem:
            return _texasHoldem.handleFrame(lanFrameAs<TexasHoldemLanFrame>(envelope));
        case LanGame::colorClash:
            return _colorClash.handleFrame(envelope);
        case LanGame::werewolf:
            return takeWerewolfFrame(envelope);
        case LanGame::drawingTelephone:
            return _drawingTelephone.handleFrame(envelope);
        }
    } catch (const std::exception &error) {
        logDroppedLanFrame(hubGameLogName(game), envelope, error);
    }
    return false;
}

// The bindings can only be told which hosts to keep, so this collects all the others. With rooms
// from A and B, forgetting A passes {B}; the list shrinks from 2 to 1 and the result is true. If
// the host had no room, the size stays the same and the result is false.
bool GameHubRooms::forgetRoomsOf(LanGame game, const QString &hostDeviceId)
{
    const auto forget = [&](auto &binding) {
        const qsizetype before = binding.rooms().size();
        QSet<QString> others;
        for (const auto &room : binding.rooms()) {
            if (room.hostDeviceId != hostDeviceId)
                others.insert(room.hostDeviceId);
        }
        // The hub sits at no table, so this only shortens the list.
        binding.pruneRoomsForHostDeviceIds(others);
        return binding.rooms().size() != before;
    };
    switch (game) {
    case LanGame::guandan:
        // The predicate names the hosts that stay, hence `!=`. The lobby returns what it removed,
        // so a result that is not empty means a change.
        return !_guandan
                    .removeHostsUnless([&](const QString &host) { return host != hostDeviceId; })
                    .isEmpty();
    case LanGame::texasHoldem:
        return forget(_texasHoldem);
    case LanGame::colorClash:
        return forget(_colorClash);
    case LanGame::werewolf:
        return forget(_werewolf);
    case LanGame::drawingTelephone:
        return forget(_drawingTelephone);
    }
    return false;
}

bool GameHubRooms::takeWerewolfFrame(const LanGameFrame &envelope)
{
    // A Werewolf host tells only its seated devices that it closed; when this
    // device is one of them, the room leaves its list at once.
    if (LanGameProtocol::hasType(envelope.frame, LanFrameType::roomClosed)) {
        const auto roomId = gamejson::frameText(envelope.frame, "roomId");
        const auto roomToken = gamejson::frameText(envelope.frame, "roomToken");
        for (const WerewolfLanRoomAnnouncement &room : _werewolf.rooms()) {
            // Host, room id and token must all match. A missing field is an empty optional, which
            // equals no string, so an incomplete frame closes nothing here and goes on to the
            // binding.
            if (room.hostDeviceId == envelope.senderDeviceId && room.room.id == roomId &&
                room.roomToken == roomToken)
                return forgetRoomsOf(LanGame::werewolf, envelope.senderDeviceId);
        }
    }
    return _werewolf.handleFrame(lanFrameAs<WerewolfLanFrame>(envelope));
}

// A frame that is not an object throws and is logged by `takeFrame`. Unknown types and incomplete
// frames are passed over quietly with false.
bool GameHubRooms::takeGuandanFrame(const LanGameFrame &envelope,
                                    const GuandanLobbyRooms::Heard &heard)
{
    const Json &frame = envelope.frame;
    if (!frame.is_object())
        throw FormatError(u"Guandan frame is not an object."_s);
    const auto type = frame.find("type");
    if (type == frame.end() || !type->is_string())
        return false;
    const QString sender = envelope.senderDeviceId;
    if (*type == "room") {
        const auto roomJson = frame.find("room");
        if (roomJson == frame.end() || !roomJson->is_object())
            return false;
        const GuandanOfflineRoom room = GuandanOfflineRoom::fromJson(*roomJson);
        // A room needs an id and at least one player, and a device may announce only its own: a
        // room naming host B is refused when A sends it, while one naming no host is taken as the
        // sender's.
        if (room.id.isEmpty() || room.playerCount <= 0 ||
            room.hostDeviceId.value_or(sender) != sender)
            return false;
        _guandan.removeStale(_clock->now());
        return _guandan.put(room, sender, _clock->now(), nullptr, heard);
    }
    if (*type == "room-closed") {
        const auto id = frame.find("roomId");
        const QString roomId =
            id != frame.end() && id->is_string() ? id->get<QString>() : QString();
        if (roomId.isEmpty())
            return false;
        // Only the listed host may close a room. A close for a room that is not listed has no host
        // to compare with and is still passed on to the lobby.
        if (const auto host = _guandan.hostOf(roomId); host && *host != sender)
            return false;
        return _guandan.close(roomId, sender, heard);
    }
    return false;
}

// Asks the visible devices one after another for their table in this game. Calls that overlap for
// the same game return at once. The object may be destroyed during any wait, so members are
// touched again only after the check that follows it.
QCoro::Task<void> GameHubRooms::refresh(LanGame game)
{
    // This reference points into the object, so it is used only before the first wait; the end of
    // the function goes through the member again.
    bool &running = _refreshing[std::size_t(game)];
    if (running || !_controller || !localDeviceId())
        co_return;
    running = true;
    const QPointer<GameHubRooms> self(this);
    // Needed beside the QPointer, which is cleared only in QObject's own destructor, after this
    // class's destructor body has run. The flag is lowered at the start of that body.
    const std::shared_ptr<bool> alive = _alive;
    const QString localId = *localDeviceId();
    // A copy, because the controller's device list may change while an answer is awaited.
    const QList<RemoteDevice> devices = _controller->devices();
    for (const RemoteDevice &device : devices) {
        if (device.id == localId)
            continue;
        std::optional<Json> frame;
        // Tells a device that answered without a frame from one that could not be reached; `frame`
        // is empty in both cases.
        bool answered = false;
        // The answer may have been made before a close taken while it comes.
        const quint64 closesBefore = _guandan.closes();
        try {
            // Read anew for each device, since `setController` may have run during the last wait.
            // With no controller left the loop ends, and the code below still lowers the running
            // flag.
            QPointer<TransferAppController> controller = _controller;
            if (!controller)
                break;
            auto fetching = controller->fetchGameFrame(game, device);
            frame = co_await fetching;
            answered = true;
        } catch (const std::exception &) {
            // An unreachable or refusing device offers no room to join.
            frame.reset();
        }
        // Must stay the first thing after the wait, before any member is used.
        if (!*alive || !self)
            co_return;
        // A device that answers without a frame, or not at all, hosts nothing
        // now: the tables it announced before are over or gone.
        const bool listChanged =
            frame ? takeFrame(game, LanGameProtocol::pulledFrame(device, std::move(*frame)),
                              closesBefore)
                  : forgetRoomsOf(game, device.id);
        if (listChanged)
            Q_EMIT changed();
        // A Hold'em host answers every pull while its table is open: an answer
        // without a frame means the table is gone, so its listing goes too.
        if (!frame && answered && game == LanGame::texasHoldem) {
            // `frame` is still a valid test although its content was moved out above: moving from
            // the value inside an optional leaves the optional filled. A failed request does not
            // get here, because `answered` stays false.
            _texasHoldem.forgetRoomOf(device.id);
            Q_EMIT changed();
        }
    }
    if (!*alive || !self)
        co_return;
    // Without this, later refreshes of this game would return at once. The signal follows even if
    // no room changed and marks the end of the run.
    _refreshing[std::size_t(game)] = false;
    Q_EMIT changed();
}

// Asks one host directly. `unreachable` means that no request could be made, or that this object
// went away during the wait; `silent` means that the request failed; `noTable` means that the host
// answered without a frame and its rooms were dropped. `frame` says only that one came:
// `takeFrame` may still have refused it. The id is taken by value because the coroutine outlives
// the caller's argument.
QCoro::Task<GameHubRooms::HostAnswer> GameHubRooms::askHost(LanGame game, QString hostDeviceId)
{
    if (!_controller || !localDeviceId())
        co_return HostAnswer::unreachable;
    const auto device = LanGameProtocol::knownDevice(_controller->devices(), hostDeviceId);
    if (!device)
        co_return HostAnswer::unreachable;
    const QPointer<GameHubRooms> self(this);
    const std::shared_ptr<bool> alive = _alive;
    std::optional<Json> frame;
    const quint64 closesBefore = _guandan.closes();
    try {
        QPointer<TransferAppController> controller = _controller;
        auto fetching = controller->fetchGameFrame(game, *device);
        frame = co_await fetching;
    } catch (const std::exception &) {
        // Returns without touching a member, as the object may be gone by now. The host's rooms
        // stay listed after this failure, whereas `refresh` drops them.
        co_return HostAnswer::silent;
    }
    if (!*alive || !self)
        co_return HostAnswer::unreachable;
    if (!frame) {
        if (forgetRoomsOf(game, hostDeviceId))
            Q_EMIT changed();
        co_return HostAnswer::noTable;
    }
    if (takeFrame(game, LanGameProtocol::pulledFrame(*device, std::move(*frame)), closesBefore))
        Q_EMIT changed();
    co_return HostAnswer::frame;
}

// Unlike a controller change, this pulls whether or not the hub is visible.
void GameHubRooms::refreshAll()
{
    for (LanGame game : hubGameOrder)
        spawn(refresh(game), u"hub room refresh"_s);
}

QList<NearbyGameRoomSummary> GameHubRooms::nearbyRoomSummaries(LanGame game,
                                                               const QString &colorClashTitle) const
{
    const std::optional<QString> local = localDeviceId();
    // While the own identity is unknown, no room counts as local and all are listed.
    const auto isLocal = [&](const QString &hostId) { return local && hostId == *local; };
    QList<NearbyGameRoomSummary> summaries;
    switch (game) {
    case LanGame::guandan:
        for (const auto &[roomId, room] : _guandan.rooms()) {
            if (isLocal(_guandan.hostOf(roomId).value_or(QString())))
                continue;
            NearbyGameRoomSummary summary{
                room.id,       gameIdOf(game),         room.title, room.hostName, room.playerCount,
                room.capacity, _guandan.hostOf(roomId)};
            // Set for Guandan and Hold'em, whose rooms say whether play has started. The other
            // games leave `waiting` at its default.
            summary.waiting = !room.started;
            summaries.append(summary);
        }
        break;
    case LanGame::texasHoldem:
        for (const auto &room : _texasHoldem.rooms()) {
            if (isLocal(room.hostDeviceId))
                continue;
            NearbyGameRoomSummary summary = hubRoomSummary(room, game, room.room.title);
            summary.waiting = !room.room.started;
            summaries.append(summary);
        }
        break;
    case LanGame::colorClash:
        for (const auto &room : _colorClash.rooms()) {
            if (isLocal(room.hostDeviceId))
                continue;
            // The caller's title replaces the built-in one only when package id and title both
            // match, so a room from another package that is also called "Color Clash" keeps its
            // own title.
            const bool builtInTitle = room.room.packageId == u"color_clash"_s &&
                                      room.room.title.trimmed() == u"Color Clash"_s;
            summaries.append(
                hubRoomSummary(room, game, builtInTitle ? colorClashTitle : room.room.title));
        }
        break;
    case LanGame::drawingTelephone:
        for (const auto &room : _drawingTelephone.rooms()) {
            if (!isLocal(room.hostDeviceId))
                summaries.append(hubRoomSummary(room, game, room.room.title));
        }
        break;
    case LanGame::werewolf:
        for (const auto &room : _werewolf.rooms()) {
            if (!isLocal(room.hostDeviceId))
                summaries.append(hubRoomSummary(room, game, room.room.title));
        }
        break;
    }
    return summaries;
}

GameHomeSnapshot GameHubRooms::merge(const GameHomeSnapshot &snapshot,
                                     const QList<RecentGameSessionSummary> &localSessions,
                                     const QString &colorClashTitle) const
{
    // Snapshot sessions with these ids are left out below, even when `localSessions` has no entry
    // for them: for local tables that list alone counts.
    static const QStringList localSessionIds = {u"local-guandan"_s, u"local-texas-holdem"_s,
                                                u"local-color-clash"_s,
                                                u"local-drawing-telephone"_s, u"local-werewolf"_s};
    GameHomeSnapshot merged = snapshot;
    merged.nearbyRooms.clear();
    // Kept by game, because room ids are compared only within one game. If a Color Clash room "r1"
    // is live, the snapshot's Color Clash "r1" is dropped while its Werewolf "r1" stays.
    QHash<QString, QSet<QString>> liveRoomIds;
    for (LanGame game : hubGameOrder) {
        for (const NearbyGameRoomSummary &room : nearbyRoomSummaries(game, colorClashTitle)) {
            liveRoomIds[room.gameId].insert(room.roomId);
            merged.nearbyRooms.append(room);
        }
    }
    // Live rooms come first, then those known only to the snapshot.
    for (const NearbyGameRoomSummary &room : snapshot.nearbyRooms) {
        if (!liveRoomIds.value(room.gameId).contains(room.roomId))
            merged.nearbyRooms.append(room);
    }
    merged.recentSessions = localSessions;
    for (const RecentGameSessionSummary &session : snapshot.recentSessions) {
        if (!localSessionIds.contains(session.sessionId))
            merged.recentSessions.append(session);
    }
    return merged;
}

std::optional<GuandanOfflineRoom> GameHubRooms::guandanRoom(const QString &roomId) const
{
    if (const GuandanOfflineRoom *room = _guandan.find(roomId))
        return *room;
    return std::nullopt;
}

std::optional<GuandanOfflineRoom>
GameHubRooms::guandanRoomHostedBy(const QString &hostDeviceId) const
{
    std::optional<GuandanOfflineRoom> found;
    for (const auto &[roomId, room] : _guandan.rooms()) {
        if (_guandan.hostOf(roomId) != hostDeviceId)
            continue;
        // With two rooms from the same host there is no telling which one is meant, so the answer
        // is none rather than a guess.
        if (found)
            return std::nullopt;
        found = room;
    }
    return found;
}

std::optional<ColorClashLanRoomAnnouncement>
GameHubRooms::colorClashRoomFor(const QString &roomId,
                                const std::optional<QString> &hostDeviceId) const
{
    return findHubRoom(_colorClash.rooms(), roomId, hostDeviceId);
}

std::optional<WerewolfLanRoomAnnouncement>
GameHubRooms::werewolfRoomFor(const QString &roomId,
                              const std::optional<QString> &hostDeviceId) const
{
    return findHubRoom(_werewolf.rooms(), roomId, hostDeviceId);
}

std::optional<DrawingTelephoneLanRoomAnnouncement>
GameHubRooms::drawingTelephoneRoomFor(const QString &roomId) const
{
    return findHubRoom(_drawingTelephone.rooms(), roomId, std::nullopt);
}

std::optional<TexasHoldemLanRoomAnnouncement>
GameHubRooms::texasHoldemRoomFor(const QString &roomId,
                                 const std::optional<QString> &hostDeviceId) const
{
    return findHubRoom(_texasHoldem.rooms(), roomId, hostDeviceId);
}

std::optional<ListedGameRoom>
GameHubRooms::listedRoom(LanGame game, const QString &roomId,
                         const std::optional<QString> &hostDeviceId) const
{
    // Fills in what these announcement types share. The join secret and the variant are added in
    // the cases below, for the games that have them.
    const auto listed = [](const auto &announcement) -> std::optional<ListedGameRoom> {
        if (!announcement)
            return std::nullopt;
        return ListedGameRoom{
            announcement->room.id, announcement->hostDeviceId, {}, announcement->roomToken, {}};
    };
    switch (game) {
    case LanGame::guandan: {
        auto room = guandanRoom(roomId);
        // A host may have opened a new room since the caller learned the id. Its single current
        // room is then returned, so the id in the result can differ from the one asked for, and
        // callers should go on with the returned one.
        if (!room && hostDeviceId)
            room = guandanRoomHostedBy(*hostDeviceId);
        if (!room)
            return std::nullopt;
        return ListedGameRoom{room->id, _guandan.hostOf(room->id).value_or(QString()), {}};
    }
    case LanGame::colorClash: {
        const auto room = colorClashRoomFor(roomId, hostDeviceId);
        auto result = listed(room);
        // `result` is filled exactly when `room` is, so this test also covers the access to
        // `room`.
        if (result)
            result->joinSecret = room->joinSecret;
        return result;
    }
    case LanGame::werewolf: {
        const auto room = werewolfRoomFor(roomId, hostDeviceId);
        auto result = listed(room);
        if (result) {
            result->joinSecret = room->joinSecret;
            result->variant = wireName(room->room.settings.variant);
        }
        return result;
    }
    case LanGame::drawingTelephone:
        // Searches the list directly because `drawingTelephoneRoomFor` takes no host and would
        // ignore the one given here.
        return listed(findHubRoom(_drawingTelephone.rooms(), roomId, hostDeviceId));
    case LanGame::texasHoldem:
        return listed(texasHoldemRoomFor(roomId, hostDeviceId));
    }
    return std::nullopt;
}

} // namespace vantrel
