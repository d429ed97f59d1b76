/*
 * Drives a face-to-face group session from start to disposal against a scripted app, with time
 * under the test's control. Each test sets what the app can see or who has asked to join, then
 * calls `show` so that the controller looks again, and reads back its participants, its `changed`
 * signals and the calls the app recorded. A session has to be started before its invitation can be
 * refreshed or a group made from it. The baseline taken at the start decides who counts as a
 * newcomer later.
 */
#include "application/face_to_face/face_to_face_group_controller.h"

#include "domain/face_to_face/face_to_face_group_invite_payload.h"
#include "platform/errors.h"
#include "support/await.h"
#include "support/scripted_face_to_face_app.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

using ScriptedApp = test::ScriptedFaceToFaceApp;

const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);

// The default sighting equals the session start when the clock has not moved, and a device seen at
// exactly that moment still counts as a newcomer.
RemoteDevice device(const QString &id, const QDateTime &lastSeenAt = start)
{
    RemoteDevice d;
    d.id = id;
    d.lastSeenAt = lastSeenAt;
    return d;
}

class FaceToFaceGroupControllerTest : public ::testing::Test
{
protected:
    FaceToFaceGroupControllerTest()
    {
        DeviceIdentity identity;
        identity.id = u"host"_s;
        identity.name = u"Host"_s;
        identity.platform = u"linux"_s;
        identity.publicKey = u"key"_s;
        app.identity = identity;
    }

    // Declaration order matters: the controller holds a reference to `app` and a lambda that reads
    // `now`, so both must be built before it and outlive it. The lambda reads `now` at every call,
    // so assigning to it is enough to move the controller's time.
    QDateTime now = start;
    ScriptedApp app;
    FaceToFaceGroupController controller{app, [this] { return now; }};
};

// Keeps the controller's own order, so comparisons against a list check the order of participants
// as well as who they are.
QStringList participantIds(const FaceToFaceGroupController &controller)
{
    QStringList ids;
    for (const auto &participant : controller.participants())
        ids.append(participant.device.id);
    return ids;
}

} // namespace

TEST_F(FaceToFaceGroupControllerTest, StartPublishesAnInvitationWithCodeAndBaseline)
{
    app.visible = {device(u"already-here"_s)};
    const auto session = controller.startSession(u"   "_s);
    EXPECT_EQ(session.name, u"Nearby group"_s);
    EXPECT_EQ(session.expiresAt, start.addSecs(300));
    // The host's own id is in the baseline beside the visible devices, so it cannot turn up as a
    // newcomer to its own session.
    EXPECT_EQ(session.baselineDeviceIds, (QSet<QString>{u"host"_s, u"already-here"_s}));
    ASSERT_EQ(app.published.size(), 1);
    EXPECT_EQ(app.published.first(), session);

    const auto invite = FaceToFaceGroupInvitePayload::decode(session.invitePayload);
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->sessionId, session.id);
    EXPECT_EQ(invite->joinCode, session.joinCode);
    EXPECT_EQ(invite->offer.endpoint, u"10.0.0.2:4000"_s);
    EXPECT_EQ(invite->offer.expiresAt, session.expiresAt);
    EXPECT_EQ(invite->offer.instanceId, u"run-1"_s);
}

TEST_F(FaceToFaceGroupControllerTest, NotReadyServiceFailsWithItsText)
{
    app.endpoint.reset();
    try {
        controller.startSession(u"x"_s);
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Local HTTP service is not ready yet."_s);
    }
    // The failed start left no session behind, so refreshing reports a missing session and not the
    // missing endpoint.
    try {
        controller.refreshInvite();
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Face-to-face group session has not started."_s);
    }
    EXPECT_THROW(test::await(controller.createGroup(u"hi"_s)), StateError);
}

TEST_F(FaceToFaceGroupControllerTest, ParticipantsAreDevicesThatShowUpAfterTheStart)
{
    app.visible = {device(u"baseline"_s)};
    controller.startSession(u"Picnic"_s);
    QSignalSpy changed(&controller, &FaceToFaceGroupController::changed);

    now = start.addSecs(5);
    // Sightings slightly before the start are tolerated: 500 ms early still joins, 2 s early does
    // not. Two devices joining in one update give a single `changed`.
    app.show({device(u"stale"_s, start.addSecs(-2)), device(u"late-b"_s, start.addMSecs(-500)),
              device(u"late-a"_s, start.addSecs(4))});
    EXPECT_EQ(participantIds(controller), (QStringList{u"late-b"_s, u"late-a"_s}));
    EXPECT_EQ(changed.size(), 1);

    now = start.addSecs(9);
    app.visible.removeFirst(); // the baseline device leaves and comes back
    // Baseline membership goes by id and outranks a fresh sighting, so the returning device stays
    // out although it was last seen 9 s after the start.
    app.show({device(u"baseline"_s, now), device(u"third"_s, now)});
    EXPECT_EQ(participantIds(controller), (QStringList{u"late-b"_s, u"late-a"_s, u"third"_s}));
    app.show({});
    // The second signal came from "third"; an update that adds nobody emits nothing and drops no
    // participant.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_TRUE(controller.canCreateGroup());
}

