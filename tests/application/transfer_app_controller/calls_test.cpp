// Calls between whole controllers in this process, each with its own HTTP
// service on this machine's address, real webrtcbin media on test tones and
// its own fake clock for the ring and connect limits.
#include "controller_fixture.h"

#include "infrastructure/media/lan_call_media_session.h"
#include "infrastructure/peer/transfer_client.h"
#include "platform/errors.h"
#include "support/call_media_fixture.h"
#include "support/peer_http_fixture.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Probe = TransferAppControllerProbe;

// Holds every session it makes until the test opens the gate.
class GatedMediaFactory : public LanCallMediaFactory
{
public:
    // The wrapped factory does the real work, so a gated side gets the same media as an ungated
    // one, only later.
    explicit GatedMediaFactory(std::shared_ptr<LanCallMediaFactory> inner)
        : _inner(std::move(inner))
    {
    }
    // Each side has its own gate, so a test can hold one party's media while the other's comes up.
    // A test that never opens it can still ring, decline and time out, because those steps need no
    // media.
    Gate gate;

    // Waits at the gate before it touches the inner factory, so nothing is built while the gate is
    // shut. Both parameters are taken by value and live in the coroutine frame across that wait.
    // The call that asked may be over by the time the gate opens; the session is still created
    // then, and the controller has to discard it.
    QCoro::Task<std::shared_ptr<LanCallMediaSession>>
    create(LanCallKind kind, LanCallMediaCallbacks callbacks) override
    {
        co_await gate.pass();
        auto creating = _inner->create(kind, std::move(callbacks));
        co_return co_await creating;
    }

private:
    std::shared_ptr<LanCallMediaFactory> _inner;
};

// One party of a call: a controller with its fake clock, the meter that stands for its speaker and
// the gate in front of its media. The tests drive the controller directly and read the results
// through the helpers below.
struct CallSide
{
    ControllerSide side;
    // Shared with the test devices that start() builds, so the test reads the same meter the call
    // media plays into.
    std::shared_ptr<ToneMeter> meter = std::make_shared<ToneMeter>();
    std::shared_ptr<GatedMediaFactory> media;
    // Borrowed from side, which owns the controller; null until start() has run. A test that
    // destroys the controller early must clear this pointer too.
    TransferAppController *controller = nullptr;

    // The factory has to be in the environment before started() is called, as the controller is to
    // make its call media through it. The media gets the same fake clock as this side, so
    // advancing that clock moves both.
    void start(int toneHz)
    {
        media = std::make_shared<GatedMediaFactory>(std::make_shared<WebRtcLanCallMediaFactory>(
            testCallDevices(toneHz, meter), side.clock));
        side.environment.callMediaFactory = media;
        controller = &side.started();
    }

    // This controller as another one finds it on the LAN.
    RemoteDevice asSeenFrom(const QString &address) const
    {
        // Identity and port are dereferenced unchecked, so start() must have run on this side
        // first.
        const DeviceIdentity &identity = *controller->identity();
        RemoteDevice device = announcedDevice(identity.id, address, *controller->localPort(),
                                              identity.publicKey, QDateTime::currentDateTimeUtc());
        device.name = identity.name;
        // A missing signing key becomes an empty string here.
        device.signingPublicKey = identity.signingPublicKey.value_or(QString());
        // The entry is put in by hand, so it must not depend on repeated announcements to stay
        // known while a test waits.
        device.expiresWhenStale = false;
        return device;
    }

    // Empty means that there is no call at all. A failed call is different: it stays in place with
    // its status and message until a new call replaces it.
    std::optional<LanCallStatus> status() const
    {
        const auto &call = controller->activeCall();
        return call ? std::optional(call->status) : std::nullopt;
    }

    // Looks through the controller's whole list without regard to the call id, so an event of an
    // earlier call on the same side matches too.
    bool hasDiagnostic(const QString &name) const
    {
        for (const LanCallDiagnosticEvent &event : controller->callDiagnostics()) {
            if (event.name == name)
                return true;
        }
        return false;
    }
};

