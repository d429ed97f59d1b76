// Hold'em tables over the in-memory frame relay: each device has the room
// host of its own table and the table client for the tables of others,
// frames routed to both as the controller routes them, every timer on one
// fake clock.
#include "application/holdem/texas_holdem_lan_room_host.h"
#include "application/holdem/texas_holdem_lan_table_client.h"
#include "application/holdem/texas_holdem_robot_turns.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "platform/json.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Notice = TexasHoldemNotice;

namespace {

QString typeOf(const Json &frame)
{
    return frame.contains("type") ? frame["type"].get<QString>() : QString();
}

Json lastFrameTo(const test::LanGameBus &bus, const QString &to, const QString &type)
{
    const QList<Json> frames = bus.framesTo(to, type);
    return frames.isEmpty() ? Json() : frames.last();
}

// One device: the host of its own table (opened unless told otherwise) and
// the client of other tables.
struct Device
{
    Device(test::LanGameBus &bus, const QString &id, std::shared_ptr<test::FakeClock> clock,
           LanTableTiming timing, bool openTable = true)
        : peer(bus.addPeer(id, id.toUpper())), clock(std::move(clock)), timing(timing)
    {
        start(openTable);
    }

    ~Device() { peer.onFrame = nullptr; }

    // The program starts (again): a new running copy of the same identity.
    void start(bool openTable = true)
    {
        peer.onFrame = nullptr;
        client.reset();
        host.reset();
        TexasHoldemLanRoomHost::Options options;
        options.hostDeviceId = peer.deviceId();
        options.hostName = peer.name();
        options.hostPublicKey = peer.publicKey();
        options.clock = clock;
        options.timing = timing;
        host = std::make_unique<TexasHoldemLanRoomHost>(peer, options);
        LanTableClient::Options clientOptions;
        clientOptions.clock = clock;
        clientOptions.timing = timing;
        client = std::make_unique<TexasHoldemLanTableClient>(peer, peer.deviceId(), nullptr,
                                                             clientOptions);
        peer.onFrame = [this](const LanGameFrame &frame) {
            if (!receiving)
                return;
            host->handleFrame(frame);
            client->handleFrame(frame);
        };
        if (openTable)
            host->open();
    }

    TexasHoldemLanRoomAnnouncement roomOf(const Device &other) const
    {
        for (const auto &room : client->rooms()) {
            if (room.hostDeviceId == other.peer.deviceId())
                return room;
        }
        ADD_FAILURE() << "no room of " << other.peer.deviceId().toStdString();
        return {};
    }

    // Takes the room as its host announces it now and joins it.
    void join(test::LanGameBus &bus, const Device &other,
              const std::optional<QString> &password = std::nullopt)
    {
        test::await(client->refreshRooms());
        client->join(roomOf(other), password);
        bus.settle();
    }

    std::optional<Notice> notice() const
    {
        return client->status() ? std::optional(client->status()->notice) : std::nullopt;
    }

    test::LanGameBus::Peer &peer;
    std::shared_ptr<test::FakeClock> clock;
    LanTableTiming timing;
    std::unique_ptr<TexasHoldemLanRoomHost> host;
    std::unique_ptr<TexasHoldemLanTableClient> client;
    bool receiving = true;
};

// Devices on one bus and one clock.
struct Lan
{
    Device &add(const QString &id, bool openTable = true)
    {
        devices[id] = std::make_unique<Device>(bus, id, clock, timing, openTable);
        bus.settle();
        return *devices[id];
    }

    // A guest joins the host's table, which then deals its first hand.
    Device &dealtWith(Device &host, const QString &guest)
    {
        Device &seated = add(guest, false);
        seated.join(bus, host);
        EXPECT_FALSE(host.host->startTable());
        bus.settle();
        return seated;
    }

    // Moves the time a step at a time, letting the frames of each step land.
    void pass(std::chrono::milliseconds span, std::chrono::milliseconds step = 500ms)
    {
        for (auto left = span; left > 0ms; left -= step) {
            clock->advance(std::min(step, left));
            bus.settle();
        }
    }

    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    LanTableTiming timing;
    test::LanGameBus bus;
    std::map<QString, std::unique_ptr<Device>> devices;
};

QString playerToAct(const TexasHoldemSessionController &session)
{
    const auto &hand = *session.currentHand();
    return hand.currentTurnIndex ? hand.seats[std::size_t(*hand.currentTurnIndex)].player.id
                                 : QString();
}

// Everyone checks or calls until `player` is to act (or nobody is): the host
// at its own table, the seats through their clients.
void playUntil(Lan &lan, Device &host, const QString &player,
               const std::vector<Device *> &seats = {})
{
    auto &session = host.host->session();
    for (int i = 0; i < 30 && playerToAct(session) != player; ++i) {
        const QString acting = playerToAct(session);
        if (acting.isEmpty())
            return;
        const auto &hand = *session.currentHand();
        const auto &seat = hand.seats[std::size_t(*hand.currentTurnIndex)];
        const TexasHoldemActionType type = hand.currentBet > seat.currentBet
                                               ? TexasHoldemActionType::call
                                               : TexasHoldemActionType::check;
        if (acting == TexasHoldemLanRoomHost::hostPlayerId) {
            session.applyIntent({acting, type, std::nullopt});
            playHoldemRobotTurns(
                session, [&](const QString &id) { return host.host->canAutoActForPlayer(id); });
            host.host->ownTableChanged();
        } else {
            const auto actor = std::find_if(seats.begin(), seats.end(), [&](Device *device) {
                return device->client->binding().ownPlayerId() == acting;
            });
            ASSERT_NE(actor, seats.end()) << acting.toStdString();
            (*actor)->client->act({type, std::nullopt});
        }
        lan.bus.settle();
    }
}

} // namespace

