#include "presentation/games/holdem/texas_holdem_session_state.h"

#include "application/gamehub/lan_frame_outbox.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "domain/holdem/texas_holdem_rules.h"
#include "platform/json.h"
#include "presentation/games/holdem/texas_holdem_host_table_state.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/lan_game_bus.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using View = TexasHoldemSessionState::View;

namespace {

QString typeOf(const Json &frame)
{
    return frame.contains("type") ? frame["type"].get<QString>() : QString();
}

// A device on the bus with its table screen's state, frames routed as the
// controller would route them.
struct Device
{
    Device(test::LanGameBus &bus, const QString &id,
           std::function<void(TexasHoldemSessionState::Inputs &)> adjust = {})
        : peer(bus.addPeer(id, id.toUpper()))
    {
        TexasHoldemSessionState::Inputs inputs;
        inputs.identity =
            TexasHoldemSessionState::Identity{peer.deviceId(), peer.name(), peer.publicKey()};
        inputs.askPassword = [this](QString title,
                                    QString filled) -> QCoro::Task<std::optional<QString>> {
            asked.append({title, filled});
            // A copy: the task's result is moved out of what co_return names.
            co_return std::optional<QString>(typedPassword);
        };
        if (adjust)
            adjust(inputs);
        state = std::make_unique<TexasHoldemSessionState>(&peer, inputs);
        peer.onFrame = [this](const LanGameFrame &frame) {
            if (receiving)
                state->handleFrame(lanFrameAs<TexasHoldemLanFrame>(frame));
        };
    }

    ~Device() { peer.onFrame = nullptr; }

    TexasHoldemLanRoomAnnouncement roomOf(const Device &host) const
    {
        for (const auto &room : state->visibleRooms()) {
            if (room.hostDeviceId == host.peer.deviceId())
                return room;
        }
        ADD_FAILURE() << "no room of " << host.peer.deviceId().toStdString();
        return {};
    }

    // Takes the host's room as it is announced now (a room frame pushed
    // before this device was listed never reached it).
    void join(test::LanGameBus &bus, const Device &host)
    {
        test::await(state->refreshRoomFrames());
        test::await(state->joinRoom(roomOf(host)));
        bus.settle();
    }

    test::LanGameBus::Peer &peer;
    std::unique_ptr<TexasHoldemSessionState> state;
    bool receiving = true;
    std::optional<QString> typedPassword;
    QList<QPair<QString, QString>> asked;
};

QString status(const Device &device)
{
    return device.state->statusText().value_or(QString());
}

Json lastFrameTo(const test::LanGameBus &bus, const QString &to, const QString &type)
{
    const QList<Json> frames = bus.framesTo(to, type);
    return frames.isEmpty() ? Json() : frames.last();
}

} // namespace

TEST(TexasHoldemSessionStateTest, LobbySettingsFollowTheirRulesAndKeepTheRoomToken)
{
    test::LanGameBus bus;
    Device guest(bus, u"guest"_s);
    Device host(bus, u"host"_s);
    bus.settle();
    auto &state = *host.state;
    const QString token = state.hostBinding().roomToken();

    // The room is announced at once: ten seats, the host seated.
    const Json room = lastFrameTo(bus, u"guest"_s, u"room"_s);
    ASSERT_TRUE(room.is_object());
    EXPECT_EQ(room["room"]["capacity"], 10);
    EXPECT_EQ(room["room"]["playerCount"], 1);
    EXPECT_EQ(room["room"]["title"], "附近德州扑克");
    EXPECT_EQ(state.view(), View::lobby);

    struct BlindCase
    {
        qint64 small, bigBefore, bigAfter;
    };
    for (const BlindCase &c :
         {BlindCase{15, 20, 30}, BlindCase{5, 20, 20}, BlindCase{100, 30, 200}}) {
        state.setBigBlind(c.bigBefore);
        state.setSmallBlind(c.small);
        EXPECT_EQ(state.bigBlind(), c.bigAfter) << c.small;
        EXPECT_EQ(state.session().bigBlind(), c.bigAfter);
    }
    state.setSmallBlind(10);
    state.setBigBlind(20);

    state.setRequirePassword(true);
    state.setRoomPassword(u"  sesame "_s);
    bus.settle();
    EXPECT_EQ(lastFrameTo(bus, u"guest"_s, u"room"_s)["room"]["requiresPassword"], true);
    state.setRequirePassword(false);
    EXPECT_TRUE(state.roomPassword().isEmpty());

    state.setTableName(u"   "_s);
    EXPECT_EQ(state.effectiveTableName(), u"附近德州扑克"_s);
    state.setTableName(u" Friday "_s);
    bus.settle();
    EXPECT_EQ(lastFrameTo(bus, u"guest"_s, u"room"_s)["room"]["title"], "Friday");

    // Capacity stays within 2..10 and never below the seats that are held.
    for (const auto &[count, capacity] : {std::pair{1, 2}, {4, 4}, {12, 10}, {10, 10}}) {
        state.setSeatCount(count);
        EXPECT_EQ(int(state.session().participants().size()), capacity) << count;
    }
    EXPECT_EQ(state.hostBinding().roomToken(), token);

    state.startHostTable();
    EXPECT_EQ(state.view(), View::hostTable);
    ASSERT_NE(state.hostTable(), nullptr);
    EXPECT_EQ(state.hostBinding().roomToken(), token);
    state.setSeatCount(3);
    EXPECT_EQ(int(state.session().participants().size()), 10) << "no rebuild after the deal";
}

