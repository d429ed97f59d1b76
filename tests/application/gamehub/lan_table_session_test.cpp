// The shared table session of every room game, over a small counting game:
// seats held for their key, presence and away seats on the clock, a second
// copy of a device waiting for the first to go quiet, joins sent again, and
// a guest that watches its host.
#include "application/gamehub/lan_client_seat.h"
#include "application/gamehub/lan_pending_request.h"
#include "application/gamehub/lan_room_host.h"
#include "application/gamehub/lan_table_client.h"
#include "domain/gamehub/game_json_fields.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "support/await.h"
#include "support/lan_table_time.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString typeOf(const Json &frame)
{
    return gamejson::frameText(frame, "type").value_or(QString());
}

int countedIn(const Json &snapshot)
{
    return int(gamejson::optionalIntField(snapshot, "counted").value_or(-1));
}

// A table of three seats where each seat in turn counts one; the fill-in
// counts for an away seat.
class CountingHost : public LanRoomHost
{
public:
    CountingHost(LanGameLink &link, Options options)
        : LanRoomHost(link, std::move(options), "counting", nullptr)
    {
    }

    Json roomFrame() const override
    {
        Json frame = header(LanFrameType::room);
        frame["away"] = Json::array();
        for (const QString &device : awayDeviceIds())
            frame["away"].push_back(device);
        return frame;
    }

    QStringList seats;
    int turn = 0;
    int counted = 0;
    QStringList filledIn;
    QStringList cameBack;
    bool fillInPlaysAtOnce = true;
    void fillIn() { count(); }

protected:
    Json header(QStringView type) const
    {
        return LanGameProtocol::frameHeader(type, u"room"_s, u"tok"_s);
    }
    Json roomClosedFrame() const override { return header(LanFrameType::roomClosed); }
    Json snapshotFrameFor(const QString &deviceId) const override
    {
        Json frame = header(LanFrameType::snapshot);
        frame["seat"] = deviceId;
        frame["counted"] = counted;
        return frame;
    }
    QStringList seatedDeviceIds() const override { return seats; }
    Json joinResponseFrameFor(const LanGameFrame &envelope) override
    {
        const auto requestId = gamejson::frameText(envelope.frame, "requestId");
        if (!seats.contains(envelope.senderDeviceId)) {
            if (seats.size() >= 3)
                return LanGameProtocol::joinRejectedFrame(
                    header(LanFrameType::joinRejected),
                    QString::fromUtf16(LanRejectionReason::tableFull), requestId,
                    envelope.senderDeviceId);
            seats.append(envelope.senderDeviceId);
        }
        const Json snapshot = snapshotFrameFor(envelope.senderDeviceId);
        return LanGameProtocol::joinAcceptedFrame(
            header(LanFrameType::joinAccepted), envelope.senderDeviceId, requestId,
            envelope.senderDeviceId, &snapshot, Json::object());
    }
    Json seatHeldElsewhereFrameFor(const LanGameFrame &envelope) override
    {
        return LanGameProtocol::joinRejectedFrame(
            header(LanFrameType::joinRejected),
            QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity),
            gamejson::frameText(envelope.frame, "requestId"), envelope.senderDeviceId);
    }
    void handleSeatFrame(const LanGameFrame &envelope) override
    {
        const QString type = typeOf(envelope.frame);
        if (type == LanFrameType::leaveRequest) {
            seats.removeAll(envelope.senderDeviceId);
            seatLeft(envelope.senderDeviceId);
        } else if (type == LanFrameType::actionIntent && onTurn() == envelope.senderDeviceId) {
            count();
        }
    }
    void seatWentAway(const QString &deviceId) override
    {
        filledIn.append(deviceId);
        if (fillInPlaysAtOnce && onTurn() == deviceId)
            count();
    }
    void seatCameBack(const QString &deviceId) override { cameBack.append(deviceId); }
    std::optional<AwaitedTurn> awaitedTurn() const override
    {
        if (seats.isEmpty())
            return std::nullopt;
        return AwaitedTurn{onTurn(), QString::number(counted)};
    }

private:
    QString onTurn() const { return seats.value(turn % std::max<qsizetype>(1, seats.size())); }
    void count()
    {
        ++counted;
        ++turn;
        scheduleSnapshotPush();
    }
};