// Three parties that already know each other, with no call running. Gates start shut, so each test
// opens just those whose media it wants to come up.
class CallsTest : public ::testing::Test
{
protected:
    // A skip here returns before any controller starts, and the test body does not run. Without an
    // outside address or the GStreamer elements the calls could not connect, which would say
    // nothing about the controllers.
    void SetUp() override
    {
        address = machineAddress();
        if (address.isEmpty())
            GTEST_SKIP() << "this machine has no address besides loopback";
        QString missing;
        if (!WebRtcLanCallMediaFactory::isAvailable(&missing))
            GTEST_SKIP() << "GStreamer element missing: " << missing.toStdString();
        // The three tones differ, so the frequency a meter reads tells whose microphone is heard:
        // 440 is Alice, 1000 Bob and 700 Carol.
        alice.start(440);
        bob.start(1000);
        carol.start(700);
        // Runs after all three have started, because asSeenFrom() needs the identity and port of
        // the other side. Each of the three learns the other two, which makes six entries.
        for (CallSide *from : {&alice, &bob, &carol}) {
            for (CallSide *to : {&alice, &bob, &carol}) {
                if (from != to)
                    Probe::rememberDevice(*from->controller, to->asSeenFrom(address));
            }
        }
    }

    // Waits up to 20 seconds while the fake clocks stand still, so a slow machine cannot trigger a
    // ring or connect limit in the meantime. Pass an empty status to wait for the call to be gone.
    bool waitForStatus(CallSide &side, std::optional<LanCallStatus> status)
    {
        return waitUntil([&] { return side.status() == status; }, 20s);
    }

    // All sides share this one address; their ports tell them apart.
    QString address;
    CallSide alice;
    CallSide bob;
    CallSide carol;
};

} // namespace