TEST(TexasHoldemSessionStateTest, ASmallerSeatCountNeverTakesAJoinedDevicesSeat)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    std::vector<std::unique_ptr<Device>> guests;
    for (int i = 0; i < 4; ++i)
        guests.push_back(std::make_unique<Device>(bus, u"guest-%1"_s.arg(i)));
    bus.settle();
    for (auto &guest : guests)
        guest->join(bus, host);
    // player-1 is the host, the guests hold player-2 .. player-5.
    EXPECT_EQ(host.state->joinedPlayerCount(), 5);
    guests[0]->state->leaveClientTable();
    guests[1]->state->leaveClientTable();
    guests[2]->state->leaveClientTable();
    bus.settle();
    ASSERT_EQ(host.state->hostBinding().playerIdsByDeviceId().playerFor(u"guest-3"_s),
              u"player-5"_s);

    host.state->setSeatCount(3);
    EXPECT_EQ(int(host.state->session().participants().size()), 5);
    EXPECT_EQ(host.state->hostBinding().playerIdsByDeviceId().playerFor(u"guest-3"_s),
              u"player-5"_s);
    host.state->startHostTable();
    bus.settle();
    EXPECT_EQ(guests[3]->state->view(), View::snapshotTable);
}

TEST(TexasHoldemSessionStateTest, LobbyStartIsRefusedUntilItsConditionsHold)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device guest(bus, u"guest"_s);
    bus.settle();
    auto &state = *host.state;

    state.setFillEmptySeatsWithBots(false);
    state.startHostTable();
    EXPECT_EQ(status(host), u"至少需要 2 位玩家"_s);
    EXPECT_FALSE(state.session().currentHand());

    state.setRequirePassword(true);
    state.startHostTable();
    EXPECT_EQ(status(host), u"请先设置房间密码"_s);
    state.setRoomPassword(u"pw"_s);
    EXPECT_FALSE(state.statusText());
    bus.settle();

    guest.typedPassword = u"pw"_s;
    guest.join(bus, host);
    ASSERT_EQ(guest.state->view(), View::waitingForStart);
    state.startHostTable();
    bus.settle();
    ASSERT_EQ(state.view(), View::hostTable);
    // Robots off: the table holds only the seated players, in roster order.
    ASSERT_EQ(state.session().participants().size(), 2u);
    EXPECT_EQ(state.session().participants()[1].playerId, u"player-2"_s);
    EXPECT_EQ(guest.state->view(), View::snapshotTable);

    // Every seat is held: a third device is refused.
    Device late(bus, u"late"_s);
    bus.settle();
    late.typedPassword = u"pw"_s;
    late.join(bus, host);
    EXPECT_EQ(status(late), u"牌桌已满"_s);
    EXPECT_EQ(late.state->view(), View::lobby);
}