class CountingClient : public LanTableClient
{
public:
    CountingClient(LanGameLink &link, QString localDeviceId, Options options)
        : LanTableClient(link, std::move(localDeviceId), "counting", u"unreachable"_s, nullptr,
                         std::move(options))
    {
    }

    void join(const QString &hostDeviceId)
    {
        const QString requestId =
            _seat.beginJoin(hostDeviceId, u"room"_s, u"tok"_s, localDeviceId());
        beginJoin(hostDeviceId,
                  LanGameProtocol::joinRequestFrame(
                      LanGameProtocol::frameHeader(LanFrameType::joinRequest, u"room"_s, u"tok"_s),
                      std::nullopt, requestId));
    }
    void act()
    {
        sendQuietly(LanGameProtocol::frameHeader(LanFrameType::actionIntent, u"room"_s, u"tok"_s));
    }
    void leave()
    {
        const auto host = _seat.activeHostDeviceId();
        _seat.leave();
        leftTable(host,
                  LanGameProtocol::frameHeader(LanFrameType::leaveRequest, u"room"_s, u"tok"_s));
    }

    const LanClientSeat &seat() const { return _seat; }
    std::optional<int> counted;
    bool closed = false;
    std::optional<QString> refusal;

protected:
    bool takeTrusted(const LanGameFrame &envelope) override
    {
        const QString type = typeOf(envelope.frame);
        if (type == LanFrameType::joinAccepted && _seat.answersPendingJoin(envelope)) {
            _seat.sit(gamejson::frameText(envelope.frame, "playerId").value_or(QString()));
            counted = countedIn(gamejson::objectField(envelope.frame, "snapshot"));
            return true;
        }
        if (type == LanFrameType::joinRejected && _seat.answersPendingJoin(envelope)) {
            refusal = gamejson::frameText(envelope.frame, "reason");
            _seat.endPendingJoin();
            return true;
        }
        if (!_seat.isFromActiveHost(envelope))
            return false;
        if (type == LanFrameType::roomClosed) {
            _seat.leave();
            closed = true;
        } else if (type == LanFrameType::snapshot) {
            counted = countedIn(envelope.frame);
        }
        return true;
    }
    std::optional<QString> activeHostDeviceId() const override
    {
        return _seat.activeHostDeviceId();
    }
    bool isJoining() const override { return _seat.pendingJoin().has_value(); }
    bool isSeated() const override { return _seat.isSeated(); }
    bool isFromActiveTable(const LanGameFrame &envelope) const override
    {
        return _seat.isFromActiveHost(envelope);
    }
    Json presenceFrame() const override
    {
        return LanGameProtocol::frameHeader(LanFrameType::presence, u"room"_s, u"tok"_s);
    }
    void forgetJoin() override { _seat.endPendingJoin(); }
    void forgetTable() override { _seat.leave(); }

private:
    LanClientSeat _seat;
};

// A host and guests on one bus, every timer on one fake clock.
class Table
{
public:
    explicit Table(QStringList guests = {u"a"_s, u"b"_s})
    {
        LanGameBus::Peer &hostPeer = bus.addPeer(u"host"_s, u"Host"_s);
        for (const QString &guest : guests)
            addGuest(guest);
        LanRoomHost::Options options;
        options.hostDeviceId = u"host"_s;
        options.hostPublicKey = hostPeer.publicKey();
        options.clock = clock;
        host = std::make_unique<CountingHost>(hostPeer, options);
        hostPeer.onFrame = [this](const LanGameFrame &frame) {
            if (host)
                host->handleFrame(frame);
        };
        host->open();
        bus.settle();
    }

    CountingClient &addGuest(const QString &id)
    {
        LanGameBus::Peer &peer = bus.peer(id) ? *bus.peer(id) : bus.addPeer(id, u"Phone "_s + id);
        peer.setInstanceId(id + u"-1"_s);
        startGuest(peer, id);
        return *guests.at(id);
    }

    // The guest's program ends as a crash ends it and starts again: the same
    // identity from a new running copy.
    CountingClient &restartGuest(const QString &id, const QString &instance)
    {
        guests.erase(id);
        LanGameBus::Peer &peer = *bus.peer(id);
        peer.setInstanceId(instance);
        bus.setDown(id, false);
        startGuest(peer, id);
        return *guests.at(id);
    }