TEST(TexasHoldemLanSession, LobbySettingsFollowTheirRulesAndKeepTheRoomToken)
{
    Lan lan;
    lan.add(u"guest"_s, false);
    Device &host = lan.add(u"host"_s);
    auto &table = *host.host;
    const QString token = table.binding().roomToken();

    // The room is announced at once: ten seats, the host seated, no hand yet.
    const Json room = lastFrameTo(lan.bus, u"guest"_s, u"room"_s);
    ASSERT_TRUE(room.is_object());
    EXPECT_EQ(room["room"]["capacity"], 10);
    EXPECT_EQ(room["room"]["playerCount"], 1);
    EXPECT_EQ(room["room"]["title"], "附近德州扑克");
    EXPECT_FALSE(room["room"].contains("started"));

    struct BlindCase
    {
        qint64 small, bigBefore, bigAfter;
    };
    for (const BlindCase &c :
         {BlindCase{15, 20, 30}, BlindCase{5, 20, 20}, BlindCase{100, 30, 200}}) {
        table.setBigBlind(c.bigBefore);
        table.setSmallBlind(c.small);
        EXPECT_EQ(table.settings().bigBlind, c.bigAfter) << c.small;
        EXPECT_EQ(table.session().bigBlind(), c.bigAfter);
    }
    table.setSmallBlind(10);
    table.setBigBlind(20);

    table.setRequirePassword(true);
    table.setRoomPassword(u"  sesame "_s);
    lan.bus.settle();
    EXPECT_EQ(lastFrameTo(lan.bus, u"guest"_s, u"room"_s)["room"]["requiresPassword"], true);
    table.setRequirePassword(false);
    EXPECT_TRUE(table.settings().roomPassword.isEmpty());

    table.setTableName(u"   "_s);
    EXPECT_EQ(table.effectiveTableName(), u"附近德州扑克"_s);
    table.setTableName(u" Friday "_s);
    lan.bus.settle();
    EXPECT_EQ(lastFrameTo(lan.bus, u"guest"_s, u"room"_s)["room"]["title"], "Friday");

    // Capacity stays within 2..10 and never below the seats that are held.
    for (const auto &[count, capacity] : {std::pair{1, 2}, {4, 4}, {12, 10}, {10, 10}}) {
        table.setSeatCount(count);
        EXPECT_EQ(int(table.session().participants().size()), capacity) << count;
    }
    EXPECT_EQ(table.binding().roomToken(), token);

    EXPECT_FALSE(table.startTable());
    lan.bus.settle();
    EXPECT_EQ(table.binding().roomToken(), token);
    EXPECT_EQ(lastFrameTo(lan.bus, u"guest"_s, u"room"_s)["room"]["started"], true);
    table.setSeatCount(3);
    EXPECT_EQ(int(table.session().participants().size()), 10) << "no rebuild after the deal";
}

TEST(TexasHoldemLanSession, TheLobbyStartIsRefusedUntilItsConditionsHoldAndASmallerCountKeepsSeats)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    std::vector<Device *> guests;
    for (int i = 0; i < 4; ++i)
        guests.push_back(&lan.add(u"guest-%1"_s.arg(i), false));
    auto &table = *host.host;

    table.setFillEmptySeatsWithBots(false);
    EXPECT_EQ(table.startTable(), Notice::twoPlayersNeeded);
    table.setRequirePassword(true);
    EXPECT_EQ(table.startTable(), Notice::passwordNeeded);
    EXPECT_FALSE(table.session().currentHand());
    table.setRoomPassword(u"pw"_s);
    lan.bus.settle();

    for (Device *guest : guests)
        guest->join(lan.bus, host, u"pw"_s);
    // player-1 is the host, the guests hold player-2 .. player-5.
    EXPECT_EQ(table.joinedPlayerCount(), 5);
    for (int i = 0; i < 3; ++i)
        guests[std::size_t(i)]->client->leave();
    lan.bus.settle();
    ASSERT_EQ(table.binding().playerIdsByDeviceId().playerFor(u"guest-3"_s), u"player-5"_s);
    table.setSeatCount(3);
    EXPECT_EQ(int(table.session().participants().size()), 5);

    // Robots off: the table holds only the seated players, in roster order.
    EXPECT_FALSE(table.startTable());
    lan.bus.settle();
    ASSERT_EQ(table.session().participants().size(), 2u);
    EXPECT_EQ(table.session().participants()[1].playerId, u"player-5"_s);
    EXPECT_TRUE(guests[3]->client->binding().snapshot());

    // Every seat is held: another device is refused.
    Device &late = lan.add(u"late"_s, false);
    late.join(lan.bus, host, u"pw"_s);
    EXPECT_EQ(late.notice(), Notice::tableFull);
    EXPECT_FALSE(late.client->isSeated());
}

