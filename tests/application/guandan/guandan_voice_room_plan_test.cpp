/*
 * Checks how one device works out its part in a four-player voice call from a device-to-player
 * map, the remote devices it knows, its own device id and the lineup. The builder answers with
 * either a plan or a failure plus the ids that caused it, so the tests read both sides of the
 * result. A ready plan is then passed to the function that picks which peers this device invites.
 * That choice is made on each device separately, so the last test runs it for all four and
 * compares the outcomes.
 */
#include "application/guandan/guandan_voice_room_plan.h"
#include "guandan_test_tables.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

using Failure = GuandanVoiceRoomPlanFailure;

RemoteDevice device(const QString &id)
{
    RemoteDevice device;
    device.id = id;
    device.name = id;
    return device;
}

QList<GuandanParticipant> lineup()
{
    return {gdPlayer(u"n"_s, GuandanSeat::north), gdPlayer(u"e"_s, GuandanSeat::east),
            gdPlayer(u"s"_s, GuandanSeat::south), gdPlayer(u"w"_s, GuandanSeat::west)};
}

// The baseline every test starts from: one device per player. Tests copy it before changing it,
// since insertion order and replaced keys affect the outcome.
const InsertionOrderedMap<QString> assignments = {
    {u"dev-n"_s, u"n"_s}, {u"dev-e"_s, u"e"_s}, {u"dev-s"_s, u"s"_s}, {u"dev-w"_s, u"w"_s}};

} // namespace

TEST(GuandanVoiceRoomPlan, AnswersTheFirstReasonInOrder)
{
    // dev-n is left out on purpose: it is the local device in these cases, and a device doesn't
    // list itself among the remote ones.
    const QList<RemoteDevice> known = {device(u"dev-e"_s), device(u"dev-s"_s), device(u"dev-w"_s)};
    auto spectatorInstead = lineup();
    spectatorInstead[3].role = GuandanParticipantRole::spectator;
    auto unbalanced = lineup();
    unbalanced[1].teamId = u"team-a"_s;
    auto seatless = lineup();
    seatless[2].seat.reset();
    InsertionOrderedMap<QString> blankDevice = assignments;
    // Player w now has only a blank device id, which counts as no device, so w is reported missing
    // although dev-w is still among the known devices.
    blankDevice.remove(u"dev-w"_s);
    blankDevice.insert(u" "_s, u"w"_s);
    InsertionOrderedMap<QString> spectatorLocal = assignments;
    // Reinserting dev-n replaces its player, so the local device maps to somebody outside the
    // lineup. dev-x then takes over n; without it n would have no device and the earlier
    // missingPlayerDevice would be the answer. dev-x is unknown too, which shows the local check
    // comes before the remote one.
    spectatorLocal.insert(u"dev-n"_s, u"viewer"_s);
    spectatorLocal.insert(u"dev-x"_s, u"n"_s);

    const struct
    {
        const char *name;
        QString roomId;
        QList<GuandanParticipant> participants;
        InsertionOrderedMap<QString> assigned;
        QList<RemoteDevice> devices;
        Failure failure;
        QStringList missingPlayers;
        QStringList missingDevices;
    } cases[] = {
        {"blank room id", u"   "_s, {}, {}, {}, Failure::missingRoomId, {}, {}},
        {"a spectator in place of a player",
         u"r"_s,
         spectatorInstead,
         assignments,
         known,
         Failure::incompleteLineup,
         {},
         {}},
        {"three in one team",
         u"r"_s,
         unbalanced,
         assignments,
         known,
         Failure::incompleteLineup,
         {},
         {}},
        {"a player without a seat",
         u"r"_s,
         seatless,
         assignments,
         known,
         Failure::incompleteLineup,
         {},
         {}},
        {"a blank device id",
         u"r"_s,
         lineup(),
         blankDevice,
         known,
         Failure::missingPlayerDevice,
         {u"w"_s},
         {}},
        {"the local device plays no player",
         u"r"_s,
         lineup(),
         spectatorLocal,
         known,
         Failure::missingLocalParticipant,
         {},
         {}},
        {"an unknown remote device",
         u"r"_s,
         lineup(),
         assignments,
         {device(u"dev-e"_s), device(u"dev-w"_s)},
         Failure::missingRemoteDevice,
         {},
         {u"dev-s"_s}},
    };
    // Inputs may break several rules at once. The blank-room case has no participants or devices
    // either, yet only missingRoomId may come back, with both id lists empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = buildGuandanVoiceRoomPlan(c.assigned, u"call"_s, c.devices, u"dev-n"_s,
                                                      c.participants, c.roomId);
        EXPECT_FALSE(result.plan);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.missingPlayerIds, c.missingPlayers);
        EXPECT_EQ(result.missingDeviceIds, c.missingDevices);
    }
    EXPECT_EQ(textForm(Failure::missingRemoteDevice),
              u"GuandanVoiceRoomPlanFailure.missingRemoteDevice"_s);
}