// A device that was around before the session began joins once it asks with
// the session's code or invitation; a request for another session, or from a
// device that is not visible, adds nobody.
TEST_F(FaceToFaceGroupControllerTest, ADeviceThatAsksToJoinTheSessionJoinsEvenFromTheBaseline)
{
    app.visible = {device(u"neighbour"_s), device(u"bystander"_s)};
    const auto session = controller.startSession(u"Picnic"_s);
    QSignalSpy changed(&controller, &FaceToFaceGroupController::changed);
    now = start.addSecs(20);

    // Join requests are filed by session id. One device here is visible but asks for another
    // session, the other asks for this session but is not visible, so each fails one of the two
    // conditions.
    app.joiners[u"ftf-older"_s] = {u"bystander"_s};
    app.joiners[session.id] = {u"absent"_s};
    app.show({});
    EXPECT_TRUE(participantIds(controller).isEmpty());

    app.joiners[session.id].insert(u"neighbour"_s);
    app.show({});
    EXPECT_EQ(participantIds(controller), QStringList{u"neighbour"_s});
    // The join time is the controller's clock at the moment of joining, 20 s in, and not the
    // device's last sighting, which is still the start.
    EXPECT_EQ(controller.participants().first().joinedAt, now);
    EXPECT_EQ(changed.size(), 1);
    app.show({});
    EXPECT_EQ(changed.size(), 1) << "a participant joins once";
    EXPECT_TRUE(controller.canCreateGroup());
}

TEST_F(FaceToFaceGroupControllerTest, CreatingTheGroupTrustsEveryParticipantAndSendsTheMessage)
{
    controller.startSession(u"Picnic"_s);
    EXPECT_FALSE(controller.canCreateGroup());
    try {
        test::await(controller.createGroup(u"hi"_s));
        FAIL();
    } catch (const StateError &error) {
        EXPECT_EQ(error.text(), u"Select at least one nearby device before creating."_s);
    }
    app.show({device(u"a"_s), device(u"b"_s)});
    const auto group = test::await(controller.createGroup(u"  hello all  "_s));
    EXPECT_EQ(group.id, u"group-1"_s);
    // Order is part of the contract: the group is created first, then each member is trusted, and
    // the trimmed message goes out last.
    EXPECT_EQ(app.calls, (QStringList{u"createGroup Picnic: a,b"_s, u"trust a"_s, u"trust b"_s,
                                      u"send group-1 text hello all"_s}));

    app.calls.clear();
    test::await(controller.createGroup(u"   "_s));
    // One creation and two trusts make the three calls. The session and its participants survive
    // the first creation, so a second group can be made from them.
    EXPECT_EQ(app.calls.size(), 3); // no message

    // A greeting that misses members still hands over the group it made.
    app.greetingFailure = u"Some group members could not be reached: B: refused"_s;
    try {
        test::await(controller.createGroup(u"hello"_s));
        FAIL();
    } catch (const FaceToFaceGreetingFailed &error) {
        EXPECT_EQ(error.group().id, u"group-1"_s);
        EXPECT_EQ(error.displayText(),
                  u"Bad state: Some group members could not be reached: B: refused"_s);
    }
}

TEST_F(FaceToFaceGroupControllerTest, RefreshMovesOnlyExpiryAndInvitation)
{
    const auto first = controller.startSession(u"Picnic"_s);
    app.show({device(u"a"_s)});
    now = start.addSecs(200);
    const auto refreshed = controller.refreshInvite();
    EXPECT_EQ(refreshed.id, first.id);
    EXPECT_EQ(refreshed.joinCode, first.joinCode);
    EXPECT_EQ(refreshed.startedAt, first.startedAt);
    EXPECT_EQ(refreshed.baselineDeviceIds, first.baselineDeviceIds);
    // The lifetime is counted again from the moment of refreshing: 200 s elapsed plus 300 s gives
    // 500 s after the original start.
    EXPECT_EQ(refreshed.expiresAt, start.addSecs(500));
    EXPECT_NE(refreshed.invitePayload, first.invitePayload);
    EXPECT_EQ(FaceToFaceGroupInvitePayload::decode(refreshed.invitePayload)->offer.expiresAt,
              start.addSecs(500));
    EXPECT_EQ(participantIds(controller), QStringList{u"a"_s});
    // The app must be handed the refreshed session too, or it would go on offering the invitation
    // with the earlier expiry.
    EXPECT_EQ(app.published.last(), refreshed);

    // A new session starts afresh.
    const auto second = controller.startSession(u"Again"_s);
    EXPECT_NE(second.id, first.id);
    EXPECT_TRUE(controller.participants().isEmpty());
}

TEST_F(FaceToFaceGroupControllerTest, DisposeClearsItsOwnInvitationAndStopsListening)
{
    const auto session = controller.startSession(u"Picnic"_s);
    controller.dispose();
    EXPECT_EQ(app.cleared, QStringList{session.id});
    // This device was seen at the start and is not in the baseline, so it would join if the
    // controller were still listening.
    app.show({device(u"late"_s)});
    EXPECT_TRUE(controller.participants().isEmpty());
    controller.dispose();
    // A repeated dispose is harmless: the invitation is cleared once.
    EXPECT_EQ(app.cleared.size(), 1);
}
