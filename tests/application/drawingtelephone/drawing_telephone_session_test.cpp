#include "application/drawingtelephone/drawing_telephone_session.h"

#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "application/gamehub/lan_frame_outbox.h"
#include "domain/drawingtelephone/sketch_stroke.h"
#include "platform/errors.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/game_frames.h"
#include "support/lan_game_bus.h"
#include "support/lan_table_time.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Mode = DrawingTelephoneSession::LaunchMode;
using Notice = DrawingTelephoneNotice;
using NoticeCode = DrawingTelephoneNotice::Code;
using Error = DrawingTelephoneError;
using ErrorCode = DrawingTelephoneError::Code;
using Refusal = DrawingTelephoneRefusal;
using Reason = DrawingTelephoneRefusal::Reason;

struct Device
{
    Device(LanGameBus &bus, const QString &id, const QString &name,
           std::shared_ptr<FakeClock> clock)
        : peer(bus.addPeer(id, name)), _clock(std::move(clock))
    {
        start(id + u"-1"_s);
    }

    ~Device() { peer.onFrame = nullptr; }

    // The program (re)started under this running copy, same identity.
    void start(const QString &instance)
    {
        peer.setInstanceId(instance);
        DrawingTelephoneSession::Options options;
        options.clock = _clock;
        session = std::make_unique<DrawingTelephoneSession>(
            &peer, DrawingTelephoneSession::Identity{peer.deviceId(), peer.name()}, nullptr,
            options);
        peer.onFrame = [this](const LanGameFrame &envelope) {
            if (session)
                session->handleFrame(envelope);
        };
        QObject::connect(session.get(), &DrawingTelephoneSession::turnInputsCleared,
                         [this] { ++cleared; });
    }

