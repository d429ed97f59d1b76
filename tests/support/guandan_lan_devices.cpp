/*
 * Runs several Guandan screens in one process and brings them from an empty relay to a dealt or
 * scored table. Each screen sends through its relay peer, and the peer's onFrame hands incoming
 * frames back to the screen's LAN session. Nothing moves by itself: a step on a screen takes
 * effect elsewhere once settle() has delivered the frames, and timers fire only when the shared
 * clock is advanced. The table steps therefore alternate between acting, settling and checking,
 * and stop with a reason at the first check that fails.
 */
#include "support/guandan_lan_devices.h"

#include "application/guandan/guandan_lan_session.h"
#include "support/lan_table_time.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace vantrel::test {

GuandanLanDevices::GuandanLanDevices() = default;

GuandanLanDevices::~GuandanLanDevices()
{
    // The screens go first, while the relay and the clock they were given still exist.
    _devices.clear();
}

GuandanLanDevices::Device &GuandanLanDevices::addDevice(const QString &name)
{
    auto device = std::make_unique<Device>();
    device->identity = DeviceIdentity::create(name);
    device->identity.name = name;
    device->peer = &_bus.addPeer(device->identity.id, name);
    device->peer->setPublicKey(device->identity.publicKey);
    device->peer->setInstanceId(u"instance-"_s + name);
    openScreen(*device, u"instance-"_s + name);
    // Devices are held by pointer, so the references handed out, and the one openScreen()
    // captures, stay valid when the vector grows.
    _devices.push_back(std::move(device));
    return *_devices.back();
}

void GuandanLanDevices::restartScreen(Device &device, const QString &instanceId)
{
    device.screen.reset();
    // Undoes crashScreen(), so a killed device can be started again through the same call.
    _bus.setDown(device.identity.id, false);
    device.peer->setInstanceId(instanceId);
    openScreen(device, instanceId);
}

void GuandanLanDevices::crashScreen(Device &device)
{
    _bus.setDown(device.identity.id, true);
    // The handler holds a plain pointer to the screen, so it is removed before the screen is
    // destroyed.
    device.peer->onFrame = nullptr;
    device.screen.reset();
}

GuandanLanDevices::Device &GuandanLanDevices::addCopy(const Device &of, const QString &instanceId)
{
    auto copy = std::make_unique<Device>();
    copy->identity = of.identity;
    copy->peer = &_bus.addCopy(of.identity.id);
    copy->peer->setInstanceId(instanceId);
    openScreen(*copy, instanceId);
    _devices.push_back(std::move(copy));
    return *_devices.back();
}

void GuandanLanDevices::closeScreen(Device &device)
{
    device.peer->onFrame = nullptr;
    device.screen.reset();
}

void GuandanLanDevices::openScreen(Device &device, const QString &instanceId)
{
    GuandanSessionScreenInputs inputs;
    inputs.identity = device.identity;
    inputs.link = device.peer;
    inputs.instanceId = instanceId;
    // The tables' own language, whatever the test machine's locale.
    inputs.language = TransferLanguage::chinese;
    GuandanSessionScreenServices services;
    services.clock = _clock;
    services.dealSeeds = GuandanSessionController::derivedDealSeeds();
    services.robotTurnDelay = [] { return 1000ms; };
    // Asked once per opened screen: groupCalls must be set before addDevice() or restartScreen()
    // to have an effect.
    if (groupCalls)
        services.groupCall = groupCalls(device);
    // A new identity keeps the name; the relay knows the device by its new id.
    services.regenerateIdentity = [this, &device]() -> QCoro::Task<DeviceIdentity> {
        DeviceIdentity fresh = DeviceIdentity::create(device.identity.name);
        fresh.name = device.identity.name;
        // The relay peer and the device's record both take the new id before the screen gets the
        // identity back.
        _bus.renamePeer(*device.peer, fresh.id);
        device.peer->setPublicKey(fresh.publicKey);
        device.identity = fresh;
        co_return fresh;
    };
    device.screen = std::make_unique<GuandanSessionGameScreen>(std::move(inputs), services);
    device.screen->resize(1280, 800);
    device.screen->show();
    GuandanSessionGameScreen *screen = device.screen.get();
    device.peer->onFrame = [screen](const LanGameFrame &frame) {
        screen->lan()->handleFrame(frame);
    };
}

void GuandanLanDevices::settle()
{
    settleAtTable(_bus);
}

bool GuandanLanDevices::runUntil(const std::function<bool()> &done, int steps)
{
    // The default 600 half-second steps give 300 seconds of fake time, against a robot's delay of
    // 1 second a turn.
    return runAtTableUntil(*_clock, _bus, done, steps);
}

