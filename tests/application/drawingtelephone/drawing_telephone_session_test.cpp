#include "presentation/games/drawingtelephone/drawing_telephone_session.h"

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "domain/drawingtelephone/sketch_stroke.h"

#include "support/await.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Mode = DrawingTelephoneSession::LaunchMode;

struct Device
{
    Device(LanGameBus &bus, const QString &id, const QString &name)
        : peer(bus.addPeer(id, name)), session(&peer, DrawingTelephoneSession::Identity{id, name})
    {
        peer.onFrame = [this](const LanGameFrame &envelope) { session.handleFrame(envelope); };
        QObject::connect(&session, &DrawingTelephoneSession::turnInputsCleared,
                         [this] { ++cleared; });
    }

    ~Device() { peer.onFrame = nullptr; }

    LanGameBus::Peer &peer;
    DrawingTelephoneSession session;
    int cleared = 0;
};

// The room as the home lists it: pulled from the host and read by a client binding.
DrawingTelephoneLanRoomAnnouncement announcementOf(Device &asker, Device &host)
{
    const auto frame = await(asker.peer.fetchFrame(host.peer.asDevice()));
    DrawingTelephoneLanClientBinding reader;
    reader.handleFrame(frameFrom(host.peer.deviceId(), *frame));
    return reader.rooms().first();
}

QString drawingPayload()
{
    SketchStroke stroke;
    stroke.points = {{10, 20}, {30.5, 40}};
    return encodeDrawing({stroke});
}

QString payloadFor(DrawingTelephoneStepKind kind, const QString &who)
{
    return kind == DrawingTelephoneStepKind::drawing ? drawingPayload() : u"text of "_s + who;
}

// Every submission payload anywhere in a document.
void collectPayloads(const Json &json, QStringList &payloads)
{
    if (json.is_object()) {
        if (json.contains("submission") && json["submission"].is_object())
            payloads.append(fromUtf8String(json["submission"]["payload"].get<std::string>()));
        for (const auto &entry : json.items())
            collectPayloads(entry.value(), payloads);
    } else if (json.is_array()) {
        for (const Json &item : json)
            collectPayloads(item, payloads);
    }
}

class DrawingTelephoneRoom : public ::testing::Test
{
protected:
    // A closing host still pushes room-closed: let it land while the bus lives.
    ~DrawingTelephoneRoom() override
    {
        devices.clear();
        bus.settle();
    }

    Device &add(const QString &id, const QString &name)
    {
        devices.push_back(std::make_unique<Device>(bus, id, name));
        return *devices.back();
    }

    // A host and `guests` joined devices.
    void openRoom(int guests)
    {
        Device &host = add(u"host"_s, u"Hana"_s);
        host.session.onRoomActivity = [this](bool active) { activity.append(active); };
        const QStringList names = {u"Ari"_s, u"Bo"_s,  u"Cy"_s,  u"Di"_s,
                                   u"Ed"_s,  u"Flo"_s, u"Gus"_s, u"Hal"_s};
        for (int i = 0; i < guests; ++i)
            add(u"guest-"_s + QString::number(i), names[i]);
        host.session.startLanRoom();
        bus.settle();
        for (int i = 1; i <= guests; ++i)
            devices[i]->session.joinLanRoom(announcementOf(*devices[i], host));
        bus.settle();
    }

    Device &host() { return *devices.front(); }

    // Every device with an open turn hands it in; true while anyone could.
    bool playOneTurnEach()
    {
        bool played = false;
        if (const auto own = host().session.shownAssignment()) {
            EXPECT_TRUE(host().session.submit(*own, payloadFor(own->kind, u"host"_s)));
            played = true;
        }
        for (size_t i = 1; i < devices.size(); ++i) {
            DrawingTelephoneSession &guest = devices[i]->session;
            if (guest.viewerSnapshot() && guest.viewerSnapshot()->assignment) {
                const auto &turn = *guest.viewerSnapshot()->assignment;
                guest.sendViewerSubmission(turn, payloadFor(turn.kind, devices[i]->peer.name()));
                played = true;
            }
        }
        bus.settle();
        return played;
    }