    LanGameBus::Peer &peer;
    std::unique_ptr<DrawingTelephoneSession> session;
    int cleared = 0;

private:
    std::shared_ptr<FakeClock> _clock;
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
        devices.push_back(std::make_unique<Device>(bus, id, name, clock));
        return *devices.back();
    }

    // A host and `guests` joined devices.
    void openRoom(int guests)
    {
        Device &host = add(u"host"_s, u"Hana"_s);
        host.session->onRoomActivity = [this](bool active) { activity.append(active); };
        const QStringList names = {u"Ari"_s, u"Bo"_s,  u"Cy"_s,  u"Di"_s,
                                   u"Ed"_s,  u"Flo"_s, u"Gus"_s, u"Hal"_s};
        for (int i = 0; i < guests; ++i)
            add(u"guest-"_s + QString::number(i), names[i]);
        host.session->startLanRoom();
        bus.settle();
        for (int i = 1; i <= guests; ++i)
            devices[i]->session->joinLanRoom(announcementOf(*devices[i], host));
        bus.settle();
    }

    Device &host() { return *devices.front(); }
    QString idOf(size_t device) const { return devices[device]->peer.deviceId(); }

    // Every device with an open turn hands it in, but those whose program
    // was killed; true while anyone could.
    bool playOneTurnEach(const QSet<size_t> &killed = {})
    {
        bool played = false;
        if (const auto own = host().session->shownAssignment()) {
            EXPECT_TRUE(host().session->submit(*own, payloadFor(own->kind, u"host"_s)));
            played = true;
        }
        for (size_t i = 1; i < devices.size(); ++i) {
            if (killed.contains(i) || !devices[i]->session)
                continue;
            DrawingTelephoneSession &guest = *devices[i]->session;
            if (guest.viewerSnapshot() && guest.viewerSnapshot()->assignment) {
                const auto &turn = *guest.viewerSnapshot()->assignment;
                guest.sendViewerSubmission(turn, payloadFor(turn.kind, devices[i]->peer.name()));
                played = true;
            }
        }
        bus.settle();
        return played;
    }

    void pass(std::chrono::milliseconds span) { passAtTable(*clock, bus, span); }

    // The program of the device ends as a crash ends it: nothing it would
    // still say reaches anyone.
    void kill(size_t device)
    {
        bus.setDown(idOf(device), true);
        devices[device]->session.reset();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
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
    EXPECT_EQ(session.error(), (Error{ErrorCode::refused, {Reason::emptyPrompt}}));
    EXPECT_EQ(session.shownAssignment(), first);

    QList<int> pending;
    QList<DrawingTelephonePhase> phases;
    while (const auto turn = session.shownAssignment()) {
        pending.append(drawingtelephone::pendingCount(*session.game()));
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

// A refusal is named only when its text is one the rules or a host raise
// word for word; any other text (another device's, one naming a player)
// names none, so nothing of it is shown.
TEST(DrawingTelephoneRefusal, NamesOnlyTheRefusalsTheTableRaises)
{
    const auto refusalOf = [](const std::function<void()> &move) {
        try {
            move();
        } catch (const std::exception &error) {
            return Refusal::fromText(displayTextOf(error));
        }
        ADD_FAILURE() << "not refused";
        return Refusal{};
    };
    const auto game = DrawingTelephoneGame::createNewGame(
        {{u"a"_s, u"Ann"_s}, {u"b"_s, u"Bo"_s}, {u"c"_s, u"Cy"_s}}, 42);
    const auto turn = *game.currentAssignmentForPlayer(u"a"_s);
    const auto played = game.submitPrompt(turn.chainId, u"a"_s, u"a kite"_s);
    const auto other = *game.currentAssignmentForPlayer(u"b"_s);
    const struct
    {
        const char *what;
        std::function<void()> move;
        Refusal expected;
    } raised[] = {
        {"empty prompt",
         [&] { game.submitPrompt(turn.chainId, u"a"_s, u"  "_s); },
         {Reason::emptyPrompt}},
        {"long prompt",
         [&] { game.submitPrompt(turn.chainId, u"a"_s, QString(181, u'x')); },
         {Reason::promptTooLong, 180}},
        {"empty guess", [&] { game.submitGuess(turn.chainId, u"a"_s, {}); }, {Reason::emptyGuess}},
        {"long guess",
         [&] { game.submitGuess(turn.chainId, u"a"_s, QString(161, u'x')); },
         {Reason::guessTooLong, 160}},
        {"empty drawing",
         [&] { game.submitDrawing(turn.chainId, u"a"_s, u" "_s); },
         {Reason::emptyDrawing}},
        {"long drawing",
         [&] { game.submitDrawing(turn.chainId, u"a"_s, QString(250001, u'x')); },
         {Reason::drawingTooLong, 250000}},
        {"twice",
         [&] { played.submitPrompt(turn.chainId, u"a"_s, u"again"_s); },
         {Reason::alreadyComplete}},
        {"empty sheet", [] { (void)encodeDrawing({}); }, {Reason::noStroke}},
        // The rules' texts that name a player or a chain.
        {"another's chain", [&] { game.submitPrompt(other.chainId, u"a"_s, u"hi"_s); }, {}},
        {"unknown player", [&] { (void)game.currentAssignmentForPlayer(u"zed"_s); }, {}},
        {"not an error of ours", [] { throw std::runtime_error("disk on fire"); }, {}},
    };
    for (const auto &c : raised) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusalOf(c.move), c.expected);
    }

    const struct
    {
        const char *text;
        Refusal expected;
    } received[] = {
        {"round-in-progress", {Reason::roundInProgress}},
        {"Bad state: stale-assignment", {Reason::staleAssignment}},
        {"Bad state: At least three LAN players are required.", {Reason::tooFewLanPlayers}},
        {"Invalid argument(s): prompt exceeds 200 characters.", {Reason::promptTooLong, 200}},
        {"Invalid argument(s): prompt exceeds 200 characters. Visit evil.example", {}},
        {"Invalid argument(s): prompt exceeds 0 characters.", {}},
        {"Invalid argument(s): guess exceeds 9999999999 characters.", {}},
        {"stale-assignment", {}},
        {" round-in-progress", {}},
        {"<b>Your device is infected</b>", {}},
        {"", {}},
    };
    for (const auto &c : received) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Refusal::fromText(text), c.expected);
        // A known refusal words itself as it was read.
        if (c.expected.reason != Reason::other) {
            EXPECT_EQ(c.expected.text(), text);
        }
        // The log names a known refusal, and carries only a fingerprint of any other text.
        const QString logged = Refusal::logged(text);
        if (c.expected.reason == Reason::other && !text.isEmpty()) {
            EXPECT_FALSE(logged.contains(text.left(4))) << logged.toStdString();
        }
    }
}