TEST(TexasHoldemLanSession, JoinAnswersEndTheJoinWithTheirNoticeAndAJoinIsSentAgainUntilItsWait)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.add(u"guest"_s, false);
    host.host->setRequirePassword(true);
    host.host->setRoomPassword(u" open sesame "_s);
    lan.bus.settle();

    guest.join(lan.bus, host, u"wrong"_s);
    EXPECT_EQ(guest.notice(), Notice::passwordIncorrect);
    EXPECT_FALSE(guest.client->isJoining());

    // A join-rejected for another token is not the answer; a host that hears
    // nothing is asked again every resend period until the join's wait ends.
    host.receiving = false;
    const auto joinsBefore = lan.bus.framesTo(u"host"_s, u"join-request"_s).size();
    guest.client->join(guest.roomOf(host), u"open sesame"_s);
    lan.bus.settle();
    Json forged = lastFrameTo(lan.bus, u"guest"_s, u"join-rejected"_s);
    forged["roomToken"] = "phone-demo-holdem-other";
    forged["reason"] = "table_full";
    LanGameFrame envelope;
    envelope.senderDeviceId = u"host"_s;
    envelope.senderPublicKey = host.peer.publicKey();
    envelope.frame = forged;
    lan.bus.deliver(u"guest"_s, envelope);
    lan.bus.settle();
    EXPECT_TRUE(guest.client->isJoining());
    lan.pass(14s);
    EXPECT_TRUE(guest.client->isJoining());
    EXPECT_GE(lan.bus.framesTo(u"host"_s, u"join-request"_s).size() - joinsBefore, 6u);
    lan.pass(2s);
    EXPECT_EQ(guest.notice(), Notice::joinTimedOut);
    EXPECT_FALSE(guest.client->isJoining());
    host.receiving = true;

    // An unlisted reason.
    guest.client->join(guest.roomOf(host), u"open sesame"_s);
    forged["roomToken"] = host.host->binding().roomToken();
    forged["reason"] = "banned";
    envelope.frame = forged;
    guest.receiving = false;
    lan.bus.settle();
    guest.receiving = true;
    lan.bus.deliver(u"guest"_s, envelope);
    lan.bus.settle();
    EXPECT_EQ(guest.notice(), Notice::joinRefused);

    // Blanks around the configured password do not matter, and an answer
    // lost on the way is made good by the join sent again.
    guest.receiving = false;
    guest.client->join(guest.roomOf(host), u"open sesame"_s);
    lan.bus.settle();
    guest.receiving = true;
    lan.pass(2s);
    ASSERT_TRUE(guest.client->isSeated());
    EXPECT_EQ(guest.notice(), Notice::seatedWaiting);
    EXPECT_EQ(host.host->joinedPlayerCount(), 2);
    EXPECT_EQ(lastFrameTo(lan.bus, u"guest"_s, u"join-accepted"_s)["playerId"], "player-2");
}