    // Declared before the devices: a host tells its activity as it goes.
    LanGameBus bus;
    QList<bool> activity;
    std::vector<std::unique_ptr<Device>> devices;
};

} // namespace

TEST(DrawingTelephoneSetup, NamesAndCountsOfPassAndPlay)
{
    DrawingTelephoneSession session(nullptr, std::nullopt);
    EXPECT_FALSE(session.canHost());
    session.startLocalPassAndPlay();
    EXPECT_EQ(session.playerCount(), 4);
    session.setSetupName(3, u"Dana"_s);
    session.removePlayer();
    EXPECT_FALSE(session.canRemovePlayer());
    session.removePlayer();
    EXPECT_EQ(session.playerCount(), 3);
    session.addPlayer();
    EXPECT_EQ(session.setupNames()[3], u"Dana"_s);
    for (int i = 0; i < 5; ++i)
        session.addPlayer();
    EXPECT_EQ(session.playerCount(), 8);
    EXPECT_FALSE(session.canAddPlayer());
    session.setSetupName(0, u"  Ann  "_s);
    session.setSetupName(1, u"   "_s);
    session.setSetupName(2, u"Ann"_s);
    const auto players = session.localPlayers();
    EXPECT_EQ(players[0].name, u"Ann"_s);
    EXPECT_EQ(players[1].name, u"Player 2"_s);
    EXPECT_EQ(players[2].name, u"Ann"_s);
    EXPECT_EQ(players[7].id, u"player-7"_s);
}

TEST(DrawingTelephoneSetup, PassAndPlayShowsEveryOpenTurnThenTheReveal)
{
    DrawingTelephoneSession session(nullptr, std::nullopt);
    int cleared = 0;
    QObject::connect(&session, &DrawingTelephoneSession::turnInputsCleared, [&] { ++cleared; });
    session.startLocalPassAndPlay();
    session.startGame();
    ASSERT_TRUE(session.game());

    // An empty prompt is refused and keeps the turn open.
    const auto first = session.shownAssignment();
    EXPECT_FALSE(session.submit(*first, u"  "_s));
    EXPECT_EQ(session.error(), u"Invalid argument(s): prompt must not be empty."_s);
    EXPECT_EQ(session.shownAssignment(), first);

    QList<int> pending;
    QList<DrawingTelephonePhase> phases;
    while (const auto turn = session.shownAssignment()) {
        pending.append(DrawingTelephoneSession::pendingCount(*session.game()));
        ASSERT_TRUE(session.submit(*turn, payloadFor(turn->kind, turn->playerId)));
        phases.append(session.game()->phase());
    }
    EXPECT_EQ(pending.mid(0, 5), (QList<int>{4, 3, 2, 1, 4}));
    EXPECT_EQ(phases[3], DrawingTelephonePhase::drawing);
    EXPECT_EQ(session.game()->phase(), DrawingTelephonePhase::reveal);
    EXPECT_EQ(pending.size(), 16);
    EXPECT_FALSE(session.error());
    EXPECT_EQ(cleared, 17);

    session.newRound();
    EXPECT_EQ(session.game()->roundIndex(), 1);
    EXPECT_EQ(session.game()->phase(), DrawingTelephonePhase::prompting);
}