TEST(TexasHoldemSessionStateTest, JoinOutcomesEndThePendingJoinWithTheirText)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device guest(bus, u"guest"_s, [](auto &inputs) { inputs.joinTimeout = 1s; });
    bus.settle();
    host.state->setRequirePassword(true);
    host.state->setRoomPassword(u" open sesame "_s);
    bus.settle();

    // Cancelling the dialog changes nothing and sends nothing.
    const auto joinsBefore = bus.framesTo(u"host"_s, u"join-request"_s).size();
    guest.typedPassword.reset();
    guest.join(bus, host);
    EXPECT_FALSE(guest.state->pendingJoinHostDeviceId());
    EXPECT_EQ(bus.framesTo(u"host"_s, u"join-request"_s).size(), joinsBefore);

    guest.typedPassword = u"wrong"_s;
    guest.join(bus, host);
    EXPECT_EQ(status(guest), u"房间密码不正确"_s);
    EXPECT_FALSE(guest.state->pendingJoinHostDeviceId());
    // The typed password is offered again.
    guest.join(bus, host);
    EXPECT_EQ(guest.asked.last().second, u"wrong"_s);

    // A join-rejected for another token is not the answer.
    host.receiving = false;
    guest.typedPassword = u"open sesame"_s;
    const auto joinsUnheard = bus.framesTo(u"host"_s, u"join-request"_s).size();
    test::await(guest.state->joinRoom(guest.roomOf(host)));
    bus.settle();
    Json forged = lastFrameTo(bus, u"guest"_s, u"join-rejected"_s);
    forged["roomToken"] = "phone-demo-holdem-other";
    forged["reason"] = "table_full";
    LanGameFrame envelope;
    envelope.senderDeviceId = u"host"_s;
    envelope.senderPublicKey = host.peer.publicKey();
    envelope.frame = forged;
    bus.deliver(u"guest"_s, envelope);
    bus.settle();
    EXPECT_EQ(guest.state->pendingJoinHostDeviceId(), u"host"_s);
    // A host that hears nothing is asked again, then the join times out.
    ASSERT_TRUE(test::waitUntil([&] { return status(guest) == u"加入超时，请重试"_s; }, 5s));
    EXPECT_FALSE(guest.state->pendingJoinHostDeviceId());
    const auto joinsSent = bus.framesTo(u"host"_s, u"join-request"_s).size() - joinsUnheard;
    EXPECT_GE(joinsSent, 2u);
    EXPECT_LE(joinsSent, 3u);
    host.receiving = true;

    // An unlisted reason.
    test::await(guest.state->joinRoom(guest.roomOf(host)));
    forged["roomToken"] = host.state->hostBinding().roomToken();
    forged["reason"] = "banned";
    envelope.frame = forged;
    guest.receiving = false;
    bus.settle();
    guest.receiving = true;
    bus.deliver(u"guest"_s, envelope);
    bus.settle();
    EXPECT_EQ(status(guest), u"无法加入牌桌"_s);

    // Blanks around the configured password do not matter, and an answer
    // lost on the way is made good by the join sent again.
    guest.receiving = false;
    test::await(guest.state->joinRoom(guest.roomOf(host)));
    bus.settle();
    guest.receiving = true;
    ASSERT_TRUE(test::waitUntil([&] { return guest.state->view() == View::waitingForStart; }, 5s));
    EXPECT_EQ(status(guest), u"已入座，等待房主开始"_s);
    EXPECT_FALSE(guest.state->isAdvertising());
    EXPECT_FALSE(guest.peer.hasSnapshotProvider());

    // A second join-request keeps the seat and the count.
    bus.deliver(u"host"_s, [&] {
        LanGameFrame again;
        again.senderDeviceId = u"guest"_s;
        again.senderPublicKey = guest.peer.publicKey();
        again.frame = bus.framesTo(u"host"_s, u"join-request"_s).last();
        return again;
    }());
    bus.settle();
    EXPECT_EQ(host.state->joinedPlayerCount(), 2);
    EXPECT_EQ(lastFrameTo(bus, u"guest"_s, u"join-accepted"_s)["playerId"], "player-2");
}