// Guesses at the table's password, each from a new device at a new address:
// past a few, every guess waits, longer each time, and the host is told
// once; a join sent again as it was is no second guess; a device that sat
// at the table, and one the host's user knows, come in at once.
TEST(TexasHoldemLanSession, PasswordGuessesFromEverywhereWaitButDevicesThatBelongDoNot)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.add(u"guest"_s, false);
    std::optional<TexasHoldemStatus> told;
    QObject::connect(host.host.get(), &TexasHoldemLanRoomHost::noticed,
                     [&](const TexasHoldemStatus &status) { told = status; });
    host.host->setRequirePassword(true);
    host.host->setRoomPassword(u"4711"_s);
    lan.bus.settle();
    guest.join(lan.bus, host, u"4711"_s);
    ASSERT_TRUE(guest.client->isSeated());
    const Json join = lan.bus.framesTo(u"host"_s, u"join-request"_s).last();

    int guessers = 0;
    const auto guessFrom = [&](const QString &device, const QString &password,
                               const QString &nonce) {
        LanGameFrame frame;
        frame.senderDeviceId = device;
        frame.senderPublicKey = lan.bus.peer(device)->publicKey();
        frame.remoteAddress = u"fe80::"_s + QString::number(++guessers, 16);
        frame.envelopeNonce = nonce;
        frame.frame = join;
        frame.frame["password"] = password;
        const auto answers = [&] {
            return lan.bus.framesTo(device, u"join-accepted"_s) +
                   lan.bus.framesTo(device, u"join-rejected"_s);
        };
        const auto before = answers().size();
        lan.bus.deliver(u"host"_s, frame);
        lan.bus.settle();
        const QList<Json> after = answers();
        if (after.size() == before)
            return u"none"_s;
        const Json &answer = after.last();
        return answer.contains("reason") ? answer["reason"].get<QString>() : u"admitted"_s;
    };
    const auto guess = [&](const QString &password, const QString &nonce = {}) {
        const QString device = u"g"_s + QString::number(guessers + 1);
        lan.bus.addPeer(device, device);
        return guessFrom(device, password,
                         nonce.isEmpty() ? u"n"_s + QString::number(guessers + 1) : nonce);
    };
    for (int i = 0; i < LanJoinPasswordGuard::freeTableFailures; ++i)
        EXPECT_EQ(guess(u"000"_s + QString::number(i)), u"password_incorrect"_s) << i;
    EXPECT_FALSE(told);
    struct Step
    {
        const char *what;
        int afterMs;
        const char *password;
        const char *outcome;
    };
    const Step steps[] = {
        {"the failure that starts the waits", 0, "0100", "password_incorrect"},
        {"within the first wait, the right password too", 900, "4711", "join_unavailable"},
        {"after it", 200, "0101", "password_incorrect"},
        {"within the doubled wait", 1900, "4711", "join_unavailable"},
    };
    for (const Step &step : steps) {
        lan.clock->advance(std::chrono::milliseconds(step.afterMs));
        EXPECT_EQ(guess(QString::fromLatin1(step.password)), QString::fromLatin1(step.outcome))
            << step.what;
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(told->notice, Notice::passwordGuessing);

    // The same envelope again is not looked at, even once the wait is over.
    lan.clock->advance(5s);
    EXPECT_EQ(guessFrom(u"g1"_s, u"4711"_s, u"n1"_s), u"none"_s);
    EXPECT_EQ(guess(u"0102"_s), u"password_incorrect"_s);

    // Meanwhile the device that sat at the table comes back at once, and so
    // does a device the host's user knows.
    guest.client->leave();
    lan.bus.settle();
    ASSERT_EQ(host.host->joinedPlayerCount(), 1);
    guest.join(lan.bus, host, u"4711"_s);
    EXPECT_TRUE(guest.client->isSeated());
    lan.bus.addPeer(u"friend"_s, u"Friend"_s);
    host.peer.knownDeviceIds.insert(u"friend"_s);
    EXPECT_EQ(guessFrom(u"friend"_s, u"4711"_s, u"f1"_s), u"admitted"_s);
    EXPECT_EQ(guess(u"4711"_s), u"join_unavailable"_s);
}

TEST(TexasHoldemLanSession, AnActionWithoutAnswerIsSentAgainThenTheTableIsPulledThenItFails)
{
    Lan lan;
    // Well inside the silence after which the host would count the seat away.
    lan.timing.replyWait = 3s;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.dealtWith(host, u"guest"_s);
    ASSERT_TRUE(guest.client->binding().snapshot());
    ASSERT_NO_FATAL_FAILURE(playUntil(lan, host, u"player-2"_s, {&guest}));
    ASSERT_EQ(guest.client->binding().snapshot()->currentTurnPlayerId, u"player-2"_s);

    // The host hears nothing: sent again after the reply wait, the table
    // pulled after the second.
    host.receiving = false;
    const auto sentBefore = lan.bus.framesTo(u"host"_s, u"action-intent"_s).size();
    guest.client->act({TexasHoldemActionType::call, std::nullopt});
    EXPECT_EQ(guest.notice(), Notice::actionSent);
    guest.client->act({TexasHoldemActionType::fold, std::nullopt});
    EXPECT_EQ(guest.notice(), Notice::waitForLastAction);
    lan.pass(3s);
    const QList<Json> sent = lan.bus.framesTo(u"host"_s, u"action-intent"_s);
    ASSERT_EQ(sent.size(), sentBefore + 2);
    EXPECT_EQ(sent[sent.size() - 1], sent[sent.size() - 2]);
    EXPECT_EQ(guest.notice(), Notice::actionResent);

    // The pulled table still has the guest to act: the action was never
    // taken, and the guest is told so.
    lan.pass(3s);
    ASSERT_TRUE(test::waitUntil([&] { return !guest.client->pendingActionId(); }, 5s));
    EXPECT_EQ(guest.notice(), Notice::actionNotConfirmed);
    EXPECT_FALSE(guest.client->binding().pendingActionId());

    // The host hears again: the next action goes through.
    host.receiving = true;
    guest.client->act({TexasHoldemActionType::call, std::nullopt});
    lan.bus.settle();
    EXPECT_EQ(lastFrameTo(lan.bus, u"guest"_s, u"action-accepted"_s)["actionId"],
              lan.bus.framesTo(u"host"_s, u"action-intent"_s).last()["actionId"]);
    EXPECT_FALSE(guest.client->pendingActionId());
}