TEST(DrawingTelephoneViewerSnapshot, ReadsLeniently)
{
    const struct
    {
        const char *document;
        const char *expected; // pending count, players, assignment key, or the error
    } cases[] = {
        {R"({"phase":"drawing","pendingCount":2,"players":[{"id":"a","name":"A"},7],
             "assignment":{"playerId":"a","chainId":"c","stepIndex":1,"kind":"drawing"}})",
         "2 a c:1:drawing"},
        {R"({"phase":"guessing","pendingCount":"x","players":{},
             "assignment":{"kind":"guess","stepIndex":"1"}})",
         "0  :0:guess"},
        {R"({"phase":"prompting","pendingCount":99})", "8  -"},
        {R"({"phase":"lobby"})", "error"},
        {R"({"pendingCount":1})", "error"},
        {R"({"phase":"drawing","players":[{"id":1,"name":"A"}]})", "error"},
        {R"({"phase":"drawing","assignment":{"kind":"sing"}})", "error"},
        {R"({"phase":"drawing","assignment":{"kind":"guess","playerId":3}})", "error"},
        {R"({"phase":"drawing","fullGame":{"phase":"reveal"}})", "error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.document);
        QString got;
        try {
            const auto snapshot =
                DrawingTelephoneViewerSnapshot::fromJson(parseJson(std::string_view(c.document)));
            QStringList ids;
            for (const auto &player : snapshot.players)
                ids.append(player.id);
            got = QString::number(snapshot.pendingCount) + u' ' + ids.join(u',') + u' ' +
                  (snapshot.assignment ? snapshot.assignment->key() : u"-"_s);
        } catch (const std::exception &) {
            got = u"error"_s;
        }
        EXPECT_EQ(got, QString::fromUtf8(c.expected));
    }
}

TEST_F(DrawingTelephoneRoom, FourDevicesPlayToTheRevealSeeingOnlyTheirOwnClues)
{
    openRoom(3);
    EXPECT_EQ(activity, (QList<bool>{true}));
    EXPECT_EQ(host().session.lanPlayers().size(), 4);
    EXPECT_EQ(host().session.setupNames()[3], u"Cy"_s);
    EXPECT_EQ(host().session.notice(), u"Cy joined."_s);
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_TRUE(devices[i]->session.joined());
        EXPECT_EQ(devices[i]->session.notice(), u"Joined. Waiting for the host to start."_s);
        EXPECT_EQ(devices[i]->session.shownRoom()->room.title, u"Hana's Drawing Telephone"_s);
    }
    // A pull at the host answers with the room frame, whoever asks.
    EXPECT_EQ(await(devices[1]->peer.fetchFrame(host().peer.asDevice())).value()["type"], "room");

    host().session.startGame();
    bus.settle();
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->session.notice(), u"Round started."_s);
        ASSERT_TRUE(devices[i]->session.viewerSnapshot());
        EXPECT_EQ(devices[i]->session.viewerSnapshot()->assignment->kind,
                  DrawingTelephoneStepKind::prompt);
    }

    int turns = 0;
    while (host().session.game()->phase() != DrawingTelephonePhase::reveal && turns < 10) {
        ASSERT_TRUE(playOneTurnEach());
        ++turns;
    }
    EXPECT_EQ(turns, 4);

    // Before the reveal a viewer's snapshot holds no submission but its own clue.
    for (size_t i = 1; i < devices.size(); ++i) {
        for (const Json &frame : bus.framesTo(devices[i]->peer.deviceId())) {
            if (!frame.contains("snapshot") || frame["snapshot"].contains("fullGame"))
                continue;
            QStringList payloads;
            collectPayloads(frame["snapshot"], payloads);
            QStringList clue;
            const Json &snapshot = frame["snapshot"];
            if (snapshot.contains("assignment") && snapshot["assignment"].contains("previousStep"))
                collectPayloads(snapshot["assignment"]["previousStep"], clue);
            EXPECT_EQ(payloads, clue);
        }
        ASSERT_TRUE(devices[i]->session.game());
        EXPECT_EQ(*devices[i]->session.game(), *host().session.game());
        EXPECT_FALSE(devices[i]->session.viewerSnapshot());
    }

    // A guest's request for a new round is honoured in the reveal.
    devices[2]->session.newRound();
    bus.settle();
    EXPECT_EQ(host().session.game()->roundIndex(), 1);
    EXPECT_EQ(devices[2]->session.notice(), u"New round started."_s);
    EXPECT_EQ(devices[2]->session.viewerSnapshot()->phase, DrawingTelephonePhase::prompting);

    // Closing tells every device and removes the provider.
    host().session.closeLanRoom();
    bus.settle();
    EXPECT_EQ(activity, (QList<bool>{true, false}));
    EXPECT_FALSE(host().peer.hasSnapshotProvider());
    EXPECT_EQ(devices[1]->session.notice(), u"The host closed this room."_s);
    EXPECT_FALSE(devices[1]->session.joined());
}