// Guesses at the table's password, each from a new device at a new address:
// past a few, every guess waits, longer each time, and the host is told
// once; a join sent again as it was is no second guess; a device that sat
// at the table, and one the host's user knows, come in at once.
TEST(TexasHoldemSessionStateTest, PasswordGuessesFromEverywhereWaitButDevicesThatBelongDoNot)
{
    test::LanGameBus bus;
    const auto clock = std::make_shared<test::FakeClock>();
    Device host(bus, u"host"_s, [&](auto &inputs) { inputs.clock = clock; });
    Device guest(bus, u"guest"_s);
    host.state->setRequirePassword(true);
    host.state->setRoomPassword(u"4711"_s);
    bus.settle();
    guest.typedPassword = u"4711"_s;
    guest.join(bus, host);
    ASSERT_EQ(guest.state->view(), View::waitingForStart);
    const Json join = bus.framesTo(u"host"_s, u"join-request"_s).last();

    int guessers = 0;
    // A join from a new device at a new address, in an envelope of its own
    // unless one is named; the host's answer, or "none".
    const auto guessFrom = [&](const QString &device, const QString &password,
                               const QString &envelope) {
        LanGameFrame frame;
        frame.senderDeviceId = device;
        frame.senderPublicKey = bus.peer(device)->publicKey();
        frame.remoteAddress = u"fe80::"_s + QString::number(++guessers, 16);
        frame.envelopeNonce = envelope;
        frame.frame = join;
        frame.frame["password"] = password;
        const auto answers = [&] {
            return bus.framesTo(device, u"join-accepted"_s) +
                   bus.framesTo(device, u"join-rejected"_s);
        };
        const auto before = answers().size();
        bus.deliver(u"host"_s, frame);
        bus.settle();
        const QList<Json> after = answers();
        if (after.size() == before)
            return u"none"_s;
        const Json &answer = after.last();
        return answer.contains("reason") ? answer["reason"].get<QString>() : u"admitted"_s;
    };
    const auto guess = [&](const QString &password, const QString &envelope = {}) {
        const QString device = u"g"_s + QString::number(guessers + 1);
        bus.addPeer(device, device);
        return guessFrom(device, password,
                         envelope.isEmpty() ? u"n"_s + QString::number(guessers + 1) : envelope);
    };
    for (int i = 0; i < LanJoinPasswordGuard::freeTableFailures; ++i)
        EXPECT_EQ(guess(u"000"_s + QString::number(i)), u"password_incorrect"_s) << i;
    EXPECT_NE(status(host), LanJoinPasswordGuard::guessedNotice());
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
        clock->advance(std::chrono::milliseconds(step.afterMs));
        EXPECT_EQ(guess(QString::fromLatin1(step.password)), QString::fromLatin1(step.outcome))
            << step.what;
    }
    EXPECT_EQ(status(host), LanJoinPasswordGuard::guessedNotice());

    // The same envelope again is not looked at, even once the wait is over.
    clock->advance(std::chrono::seconds(5));
    EXPECT_EQ(guessFrom(u"g1"_s, u"4711"_s, u"n1"_s), u"none"_s);
    EXPECT_EQ(guess(u"0102"_s), u"password_incorrect"_s);

    // Meanwhile the device that sat at the table comes back at once, and so
    // does a device the host's user knows.
    guest.state->leaveClientTable();
    bus.settle();
    ASSERT_EQ(host.state->joinedPlayerCount(), 1);
    guest.join(bus, host);
    EXPECT_EQ(guest.state->view(), View::waitingForStart);
    bus.addPeer(u"friend"_s, u"Friend"_s);
    host.peer.knownDeviceIds.insert(u"friend"_s);
    EXPECT_EQ(guessFrom(u"friend"_s, u"4711"_s, u"f1"_s), u"admitted"_s);
    EXPECT_EQ(guess(u"4711"_s), u"join_unavailable"_s);
}

TEST(TexasHoldemSessionStateTest, ARoomPasswordGoesOnlyToTheHostItWasTypedFor)
{
    test::LanGameBus bus;
    Device first(bus, u"first"_s);
    Device second(bus, u"second"_s);
    Device guest(bus, u"guest"_s);
    bus.settle();
    first.state->setRequirePassword(true);
    first.state->setRoomPassword(u"secret-one"_s);
    bus.settle();

    guest.typedPassword = u"secret-one"_s;
    guest.join(bus, first);
    ASSERT_EQ(guest.state->view(), View::waitingForStart);
    guest.state->leaveClientTable();
    bus.settle();

    // An open room gets no password at all.
    guest.join(bus, second);
    const Json open = bus.framesTo(u"second"_s, u"join-request"_s).last();
    EXPECT_FALSE(open.contains("password"));
    guest.state->leaveClientTable();
    second.state->setRequirePassword(true);
    second.state->setRoomPassword(u"secret-two"_s);
    bus.settle();

    // Another host asking for one gets an empty dialog, not the first password.
    guest.typedPassword = u"secret-two"_s;
    guest.join(bus, second);
    EXPECT_EQ(guest.asked.last().second, QString());
    for (const Json &frame : bus.framesTo(u"second"_s, u"join-request"_s))
        EXPECT_NE(frame.value("password", ""), "secret-one");
}