TEST_F(CallsTest, AnAudioCallReachesActiveOnBothSidesAndCarriesTheTone)
{
    alice.media->gate.open();
    bob.media->gate.open();
    // When this await returns, Alice is already ringing, so her status is checked at once. Bob
    // learns of the call through a signal, so his has to be waited for.
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    EXPECT_EQ(alice.status(), LanCallStatus::ringing);
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    EXPECT_EQ(bob.controller->activeCall()->direction, LanCallDirection::incoming);
    // A ringing incoming call counts as one on the badge; it drops back to zero once the call is
    // answered.
    EXPECT_EQ(Probe::appBadgeCount(*bob.controller), 1);
    EXPECT_TRUE(waitUntil([&] {
        return bob.side.alerts->calls.contains(u"ring "_s + bob.controller->activeCall()->callId);
    })) << bob.side.alerts->calls.join(u", "_s).toStdString();

    await(bob.controller->acceptLanCall());
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::active))
        << bob.controller->callStatusMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::active))
        << alice.controller->callStatusMessage().value_or(QString()).toStdString();
    EXPECT_EQ(Probe::appBadgeCount(*bob.controller), 0);
    ASSERT_NE(alice.controller->activeCallMedia(), nullptr);
    EXPECT_FALSE(alice.controller->canShareCallScreen());
    // Each side must hear the other's tone: Bob reads 440 and Alice 1000. A side that heard its
    // own microphone would fail here. The printed -1 means that the meter found no tone.
    EXPECT_TRUE(hearsTone(*bob.meter, 440)) << bob.meter->frequency().value_or(-1);
    EXPECT_TRUE(hearsTone(*alice.meter, 1000)) << alice.meter->frequency().value_or(-1);
    // The names follow the caller's path: ring, receive the accept, create the media and the
    // offer, deliver it, become active. Only their presence is checked, not their order. The
    // answer is made on Bob's side and so is looked for there.
    for (const char *name : {"state.ringing", "signal.in.accept", "media.session_created",
                             "media.offer_created", "signal.out.offer.delivered", "state.active"})
        EXPECT_TRUE(alice.hasDiagnostic(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(bob.hasDiagnostic(u"media.answer_created"_s));

    await(alice.controller->setLanCallMuted(true));
    EXPECT_TRUE(alice.controller->isCallMuted());
    // An empty frequency means that no tone is heard. Bob's meter read 440 before, so the silence
    // comes from the mute and not from media that never arrived.
    EXPECT_TRUE(waitUntil([&] { return !bob.meter->frequency(); }, 20s));

    // The side that hangs up is free as soon as the await returns; the other follows when the
    // signal arrives. An ordinary end leaves no status message, unlike a decline, a timeout or a
    // failure.
    await(alice.controller->endLanCall());
    EXPECT_EQ(alice.status(), std::nullopt);
    EXPECT_EQ(alice.controller->activeCallMedia(), nullptr);
    ASSERT_TRUE(waitForStatus(bob, std::nullopt));
    EXPECT_EQ(bob.controller->callStatusMessage(), std::nullopt);
    EXPECT_EQ(bob.controller->activeCallMedia(), nullptr);
}

// A video call between devices without cameras: the video sender is there,
// frames reach the other side's renderer, and controls answer for the media.
TEST_F(CallsTest, AVideoCallWithoutCamerasShowsThePeersVideo)
{
    alice.media->gate.open();
    bob.media->gate.open();
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::video));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    await(bob.controller->acceptLanCall());
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::active));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::active));
    // Screen sharing is offered because this is a video call, even with no camera on; in the audio
    // call above the same question is answered with no.
    EXPECT_TRUE(alice.controller->canShareCallScreen());
    EXPECT_FALSE(alice.controller->isCallCameraEnabled());
    EXPECT_FALSE(alice.controller->canSwitchCallCamera());
    // The renderer may not exist yet, and its frame is null until a first picture has arrived, so
    // both are checked on each try.
    ASSERT_TRUE(waitUntil(
        [&] {
            LanCallVideoRenderer *remote = bob.controller->activeCallMedia()->remoteRenderer();
            return remote && !remote->frame().isNull();
        },
        20s));
    try {
        // Must throw, as there is no screen to pick. The line after it is reached only if the
        // share went through, and the sharing flag has to stay off after the failed try.
        await(alice.controller->toggleLanCallScreenShare());
        ADD_FAILURE() << "a screen was shared without one";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"No screen video track was selected.");
    }
    EXPECT_FALSE(alice.controller->isCallScreenSharing());
    await(bob.controller->endLanCall());
    ASSERT_TRUE(waitForStatus(alice, std::nullopt));
}

// A second caller hears busy; the first call goes on untouched.
TEST_F(CallsTest, AThirdDeviceIsToldTheDeviceIsBusy)
{
    // No gate is opened in this test: everything it checks happens while calls ring, before media
    // is needed.
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    const QString aliceCall = bob.controller->activeCall()->callId;

    // Being busy is not an error of the start itself: this await returns normally and Carol's call
    // then turns to failed. Bob's call id is compared afterwards to show that he still holds
    // Alice's call and not a replacement.
    await(carol.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::video));
    ASSERT_TRUE(waitForStatus(carol, LanCallStatus::failed));
    EXPECT_EQ(carol.controller->callStatusMessage(), u"Device is busy.");
    EXPECT_EQ(bob.controller->activeCall()->callId, aliceCall);
    EXPECT_EQ(bob.status(), LanCallStatus::ringing);

    try {
        // Alice's own ringing call stands in the way here, so her controller throws instead of
        // leaving a failed call behind.
        await(alice.controller->startLanCall(carol.asSeenFrom(address), LanCallKind::audio));
        ADD_FAILURE() << "a second call started";
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Another LAN call is already in progress.");
    }
    // A failed call gives way to a new one once Bob is free.
    await(alice.controller->endLanCall());
    // Without this wait Carol's next invite could reach Bob while he still holds Alice's call, and
    // she would hear busy again.
    ASSERT_TRUE(waitForStatus(bob, std::nullopt));
    // Carol still holds her failed call, so its id can be read. The new start must replace it with
    // another id and clear the old message.
    const QString failedCall = carol.controller->activeCall()->callId;
    await(carol.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    EXPECT_NE(carol.controller->activeCall()->callId, failedCall);
    EXPECT_EQ(carol.controller->callStatusMessage(), std::nullopt);
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    EXPECT_EQ(carol.status(), LanCallStatus::ringing);
}

