/*
 * Checks the rules by which a client turns host frames into a standing, a finished rematch or a
 * sound. They are called directly on snapshots and session states built by hand, without a binding
 * or a network. Sounds are chosen in two ways: the entries of an action log are told apart by
 * identity, while an action in a snapshot is reduced to a text signature. The signature last
 * remembered is compared with the next one, so an action that arrives in more than one frame
 * sounds once.
 */
#include "application/colorclash/color_clash_lan_client_rules.h"

#include "application/colorclash/color_clash_sound_cues.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vantrel;
using namespace vantrel::colorclash_lan_client;
using namespace Qt::StringLiterals;

namespace {

using S = ColorClashLanClientStatus;

// The defaults give a snapshot at turn 3 without a last action. Room, round and turn all become
// part of the sound signature, so cases that should differ must change one of them or the action.
ColorClashTableSnapshot snapshotWith(int round, ColorClashPhase phase,
                                     std::optional<ColorClashLastActionSnapshot> action = {},
                                     int turn = 3)
{
    ColorClashTableSnapshot snapshot;
    snapshot.roomId = u"r"_s;
    snapshot.roundNumber = round;
    snapshot.turnSequence = turn;
    snapshot.phase = phase;
    snapshot.lastAction = std::move(action);
    return snapshot;
}

// The card has id 12 and is a blue three, which the signature test below expects as
// "12|blue-3-12".
ColorClashLastActionSnapshot played(const QString &player)
{
    ColorClashLastActionSnapshot action;
    action.type = ColorClashLastActionType::played;
    action.playerId = player;
    action.card = ColorClashCard::number(12, ColorClashColor::blue, ColorClashRank::three);
    return action;
}

} // namespace

TEST(ColorClashLanClientRules, EachHostFrameSetsTheStanding)
{
    // A room announcement gives no standing, so a room frame arriving during play does not change
    // the one shown.
    const std::pair<const char16_t *, std::optional<S>> cases[] = {
        {u"join-accepted", S::joined},
        {u"snapshot", S::joined},
        {u"action-accepted", S::joined},
        {u"rematch-accepted", S::joined},
        {u"join-rejected", S::joinRejected},
        {u"action-rejected", S::actionRejected},
        {u"rematch-rejected", S::actionRejected},
        {u"room-closed", S::roomClosed},
        {u"room", std::nullopt},
    };
    for (const auto &[type, status] : cases)
        EXPECT_EQ(statusAfterFrame(type), status) << QString::fromUtf16(type).toStdString();
}

TEST(ColorClashLanClientRules, APendingRematchIsDoneOnceTheHostPlaysOn)
{
    // A later round settles the rematch even if it is already over, whereas the same round must be
    // in play again.
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(3, ColorClashPhase::roundOver), 2));
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(2, ColorClashPhase::playing), 2));
    // A new match starts again at round 1 while playing.
    EXPECT_TRUE(isPendingRematchRecovered(snapshotWith(1, ColorClashPhase::playing), 4));
    EXPECT_FALSE(isPendingRematchRecovered(snapshotWith(2, ColorClashPhase::roundOver), 2));
    EXPECT_FALSE(isPendingRematchRecovered(std::nullopt, 2));
    // Without a round to compare with, no rematch is pending and nothing can be recovered.
    EXPECT_FALSE(isPendingRematchRecovered(snapshotWith(3, ColorClashPhase::playing), {}));
}

TEST(ColorClashLanClientRules, OnlyTrulyNewLogEntriesSound)
{
    // Each call makes a new object, so two entries may hold equal values and still be different
    // entries.
    auto entry = [](ColorClashLastActionType type) {
        ColorClashLastActionSnapshot action;
        action.type = type;
        action.playerId = u"player-2"_s;
        return std::make_shared<const ColorClashLastActionSnapshot>(action);
    };
    ColorClashActionLog full;
    for (int i = 0; i < 12; ++i)
        full.append(entry(ColorClashLastActionType::drew));
    // The log at its limit drops two from its front and gains two equal entries.
    ColorClashActionLog next = full.mid(2);
    const auto a = entry(ColorClashLastActionType::drew);
    const auto b = entry(ColorClashLastActionType::passed);
    next << a << b;
    // Both logs hold 12 entries, so their length cannot show what is new. The ten shared pointers
    // mark the overlap, and the last two remain.
    EXPECT_EQ(colorclash_sounds::newActionLogEntries(full, next), (ColorClashActionLog{a, b}));
    // With nothing held before, the whole log counts as new.
    EXPECT_EQ(colorclash_sounds::newActionLogEntries({}, next), next);
    EXPECT_TRUE(colorclash_sounds::newActionLogEntries(next, next).isEmpty());
    // Equal values that are other entries are all new.
    ColorClashActionLog copies;
    for (int i = 0; i < 3; ++i)
        copies.append(entry(ColorClashLastActionType::drew));
    // These entries equal the old ones in value, so a comparison by value would wrongly find
    // nothing new.
    EXPECT_EQ(colorclash_sounds::newActionLogEntries(full, copies).size(), 3);
}