TEST(TexasHoldemSessionStateTest, AnActionWithoutReplyIsResentThenTheTableIsPulled)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device guest(bus, u"guest"_s, [](auto &inputs) { inputs.actionTimeout = 60ms; });
    bus.settle();
    guest.join(bus, host);
    host.state->startHostTable();
    bus.settle();
    ASSERT_EQ(guest.state->view(), View::snapshotTable);

    // Play until it is the guest's turn (the host checks or calls).
    const auto guestToAct = [&] {
        const auto &snapshot = guest.state->clientBinding().snapshot();
        return snapshot && snapshot->currentTurnPlayerId == u"player-2"_s;
    };
    for (int i = 0; i < 20 && !guestToAct(); ++i) {
        auto *table = host.state->hostTable();
        if (table->isLocalTurn())
            table->applyLocal(table->hand().callAmountFor(table->localSeatIndex()) > 0
                                  ? TexasHoldemActionType::call
                                  : TexasHoldemActionType::check);
        bus.settle();
    }
    ASSERT_TRUE(guestToAct());

    // The host hears nothing: a resend after the first limit, a pull after the second.
    host.receiving = false;
    const auto sentBefore = bus.framesTo(u"host"_s, u"action-intent"_s).size();
    guest.state->sendClientAction({TexasHoldemActionType::call, std::nullopt});
    EXPECT_EQ(status(guest), u"操作已发送，等待确认"_s);
    guest.state->sendClientAction({TexasHoldemActionType::fold, std::nullopt});
    EXPECT_EQ(status(guest), u"等待上一手操作确认"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return bus.framesTo(u"host"_s, u"action-intent"_s).size() == sentBefore + 2; }, 5s));
    const QList<Json> sent = bus.framesTo(u"host"_s, u"action-intent"_s);
    EXPECT_EQ(sent[sent.size() - 1], sent[sent.size() - 2]);
    EXPECT_EQ(status(guest), u"未收到确认，正在重试操作"_s);

    // The pulled table still has the guest to act: the action was never
    // taken, and the screen says so.
    ASSERT_TRUE(test::waitUntil([&] { return !guest.state->pendingActionId(); }, 5s));
    EXPECT_EQ(status(guest), u"操作确认超时，请重试"_s);
    EXPECT_FALSE(guest.state->clientBinding().pendingActionId());

    // The host hears again: the next action goes through.
    host.receiving = true;
    guest.state->sendClientAction({TexasHoldemActionType::call, std::nullopt});
    bus.settle();
    EXPECT_EQ(lastFrameTo(bus, u"guest"_s, u"action-accepted"_s)["actionId"],
              bus.framesTo(u"host"_s, u"action-intent"_s).last()["actionId"]);
    EXPECT_FALSE(guest.state->pendingActionId());
}

TEST(TexasHoldemSessionStateTest, TheHostAnswersARepeatedActionFromItsStoreUntilTheSeatIsReleased)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device guest(bus, u"guest"_s);
    bus.settle();
    guest.join(bus, host);

    // In the lobby there is no hand: the intent is rejected.
    guest.receiving = false;
    Json intent = LanGameProtocol::frameHeader(u"action-intent", u"phone-demo-holdem"_s,
                                               host.state->hostBinding().roomToken());
    intent["actionId"] = "phone-demo-holdem-7";
    intent["action"] =
        TexasHoldemActionIntent{u"player-2"_s, TexasHoldemActionType::call, std::nullopt}.toJson();
    LanGameFrame envelope;
    envelope.senderDeviceId = u"guest"_s;
    envelope.senderPublicKey = guest.peer.publicKey();
    envelope.frame = intent;
    bus.deliver(u"host"_s, envelope);
    bus.settle();
    ASSERT_EQ(bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 1);

    // The same id later gets the same answer and the table stays as it is.
    host.state->startHostTable();
    bus.settle();
    const auto auditBefore = host.state->session().auditLog().size();
    const auto handBefore = host.state->session().currentHand();
    bus.deliver(u"host"_s, envelope);
    bus.settle();
    EXPECT_EQ(bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 2);
    EXPECT_EQ(host.state->session().auditLog().size(), auditBefore);
    EXPECT_EQ(host.state->session().currentHand(), handBefore);

    // A frame under another key is dropped without an answer.
    LanGameFrame forged = envelope;
    forged.senderPublicKey = u"another-key"_s;
    bus.deliver(u"host"_s, forged);
    bus.settle();
    EXPECT_EQ(bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 2);

    // A leave releases the seat and forgets the stored answers.
    Json leave = LanGameProtocol::frameHeader(u"leave-request", u"phone-demo-holdem"_s,
                                              host.state->hostBinding().roomToken());
    LanGameFrame leaving = envelope;
    leaving.frame = leave;
    bus.deliver(u"host"_s, leaving);
    bus.settle();
    EXPECT_EQ(host.state->joinedPlayerCount(), 1);
    EXPECT_TRUE(host.state->canAutoActForPlayer(u"player-2"_s));
    const auto handAfterLeave = host.state->session().currentHand();
    bus.deliver(u"host"_s, envelope);
    bus.settle();
    EXPECT_EQ(bus.framesTo(u"guest"_s, u"action-rejected"_s).size(), 3)
        << "answered afresh: the device no longer holds the seat";
    EXPECT_EQ(host.state->session().currentHand(), handAfterLeave);
}