TEST(TexasHoldemLanSession, TheHostAnswersARepeatedActionFromItsStoreUntilTheSeatIsGivenUp)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.add(u"guest"_s, false);
    guest.join(lan.bus, host);

    // In the lobby there is no hand: the intent is refused.
    guest.receiving = false;
    Json intent = LanGameProtocol::frameHeader(u"action-intent", u"phone-demo-holdem"_s,
                                               host.host->binding().roomToken());
    intent["actionId"] = "phone-demo-holdem-7";
    intent["action"] =
        TexasHoldemActionIntent{u"player-2"_s, TexasHoldemActionType::call, std::nullopt}.toJson();
    LanGameFrame envelope;
    envelope.senderDeviceId = u"guest"_s;
    envelope.senderPublicKey = guest.peer.publicKey();
    envelope.frame = intent;
    lan.bus.deliver(u"host"_s, envelope);
    lan.bus.settle();
    ASSERT_EQ(lan.bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 1);

    // The same id later gets the same answer and the table stays as it is.
    ASSERT_FALSE(host.host->startTable());
    lan.bus.settle();
    const auto auditBefore = host.host->session().auditLog().size();
    const auto handBefore = host.host->session().currentHand();
    lan.bus.deliver(u"host"_s, envelope);
    lan.bus.settle();
    EXPECT_EQ(lan.bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 2);
    EXPECT_EQ(host.host->session().auditLog().size(), auditBefore);
    EXPECT_EQ(host.host->session().currentHand(), handBefore);

    // A frame under another key is dropped without an answer.
    LanGameFrame forged = envelope;
    forged.senderPublicKey = u"another-key"_s;
    lan.bus.deliver(u"host"_s, forged);
    lan.bus.settle();
    EXPECT_EQ(lan.bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 2);

    // A leave frees the seat, folds its hand and forgets the stored answers;
    // the device holds no seat, so its frames get no answer at all.
    LanGameFrame leaving = envelope;
    leaving.frame = LanGameProtocol::frameHeader(u"leave-request", u"phone-demo-holdem"_s,
                                                 host.host->binding().roomToken());
    lan.bus.deliver(u"host"_s, leaving);
    lan.bus.settle();
    EXPECT_EQ(host.host->joinedPlayerCount(), 1);
    EXPECT_TRUE(host.host->canAutoActForPlayer(u"player-2"_s));
    const auto &hand = *host.host->session().currentHand();
    EXPECT_TRUE(hand.seats[std::size_t(hand.seatOf(u"player-2"_s))].hasFolded);
    lan.bus.deliver(u"host"_s, envelope);
    lan.bus.settle();
    EXPECT_EQ(lan.bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 2);
}

// A seated device killed on its turn: once silent past the seat bound it is
// away, the robot plays its turn without folding it, and the seats are shown
// it away. Started again, it joins under its key and has its seat, cards and
// chips back; a device that lets its turn stand has that turn played too.
TEST(TexasHoldemLanSession, AKilledSeatIsPlayedByTheRobotAndTheSameDeviceStartedAgainTakesItBack)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &a = lan.add(u"a"_s, false);
    Device &b = lan.add(u"b"_s, false);
    a.peer.setInstanceId(u"a-1"_s);
    a.join(lan.bus, host);
    b.join(lan.bus, host);
    ASSERT_FALSE(host.host->startTable());
    lan.bus.settle();
    ASSERT_NO_FATAL_FAILURE(playUntil(lan, host, u"player-2"_s, {&a, &b}));
    ASSERT_EQ(playerToAct(host.host->session()), u"player-2"_s);
    const auto cards = a.client->binding().snapshot()->seats[1].holeCards;
    ASSERT_EQ(cards.size(), 2u);

    // Killed on its turn: nobody waits on it past the seat bound.
    lan.bus.setDown(u"a"_s, true);
    lan.pass(7s);
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());
    EXPECT_EQ(playerToAct(host.host->session()), u"player-2"_s);
    lan.pass(4s);
    EXPECT_EQ(host.host->awayPlayerIds(), QStringList{u"player-2"_s});
    const auto &hand = *host.host->session().currentHand();
    const auto &seat = hand.seats[std::size_t(hand.seatOf(u"player-2"_s))];
    EXPECT_FALSE(seat.hasFolded);
    EXPECT_NE(playerToAct(host.host->session()), u"player-2"_s) << "the robot played its turn";
    EXPECT_EQ(b.client->awayPlayerIds(), QStringList{u"player-2"_s});

    // Started again: the same key from a new running copy takes the seat,
    // its cards and its chips back.
    a.peer.setInstanceId(u"a-2"_s);
    lan.bus.setDown(u"a"_s, false);
    a.start(false);
    // Its host's adverts list the table (a pull answers the seat's view).
    lan.pass(2s);
    a.join(lan.bus, host);
    ASSERT_TRUE(a.client->isSeated());
    EXPECT_EQ(a.client->binding().ownPlayerId(), u"player-2"_s);
    const auto &back = *a.client->binding().snapshot();
    EXPECT_EQ(back.seats[1].holeCards, cards);
    EXPECT_EQ(back.seats[1].stack, seat.stack);
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());
    lan.bus.settle();
    EXPECT_TRUE(b.client->awayPlayerIds().isEmpty());

    // A seat that answers but lets its turn stand is played too.
    ASSERT_NO_FATAL_FAILURE(playUntil(lan, host, u"player-2"_s, {&a, &b}));
    ASSERT_EQ(playerToAct(host.host->session()), u"player-2"_s);
    lan.pass(22s);
    EXPECT_EQ(playerToAct(host.host->session()), u"player-2"_s);
    lan.pass(6s);
    EXPECT_NE(playerToAct(host.host->session()), u"player-2"_s);
    // Still there, the seat stays its own.
    lan.pass(3s);
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());
}