TEST_F(DrawingTelephoneRoom, HostRefusesBadSubmissionsWithTheirReason)
{
    openRoom(2);
    host().session.startGame();
    bus.settle();
    Device &guest = *devices[1];
    const auto turn = *guest.session.viewerSnapshot()->assignment;
    const QString id = guest.peer.deviceId();
    // The guest's own frames with one field changed, as the host's refusals.
    const struct
    {
        const char *key;
        Json value;
        const char *reason;
    } cases[] = {
        {"playerId", "host", "FormatException: invalid-submit-step"},
        {"stepIndex", "0", "FormatException: invalid-submit-step"},
        {"kind", "sing", "Bad state: No element"},
        {"stepIndex", 3, "Bad state: stale-assignment"},
        {"payload", "   ", "Invalid argument(s): prompt must not be empty."},
    };
    DrawingTelephoneLanClientBinding binding;
    binding.joinRequestFrame(*guest.session.shownRoom(), id, u"Ari"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        Json frame = binding.submitStepFrame(turn.chainId, id, u"prompt"_s, u"hi"_s, turn.playerId,
                                             turn.stepIndex);
        frame[c.key] = c.value;
        await(guest.peer.sendFrame(host().peer.asDevice(), frame));
        bus.settle();
        EXPECT_EQ(guest.session.error(),
                  u"Host rejected the action: "_s + QString::fromUtf8(c.reason));
    }
    guest.session.sendViewerSubmission(turn, u"first"_s);
    bus.settle();
    EXPECT_EQ(bus.framesTo(id, u"action-accepted"_s).size(), 1);
    EXPECT_FALSE(guest.session.awaitingHost());
    EXPECT_FALSE(guest.session.viewerSnapshot()->assignment);
    EXPECT_EQ(host().session.notice(), u"Ari submitted."_s);
    guest.session.sendViewerSubmission(turn, u"again"_s);
    bus.settle();
    EXPECT_EQ(guest.session.error(),
              u"Host rejected the action: Bad state: Assignment is already complete."_s);
    // A guest's new-round request during a round is ignored.
    const auto before = *host().session.game();
    guest.session.newRound();
    bus.settle();
    EXPECT_EQ(*host().session.game(), before);
}

TEST_F(DrawingTelephoneRoom, JoinsAreRefusedWhenFullOrPlayingAndForgedFramesDropped)
{
    openRoom(8);
    EXPECT_EQ(host().session.lanPlayers().size(), 8);
    EXPECT_EQ(host().session.notice(), u"Room is full."_s);
    EXPECT_FALSE(devices[8]->session.joined());
    EXPECT_TRUE(bus.framesTo(devices[8]->peer.deviceId(), u"join-accepted"_s).isEmpty());

    devices[8]->session.leaveLanRoom();
    devices[7]->session.leaveLanRoom();
    bus.settle();
    EXPECT_EQ(devices[7]->session.launchMode(), Mode::none);
    EXPECT_EQ(host().session.notice(), u"Gus left."_s);
    EXPECT_EQ(host().session.lanPlayers().size(), 7);

    // A frame with another key than the one the device list holds is dropped.
    LanGameFrame forged;
    forged.senderDeviceId = devices[7]->peer.deviceId();
    forged.senderName = u"Gus"_s;
    forged.senderPublicKey = u"other-key"_s;
    DrawingTelephoneLanClientBinding binding;
    forged.frame =
        binding.joinRequestFrame(announcementOf(*devices[7], host()), forged.senderDeviceId, {});
    host().session.handleFrame(forged);
    EXPECT_EQ(host().session.lanPlayers().size(), 7);

    host().session.startGame();
    bus.settle();
    devices[7]->session.joinLanRoom(announcementOf(*devices[7], host()));
    bus.settle();
    EXPECT_FALSE(devices[7]->session.joined());
    EXPECT_EQ(devices[7]->session.error(), u"Host rejected the action: round-in-progress"_s);
}