TEST_F(CallsTest, NobodyAnsweringEndsTheCallOnBothSides)
{
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    // Bob has to hold the call before time moves, or the timeout that Alice sends would find
    // nothing to fail on his side.
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    // The ring limit is 45 seconds: at 44 the call still rings, and the one second more brings it
    // to 45 and fails it. The status is read right after each step, with no wait between.
    alice.side.clock->advance(44s);
    EXPECT_EQ(alice.status(), LanCallStatus::ringing);
    alice.side.clock->advance(1s);
    EXPECT_EQ(alice.status(), LanCallStatus::failed);
    EXPECT_EQ(alice.controller->callStatusMessage(), u"Call timed out waiting for a response.");
    EXPECT_TRUE(alice.hasDiagnostic(u"timeout.ringing"_s));
    // Bob's clock has not moved, so his call fails through Alice's signal. That is why his message
    // is the shorter one.
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::failed));
    EXPECT_EQ(bob.controller->callStatusMessage(), u"Call timed out.");
    EXPECT_EQ(Probe::appBadgeCount(*bob.controller), 0);
    // Bob's own limit no longer acts.
    bob.side.clock->advance(60s);
    EXPECT_EQ(bob.controller->callStatusMessage(), u"Call timed out.");
}

// The caller's media never comes up: the callee gives up after 30 seconds and
// the session that finally opens belongs to no call and is closed.
TEST_F(CallsTest, AConnectionThatNeverComesUpTimesOut)
{
    // Only Bob's gate opens. Alice gets his accept but stays at her own gate, so no offer leaves
    // her and Bob is left connecting.
    bob.media->gate.open();
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    await(bob.controller->acceptLanCall());
    EXPECT_EQ(bob.status(), LanCallStatus::connecting);
    // Alice must have taken the accept before Bob gives up, so that her media is already wanted
    // when the call fails under it.
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::connecting));

    // Only Bob's clock moves, so the 30 second limit that runs out is his. Alice fails through his
    // signal, with the message for the remote side.
    bob.side.clock->advance(30s);
    EXPECT_EQ(bob.status(), LanCallStatus::failed);
    EXPECT_EQ(bob.controller->callStatusMessage(), u"Call timed out while connecting.");
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::failed));
    EXPECT_EQ(alice.controller->callStatusMessage(), u"Call timed out.");

    // The held creation now finishes after its call has failed. It must neither become the active
    // media nor change the message.
    alice.media->gate.open();
    settle();
    EXPECT_EQ(alice.controller->activeCallMedia(), nullptr);
    EXPECT_EQ(alice.controller->callStatusMessage(), u"Call timed out.");
}

TEST_F(CallsTest, ADeclinedCallFailsTheCallerWithoutAnAnswerBack)
{
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    // The one who declines is free at once and keeps no failed call. The caller keeps a failed
    // one, so that the reason can be shown.
    await(bob.controller->rejectLanCall());
    EXPECT_EQ(bob.status(), std::nullopt);
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::failed));
    EXPECT_EQ(alice.controller->callStatusMessage(), u"Call declined.");
    EXPECT_TRUE(waitUntil([&] { return bob.side.alerts->calls.contains(u"stopRing"_s); }));
}