    CountingClient &guest(const QString &id) { return *guests.at(id); }

    void joinAll()
    {
        for (auto &[id, guest] : guests)
            guest->join(u"host"_s);
        bus.settle();
    }

    void pass(std::chrono::milliseconds span, std::chrono::milliseconds step = 500ms)
    {
        passAtTable(*clock, bus, span, step);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    LanGameBus bus;
    std::map<QString, std::unique_ptr<CountingClient>> guests;
    std::unique_ptr<CountingHost> host;

private:
    void startGuest(LanGameBus::Peer &peer, const QString &id)
    {
        LanTableClient::Options options;
        options.clock = clock;
        auto client = std::make_unique<CountingClient>(peer, id, options);
        CountingClient *raw = client.get();
        peer.onFrame = [raw](const LanGameFrame &frame) { raw->handleFrame(frame); };
        guests[id] = std::move(client);
    }
};

TEST(LanTableSession, AGuestThatSaysNothingButIsThereKeepsItsSeatAndOneThatGoesQuietIsAway)
{
    Table table;
    table.joinAll();
    ASSERT_EQ(table.guest(u"a"_s).tableStatus(), LanTableClient::Status::seated);
    ASSERT_EQ(table.host->seats, (QStringList{u"a"_s, u"b"_s}));

    // Presence alone keeps both seats well past the silence bound.
    table.pass(20s);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    EXPECT_TRUE(table.host->hostsOtherDevices());
    EXPECT_EQ(table.guest(u"b"_s).tableStatus(), LanTableClient::Status::seated);

    // b's program is killed on its turn: away once silent, its turn played
    // by the fill-in, and every seat's frames name it away.
    table.guest(u"a"_s).act();
    table.bus.settle();
    table.bus.setDown(u"b"_s, true);
    table.pass(7s);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    table.pass(5s);
    EXPECT_EQ(table.host->awayDeviceIds(), QStringList{u"b"_s});
    EXPECT_EQ(table.host->filledIn, QStringList{u"b"_s});
    EXPECT_EQ(table.host->counted, 2);
    EXPECT_EQ(table.host->roomFrame()["away"], Json::array({"b"}));

    // Heard again (its network came back), it plays its own seat again.
    table.bus.setDown(u"b"_s, false);
    table.pass(3s);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    EXPECT_EQ(table.host->cameBack, QStringList{u"b"_s});
}

TEST(LanTableSession, ATurnLeftStandingIsPlayedByTheFillInAndADeviceStillThereHasItsSeatBackAfterIt)
{
    // The fill-in takes its time over the turn.
    Table table;
    table.host->fillInPlaysAtOnce = false;
    table.joinAll();
    table.pass(22s);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    table.pass(6s);
    EXPECT_EQ(table.host->awayDeviceIds(), QStringList{u"a"_s});
    // Its presence does not bring it back while the table waits on that turn.
    table.pass(6s);
    EXPECT_EQ(table.host->awayDeviceIds(), QStringList{u"a"_s});
    table.host->fillIn();
    table.pass(3s);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    EXPECT_EQ(table.host->cameBack, QStringList{u"a"_s});

    // What the device does brings it back at once.
    Table acting;
    acting.host->fillInPlaysAtOnce = false;
    acting.joinAll();
    acting.pass(28s);
    ASSERT_EQ(acting.host->awayDeviceIds(), QStringList{u"a"_s});
    acting.guest(u"a"_s).act();
    acting.bus.settle();
    EXPECT_TRUE(acting.host->awayDeviceIds().isEmpty());
    EXPECT_EQ(acting.host->counted, 1);
}

TEST(LanTableSession, ADeviceStartedAgainTakesItsSeatBackOnceItsOldCopyIsQuietAndNoOtherKeyDoes)
{
    Table table;
    table.joinAll();
    table.host->counted = 7;

    // a is killed and started again at once; its join is sent again until
    // the copy that held the seat has gone quiet, then it has the seat back.
    table.bus.setDown(u"a"_s, true);
    table.pass(1s);
    CountingClient &again = table.restartGuest(u"a"_s, u"a-2"_s);
    again.join(u"host"_s);
    table.pass(5s);
    EXPECT_EQ(again.tableStatus(), LanTableClient::Status::joining);
    EXPECT_EQ(table.host->seats, (QStringList{u"a"_s, u"b"_s}));
    table.pass(7s);
    EXPECT_EQ(again.tableStatus(), LanTableClient::Status::seated);
    EXPECT_EQ(again.counted, 7);
    EXPECT_EQ(table.host->seats, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());

    again.act();
    table.bus.settle();

    // b is killed; a stranger gets the device list to hold its own key under
    // b's id and joins as b: the seat is held for b's key, so it gets
    // nothing, neither the seat nor b's view.
    table.bus.setDown(u"b"_s, true);
    table.pass(12s);
    ASSERT_EQ(table.host->awayDeviceIds(), QStringList{u"b"_s});
    LanGameBus::Peer &thief = *table.bus.peer(u"b"_s);
    thief.setPublicKey(u"thief-key"_s);
    CountingClient &stranger = table.restartGuest(u"b"_s, u"thief"_s);
    const qsizetype before =
        table.bus.framesTo(u"b"_s, QString::fromUtf16(LanFrameType::snapshot)).size();
    stranger.join(u"host"_s);
    table.pass(16s);
    EXPECT_EQ(stranger.tableStatus(), LanTableClient::Status::joinTimedOut);
    EXPECT_FALSE(stranger.seat().isSeated());
    EXPECT_EQ(table.bus.framesTo(u"b"_s, QString::fromUtf16(LanFrameType::joinAccepted)).size(), 1);
    EXPECT_EQ(table.bus.framesTo(u"b"_s, QString::fromUtf16(LanFrameType::snapshot)).size(),
              before);
    EXPECT_EQ(typeOf(*table.host->answerPull(u"b"_s, u"thief-key"_s)), u"room"_s);
    EXPECT_EQ(table.host->awayDeviceIds(), QStringList{u"b"_s});
}

TEST(LanTableSession, ASecondLiveCopyOfASeatedDeviceIsToldAtOnceThatItsSeatIsTaken)
{
    Table table;
    table.joinAll();
    table.host->counted = 4;

    // A second copy of a, started while the first still plays; the device
    // list points at the second.
    LanGameBus::Peer &copyPeer = table.bus.addCopy(u"a"_s);
    copyPeer.setInstanceId(u"a-2"_s);
    table.bus.routeTo(u"a"_s, &copyPeer);
    LanTableClient::Options options;
    options.clock = table.clock;
    CountingClient copy(copyPeer, u"a"_s, options);
    copyPeer.onFrame = [&copy](const LanGameFrame &frame) { copy.handleFrame(frame); };
    copy.join(u"host"_s);
    table.bus.settle();
    EXPECT_EQ(copy.tableStatus(), LanTableClient::Status::joining);

    // The first speaks up at its next presence: the second is answered at
    // once, not left to its join's wait, and the seat stays the first's.
    table.pass(3s);
    EXPECT_EQ(copy.refusal, QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity));
    EXPECT_EQ(copy.tableStatus(), LanTableClient::Status::idle);
    EXPECT_FALSE(copy.seat().isSeated());
    EXPECT_EQ(table.guest(u"a"_s).tableStatus(), LanTableClient::Status::seated);
    EXPECT_TRUE(table.host->awayDeviceIds().isEmpty());
    EXPECT_EQ(table.host->seats, (QStringList{u"a"_s, u"b"_s}));
    copyPeer.onFrame = nullptr;
}

