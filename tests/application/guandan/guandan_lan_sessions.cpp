/*
 * Runs several simulated devices at one Guandan table inside a single test, joined by an in-memory
 * bus and a shared clock. Each device owns a controller with the game state, a session that
 * exchanges frames through its bus peer, and a robot that can play for it. Controller changes
 * prompt the robot, and session hooks feed admissions and closed tables back into the device. Bus
 * traffic moves when a helper settles the table or runs it towards a condition, so most actions
 * here end by settling. A device must be added before it can host or join, and the room last
 * created is remembered for later joins.
 */
#include "guandan_lan_sessions.h"

#include "application/guandan/guandan_lan_frames.h"
#include "support/lan_table_time.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel::test {

namespace {

// The player id a new table's host sits under, at south.
const QString hostPlayerId = u"player-3"_s;

} // namespace

GuandanLanSessions::GuandanLanSessions() = default;

GuandanLanSessions::~GuandanLanSessions()
{
    // The robot and session hold plain pointers to the controller, so the controller goes last.
    for (const auto &device : _devices) {
        device->robot.reset();
        device->session.reset();
        device->controller.reset();
    }
}

// The device lives on the heap because the session hooks capture it by reference. Moving its owner
// into the list, or growing the list later, leaves that address unchanged.
GuandanLanSessions::Device &GuandanLanSessions::addDevice(const QString &name)
{
    auto device = std::make_unique<Device>();
    device->identity = DeviceIdentity::create(name);
    device->identity.name = name;
    device->peer = &_bus.addPeer(device->identity.id, name);
    device->peer->setPublicKey(device->identity.publicKey);
    device->peer->setInstanceId(u"instance-"_s + name);
    openSession(*device, u"instance-"_s + name);
    _devices.push_back(std::move(device));
    return *_devices.back();
}

// The device stays in the list with its identity and peer, but with empty robot, session and
// controller. Code that walks the devices must therefore check the session first, as deviceOnTurn
// does.
void GuandanLanSessions::crash(Device &device)
{
    _bus.setDown(device.identity.id, true);
    // The handler holds a plain session pointer, so it is cleared before the session is destroyed.
    device.peer->onFrame = nullptr;
    device.robot.reset();
    device.session.reset();
    device.controller.reset();
}

// The identity, peer and recorded notices survive, while the table state starts afresh. After a
// crash the three resets do nothing, and only the instance id tells the new run from the old one.
void GuandanLanSessions::restart(Device &device, const QString &instanceId)
{
    device.robot.reset();
    device.session.reset();
    device.controller.reset();
    _bus.setDown(device.identity.id, false);
    device.peer->setInstanceId(instanceId);
    openSession(device, instanceId);
}

void GuandanLanSessions::openSession(Device &device, const QString &instanceId)
{
    device.controller =
        std::make_unique<GuandanSessionController>(hostPlayerId, GuandanParticipantRole::player);
    device.robot = std::make_unique<GuandanTableRobot>(_clock, [] { return 1000ms; });
    GuandanLanSession::Environment environment;
    environment.link = device.peer;
    // Read through the device on each call, so a later change to its identity is seen.
    environment.identity = [&device] { return std::optional(device.identity); };
    environment.instanceId = instanceId;
    environment.clock = _clock;
    environment.timing = _timing;
    environment.robotDelay = [] { return 1000ms; };
    GuandanLanSession::Hooks hooks;
    hooks.joinAccepted = [this, &device](const GuandanParticipant &participant,
                                         const QString &roomId) {
        takeJoined(device, participant, roomId);
    };
    hooks.notice = [&device](const GuandanTableNotice &notice) { device.notices.append(notice); };
    hooks.leaveVoiceRoom = [&device](const QString &roomId) { device.leftCalls.append(roomId); };
    hooks.tableClosed = [this, &device](const QString &roomId) {
        device.closedTables.append(roomId);
        backToLobby(device);
    };
    device.session = std::make_unique<GuandanLanSession>(std::move(environment), std::move(hooks));
    // The session needs its controller before it starts. Frames are connected last, once there is
    // a started session to handle them.
    attach(device);
    device.session->start();
    GuandanLanSession *session = device.session.get();
    device.peer->onFrame = [session](const LanGameFrame &frame) { session->handleFrame(frame); };
}