TEST_F(DrawingTelephoneRoom, FourDevicesPlayToTheRevealSeeingOnlyTheirOwnClues)
{
    openRoom(3);
    EXPECT_EQ(activity, (QList<bool>{true}));
    EXPECT_EQ(host().session->lanPlayers().size(), 4);
    EXPECT_EQ(host().session->setupNames()[3], u"Cy"_s);
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::playerJoined, u"Cy"_s}));
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_TRUE(devices[i]->session->joined());
        EXPECT_EQ(devices[i]->session->notice(), (Notice{NoticeCode::joined, {}}));
        EXPECT_EQ(devices[i]->session->shownRoom()->room.title, u"Hana's Drawing Telephone"_s);
    }
    // A pull at the host answers with the room frame, whoever asks.
    EXPECT_EQ(await(devices[1]->peer.fetchFrame(host().peer.asDevice())).value()["type"], "room");

    host().session->startGame();
    bus.settle();
    for (size_t i = 1; i < devices.size(); ++i) {
        EXPECT_EQ(devices[i]->session->notice(), (Notice{NoticeCode::roundStarted, {}}));
        ASSERT_TRUE(devices[i]->session->viewerSnapshot());
        EXPECT_EQ(devices[i]->session->viewerSnapshot()->assignment->kind,
                  DrawingTelephoneStepKind::prompt);
    }

    int turns = 0;
    while (host().session->game()->phase() != DrawingTelephonePhase::reveal && turns < 10) {
        ASSERT_TRUE(playOneTurnEach());
        ++turns;
    }
    EXPECT_EQ(turns, 4);

    // Before the reveal a viewer's snapshot holds no submission but its own clue.
    for (size_t i = 1; i < devices.size(); ++i) {
        for (const Json &frame : bus.framesTo(idOf(i))) {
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
        ASSERT_TRUE(devices[i]->session->game());
        EXPECT_EQ(*devices[i]->session->game(), *host().session->game());
        EXPECT_FALSE(devices[i]->session->viewerSnapshot());
    }

    // A guest's request for a new round is honoured in the reveal.
    devices[2]->session->newRound();
    bus.settle();
    EXPECT_EQ(host().session->game()->roundIndex(), 1);
    EXPECT_EQ(devices[2]->session->notice(), (Notice{NoticeCode::newRoundStarted, {}}));
    EXPECT_EQ(devices[2]->session->viewerSnapshot()->phase, DrawingTelephonePhase::prompting);

    // Closing tells every device and removes the provider; a device that
    // was mid-round keeps no turn of a room that is over.
    host().session->closeLanRoom();
    bus.settle();
    EXPECT_EQ(activity, (QList<bool>{true, false}));
    EXPECT_FALSE(host().peer.hasSnapshotProvider());
    EXPECT_EQ(devices[1]->session->notice(), (Notice{NoticeCode::roomClosed, {}}));
    EXPECT_FALSE(devices[1]->session->joined());
    EXPECT_FALSE(devices[1]->session->viewerSnapshot());
}