// An offer the callee's media cannot read fails the call there, releases its
// media and tells the caller.
TEST_F(CallsTest, AnUnreadableOfferFailsTheCallOnBothSides)
{
    // Alice's gate stays shut so that her real offer never goes out; the broken one made below is
    // the only offer Bob gets.
    bob.media->gate.open();
    await(alice.controller->startLanCall(bob.asSeenFrom(address), LanCallKind::audio));
    ASSERT_TRUE(waitForStatus(bob, LanCallStatus::ringing));
    await(bob.controller->acceptLanCall());
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::connecting));

    // A copy, so the id and kind stay at hand whatever the controller does to its call. With these
    // and Alice's identity the offer matches the running call, and only its description is wrong.
    const LanCallSession call = *bob.controller->activeCall();
    LanCallSignal offer = LanCallSignal::fromIdentity(LanCallAction::offer, call.callId, call.kind,
                                                      *alice.controller->identity(), std::nullopt,
                                                      QDateTime::currentDateTimeUtc());
    offer.sessionDescription = Json{{"type", "offer"}, {"sdp", "not an sdp"}};
    // Handed straight to the controller rather than sent over HTTP. Once the await returns the
    // failure has been dealt with, so Bob's state is checked without a wait.
    await(Probe::handleCallSignal(*bob.controller, offer));
    EXPECT_EQ(bob.status(), LanCallStatus::failed);
    EXPECT_EQ(bob.controller->callStatusMessage(),
              u"Bad state: The session description could not be read.");
    EXPECT_EQ(bob.controller->activeCallMedia(), nullptr);
    ASSERT_TRUE(waitForStatus(alice, LanCallStatus::failed));
    // The caller is told only that the call failed; the detail about the description stays on
    // Bob's side.
    EXPECT_EQ(alice.controller->callStatusMessage(), u"Call failed.");
    // The caller's media, opening late, belongs to no call.
    alice.media->gate.open();
    settle();
    EXPECT_EQ(alice.controller->activeCallMedia(), nullptr);
}

// A group call of three: the host invites two seated players, both join
// without being asked, and each reaches the host's voice.
TEST_F(CallsTest, AGroupCallOfThreeConnectsEveryPeerToTheHost)
{
    for (CallSide *side : {&alice, &bob, &carol})
        side->media->gate.open();
    const QString room = u"table-1"_s;
    const QString aliceId = alice.controller->identity()->id;
    // This entry, which names Alice as host of the room, is what lets her invite start a call here
    // without a question.
    bob.controller->setGroupCallVoiceRoom({{room, aliceId}});
    carol.controller->setGroupCallVoiceRoom({{room, aliceId}});
    QList<LanGroupCallInviteTarget> targets{
        {bob.asSeenFrom(address), u"seat-2"_s, u"Bob"_s},
        {carol.asSeenFrom(address), u"seat-3"_s, u"Carol"_s},
    };
    await(
        alice.controller->startLanGroupCall(u"voice-1"_s, u"seat-1"_s, u"Alice"_s, room, targets));
    // Empty both when the side has no group call and when the device is not in it, so either case
    // simply fails the comparisons below.
    const auto peerStatus = [](CallSide &side, const QString &deviceId) {
        const auto &call = side.controller->activeGroupCall();
        const LanGroupCallPeer *peer = call ? call->peer(deviceId) : nullptr;
        return peer ? std::optional(peer->status) : std::nullopt;
    };
    const QString bobId = bob.controller->identity()->id;
    const QString carolId = carol.controller->identity()->id;
    ASSERT_TRUE(waitUntil(
        [&] {
            return peerStatus(alice, bobId) == LanGroupCallPeerStatus::active &&
                   peerStatus(alice, carolId) == LanGroupCallPeerStatus::active &&
                   peerStatus(bob, aliceId) == LanGroupCallPeerStatus::active &&
                   peerStatus(carol, aliceId) == LanGroupCallPeerStatus::active;
        },
        30s));
    EXPECT_EQ(bob.controller->activeGroupCall()->participantId, u"seat-2");
    EXPECT_EQ(bob.controller->activeGroupCall()->peers.first().participantName, u"Alice");
    EXPECT_TRUE(hearsTone(*bob.meter, 440)) << bob.meter->frequency().value_or(-1);

    // The mute reaches the others as a flag on Alice's peer entry. That entry can be dereferenced
    // here because Alice is still in Carol's call.
    await(alice.controller->setLanGroupCallMuted(true));
    EXPECT_TRUE(waitUntil([&] {
        const auto &call = carol.controller->activeGroupCall();
        return call && call->peer(aliceId)->isMuted;
    }));

    // Leaving removes the call on Bob's own side, while Alice keeps his entry and marks it as
    // left. Her link to Carol is separate and must stay active.
    await(bob.controller->leaveLanGroupCall());
    EXPECT_EQ(bob.controller->activeGroupCall(), std::nullopt);
    EXPECT_TRUE(
        waitUntil([&] { return peerStatus(alice, bobId) == LanGroupCallPeerStatus::left; }));
    EXPECT_EQ(peerStatus(alice, carolId), LanGroupCallPeerStatus::active);
    await(alice.controller->leaveLanGroupCall());
    EXPECT_TRUE(
        waitUntil([&] { return peerStatus(carol, aliceId) == LanGroupCallPeerStatus::left; }));
    // The host's departure does not end the call for those who remain: Carol keeps hers until she
    // leaves it herself.
    EXPECT_TRUE(carol.controller->activeGroupCall().has_value());
    await(carol.controller->leaveLanGroupCall());
}