TEST(ColorClashLanClientRules, APlayThatLeavesOneCardSoundsAsTheLastCard)
{
    ColorClashSessionState state;
    // Player-1 holds one card and player-2 holds two, so the same kind of play gives two different
    // cues.
    state.players = {{u"player-1"_s, u"You"_s, false}, {u"player-2"_s, u"Nova"_s, true}};
    state.hands[u"player-1"_s] = {
        ColorClashCard::number(1, ColorClashColor::red, ColorClashRank::one)};
    state.hands[u"player-2"_s] = {
        ColorClashCard::number(2, ColorClashColor::red, ColorClashRank::two),
        ColorClashCard::number(3, ColorClashColor::red, ColorClashRank::two)};
    ColorClashLastActionSnapshot action = played(u"player-1"_s);
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::lastCard);
    action.playerId = u"player-2"_s;
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::card);
    action.playerId = u"player-1"_s;
    // Once the round is over, a single remaining card is no longer announced and the play sounds
    // like any other.
    state.phase = ColorClashPhase::roundOver;
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::card);
    // Player-1 still holds one card here, yet a draw keeps its own cue: the last card rule applies
    // to plays only.
    action.type = ColorClashLastActionType::drew;
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::draw);
    action.type = ColorClashLastActionType::passed;
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::pass);
    action.type = ColorClashLastActionType::roundWon;
    EXPECT_EQ(colorclash_sounds::cueForAction(action, state), ColorClashSoundCue::roundWin);
}

TEST(ColorClashLanClientRules, ARemoteActionSoundsOnceWhicheverFrameBringsItFirst)
{
    using K = SoundStep::Kind;
    // The two states differ in player and turn, so their signatures differ and the later one
    // counts as a new move.
    const auto before = snapshotWith(1, ColorClashPhase::playing, played(u"player-2"_s), 3);
    const auto after = snapshotWith(1, ColorClashPhase::playing, played(u"player-3"_s), 4);
    const auto beforeSig = actionSoundSignature(before);
    const auto afterSig = actionSoundSignature(after);
    ASSERT_TRUE(beforeSig && afterSig);
    // The parts are room, round, turn, action type, player, card id and card face. The turn keeps
    // apart two plays that are otherwise alike.
    EXPECT_EQ(*afterSig, u"r|1|4|played|player-3|12|blue-3-12"_s);

    // next is the state after the frame, previous the one before it, and remembered the signature
    // kept from an earlier step.
    struct Case
    {
        const char *name;
        std::optional<ColorClashTableSnapshot> next, previous;
        const char16_t *type;
        std::optional<QString> remembered;
        K kind;
    };
    // A rejection comes before all else, even when a new action is at hand. On a join or first
    // snapshot the last move is remembered silently, because it was made before this device was
    // looking. An accepted answer plays although the state is already held, as its snapshot may
    // have come first; a plain snapshot equal to the held state is only remembered.
    const Case cases[] = {
        {"rejection", after, before, u"action-rejected", beforeSig, K::invalid},
        {"rematch rejection", after, before, u"rematch-rejected", beforeSig, K::invalid},
        {"no last action", snapshotWith(1, ColorClashPhase::playing), before, u"snapshot",
         beforeSig, K::clear},
        {"join", after, std::nullopt, u"join-accepted", std::nullopt, K::remember},
        {"first snapshot", after, std::nullopt, u"snapshot", std::nullopt, K::remember},
        {"first answer", after, std::nullopt, u"action-accepted", std::nullopt, K::play},
        {"already heard", after, before, u"snapshot", afterSig, K::nothing},
        {"a new move", after, before, u"snapshot", beforeSig, K::play},
        {"own move accepted", after, after, u"action-accepted", beforeSig, K::play},
        {"same as held", after, after, u"snapshot", beforeSig, K::remember},
    };
    for (const Case &c : cases) {
        const SoundStep step = soundStep(c.next, c.previous, c.type, c.remembered);
        EXPECT_EQ(step.kind, c.kind) << c.name;
    }
    // Without a snapshot there is no signature, so nothing can be compared or remembered.
    EXPECT_FALSE(actionSoundSignature(std::nullopt));
}