TEST_F(DrawingTelephoneRoom, DevicesThatLeftOrVanishedAreLeftOutOfTheNextRound)
{
    openRoom(4);
    host().session.startGame();
    bus.settle();
    // One leaves, one stops answering: the round cannot finish.
    devices[1]->session.leaveLanRoom();
    bus.setReachable(devices[2]->peer.deviceId(), false);
    bus.settle();
    playOneTurnEach();
    EXPECT_EQ(host().session.game()->phase(), DrawingTelephonePhase::prompting);
    EXPECT_TRUE(host().session.unreachableDeviceIds().contains(devices[2]->peer.deviceId()));
    EXPECT_EQ(host().session.game()->players().size(), 5);

    host().session.newRound();
    bus.settle();
    EXPECT_EQ(host().session.game()->players().size(), 3);
    EXPECT_EQ(host().session.game()->roundIndex(), 1);
    while (host().session.game()->phase() != DrawingTelephonePhase::reveal)
        ASSERT_TRUE(playOneTurnEach());

    // A device that answers again is dealt in again.
    bus.setReachable(devices[2]->peer.deviceId(), true);
    devices[2]->session.newRound();
    bus.settle();
    EXPECT_FALSE(host().session.unreachableDeviceIds().contains(devices[2]->peer.deviceId()));
    host().session.newRound();
    bus.settle();
    EXPECT_EQ(host().session.game()->players().size(), 4);

    // Too few left to play.
    bus.setReachable(devices[3]->peer.deviceId(), false);
    bus.setReachable(devices[4]->peer.deviceId(), false);
    host().session.newRound();
    bus.settle();
    host().session.newRound();
    EXPECT_EQ(host().session.error(), u"Bad state: At least three LAN players are required."_s);
}

TEST_F(DrawingTelephoneRoom, EveryJoinOfAScreenAsksWithItsOwnRequestId)
{
    openRoom(1);
    Device &guest = *devices[1];
    const QString id = guest.peer.deviceId();
    const auto requestIds = [&] {
        QStringList ids;
        for (const Json &frame : bus.framesTo(u"host"_s, u"join-request"_s))
            ids << frame["requestId"].get<QString>();
        return ids;
    };
    const Json firstAnswer = bus.framesTo(id, u"join-accepted"_s).first();

    // The same screen joins again: a new id, and the late answer to its first
    // join is not taken for the new one.
    guest.session.leaveLanRoom();
    bus.settle();
    guest.session.joinLanRoom(announcementOf(guest, host()));
    LanGameFrame late = frameFrom(u"host"_s, firstAnswer);
    late.senderPublicKey = host().peer.publicKey();
    guest.session.handleFrame(late);
    EXPECT_FALSE(guest.session.joined());
    bus.settle();
    EXPECT_TRUE(guest.session.joined());

    // Another screen of the same device, in the same run, asks under its own id.
    guest.session.leaveLanRoom();
    bus.settle();
    DrawingTelephoneSession other(&guest.peer, DrawingTelephoneSession::Identity{id, u"Ari"_s});
    guest.peer.onFrame = [&other](const LanGameFrame &envelope) { other.handleFrame(envelope); };
    other.joinLanRoom(announcementOf(guest, host()));
    bus.settle();
    EXPECT_TRUE(other.joined());
    guest.peer.onFrame = nullptr;

    const QStringList ids = requestIds();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3) << ids.join(u' ').toStdString();
    for (const QString &request : ids)
        EXPECT_TRUE(request.startsWith(id + u"-join-"_s)) << request.toStdString();
}