// Everyone at the table hears everyone: two seated players in the host's
// call connect to each other; one who leaves the call is brought back only
// by the host, not by another member.
TEST_F(CallsTest, SeatedPlayersInTheHostsCallConnectToEachOtherAndTheHostBringsOneBack)
{
    for (CallSide *side : {&alice, &bob, &carol})
        side->media->gate.open();
    const QString room = u"table-1"_s;
    const QString aliceId = alice.controller->identity()->id;
    const QString bobId = bob.controller->identity()->id;
    const QString carolId = carol.controller->identity()->id;
    // The third field lists the other players at the table. Bob names Carol and Carol names Bob,
    // which the previous test leaves out, so here the two may also connect to each other.
    bob.controller->setGroupCallVoiceRoom({{room, aliceId, {carolId}}});
    carol.controller->setGroupCallVoiceRoom({{room, aliceId, {bobId}}});
    const LanGroupCallInviteTarget toBob{bob.asSeenFrom(address), u"seat-2"_s, u"Bob"_s};
    const LanGroupCallInviteTarget toCarol{carol.asSeenFrom(address), u"seat-3"_s, u"Carol"_s};
    await(alice.controller->startLanGroupCall(u"voice-1"_s, u"seat-1"_s, u"Alice"_s, room,
                                              {toBob, toCarol}));
    const auto status = [](CallSide &side, const QString &deviceId) {
        const auto &call = side.controller->activeGroupCall();
        const LanGroupCallPeer *peer = call ? call->peer(deviceId) : nullptr;
        return peer ? std::optional(peer->status) : std::nullopt;
    };
    const auto active = LanGroupCallPeerStatus::active;
    // Both players must be in the host's call first: Bob needs a running call to invite from, and
    // Carol one that his invite can join.
    ASSERT_TRUE(waitUntil(
        [&] { return status(bob, aliceId) == active && status(carol, aliceId) == active; }, 30s));

    await(bob.controller->inviteToLanGroupCall({toCarol}));
    ASSERT_TRUE(waitUntil(
        [&] { return status(bob, carolId) == active && status(carol, bobId) == active; }, 30s));
    // With every pair connected, each of the three has the other two as peers.
    for (CallSide *side : {&alice, &bob, &carol})
        EXPECT_EQ(side->controller->activeGroupCall()->peers.size(), 2);
    EXPECT_EQ(carol.controller->activeGroupCall()->peer(bobId)->participantId, u"seat-2"_s);

    await(bob.controller->leaveLanGroupCall());
    // Both must have seen Bob go before he is invited again; otherwise the invites below could
    // meet an entry that still counts as active.
    ASSERT_TRUE(waitUntil([&] {
        return status(alice, bobId) == LanGroupCallPeerStatus::left &&
               status(carol, bobId) == LanGroupCallPeerStatus::left;
    }));
    await(carol.controller->inviteToLanGroupCall({toBob}));
    // Nothing is expected to happen, so there is no condition to wait for; settling gives a wrong
    // join the chance to show itself.
    settle();
    EXPECT_EQ(bob.controller->activeGroupCall(), std::nullopt) << "only the host starts a call";
    // The same target as in Carol's invite, now sent by the host, takes Bob's entry from left back
    // to active.
    await(alice.controller->inviteToLanGroupCall({toBob}));
    EXPECT_TRUE(waitUntil(
        [&] { return status(alice, bobId) == active && status(bob, aliceId) == active; }, 30s));
    for (CallSide *side : {&alice, &bob, &carol})
        await(side->controller->leaveLanGroupCall());
}