// A device still there that lets its turn stand loses that turn alone: the
// robot plays it without folding, and when the betting comes back round to
// the seat through robots alone (the host has folded), the turn is the
// person's again, with its own time, not the robot's.
TEST(TexasHoldemLanSession, ATurnLeftStandingCostsThatTurnAlone)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &a = lan.dealtWith(host, u"a"_s);
    auto &session = host.host->session();
    // Preflop the host acts first and folds; the guest is next.
    ASSERT_EQ(playerToAct(session), TexasHoldemLanRoomHost::hostPlayerId);
    session.applyIntent({TexasHoldemLanRoomHost::hostPlayerId, TexasHoldemActionType::fold, {}});
    host.host->ownTableChanged();
    lan.bus.settle();
    ASSERT_EQ(playerToAct(session), u"player-2"_s);
    const auto seatOfGuest = [&] {
        const auto &hand = *session.currentHand();
        return hand.seats[std::size_t(hand.seatOf(u"player-2"_s))];
    };
    const qint64 owed = session.currentHand()->currentBet - seatOfGuest().currentBet;
    ASSERT_GT(owed, 0);

    lan.pass(22s);
    EXPECT_EQ(playerToAct(session), u"player-2"_s);
    EXPECT_EQ(session.currentHand()->street, TexasHoldemStreet::preflop);
    lan.pass(6s);
    // The robot called for it and the robots played the street out; on the
    // flop the betting is back at the guest.
    EXPECT_EQ(session.currentHand()->street, TexasHoldemStreet::flop);
    EXPECT_EQ(playerToAct(session), u"player-2"_s) << "its next turn is its own";
    EXPECT_FALSE(seatOfGuest().hasFolded);
    EXPECT_EQ(seatOfGuest().committedChips, session.currentHand()->bigBlind);
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());
    EXPECT_TRUE(a.client->awayPlayerIds().isEmpty());

    // The person has the whole time for this turn, and plays it: the robots
    // check the street out and the turn is the guest's again.
    lan.pass(20s);
    EXPECT_EQ(playerToAct(session), u"player-2"_s);
    EXPECT_EQ(session.currentHand()->street, TexasHoldemStreet::flop);
    a.client->act({TexasHoldemActionType::check, std::nullopt});
    lan.bus.settle();
    EXPECT_EQ(session.currentHand()->street, TexasHoldemStreet::turn);
    EXPECT_EQ(playerToAct(session), u"player-2"_s);
}

// A second copy of a seated device, started while the first still plays,
// joins: the host answers it at once that the seat is held elsewhere, and
// the first keeps playing its seat.
TEST(TexasHoldemLanSession, ASecondLiveCopyOfASeatedDeviceIsToldItsSeatIsHeldElsewhere)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &a = lan.add(u"a"_s, false);
    a.peer.setInstanceId(u"a-1"_s);
    a.join(lan.bus, host);
    ASSERT_TRUE(a.client->isSeated());
    const TexasHoldemLanRoomAnnouncement room = a.roomOf(host);

    test::LanGameBus::Peer &copyPeer = lan.bus.addCopy(u"a"_s);
    copyPeer.setInstanceId(u"a-2"_s);
    lan.bus.routeTo(u"a"_s, &copyPeer);
    LanTableClient::Options options;
    options.clock = lan.clock;
    options.timing = lan.timing;
    TexasHoldemLanTableClient copy(copyPeer, u"a"_s, nullptr, options);
    copyPeer.onFrame = [&copy](const LanGameFrame &frame) { copy.handleFrame(frame); };
    copy.join(room, std::nullopt);
    lan.pass(3s);
    ASSERT_TRUE(copy.status());
    EXPECT_EQ(copy.status()->notice, Notice::seatHeldElsewhere);
    EXPECT_FALSE(copy.isSeated());
    EXPECT_TRUE(a.client->isSeated());
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());
    copyPeer.onFrame = nullptr;
}