// Must run for every new controller, since the session, the robot and the change signal are all
// tied to one particular controller object.
void GuandanLanSessions::attach(Device &device)
{
    device.controller->setDealSeedSource(GuandanSessionController::derivedDealSeeds());
    device.controller->setClock([clock = _clock] { return clock->now(); });
    device.session->setController(device.controller.get());
    // As the screen does: the robot looks at the table after each change.
    device.robot->setController(device.controller.get());
    GuandanTableRobot *robot = device.robot.get();
    // Queued, so the robot acts from the event loop and not in the middle of the change that woke
    // it. With the controller as context, the connection ends when that controller is destroyed.
    QObject::connect(
        device.controller.get(), &GuandanSessionController::changed, device.controller.get(),
        [robot] { robot->play(); }, Qt::QueuedConnection);
}

void GuandanLanSessions::delegate(Device &device, bool delegated)
{
    QSet<QString> standIns;
    if (delegated && !device.playerId().isEmpty())
        standIns.insert(device.playerId());
    device.robot->setStandIns(standIns);
    device.robot->play();
}

// Succeeds once each listed device has a round summary in its own state, not just the host.
// Devices left out of the list are not handed to their robots here.
bool GuandanLanSessions::playUntilScored(const std::vector<Device *> &players)
{
    for (Device *device : players)
        delegate(*device);
    return runUntil([&] {
        return std::all_of(players.begin(), players.end(), [](const Device *device) {
            return !device->state().roundSummaries.isEmpty();
        });
    });
}

// The assignment destroys the old controller while the session and robot still point to it, so
// attach has to follow at once.
void GuandanLanSessions::replaceController(Device &device, const std::optional<QString> &playerId,
                                           GuandanParticipantRole role,
                                           const std::optional<QString> &viewerId)
{
    device.controller->dispose();
    device.controller = std::make_unique<GuandanSessionController>(playerId, role, viewerId);
    attach(device);
}

void GuandanLanSessions::takeJoined(Device &device, const GuandanParticipant &participant,
                                    const QString &roomId)
{
    if (!participant.isPlayer()) {
        // A spectator has no player id; the admitted id is passed as the viewer instead.
        replaceController(device, std::nullopt, GuandanParticipantRole::spectator, participant.id);
        return;
    }
    const auto &state = device.state();
    // Only the same place at the same table is kept.
    const bool keep = state.roomId == roomId && state.localPlayerId == participant.id &&
                      state.participantById(participant.id).has_value();
    if (state.role != GuandanParticipantRole::player)
        replaceController(device, participant.id, GuandanParticipantRole::player);
    device.controller->setLocalPlayerId(participant.id);
    if (!keep) {
        device.controller->reset();
        device.session->dropPendingEvents();
        device.robot->forgetActions();
    }
}

void GuandanLanSessions::backToLobby(Device &device)
{
    // A player's controller can be reset in place, but a spectator's is replaced because the role
    // is fixed when the controller is built.
    if (device.state().role == GuandanParticipantRole::player)
        device.controller->reset();
    else
        replaceController(device, hostPlayerId, GuandanParticipantRole::player);
}

void GuandanLanSessions::settle()
{
    settleAtTable(_bus);
}

bool GuandanLanSessions::runUntil(const std::function<bool()> &done, int steps)
{
    return runAtTableUntil(*_clock, _bus, done, steps);
}

// The controller creates the room before the session is told of it. Nothing is settled here, so a
// caller can act before the news reaches the others.
void GuandanLanSessions::createRoom(Device &device, const GuandanRoomAssistSettings &settings,
                                    const QString &password)
{
    device.controller->setLocalPlayerId(hostPlayerId);
    GuandanParticipant participant;
    participant.id = hostPlayerId;
    participant.displayName = device.identity.name;
    device.controller->createLocalRoom(settings, participant, std::nullopt, u"LAN table"_s);
    device.session->roomCreated(password);
    _roomId = device.state().roomId.value_or(QString());
}

void GuandanLanSessions::host(Device &device, const GuandanRoomAssistSettings &settings,
                              const QString &password)
{
    createRoom(device, settings, password);
    settle();
    // The advert tells the others where the room is.
    _clock->advance(_timing.advertPeriod);
    settle();
}