TEST(LanTableSession, AJoinIsSentAgainUntilItsAnswerAndGivenUpAfterItsWait)
{
    Table table({u"a"_s});
    // The first join frames are lost on the way.
    table.bus.setReachable(u"host"_s, false);
    table.guest(u"a"_s).join(u"host"_s);
    table.pass(3s);
    table.bus.setReachable(u"host"_s, true);
    table.pass(3s);
    EXPECT_EQ(table.guest(u"a"_s).tableStatus(), LanTableClient::Status::seated);
    EXPECT_GE(table.bus.framesTo(u"host"_s, QString::fromUtf16(LanFrameType::joinRequest)).size(),
              1);

    // A host that never answers: the join ends after its wait.
    Table silent({u"c"_s});
    silent.bus.setDown(u"host"_s, true);
    silent.guest(u"c"_s).join(u"host"_s);
    silent.pass(14s);
    EXPECT_EQ(silent.guest(u"c"_s).tableStatus(), LanTableClient::Status::joining);
    silent.pass(2s);
    EXPECT_EQ(silent.guest(u"c"_s).tableStatus(), LanTableClient::Status::joinTimedOut);
    EXPECT_FALSE(silent.guest(u"c"_s).seat().pendingJoin().has_value());
}

TEST(LanTableSession, AGuestLeavesTheTableOfAHostThatVanishedOrNoLongerHoldsIt)
{
    // Killed: silent past the host bound.
    Table killed;
    killed.joinAll();
    QSignalSpy gone(&killed.guest(u"a"_s), &LanTableClient::hostWentAway);
    killed.bus.setDown(u"host"_s, true);
    killed.pass(18s);
    EXPECT_EQ(gone.count(), 0);
    killed.pass(3s);
    EXPECT_EQ(gone.count(), 1);
    EXPECT_EQ(killed.guest(u"a"_s).tableStatus(), LanTableClient::Status::hostGone);
    EXPECT_FALSE(killed.guest(u"a"_s).seat().isSeated());

    // Its room-closed was lost and it answers a pull without the table: the
    // guests leave at the first question.
    Table closed;
    closed.joinAll();
    closed.bus.setReachable(u"a"_s, false);
    closed.bus.setReachable(u"b"_s, false);
    await(closed.host->close());
    closed.bus.setReachable(u"a"_s, true);
    closed.pass(9s);
    EXPECT_EQ(closed.guest(u"a"_s).tableStatus(), LanTableClient::Status::seated);
    closed.pass(2s);
    EXPECT_EQ(closed.guest(u"a"_s).tableStatus(), LanTableClient::Status::hostGone);

    // A guest that leaves stops watching, and the host forgets its key.
    Table left;
    left.joinAll();
    left.guest(u"a"_s).leave();
    left.bus.settle();
    EXPECT_EQ(left.host->seats, QStringList{u"b"_s});
    EXPECT_FALSE(left.host->joinedKeyOf(u"a"_s).has_value());
    left.bus.setDown(u"host"_s, true);
    left.pass(25s);
    EXPECT_EQ(left.guest(u"a"_s).tableStatus(), LanTableClient::Status::left);
}