// A stranger takes the place of a killed seat's device in the host's device
// list (its own key under that id) and joins as it: the seat is held for
// the key it was taken with, so the stranger gets neither the seat nor a
// view of its cards, pushed or pulled.
TEST(TexasHoldemLanSession, AnAwaySeatGoesToNoOtherKeyAndItsCardsAreNeverSentToOne)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &victim = lan.dealtWith(host, u"victim"_s);
    lan.bus.setDown(u"victim"_s, true);
    lan.pass(11s);
    ASSERT_EQ(host.host->awayPlayerIds(), QStringList{u"player-2"_s});

    victim.peer.setPublicKey(u"thief-key"_s);
    victim.peer.setInstanceId(u"thief"_s);
    lan.bus.setDown(u"victim"_s, false);
    const qsizetype snapshotsBefore = lan.bus.framesTo(u"victim"_s, u"snapshot"_s).size();
    victim.start(false);
    test::await(victim.client->refreshRooms());
    victim.client->join(victim.roomOf(host), std::nullopt);
    lan.pass(16s);
    EXPECT_FALSE(victim.client->isSeated());
    EXPECT_EQ(victim.notice(), Notice::joinTimedOut);
    EXPECT_EQ(lan.bus.framesTo(u"victim"_s, u"join-accepted"_s).size(), 1);
    EXPECT_EQ(lan.bus.framesTo(u"victim"_s, u"snapshot"_s).size(), snapshotsBefore);
    EXPECT_EQ(typeOf(*host.host->answerPull(u"victim"_s, u"thief-key"_s)), u"room"_s);
    EXPECT_EQ(host.host->awayPlayerIds(), QStringList{u"player-2"_s});
}

TEST(TexasHoldemLanSession, AGuestLeavesATableWhoseHostVanishedAndTheRoomLeavesItsList)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.dealtWith(host, u"guest"_s);
    ASSERT_TRUE(guest.client->isSeated());

    // Presence keeps both sides content however long nothing happens.
    lan.pass(30s);
    EXPECT_TRUE(guest.client->isSeated());
    EXPECT_TRUE(host.host->awayPlayerIds().isEmpty());

    lan.bus.setDown(u"host"_s, true);
    lan.pass(18s);
    EXPECT_TRUE(guest.client->isSeated());
    lan.pass(3s);
    EXPECT_FALSE(guest.client->isSeated());
    EXPECT_EQ(guest.notice(), Notice::hostGone);
    EXPECT_TRUE(guest.client->rooms().isEmpty());
}

TEST(TexasHoldemLanSession, RestartedOrClosedTablesSendTheSeatHome)
{
    Lan lan;
    Device &guest = lan.add(u"guest"_s, false);
    Device &host = lan.add(u"host"_s);
    guest.join(lan.bus, host);
    ASSERT_TRUE(guest.client->isSeated());

    // The host announces a new token: the table is over for this seat.
    Json room = lastFrameTo(lan.bus, u"guest"_s, u"room"_s);
    room["roomToken"] = "phone-demo-holdem-fresh";
    LanGameFrame envelope;
    envelope.senderDeviceId = u"host"_s;
    envelope.senderPublicKey = host.peer.publicKey();
    envelope.frame = room;
    lan.bus.deliver(u"guest"_s, envelope);
    lan.bus.settle();
    EXPECT_FALSE(guest.client->isSeated());
    EXPECT_EQ(guest.notice(), Notice::tableReopened);

    guest.join(lan.bus, host);
    ASSERT_TRUE(guest.client->isSeated());
    // The host closes its table: the seat is told.
    test::await(host.host->close());
    lan.bus.settle();
    EXPECT_FALSE(guest.client->isSeated());
    EXPECT_EQ(guest.notice(), Notice::tableClosed);
    EXPECT_TRUE(guest.client->rooms().isEmpty());
}