void GuandanLanSessions::join(Device &device, const QString &roomId,
                              const std::optional<QString> &password)
{
    GuandanParticipant participant;
    // Only a proposal, drawn from the joiner's own state. The id actually granted arrives with the
    // joinAccepted hook, and takeJoined adopts it.
    participant.id = guandan_lan::availablePlayerId(device.state()).value_or(hostPlayerId);
    participant.displayName = device.identity.name;
    device.controller->setLocalPlayerId(participant.id);
    device.session->requestJoin(roomId, participant, password);
    settle();
}

// Does nothing for a device that has no place at the table. The session hears of it first, while
// the controller still has the player.
void GuandanLanSessions::leave(Device &device)
{
    const auto &state = device.state();
    if (!state.localPlayerId || !state.participantById(*state.localPlayerId))
        return;
    device.session->localPlayerLeaving();
    device.controller->leaveLocalParticipant(*state.localPlayerId);
    settle();
}

// Takes at most three joiners, as there are only three names. The chooser is an index into the
// devices with 0 as the host, and is used only at a full table of four. On failure the reason goes
// to problem, if given.
bool GuandanLanSessions::openTable(int joiners, QString *problem, size_t teamChooser)
{
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    Device &first = addDevice(u"Host"_s);
    static const QStringList names = {u"Ann"_s, u"Bo"_s, u"Cy"_s};
    std::vector<Device *> all = {&first};
    for (int i = 0; i < joiners; ++i)
        all.push_back(&addDevice(names.at(i)));
    host(first);
    for (size_t i = 1; i < all.size(); ++i) {
        Device &joiner = *all[i];
        if (!joiner.session->nearbyRooms().contains(_roomId))
            return fail(joiner.identity.name + u" does not list the room"_s);
        join(joiner, _roomId);
        if (!joiner.session->hasLocalSeatInRoom(_roomId))
            return fail(joiner.identity.name + u" was not admitted"_s);
    }
    // Each joiner takes the first seat the host shows as free. Settling after each move lets the
    // host learn of it before the next joiner looks; otherwise two could pick the same seat.
    for (size_t i = 1; i < all.size(); ++i) {
        for (const auto seat : guandanSeats) {
            bool taken = false;
            for (const auto &player : first.state().players())
                taken = taken || player.seat == seat;
            if (!taken) {
                all[i]->controller->changeLocalSeat(seat);
                break;
            }
        }
        settle();
    }
    // A table short of four is left seated, without teams or a deal.
    if (all.size() < 4)
        return true;
    // The chooser takes the player across the table.
    Device &chooser = *all.at(teamChooser);
    const auto own = chooser.state().participantById(chooser.playerId());
    for (const auto &player : chooser.state().players()) {
        // Seats count from 0 to 3 around the table, so a chooser at 3 gets (3 + 2) % 4 = 1.
        if (own && own->seat && player.seat && int(*player.seat) == (int(*own->seat) + 2) % 4)
            chooser.controller->assignLocalTeammate(player.id);
    }
    settle();
    for (Device *device : all) {
        device->controller->markLocalReady();
        settle();
    }
    const bool dealt = runUntil([&] {
        return std::all_of(all.begin(), all.end(), [](const Device *device) {
            return device->state().phase == GuandanGamePhase::playing;
        });
    });
    return dealt ? true : fail(u"no deal; the host is "_s + toWire(first.state().phase));
}

// The first device's state names the player, and that player's own device must agree. The result
// is null if it has crashed, lags behind or nobody is on turn. At least one device must exist.
GuandanLanSessions::Device *GuandanLanSessions::deviceOnTurn()
{
    const auto turn = _devices.front()->state().currentTurnPlayerId;
    for (const auto &device : _devices) {
        if (device->session && turn && device->playerId() == *turn &&
            device->state().currentTurnPlayerId == turn)
            return device.get();
    }
    return nullptr;
}

// Plays the controller's own recommendation without the robot, and passes when there is none or it
// is empty.
void GuandanLanSessions::playTurn(Device &device)
{
    const QString player = device.playerId();
    const auto cards = device.controller->recommendedPlayCardsForPlayer(player);
    if (cards && !cards->isEmpty())
        device.controller->playLocalCards(*cards);
    else
        device.controller->passLocalTurn();
    settle();
}

} // namespace vantrel::test