bool GuandanLanDevices::openTable(int joiners, QString *problem, TableSetup setup)
{
    Device &host = addDevice(u"Host"_s);
    static const QStringList names = {u"Ann"_s, u"Bo"_s, u"Cy"_s, u"Di"_s};
    std::vector<Device *> others;
    for (int i = 0; i < joiners; ++i)
        others.push_back(&addDevice(names.at(i)));
    // The index counts in _devices: in a fresh set 0 is the host and 1 the first joiner.
    if (setup.playedRobotsFirst && !playRobotTable(*_devices.at(*setup.playedRobotsFirst))) {
        if (problem)
            *problem = u"the table against robots was never scored"_s;
        return false;
    }
    return gatherTable(host, others, problem, setup);
}

bool GuandanLanDevices::gatherTable(Device &host, const std::vector<Device *> &joiners,
                                    QString *problem, TableSetup setup)
{
    const auto fail = [&](const QString &why) {
        if (problem)
            *problem = why;
        return false;
    };
    std::vector<Device *> all = {&host};
    all.insert(all.end(), joiners.begin(), joiners.end());
    host.screen->createLocalRoom(u"LAN table"_s, GuandanRoomAssistSettings{});
    if (setup.hostTakesNorth)
        host.screen->changeLocalSeat(GuandanSeat::north);
    settle();
    if (!host.state().roomId)
        return fail(u"the host has no room"_s);
    _roomId = *host.state().roomId;
    // The advert tells the others where the room is.
    _clock->advance(LanTableTiming{}.advertPeriod);
    settle();
    for (Device *joiner : joiners) {
        // A joiner can only join a room it has heard of, so a lost advert is reported here and not
        // as a refused admission.
        if (!joiner->screen->lan()->nearbyRooms().contains(_roomId))
            return fail(joiner->identity.name + u" does not list the room"_s);
        joiner->screen->joinLocalSeat(_roomId);
        settle();
        if (joiner->screen->surface() != GuandanGameSurface::phonePlayer)
            return fail(joiner->identity.name + u" was not admitted"_s);
    }
    // Seats, then teams, then everyone ready: a new line-up asks for new
    // deal-seed commitments.
    for (Device *joiner : joiners) {
        // Reads the host's seats anew for each joiner; the settle() after each change lets the
        // next joiner see that seat as taken.
        for (const auto seat : guandanSeats) {
            bool taken = false;
            for (const auto &player : host.state().players())
                taken = taken || player.seat == seat;
            if (!taken) {
                joiner->screen->changeLocalSeat(seat);
                break;
            }
        }
        settle();
    }
    // The chooser takes the player across the table.
    Device &chooser = *all.at(setup.teamChooser);
    const auto own = chooser.state().participantById(chooser.playerId());
    for (const auto &player : chooser.state().players()) {
        // Partners sit two seats apart, counted round the table: seat 1 faces 3, and seat 3 faces
        // (3 + 2) % 4 = 1.
        if (own && own->seat && player.seat && int(*player.seat) == (int(*own->seat) + 2) % 4)
            chooser.screen->assignTeammate(player.id);
    }
    settle();
    for (Device *device : all) {
        device->screen->markLocalReadyIfJoined();
        settle();
    }
    // With fewer than four devices no deal is awaited, so true then means only seated and marked
    // ready.
    if (all.size() < 4)
        return true;
    const bool dealt = runUntil([&] {
        // Every device must have reached the playing phase itself, not just the host.
        return std::all_of(all.begin(), all.end(), [](const Device *device) {
            return device->state().phase == GuandanGamePhase::playing;
        });
    });
    return dealt ? true : fail(u"no deal; the host is "_s + toWire(host.state().phase));
}

bool GuandanLanDevices::playRobotTable(Device &device)
{
    GuandanRoomAssistSettings robots;
    robots.robotCount = 3;
    device.screen->createLocalRoom(u"Robots"_s, robots);
    device.screen->markLocalReadyIfJoined();
    // Delegation is a toggle: this call switches auto-play on and the one after the round switches
    // it off again, even when no round was scored.
    device.screen->toggleLocalDelegation();
    const bool scored = runUntil([&] { return !device.state().roundSummaries.isEmpty(); });
    device.screen->toggleLocalDelegation();
    device.screen->endGameFromSettlement();
    settle();
    return scored;
}

bool GuandanLanDevices::playUntilScored(const std::vector<Device *> &players)
{
    // Auto-play stays on afterwards, so a second call for the same players would switch it off. A
    // device that already has a scored round counts as done at once.
    for (Device *device : players)
        device->screen->toggleLocalDelegation();
    return runUntil([&] {
        return std::all_of(players.begin(), players.end(), [](const Device *device) {
            return !device->state().roundSummaries.isEmpty();
        });
    });
}

} // namespace vantrel::test