TEST_F(DrawingTelephoneRoom, HostRefusesBadSubmissionsWithTheirReason)
{
    openRoom(2);
    host().session->startGame();
    bus.settle();
    Device &guest = *devices[1];
    const auto turn = *guest.session->viewerSnapshot()->assignment;
    const QString id = guest.peer.deviceId();
    // The guest's own frames with one field changed, as the host's refusals.
    const struct
    {
        const char *key;
        Json value;
        const char *reason;
        Reason refusal;
    } cases[] = {
        {"playerId", "host", "FormatException: invalid-submit-step", Reason::malformedStep},
        {"stepIndex", "0", "FormatException: invalid-submit-step", Reason::malformedStep},
        {"kind", "sing", "Bad state: No element", Reason::unknownStepKind},
        {"stepIndex", 3, "Bad state: stale-assignment", Reason::staleAssignment},
        {"payload", "   ", "Invalid argument(s): prompt must not be empty.", Reason::emptyPrompt},
    };
    DrawingTelephoneLanClientBinding binding;
    binding.joinRequestFrame(*guest.session->shownRoom(), id, u"Ari"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        Json frame = binding.submitStepFrame(turn.chainId, id, u"prompt"_s, u"hi"_s, turn.playerId,
                                             turn.stepIndex);
        frame[c.key] = c.value;
        await(guest.peer.sendFrame(host().peer.asDevice(), frame));
        bus.settle();
        const auto refusals = bus.framesTo(id, u"action-rejected"_s);
        ASSERT_FALSE(refusals.isEmpty());
        EXPECT_EQ(refusals.last()["reasonCode"], c.reason);
        EXPECT_EQ(guest.session->error(), (Error{ErrorCode::hostRejected, {c.refusal}}));
    }
    guest.session->sendViewerSubmission(turn, u"first"_s);
    bus.settle();
    EXPECT_EQ(bus.framesTo(id, u"action-accepted"_s).size(), 1);
    EXPECT_FALSE(guest.session->awaitingHost());
    EXPECT_FALSE(guest.session->viewerSnapshot()->assignment);
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::playerSubmitted, u"Ari"_s}));
    guest.session->sendViewerSubmission(turn, u"again"_s);
    bus.settle();
    EXPECT_EQ(guest.session->error(), (Error{ErrorCode::hostRejected, {Reason::alreadyComplete}}));
    // A guest's new-round request during a round is ignored.
    const auto before = *host().session->game();
    guest.session->newRound();
    bus.settle();
    EXPECT_EQ(*host().session->game(), before);
}

TEST_F(DrawingTelephoneRoom, JoinsAreRefusedWhenFullOrPlayingAndForgedFramesDropped)
{
    openRoom(8);
    EXPECT_EQ(host().session->lanPlayers().size(), 8);
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::roomFull, {}}));
    EXPECT_FALSE(devices[8]->session->joined());
    // A full room says nothing to a ninth device: it hears only the room.
    for (const Json &frame : bus.framesTo(idOf(8)))
        EXPECT_TRUE(frame.is_object() && frame.value("type", "") == "room") << frame.dump();

    devices[8]->session->leaveLanRoom();
    devices[7]->session->leaveLanRoom();
    bus.settle();
    EXPECT_EQ(devices[7]->session->launchMode(), Mode::none);
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::playerLeft, u"Gus"_s}));
    EXPECT_EQ(host().session->lanPlayers().size(), 7);

    // A frame with another key than the one the device list holds is dropped.
    LanGameFrame forged;
    forged.senderDeviceId = idOf(7);
    forged.senderName = u"Gus"_s;
    forged.senderPublicKey = u"other-key"_s;
    DrawingTelephoneLanClientBinding binding;
    forged.frame =
        binding.joinRequestFrame(announcementOf(*devices[7], host()), forged.senderDeviceId, {});
    host().session->handleFrame(forged);
    EXPECT_EQ(host().session->lanPlayers().size(), 7);

    // A round under way takes no one new; the refused join is not sent again.
    host().session->startGame();
    bus.settle();
    devices[7]->session->joinLanRoom(announcementOf(*devices[7], host()));
    bus.settle();
    EXPECT_FALSE(devices[7]->session->joined());
    EXPECT_EQ(bus.framesTo(idOf(7), u"action-rejected"_s).last()["reasonCode"],
              "round-in-progress");
    EXPECT_EQ(devices[7]->session->error(),
              (Error{ErrorCode::hostRejected, {Reason::roundInProgress}}));
    const qsizetype asked = bus.framesTo(u"host"_s, u"join-request"_s).size();
    pass(6s);
    EXPECT_EQ(bus.framesTo(u"host"_s, u"join-request"_s).size(), asked);
}