// A table's voice call left as the program ends: the host's controller goes
// while the call's media still closes, and the leave ends with it.
TEST_F(CallsTest, AGroupCallLeftAsItsControllerGoesEndsWithIt)
{
    for (CallSide *side : {&alice, &bob})
        side->media->gate.open();
    const QString aliceId = alice.controller->identity()->id;
    bob.controller->setGroupCallVoiceRoom({{u"table-1"_s, aliceId}});
    await(alice.controller->startLanGroupCall(u"voice-1"_s, u"seat-1"_s, u"Alice"_s, u"table-1"_s,
                                              {{bob.asSeenFrom(address), u"seat-2"_s, u"Bob"_s}}));
    // Media for Bob must exist on the host's side, or the leave would have nothing to close when
    // the controller goes away.
    ASSERT_TRUE(waitUntil(
        [&] { return alice.controller->groupCallMedia(bob.controller->identity()->id); }, 30s));

    const auto left = std::make_shared<bool>(false);
    // The lambda captures nothing and takes what it needs as parameters. Those are copied into the
    // coroutine frame, while captures would die with the temporary lambda before the coroutine
    // resumes. The shared flag lives as long as either the test or the coroutine holds it.
    spawn(
        [](TransferAppController *controller, std::shared_ptr<bool> left) -> QCoro::Task<void> {
            co_await controller->leaveLanGroupCall();
            *left = true;
        }(alice.controller, left),
        u"leave"_s);
    // Destroys the controller with the leave possibly still waiting inside it. The flag turning
    // true shows that the coroutine was resumed to its end and not left hanging.
    alice.side.controller.reset();
    alice.controller = nullptr;
    EXPECT_TRUE(waitUntil([&] { return *left; }));
}

// Nobody but the host of the user's table opens the microphone here, and a
// device that is not a peer changes nothing in a running group call.
TEST_F(CallsTest, StrangersCannotStartOrJoinAGroupCall)
{
    // All gates are open, so when no media appears below it is because the join was refused and
    // not because a gate held it.
    for (CallSide *side : {&alice, &bob, &carol})
        side->media->gate.open();
    const QString aliceId = alice.controller->identity()->id;
    // Carol sits at no table; Bob sits at another host's table.
    bob.controller->setGroupCallVoiceRoom({{u"table-1"_s, carol.controller->identity()->id}});
    // Bob's room has the same name as the one in this invite but another host, so a matching room
    // name alone must not be enough.
    await(alice.controller->startLanGroupCall(
        u"voice-1"_s, u"seat-1"_s, u"Alice"_s, u"table-1"_s,
        {{bob.asSeenFrom(address), u"seat-2"_s, u"Bob"_s},
         {carol.asSeenFrom(address), u"seat-3"_s, u"Carol"_s}}));
    settle();
    EXPECT_EQ(bob.controller->activeGroupCall(), std::nullopt);
    EXPECT_EQ(carol.controller->activeGroupCall(), std::nullopt);

    // A join over the real route from a device outside the call.
    const LanGroupCallSession call = *alice.controller->activeGroupCall();
    const RemoteDevice aliceDevice = alice.asSeenFrom(address);
    // Carol is an invited peer: a fourth identity stands for the stranger.
    ControllerSide outsider;
    TransferAppController &mallory = outsider.started();
    // The call id, room, kind and addressed device are all the real ones. Only the sender is
    // wrong, so that alone must decide the outcome.
    const LanGroupCallSignal strangerJoin = LanGroupCallSignal::fromIdentity(
        LanGroupCallAction::join, call.callId, call.roomId, call.kind, *mallory.identity(),
        std::nullopt, QDateTime::currentDateTimeUtc(), u"seat-9"_s, u"Mallory"_s, aliceId);
    // The send has to return without an exception, or the test fails here; the join is ignored by
    // the call and not reported as an error to this sender.
    await(TransferClient().sendGroupCallSignal(aliceDevice, *mallory.identity(), std::nullopt,
                                               strangerJoin));
    settle();
    const LanGroupCallSession after = *alice.controller->activeGroupCall();
    EXPECT_EQ(after.peers.size(), 2);
    EXPECT_EQ(after.peer(mallory.identity()->id), nullptr);
    // Neither invited player has joined, so a status other than invited would mean that the
    // stranger's signal had moved someone else's entry.
    for (const LanGroupCallPeer &peer : after.peers)
        EXPECT_EQ(peer.status, LanGroupCallPeerStatus::invited);
    EXPECT_EQ(alice.controller->groupCallMedia(mallory.identity()->id), nullptr);
    await(alice.controller->leaveLanGroupCall());
}