TEST(GuandanVoiceRoomPlan, AReadyPlanHoldsThreePeersInParticipantOrder)
{
    InsertionOrderedMap<QString> twice = assignments;
    twice.insert(u"dev-s2"_s, u"s"_s); // a later device for the same player wins
    // dev-s is absent here, so the plan can succeed only if s resolves to dev-s2. The order w, e,
    // s2 differs from the lineup, which proves the peers below follow the participants.
    const QList<RemoteDevice> known = {device(u"dev-w"_s), device(u"dev-e"_s), device(u"dev-s2"_s)};
    const auto result = buildGuandanVoiceRoomPlan(twice, u" guandan-voice-r "_s, known, u"dev-n"_s,
                                                  lineup(), u"  r  "_s);
    ASSERT_TRUE(result.plan);
    EXPECT_FALSE(result.failure);
    // The room id is trimmed, while the call id keeps its blanks exactly as given.
    EXPECT_EQ(result.plan->roomId, u"r"_s);
    EXPECT_EQ(result.plan->callId, u" guandan-voice-r "_s);
    EXPECT_EQ(result.plan->localParticipant.id, u"n"_s);
    QStringList peers;
    for (const auto &peer : result.plan->peers)
        peers.append(peer.participant.id + u'@' + peer.device.id);
    EXPECT_EQ(peers, (QStringList{u"e@dev-e"_s, u"s@dev-s2"_s, u"w@dev-w"_s}));
}

// Each pair of the table is asked into the call once, and by the same side
// whichever device works it out: the host asks everyone, a guest the guests
// after it.
TEST(GuandanVoiceRoomPlan, EveryPairIsAskedOnceAndTheHostAsksEveryone)
{
    const QStringList ids = {u"dev-e"_s, u"dev-n"_s, u"dev-s"_s, u"dev-w"_s};
    const QString host = u"dev-s"_s;
    // Key is the asking device, value the asked one, so both directions of a pair can be recorded
    // and told apart.
    QMultiHash<QString, QString> asked;
    for (const QString &local : ids) {
        QList<RemoteDevice> others;
        for (const QString &id : ids) {
            if (id != local)
                others.append(device(id));
        }
        const auto result =
            buildGuandanVoiceRoomPlan(assignments, u"call"_s, others, local, lineup(), u"r"_s);
        ASSERT_TRUE(result.plan) << local.toStdString();
        for (const auto &peer : guandanVoiceRoomPeersToInvite(*result.plan, local, host))
            asked.insert(local, peer.device.id);
    }
    EXPECT_EQ(asked.values(host).size(), 3);
    for (const QString &a : ids) {
        for (const QString &b : ids) {
            // Comparing the ids visits each unordered pair once, six for four devices. A sum of 0
            // would mean nobody calls, 2 that both sides call each other; the host accounts for
            // three of the six.
            if (a < b) {
                EXPECT_EQ(int(asked.contains(a, b)) + int(asked.contains(b, a)), 1)
                    << a.toStdString() << " " << b.toStdString();
            }
        }
    }
}