TEST(TexasHoldemSessionStateTest, ADeviceThatLeavesTheListOrChangesItsKeyIsFoldedAndRobotsPlayOn)
{
    for (const bool changeKey : {false, true}) {
        test::LanGameBus bus;
        Device host(bus, u"host"_s);
        Device guest(bus, u"guest"_s);
        bus.settle();
        guest.join(bus, host);
        host.state->startHostTable();
        bus.settle();
        auto *table = host.state->hostTable();
        const auto guestToAct = [&] {
            const auto &hand = *host.state->session().currentHand();
            return hand.currentTurnIndex &&
                   hand.seats[std::size_t(*hand.currentTurnIndex)].player.id == u"player-2"_s;
        };
        for (int i = 0; i < 20 && !guestToAct(); ++i) {
            ASSERT_TRUE(table->isLocalTurn());
            table->applyLocal(TexasHoldemActionType::call);
            bus.settle();
        }
        const auto &hand = *host.state->session().currentHand();
        ASSERT_EQ(hand.seats[std::size_t(*hand.currentTurnIndex)].player.id, u"player-2"_s);

        if (changeKey)
            guest.peer.setPublicKey(u"rotated-key"_s);
        else
            bus.setListed(u"guest"_s, false);
        host.state->handleDevicesChanged();
        bus.settle();
        const auto &after = *host.state->session().currentHand();
        EXPECT_TRUE(after.seats[std::size_t(after.seatOf(u"player-2"_s))].hasFolded) << changeKey;
        EXPECT_TRUE(host.state->canAutoActForPlayer(u"player-2"_s));
        // Nobody but the host or the end of the hand stops the robots.
        EXPECT_TRUE(!after.currentTurnIndex || table->isLocalTurn()) << changeKey;
        EXPECT_EQ(table->hand(), after) << "the host table shows the change";
    }
}

TEST(TexasHoldemSessionStateTest, RestartedOrClosedTablesSendTheSeatHome)
{
    test::LanGameBus bus;
    Device guest(bus, u"guest"_s);
    auto host = std::make_unique<Device>(bus, u"host"_s);
    bus.settle();
    guest.join(bus, *host);
    ASSERT_TRUE(guest.state->isSeated());

    // The host announces a new token: the table is over for this seat.
    Json room = lastFrameTo(bus, u"guest"_s, u"room"_s);
    room["roomToken"] = "phone-demo-holdem-fresh";
    LanGameFrame envelope;
    envelope.senderDeviceId = u"host"_s;
    envelope.senderPublicKey = host->peer.publicKey();
    envelope.frame = room;
    bus.deliver(u"guest"_s, envelope);
    bus.settle();
    EXPECT_FALSE(guest.state->isSeated());
    EXPECT_EQ(status(guest), u"牌桌已重开"_s);
    EXPECT_TRUE(guest.state->isAdvertising());
    EXPECT_TRUE(guest.peer.hasSnapshotProvider());

    // The room as the host announces it now.
    test::await(guest.state->refreshRoomFrames());
    guest.join(bus, *host);
    ASSERT_TRUE(guest.state->isSeated());

    // A seated screen sends no room-closed when it closes; the host does.
    auto other = std::make_unique<Device>(bus, u"other"_s);
    bus.settle();
    other->join(bus, *host);
    ASSERT_TRUE(other->state->isSeated());
    const qsizetype beforeClosing = bus.deliveries().size();
    other->receiving = false;
    other->state.reset();
    bus.settle();
    for (qsizetype i = beforeClosing; i < bus.deliveries().size(); ++i) {
        const auto &delivery = bus.deliveries().at(i);
        EXPECT_FALSE(delivery.from == u"other"_s && typeOf(delivery.frame) == u"room-closed"_s);
    }
    const auto closedBy = [&](const QString &from) {
        int count = 0;
        for (const auto &delivery : bus.deliveries())
            count += delivery.from == from && delivery.to == u"guest"_s &&
                             typeOf(delivery.frame) == u"room-closed"_s
                         ? 1
                         : 0;
        return count;
    };
    host.reset();
    bus.settle();
    EXPECT_EQ(closedBy(u"host"_s), 1);
    EXPECT_EQ(status(guest), u"牌桌已关闭"_s);
    EXPECT_FALSE(guest.state->isSeated());
    EXPECT_EQ(guest.state->view(), View::lobby);
}