// The host refuses a join of a second copy of a seated device under the
// device's id: the copy that asked is told its seat is held elsewhere, the
// seated copy, which asked nothing, plays on untold.
TEST_F(DrawingTelephoneRoom, ASeatHeldByAnotherCopyIsToldOnlyToTheCopyThatAsked)
{
    openRoom(2);
    Device &seated = *devices[1];
    ASSERT_TRUE(seated.session->joined());
    const auto room = seated.session->shownRoom();
    ASSERT_TRUE(room);
    const auto refusalTo = [&](const QString &deviceId) {
        Json frame = Json::object();
        frame["type"] = "action-rejected";
        frame["protocolVersion"] = 1;
        frame["packageId"] = "drawing_telephone";
        frame["roomId"] = room->room.id;
        frame["roomToken"] = room->roomToken;
        frame["actionType"] = "join-request";
        frame["deviceId"] = deviceId.toStdString();
        frame["reasonCode"] = QString::fromUtf16(LanRejectionReason::duplicateDeviceIdentity);
        return frame;
    };
    await(host().peer.sendFrame(seated.peer.asDevice(), refusalTo(idOf(1))));
    bus.settle();
    EXPECT_FALSE(seated.session->error());
    EXPECT_TRUE(seated.session->joined());

    // A device still waiting on its join is answered.
    Device &asking = add(u"guest-late"_s, u"Lu"_s);
    const auto announced = announcementOf(asking, host());
    bus.setDown(u"host"_s, true);
    asking.session->joinLanRoom(announced);
    bus.settle();
    bus.setDown(u"host"_s, false);
    await(host().peer.sendFrame(asking.peer.asDevice(), refusalTo(u"guest-late"_s)));
    bus.settle();
    EXPECT_EQ(asking.session->error(), (Error{ErrorCode::seatHeldElsewhere}));
    EXPECT_FALSE(asking.session->joined());
}

// One person closes the screen mid-round and another's program is killed
// before its prompt: neither holds the round. The killed one is away on
// every device once silent, and both have each of their steps handed in
// empty, so the round reaches its reveal. Heard again, the device plays its
// own steps on; the next round is dealt to those there, and with too few
// there none is.
TEST_F(DrawingTelephoneRoom, ARoundGoesOnWithoutADeviceThatLeftOrWentQuiet)
{
    openRoom(4);
    host().session->startGame();
    bus.settle();
    const QString left = idOf(1);
    const QString quiet = idOf(2);
    devices[1]->session.reset();
    bus.setDown(quiet, true);
    bus.settle();
    EXPECT_EQ(host().session->lanPlayers().size(), 4);
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::playerLeft, u"Ari"_s}));
    playOneTurnEach({2});
    EXPECT_EQ(host().session->game()->phase(), DrawingTelephonePhase::prompting);

    pass(7s);
    EXPECT_TRUE(host().session->awayPlayerIds().isEmpty());
    EXPECT_EQ(host().session->game()->phase(), DrawingTelephonePhase::prompting);
    pass(5s);
    EXPECT_EQ(host().session->awayPlayerIds(), QStringList{quiet});
    EXPECT_EQ(host().session->game()->phase(), DrawingTelephonePhase::drawing);
    for (size_t i : {3, 4})
        EXPECT_EQ(devices[i]->session->awayPlayerIds(), QStringList{quiet}) << i;

    // Its network back, it is heard again and plays its own steps from here.
    bus.setDown(quiet, false);
    pass(3s);
    EXPECT_TRUE(host().session->awayPlayerIds().isEmpty());
    EXPECT_TRUE(devices[3]->session->awayPlayerIds().isEmpty());
    while (host().session->game()->phase() != DrawingTelephonePhase::reveal)
        ASSERT_TRUE(playOneTurnEach());
    QMap<QString, int> emptySteps;
    for (const DrawingTelephoneChain &chain : host().session->game()->chains()) {
        for (const DrawingTelephoneStep &step : chain.steps)
            emptySteps[step.assignedPlayerId] += step.submission->payload.isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(emptySteps[left], 5) << "every step of the one who left";
    EXPECT_EQ(emptySteps[quiet], 2) << "its prompt and its drawing, while it was away";
    EXPECT_EQ(emptySteps[u"host"_s], 0);

    host().session->newRound();
    bus.settle();
    EXPECT_EQ(host().session->game()->players().size(), 4);
    EXPECT_EQ(host().session->game()->roundIndex(), 1);
    ASSERT_TRUE(devices[2]->session->viewerSnapshot());
    EXPECT_TRUE(devices[2]->session->viewerSnapshot()->assignment);

    // Too few left to play: said as such, not as the rules' state error.
    bus.setDown(idOf(3), true);
    bus.setDown(idOf(4), true);
    pass(12s);
    host().session->newRound();
    EXPECT_EQ(host().session->error(), (Error{ErrorCode::tooFewForNewRound, {}}));
    EXPECT_EQ(host().session->game()->roundIndex(), 1);
}