TEST_F(DrawingTelephoneRoom, AnOlderSnapshotLandingLateTakesNothingBack)
{
    openRoom(3);
    host().session.startGame();
    bus.settle();
    Device &guest = *devices[1];
    LanGameFrame late =
        frameFrom(u"host"_s, bus.framesTo(guest.peer.deviceId(), u"start-round"_s).last());
    late.senderPublicKey = host().peer.publicKey();
    ASSERT_TRUE(playOneTurnEach());

    // The first turn's frame lands again after the prompts were handed in.
    const QString turn = guest.session.viewerSnapshot()->assignment->key();
    guest.session.handleFrame(late);
    ASSERT_TRUE(guest.session.viewerSnapshot()->assignment);
    EXPECT_EQ(guest.session.viewerSnapshot()->assignment->key(), turn);

    // And after the reveal.
    while (playOneTurnEach()) {
    }
    ASSERT_TRUE(guest.session.game());
    guest.session.handleFrame(late);
    ASSERT_TRUE(guest.session.game());
    EXPECT_EQ(guest.session.game()->phase(), DrawingTelephonePhase::reveal);
    EXPECT_FALSE(guest.session.viewerSnapshot());
}

// A device the host knows but that never joined learns the room's ids from a
// pull and sends the frames only seated devices may send: none moves the host.
TEST_F(DrawingTelephoneRoom, AKnownDeviceThatNeverJoinedMovesNothingAtTheHost)
{
    openRoom(2);
    Device &outsider = add(u"outsider"_s, u"Mal"_s);
    const QString id = outsider.peer.deviceId();
    DrawingTelephoneLanClientBinding forger;
    forger.joinRequestFrame(announcementOf(outsider, host()), id, u"Mal"_s);
    const auto sendAsOutsider = [&](const Json &frame) {
        await(outsider.peer.sendFrame(host().peer.asDevice(), frame));
        bus.settle();
    };

    host().session.startGame();
    bus.settle();
    const auto turn = *devices[1]->session.viewerSnapshot()->assignment;
    sendAsOutsider(
        forger.submitStepFrame(turn.chainId, id, u"prompt"_s, u"hi"_s, id, turn.stepIndex));
    EXPECT_TRUE(bus.framesTo(id, u"action-rejected"_s).isEmpty())
        << "the host answers no one outside the table";

    while (playOneTurnEach()) {
    }
    ASSERT_EQ(host().session.game()->phase(), DrawingTelephonePhase::reveal);
    const DrawingTelephoneGame revealed = *host().session.game();
    const auto notice = host().session.notice();

    sendAsOutsider(forger.newRoundRequestFrame(id));
    sendAsOutsider(forger.leaveRequestFrame(id));
    EXPECT_EQ(*host().session.game(), revealed);
    EXPECT_EQ(host().session.notice(), notice);
    EXPECT_EQ(host().session.lanPlayers().size(), 3);
    EXPECT_TRUE(bus.framesTo(devices[1]->peer.deviceId(), u"new-round"_s).isEmpty());

    // A seated device's request is still honoured.
    devices[1]->session.newRound();
    bus.settle();
    EXPECT_EQ(host().session.game()->roundIndex(), revealed.roundIndex() + 1);
}

// A host among many listed devices: each round of the room frame reaches the
// joined device and a few of the others in turn, so a round costs the same
// however many devices are listed, and after a few rounds every one has it.
TEST_F(DrawingTelephoneRoom, RoomFramesReachTheTableEachRoundAndTheOthersInTurn)
{
    openRoom(1);
    ASSERT_TRUE(devices[1]->session.joined());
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
            count += ids.contains(delivery.to) && delivery.frame.value("type", "") == "room";
        }
        return count;
    };
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(strangers.cbegin(), strangers.cend(),
                           [&](const QString &id) { return roomFramesTo({id}) > 0; });
    }));
    // The round under way may have reached a stranger before the table.
    EXPECT_LE(roomFramesTo(strangers), (roomFramesTo({devices[1]->peer.deviceId()}) + 1) *
                                           LanFrameOutbox::lobbyAdvertsPerRound);
}