// A device that sits at another device's table offers no table of its own:
// opened to join, it announces nothing; sitting down from its own lobby, it
// tells the devices that heard of its room that the room closed (the host it
// sits with takes that quietly). Back on its own, it offers its room again.
TEST(TexasHoldemSessionStateTest, ADeviceSeatedAtAnotherTableOffersNoTableOfItsOwn)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s);
    Device watcher(bus, u"watcher"_s);
    bus.settle();
    const auto roomsFrom = [&](const QString &from) {
        int count = 0;
        for (const auto &delivery : bus.deliveries())
            count += delivery.from == from && typeOf(delivery.frame) == u"room"_s ? 1 : 0;
        return count;
    };

    TexasHoldemLanRoomAnnouncement byHost;
    byHost.hostDeviceId = u"host"_s;
    byHost.room.id = u"phone-demo-holdem"_s;
    Device joiner(bus, u"joiner"_s, [&](auto &inputs) { inputs.roomToJoin = byHost; });
    bus.settle();
    EXPECT_FALSE(joiner.state->isAdvertising());
    joiner.state->start();
    ASSERT_TRUE(test::waitUntil([&] { return joiner.state->isSeated(); }, 5s));
    bus.settle();
    test::await(watcher.state->refreshRoomFrames());
    EXPECT_EQ(roomsFrom(u"joiner"_s), 0);
    EXPECT_FALSE(joiner.peer.hasSnapshotProvider());
    ASSERT_EQ(watcher.state->visibleRooms().size(), 1);
    EXPECT_EQ(watcher.state->visibleRooms()[0].hostDeviceId, u"host"_s);

    // Back on its own, it offers its table again.
    joiner.state->leaveClientTable();
    bus.settle();
    EXPECT_TRUE(joiner.state->isAdvertising());
    EXPECT_GT(roomsFrom(u"joiner"_s), 0);
    EXPECT_EQ(watcher.state->visibleRooms().size(), 2);

    // From its advertised lobby it sits down again: the watcher no longer
    // lists its room, and the host's status says nothing closed.
    joiner.join(bus, host);
    ASSERT_TRUE(joiner.state->isSeated());
    bus.settle();
    EXPECT_FALSE(joiner.state->isAdvertising());
    EXPECT_EQ(bus.framesTo(u"watcher"_s, u"room-closed"_s).size(), 1);
    ASSERT_EQ(watcher.state->visibleRooms().size(), 1);
    EXPECT_EQ(watcher.state->visibleRooms()[0].hostDeviceId, u"host"_s);
    EXPECT_NE(status(host), u"牌桌已关闭"_s);
    EXPECT_TRUE(host.state->hostsOtherDevices());
    EXPECT_FALSE(joiner.state->hostsOtherDevices());
}

TEST(TexasHoldemSessionStateTest, ARefreshListsTheRoomsOfOtherHostsAndSaysWhenThereAreNone)
{
    test::LanGameBus bus;
    Device guest(bus, u"guest"_s);
    test::await(guest.state->refreshRoomFrames());
    EXPECT_EQ(status(guest), u"暂无附近牌桌"_s);
    EXPECT_FALSE(guest.state->isRefreshingRooms());

    Device host(bus, u"host"_s);
    bus.addPeer(u"gone"_s, u"GONE"_s);
    bus.setReachable(u"gone"_s, false);
    host.state->setTableName(u"Late night"_s);
    test::await(guest.state->refreshRoomFrames());
    ASSERT_EQ(guest.state->visibleRooms().size(), 1);
    EXPECT_EQ(guest.state->visibleRooms()[0].room.title, u"Late night"_s);
    EXPECT_FALSE(guest.state->statusText());

    // A room known only by its host is found through that host's frame.
    TexasHoldemLanRoomAnnouncement byHost;
    byHost.hostDeviceId = u"host"_s;
    byHost.room.id = u"phone-demo-holdem"_s;
    Device other(bus, u"other"_s, [&](auto &inputs) { inputs.roomToJoin = byHost; });
    other.state->start();
    ASSERT_TRUE(test::waitUntil([&] { return other.state->isSeated(); }, 5s));
    bus.settle();
    EXPECT_EQ(other.state->view(), View::waitingForStart);

    TexasHoldemLanRoomAnnouncement missing = byHost;
    missing.hostDeviceId = u"nobody"_s;
    test::await(guest.state->joinRoom(missing));
    EXPECT_EQ(status(guest), u"牌桌不在线"_s);
}