// Signals that match no call change nothing, whatever they carry; the
// diagnostics keep the newest hundred; a blocked device leaves no trace.
TEST(CallSignals, StraySignalsChangeNothingAndTheDiagnosticsKeepTheNewestHundred)
{
    ControllerSide side;
    TransferAppController &controller = side.started();
    const DeviceIdentity stranger = DeviceIdentity::create(u"stranger"_s);
    // Sender and kind are the same for every signal; only the action and the call id vary.
    const auto signal = [&](LanCallAction action, const QString &callId) {
        return LanCallSignal::fromIdentity(action, callId, LanCallKind::audio, stranger,
                                           std::nullopt, QDateTime::currentDateTimeUtc());
    };
    LanCallSignal badCandidate = signal(LanCallAction::candidate, u"call-x"_s);
    // A number stands where the candidate's text belongs, so this signal is malformed as well as
    // stray.
    badCandidate.candidate = Json{{"candidate", 5}};
    LanCallSignal badOffer = signal(LanCallAction::offer, u"call-x"_s);
    badOffer.sessionDescription = Json{{"type", "offer"}, {"sdp", "not an sdp"}};
    for (const LanCallSignal &stray :
         {signal(LanCallAction::accept, u"call-x"_s), signal(LanCallAction::answer, u"call-x"_s),
          signal(LanCallAction::end, u"call-x"_s), badCandidate, badOffer}) {
        try {
            await(Probe::handleCallSignal(controller, stray));
        } catch (const std::exception &) {
            // The chain drops a signal that fails; nothing else may change.
        }
    }
    EXPECT_EQ(controller.activeCall(), std::nullopt);
    EXPECT_EQ(controller.callStatusMessage(), std::nullopt);

    // The ids run from call-0 to call-119. With room for 100 the first 20 of them are pushed out,
    // so the list starts at call-20, whatever the stray signals before had added.
    for (int i = 0; i < 120; ++i)
        await(Probe::handleCallSignal(controller,
                                      signal(LanCallAction::end, u"call-"_s + QString::number(i))));
    const QList<LanCallDiagnosticEvent> diagnostics = controller.callDiagnostics();
    ASSERT_EQ(diagnostics.size(), 100);
    EXPECT_EQ(diagnostics.first().callId, u"call-20");
    EXPECT_EQ(diagnostics.last().callId, u"call-119");
    EXPECT_EQ(diagnostics.last().name, u"signal.in.end");

    RemoteDevice blocked;
    blocked.id = stranger.id;
    blocked.name = stranger.name;
    await(controller.blockDevice(blocked));
    // An invite is the signal that would otherwise make this idle device ring. After the block it
    // starts no call, and the newest diagnostic is still call-119 and not call-b.
    await(Probe::handleCallSignal(controller, signal(LanCallAction::invite, u"call-b"_s)));
    EXPECT_EQ(controller.activeCall(), std::nullopt);
    EXPECT_EQ(controller.callDiagnostics().last().callId, u"call-119");
}