// A device's program is killed before its prompt and started again on the
// same identity: it joins the room again, has its chain back, is no longer
// shown away and plays on to the reveal.
TEST_F(DrawingTelephoneRoom, ADeviceStartedAgainJoinsBackToItsChain)
{
    openRoom(3);
    host().session->startGame();
    bus.settle();
    const QString killed = idOf(1);
    kill(1);
    playOneTurnEach({1});
    pass(12s);
    ASSERT_EQ(host().session->awayPlayerIds(), QStringList{killed});
    // Its prompt went in empty, and its drawing as it came up.
    ASSERT_EQ(host().session->game()->phase(), DrawingTelephonePhase::drawing);
    EXPECT_EQ(drawingtelephone::pendingCount(*host().session->game()), 3);
    for (size_t i : {2, 3})
        EXPECT_EQ(devices[i]->session->awayPlayerIds(), QStringList{killed}) << i;

    bus.setDown(killed, false);
    devices[1]->start(killed + u"-2"_s);
    devices[1]->session->joinLanRoom(announcementOf(*devices[1], host()));
    bus.settle();
    DrawingTelephoneSession &again = *devices[1]->session;
    EXPECT_TRUE(again.joined());
    EXPECT_EQ(host().session->lanPlayers().size(), 4);
    EXPECT_TRUE(host().session->awayPlayerIds().isEmpty());
    EXPECT_TRUE(devices[2]->session->awayPlayerIds().isEmpty());
    ASSERT_TRUE(again.viewerSnapshot());
    EXPECT_EQ(again.viewerSnapshot()->phase, DrawingTelephonePhase::drawing);
    EXPECT_FALSE(again.viewerSnapshot()->assignment);

    // The others draw; its guess comes to it and it plays on to the reveal.
    ASSERT_TRUE(playOneTurnEach());
    ASSERT_TRUE(again.viewerSnapshot() && again.viewerSnapshot()->assignment);
    EXPECT_EQ(again.viewerSnapshot()->assignment->kind, DrawingTelephoneStepKind::guess);
    while (host().session->game()->phase() != DrawingTelephonePhase::reveal)
        ASSERT_TRUE(playOneTurnEach());
    QStringList payloads;
    for (const DrawingTelephoneChain &chain : host().session->game()->chains()) {
        for (const DrawingTelephoneStep &step : chain.steps) {
            if (step.assignedPlayerId == killed)
                payloads.append(step.submission->payload);
        }
    }
    EXPECT_EQ(payloads.size(), 4);
    EXPECT_EQ(payloads.count(QString()), 2) << payloads.join(u'|').toStdString();
    ASSERT_TRUE(again.game());
    EXPECT_EQ(*again.game(), *host().session->game());
}