// Two devices go all in hand after hand until one holds every chip: the
// table is over, so a device that is not at it hears it closed, no longer
// lists it and cannot join it; the seat at it keeps its table.
TEST(TexasHoldemSessionStateTest, AnOverTableLeavesTheListsOfDevicesNotAtIt)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s, [](auto &inputs) { inputs.roomFramePeriod = 50ms; });
    Device guest(bus, u"guest"_s);
    Device other(bus, u"other"_s);
    bus.settle();
    host.state->setFillEmptySeatsWithBots(false);
    host.state->setStartingStack(200);
    guest.join(bus, host);
    host.state->startHostTable();
    bus.settle();
    test::await(other.state->refreshRoomFrames());
    ASSERT_EQ(other.state->visibleRooms().size(), 1);

    auto &session = host.state->session();
    for (int hand = 0; hand < 20 && !session.tableComplete(); ++hand) {
        while (session.currentHand()->currentTurnIndex) {
            const auto &current = *session.currentHand();
            const QString actor = current.seats[std::size_t(*current.currentTurnIndex)].player.id;
            if (actor == u"player-1"_s)
                host.state->hostTable()->applyLocal(TexasHoldemActionType::allIn);
            else
                guest.state->sendClientAction({TexasHoldemActionType::allIn, std::nullopt});
            bus.settle();
        }
        host.state->hostTable()->resetHand();
        bus.settle();
    }
    ASSERT_TRUE(session.tableComplete());
    // The periodic room frame tells the others.
    ASSERT_TRUE(test::waitUntil([&] { return other.state->visibleRooms().isEmpty(); }, 5s));
    int closedByHost = 0;
    for (const auto &delivery : bus.deliveries())
        closedByHost += delivery.from == u"host"_s && delivery.to == u"other"_s &&
                                typeOf(delivery.frame) == u"room-closed"_s
                            ? 1
                            : 0;
    EXPECT_EQ(closedByHost, 1);
    EXPECT_FALSE(host.state->answerPull(u"other"_s, other.peer.publicKey()));
    test::await(other.state->refreshRoomFrames());
    EXPECT_TRUE(other.state->visibleRooms().isEmpty());
    EXPECT_TRUE(guest.state->isSeated());

    // A join that still names the room is refused.
    Json join = LanGameProtocol::frameHeader(u"join-request", u"phone-demo-holdem"_s,
                                             host.state->hostBinding().roomToken());
    LanGameFrame envelope;
    envelope.senderDeviceId = u"other"_s;
    envelope.senderPublicKey = other.peer.publicKey();
    envelope.frame = join;
    bus.deliver(u"host"_s, envelope);
    bus.settle();
    EXPECT_EQ(lastFrameTo(bus, u"other"_s, u"join-rejected"_s)["reason"], "table_full");
    EXPECT_EQ(host.state->joinedPlayerCount(), 2);
}

// A host among many listed devices: each round of the room frame reaches the
// seated guest and a few of the others in turn, so a round costs the same
// however many devices are listed, and after a few rounds every one has it.
TEST(TexasHoldemSessionStateTest, RoomFramesReachTheSeatsEachRoundAndTheOthersInTurn)
{
    test::LanGameBus bus;
    Device host(bus, u"host"_s, [](auto &inputs) { inputs.roomFramePeriod = 20ms; });
    Device guest(bus, u"guest"_s);
    bus.settle();
    guest.join(bus, host);
    ASSERT_TRUE(guest.state->isSeated());
    QStringList strangers;
    for (int i = 0; i < 40; ++i) {
        strangers.append(u"stranger-"_s + QString::number(i));
        bus.addPeer(strangers.last(), strangers.last());
    }
    const qsizetype from = bus.deliveries().size();
    const auto roomFramesTo = [&](const QStringList &ids) {
        int count = 0;
        for (qsizetype i = from; i < bus.deliveries().size(); ++i) {
            const auto &delivery = bus.deliveries()[i];
            count += ids.contains(delivery.to) && delivery.frame.value("type", "") == "room" &&
                     delivery.from == u"host"_s;
        }
        return count;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(strangers.cbegin(), strangers.cend(),
                           [&](const QString &id) { return roomFramesTo({id}) > 0; });
    }));
    // The round under way may have reached a stranger before the seat.
    EXPECT_LE(roomFramesTo(strangers),
              (roomFramesTo({u"guest"_s}) + 1) * LanFrameOutbox::lobbyAdvertsPerRound);
}

// The link goes with its controller, which may go while a pull of the table
// is still on the way: the table asks nothing more of the gone link, goes on
// and closes quietly.
TEST(TexasHoldemSessionStateTest, APullOnTheWayWhenTheLinkGoesEndsQuietly)
{
    test::LanGameBus bus;
    Device first(bus, u"first"_s);
    Device second(bus, u"second"_s);
    test::LanGameBus::Peer &peer = bus.addPeer(u"guest"_s, u"GUEST"_s);
    TexasHoldemSessionState::Inputs inputs;
    inputs.identity =
        TexasHoldemSessionState::Identity{peer.deviceId(), peer.name(), peer.publicKey()};
    auto guest = std::make_unique<TexasHoldemSessionState>(&peer, inputs);
    bus.settle();

    bus.holdPulls();
    QCoro::Task<void> refreshing = guest->refreshRoomFrames();
    ASSERT_EQ(bus.heldPulls(), 1);
    bus.removePeer(u"guest"_s);
    bus.releasePulls();
    test::await(std::move(refreshing));
    EXPECT_FALSE(guest->isRefreshingRooms());
    // The answer is judged against the link's devices: none once it has gone.
    EXPECT_TRUE(guest->visibleRooms().isEmpty());
    guest.reset();
    bus.settle();
}