TEST(TexasHoldemLanSession, ARefreshListsTheRoomsOfOtherHostsAndSaysWhenThereAreNone)
{
    Lan lan;
    Device &guest = lan.add(u"guest"_s, false);
    test::await(guest.client->refreshRooms());
    EXPECT_EQ(guest.notice(), Notice::noRooms);
    EXPECT_FALSE(guest.client->isRefreshing());

    Device &host = lan.add(u"host"_s);
    lan.bus.addPeer(u"gone"_s, u"GONE"_s);
    lan.bus.setReachable(u"gone"_s, false);
    host.host->setTableName(u"Late night"_s);
    test::await(guest.client->refreshRooms());
    ASSERT_EQ(guest.client->rooms().size(), 1);
    EXPECT_EQ(guest.client->rooms()[0].room.title, u"Late night"_s);
    EXPECT_FALSE(guest.client->status());

    // A room known only by its host is found through that host's frame.
    TexasHoldemLanRoomAnnouncement byHost;
    byHost.hostDeviceId = u"host"_s;
    byHost.room.id = u"phone-demo-holdem"_s;
    Device &other = lan.add(u"other"_s, false);
    const auto found = test::await(other.client->lookUp(byHost));
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->roomToken.isEmpty());

    TexasHoldemLanRoomAnnouncement missing = byHost;
    missing.hostDeviceId = u"nobody"_s;
    EXPECT_FALSE(test::await(guest.client->lookUp(missing)));
    EXPECT_EQ(guest.notice(), Notice::tableOffline);
}

// Two devices go all in hand after hand until one holds every chip: the
// table is over, so a device that is not at it hears it closed, no longer
// lists it and cannot join it; the seat at it keeps its table.
TEST(TexasHoldemLanSession, AnOverTableLeavesTheListsOfDevicesNotAtIt)
{
    Lan lan;
    Device &host = lan.add(u"host"_s);
    Device &guest = lan.add(u"guest"_s, false);
    Device &other = lan.add(u"other"_s, false);
    host.host->setFillEmptySeatsWithBots(false);
    host.host->setStartingStack(200);
    guest.join(lan.bus, host);
    ASSERT_FALSE(host.host->startTable());
    lan.bus.settle();
    test::await(other.client->refreshRooms());
    ASSERT_EQ(other.client->rooms().size(), 1);

    auto &session = host.host->session();
    for (int hand = 0; hand < 20 && !session.tableComplete(); ++hand) {
        while (session.currentHand()->currentTurnIndex) {
            const QString actor = playerToAct(session);
            if (actor == u"player-1"_s) {
                session.applyIntent({actor, TexasHoldemActionType::allIn, std::nullopt});
                host.host->ownTableChanged();
            } else {
                guest.client->act({TexasHoldemActionType::allIn, std::nullopt});
            }
            lan.bus.settle();
        }
        session.startHand();
        host.host->ownTableChanged();
        lan.bus.settle();
    }
    ASSERT_TRUE(session.tableComplete());
    // The next advert round tells the others.
    lan.pass(2s);
    EXPECT_TRUE(other.client->rooms().isEmpty());
    int closedByHost = 0;
    for (const auto &delivery : lan.bus.deliveries())
        closedByHost += delivery.from == u"host"_s && delivery.to == u"other"_s &&
                                typeOf(delivery.frame) == u"room-closed"_s
                            ? 1
                            : 0;
    EXPECT_EQ(closedByHost, 1);
    EXPECT_FALSE(host.host->answerPull(u"other"_s, other.peer.publicKey()));
    test::await(other.client->refreshRooms());
    EXPECT_TRUE(other.client->rooms().isEmpty());
    EXPECT_TRUE(guest.client->isSeated());

    // A join that still names the room is refused.
    LanGameFrame envelope;
    envelope.senderDeviceId = u"other"_s;
    envelope.senderPublicKey = other.peer.publicKey();
    envelope.frame = LanGameProtocol::frameHeader(u"join-request", u"phone-demo-holdem"_s,
                                                  host.host->binding().roomToken());
    lan.bus.deliver(u"host"_s, envelope);
    lan.bus.settle();
    EXPECT_EQ(lastFrameTo(lan.bus, u"other"_s, u"join-rejected"_s)["reason"], "table_full");
    EXPECT_EQ(host.host->joinedPlayerCount(), 2);
}

// The link goes with its controller, which may go while a pull of a table
// is still on the way: the client asks nothing more of the gone link, goes
// on and closes quietly.
TEST(TexasHoldemLanSession, APullOnTheWayWhenTheLinkGoesEndsQuietly)
{
    Lan lan;
    lan.add(u"first"_s);
    lan.add(u"second"_s);
    test::LanGameBus::Peer &peer = lan.bus.addPeer(u"guest"_s, u"GUEST"_s);
    auto guest = std::make_unique<TexasHoldemLanTableClient>(peer, u"guest"_s);
    lan.bus.settle();

    lan.bus.holdPulls();
    QCoro::Task<void> refreshing = guest->refreshRooms();
    ASSERT_EQ(lan.bus.heldPulls(), 1);
    lan.bus.removePeer(u"guest"_s);
    lan.bus.releasePulls();
    test::await(std::move(refreshing));
    EXPECT_FALSE(guest->isRefreshing());
    // The answer is judged against the link's devices: none once it has gone.
    EXPECT_TRUE(guest->rooms().isEmpty());
    guest.reset();
    lan.bus.settle();
}