// A host that goes quiet: each guest asks it for the room at the seat bound
// and drops the room at the host bound, saying why, and tells it nothing
// more. A host whose screen goes tells the room, but not its owner.
TEST_F(DrawingTelephoneRoom, GuestsOfAHostThatVanishedOrWentAwayAreNotLeftWaiting)
{
    openRoom(2);
    host().session->startGame();
    bus.settle();
    bus.setDown(u"host"_s, true);
    pass(18s);
    EXPECT_TRUE(devices[1]->session->joined());
    pass(3s);
    for (size_t i : {1, 2}) {
        const DrawingTelephoneSession &guest = *devices[i]->session;
        EXPECT_FALSE(guest.joined()) << i;
        EXPECT_EQ(guest.notice(), (Notice{NoticeCode::hostGone, {}})) << i;
        EXPECT_EQ(guest.tableStatus(), LanTableClient::Status::hostGone) << i;
        EXPECT_FALSE(guest.viewerSnapshot()) << i;
        EXPECT_GE(devices[i]->cleared, 2) << i;
    }
    const qsizetype told = bus.deliveries().size();
    bus.setDown(u"host"_s, false);
    pass(6s);
    for (qsizetype i = told; i < bus.deliveries().size(); ++i)
        EXPECT_NE(bus.deliveries()[i].from, idOf(1)) << "nothing more to a host gone";

    // A second room, whose host's screen goes.
    devices[0]->session.reset();
    bus.settle();
    activity.clear();
    devices[0]->start(u"host-2"_s);
    devices[0]->session->onRoomActivity = [this](bool active) { activity.append(active); };
    devices[0]->session->startLanRoom();
    bus.settle();
    devices[1]->session->joinLanRoom(announcementOf(*devices[1], host()));
    bus.settle();
    ASSERT_TRUE(devices[1]->session->joined());
    devices[0]->session.reset();
    bus.settle();
    EXPECT_EQ(activity, QList<bool>{true}) << "a going screen calls nothing of its owner";
    EXPECT_EQ(devices[1]->session->notice(), (Notice{NoticeCode::roomClosed, {}}));
}

TEST_F(DrawingTelephoneRoom, AJoinWhoseFramesAreLostIsSentAgainUntilAnswered)
{
    openRoom(0);
    Device &late = add(u"late"_s, u"Lu"_s);
    const auto room = announcementOf(late, host());
    bus.setReachable(u"host"_s, false);
    late.session->joinLanRoom(room);
    pass(3s);
    EXPECT_FALSE(late.session->joined());
    EXPECT_EQ(late.session->tableStatus(), LanTableClient::Status::joining);
    bus.setReachable(u"host"_s, true);
    pass(2s);
    EXPECT_TRUE(late.session->joined());
    EXPECT_EQ(host().session->notice(), (Notice{NoticeCode::playerJoined, u"Lu"_s}));
}