TEST(LanTableSession, AnUnansweredRequestIsSentAgainOnceThenTheTableIsPulledThenItFails)
{
    auto clock = std::make_shared<FakeClock>();
    QStringList steps;
    int sends = 0;
    int pulls = 0;
    bool settleOnPull = false;
    LanPendingRequest *pending = nullptr;
    LanPendingRequest request(clock, 5s,
                              {.send = [&](const Json &) { ++sends; },
                               .pull = [&]() -> QCoro::Task<void> {
                                   ++pulls;
                                   if (settleOnPull)
                                       pending->settle();
                                   co_return;
                               },
                               .stepped =
                                   [&](LanPendingRequest::Step step, const QString &id) {
                                       steps.append(id + u':' + QString::number(int(step)));
                                   }});
    pending = &request;

    request.start(u"act-1"_s, Json::object());
    clock->advance(4s);
    EXPECT_EQ(sends, 1);
    clock->advance(1s);
    EXPECT_EQ(sends, 2);
    clock->advance(5s);
    QCoreApplication::processEvents();
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(steps, (QStringList{u"act-1:0"_s, u"act-1:1"_s, u"act-1:2"_s}));
    EXPECT_FALSE(request.id().has_value());

    // A pulled table past the request settles it: no failure.
    steps.clear();
    settleOnPull = true;
    request.start(u"act-2"_s, Json::object());
    clock->advance(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, (QStringList{u"act-2:0"_s, u"act-2:1"_s}));

    // An answer in time: nothing more.
    steps.clear();
    request.start(u"act-3"_s, Json::object());
    request.settle();
    clock->advance(20s);
    EXPECT_TRUE(steps.isEmpty());
}

} // namespace