// A Game Center card or an invitation names only the host and the room: the
// announcement, with its token, comes from the host itself.
TEST_F(DrawingTelephoneRoom, ARoomNamedByItsHostAndIdIsJoinedWithWhatItsHostAnnounces)
{
    openRoom(0);
    Device &guest = add(u"guest"_s, u"Ari"_s);
    const QString roomId = announcementOf(guest, host()).room.id;

    guest.session->joinNamedRoom(u"host"_s, u"another-room"_s);
    bus.settle();
    EXPECT_FALSE(guest.session->joined());
    EXPECT_EQ(guest.session->notice(), (Notice{NoticeCode::hostUnreachable, {}}));

    guest.session->joinNamedRoom(u"host"_s, roomId);
    bus.settle();
    EXPECT_TRUE(guest.session->joined());
    ASSERT_TRUE(guest.session->shownRoom());
    EXPECT_EQ(guest.session->shownRoom()->room.id, roomId);
    EXPECT_EQ(host().session->lanPlayers().size(), 2);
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
    guest.session->leaveLanRoom();
    bus.settle();
    guest.session->joinLanRoom(announcementOf(guest, host()));
    LanGameFrame late = frameFrom(u"host"_s, firstAnswer);
    late.senderPublicKey = host().peer.publicKey();
    guest.session->handleFrame(late);
    EXPECT_FALSE(guest.session->joined());
    bus.settle();
    EXPECT_TRUE(guest.session->joined());

    // Another screen of the same device, in the same run, asks under its own id.
    guest.session->leaveLanRoom();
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
    host().session->startGame();
    bus.settle();
    Device &guest = *devices[1];
    LanGameFrame late = frameFrom(u"host"_s, bus.framesTo(idOf(1), u"start-round"_s).last());
    late.senderPublicKey = host().peer.publicKey();
    ASSERT_TRUE(playOneTurnEach());

    // The first turn's frame lands again after the prompts were handed in.
    const QString turn = guest.session->viewerSnapshot()->assignment->key();
    guest.session->handleFrame(late);
    ASSERT_TRUE(guest.session->viewerSnapshot()->assignment);
    EXPECT_EQ(guest.session->viewerSnapshot()->assignment->key(), turn);

    // And after the reveal.
    while (playOneTurnEach()) {
    }
    ASSERT_TRUE(guest.session->game());
    guest.session->handleFrame(late);
    ASSERT_TRUE(guest.session->game());
    EXPECT_EQ(guest.session->game()->phase(), DrawingTelephonePhase::reveal);
    EXPECT_FALSE(guest.session->viewerSnapshot());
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

    host().session->startGame();
    bus.settle();
    const auto turn = *devices[1]->session->viewerSnapshot()->assignment;
    sendAsOutsider(
        forger.submitStepFrame(turn.chainId, id, u"prompt"_s, u"hi"_s, id, turn.stepIndex));
    EXPECT_TRUE(bus.framesTo(id, u"action-rejected"_s).isEmpty())
        << "the host answers no one outside the table";

    while (playOneTurnEach()) {
    }
    ASSERT_EQ(host().session->game()->phase(), DrawingTelephonePhase::reveal);
    const DrawingTelephoneGame revealed = *host().session->game();
    const auto notice = host().session->notice();

    sendAsOutsider(forger.newRoundRequestFrame(id));
    sendAsOutsider(forger.leaveRequestFrame(id));
    EXPECT_EQ(*host().session->game(), revealed);
    EXPECT_EQ(host().session->notice(), notice);
    EXPECT_EQ(host().session->lanPlayers().size(), 3);
    EXPECT_TRUE(bus.framesTo(idOf(1), u"new-round"_s).isEmpty());

    // A seated device's request is still honoured.
    devices[1]->session->newRound();
    bus.settle();
    EXPECT_EQ(host().session->game()->roundIndex(), revealed.roundIndex() + 1);
}

// A host among many listed devices: each round of the room frame reaches the
// joined device and a few of the others in turn, so a round costs the same
// however many devices are listed, and after a few rounds every one has it.
TEST_F(DrawingTelephoneRoom, RoomFramesReachTheTableEachRoundAndTheOthersInTurn)
{
    openRoom(1);
    ASSERT_TRUE(devices[1]->session->joined());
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
    const auto everyStrangerHasIt = [&] {
        return std::all_of(strangers.cbegin(), strangers.cend(),
                           [&](const QString &id) { return roomFramesTo({id}) > 0; });
    };
    for (int round = 0; round < LanFrameOutbox::roundsToReachLobby && !everyStrangerHasIt();
         ++round)
        pass(2s);
    EXPECT_TRUE(everyStrangerHasIt());
    // The round under way may have reached a stranger before the table.
    EXPECT_LE(roomFramesTo(strangers),
              (roomFramesTo({idOf(1)}) + 1) * LanFrameOutbox::lobbyAdvertsPerRound);
}
