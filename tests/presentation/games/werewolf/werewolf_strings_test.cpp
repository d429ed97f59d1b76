/*
 * Compares the words shown for the social deduction games with exact English and Chinese texts.
 * Two shared catalogues, one for each language, are asked for their lines, while the game states
 * and snapshots they describe are filled in by hand, so no game is played. The tests go from the
 * choice of language, through a table of single calls, to result lines whose state is changed step
 * by step between checks. A change of wording therefore has to be made here too.
 */
#include "presentation/games/werewolf/werewolf_strings.h"

#include "domain/werewolf/werewolf_game_state.h"
#include "domain/werewolf/werewolf_table_snapshot.h"

#include <gtest/gtest.h>

using namespace vantrel;
using V = WerewolfGameVariant;

namespace {

const WerewolfStrings en(TransferLanguage::english);
const WerewolfStrings zh(TransferLanguage::chinese);

// Gives five seats with ids player-1 to player-5 and the names P1 to P5. Since ids and names
// differ, a line that says "P2" proves that the id was looked up.
WerewolfGameState stateOf(V variant)
{
    WerewolfGameState state;
    state.settings.variant = variant;
    for (int i = 1; i <= 5; ++i)
        state.players.push_back({QStringLiteral("player-%1").arg(i), QStringLiteral("P%1").arg(i)});
    return state;
}

} // namespace

TEST(WerewolfStringsTest, OnlyChineseSwitchesTheCatalogue)
{
    // Runs over every transfer language, so each one other than Chinese has to fall back to
    // English.
    for (auto language : kTransferLanguages) {
        const WerewolfStrings strings(language);
        const bool chinese = language == TransferLanguage::chinese;
        EXPECT_EQ(strings.title(),
                  chinese ? QStringLiteral("社交推理") : QStringLiteral("Social Deduction"));
        EXPECT_EQ(strings.role(WerewolfRole::doctor, V::werewolf),
                  chinese ? QStringLiteral("守卫") : QStringLiteral("Doctor"));
    }
}

TEST(WerewolfStringsTest, CompositeTextsFollowTheirRules)
{
    struct Case
    {
        QString actual;
        // Held as UTF-8 bytes and decoded when compared, because even the English lines contain a
        // character outside ASCII, the middle dot.
        const char *expected;
    };
    // Rows to read with care: tableState takes the village count before the wolf count but prints
    // the wolves first, so 4, 2 becomes "2 wolf team · 4 village team". Only a count of 1 takes
    // the singular "room"; 0 takes the plural. In discussionStatus the same flag gives "No living
    // speakers remain." without a speaker and "All players have spoken." with one.
    const Case cases[] = {
        {en.tableState(6, V::werewolf, 4, 2), "6 alive · 2 wolf team · 4 village team"},
        {en.tableState(6, V::mafia, 4, 2), "6 alive · 2 mafia · 4 citizens"},
        {zh.tableState(6, V::mafia, 4, 2), "6 人存活 · 2 黑手党阵营 · 4 市民阵营"},
        {en.roomsFound(1), "1 room found."},
        {en.roomsFound(0), "0 rooms found."},
        {zh.roomsFound(3), "找到 3 个房间。"},
        {en.lanJoining(std::nullopt), "Joining host..."},
        {en.lanJoined(std::nullopt), "Joined host."},
        {zh.lanJoined(std::nullopt), "已加入主持人的房间。"},
        {en.lanJoined(QStringLiteral("Ada")), "Joined Ada."},
        {en.lanJoinRejected(QStringLiteral("table_full")), "Join rejected: Room is full."},
        // A reason this table has no words for is not shown, whatever the host sent.
        {en.lanJoinRejected(QStringLiteral("join_rejected")), "Join rejected."},
        {en.lanJoinRejected(QStringLiteral("Update at http://wolf.example")), "Join rejected."},
        {zh.lanJoinRejected(QString()), "加入被拒绝。"},
        {zh.lanJoinRejected(QStringLiteral("invite_required")), "加入被拒绝：邀请链接已失效。"},
        {en.lanActionRejected(QStringLiteral("not_voting")),
         "Action rejected: voting is not open."},
        {en.lanActionRejected(QStringLiteral("odd")), "Action rejected."},
        {zh.lanActionRejected(QStringLiteral("<b>点这里</b>")), "行动被拒绝。"},
        {zh.lanActionRejected(QStringLiteral("invalid_action")), "行动被拒绝：无效行动。"},
        {en.discussionStatus(true, std::nullopt, 0, 0), "No living speakers remain."},
        {en.discussionStatus(false, QStringLiteral("P2"), 1, 4), "Speaking now: P2 · 1/4 heard"},
        {zh.discussionStatus(false, QStringLiteral("P2"), 1, 4), "当前发言：P2 · 已听取 1/4"},
        {en.discussionStatus(true, QStringLiteral("P2"), 4, 4),
         "All players have spoken. Open voting when ready."},
        {en.lanActionHint(WerewolfActionIntentType::nightWolfTarget, V::mafia),
         "Choose one living non-mafia target."},
        {en.lanActionHint(WerewolfActionIntentType::nightSeerSkip, V::imposter),
         "Skip the investigator inspection."},
        {zh.lanActionHint(WerewolfActionIntentType::nightDoctorProtect, V::werewolf),
         "选择一名玩家让守卫保护。"},
        {en.winner(std::nullopt, V::werewolf), "Game over"},
        {en.winner(WerewolfWinCondition::wolves, V::imposter), "Imposters win"},
        {zh.winner(WerewolfWinCondition::village, V::werewolf), "好人阵营获胜"},
        {en.notice(WerewolfNotice::none), ""},
        {en.roomSummary(6, QStringLiteral("Ada"), 2, V::mafia), "Mafia · Ada · 2/6 players"},
        {en.includeSeer(V::mafia), "Include Detective"},
        {zh.round(3), "第 3 轮"},
        {en.noLanActionForRole(WerewolfPhase::voting), "You have no action in this phase."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(WerewolfStringsTest, ResultLinesNameSeatsAndFollowTheVariant)
{
    auto state = stateOf(V::werewolf);
    // Before the first vote there is no result, and the line is empty rather than a sentence.
    EXPECT_EQ(en.voteResult(state), QString());
    // One seat in the tied list is not a tie, so the line only says that nobody was exiled. Adding
    // player-3 below makes two, and the text changes to a tie that names both.
    state.lastVoteResult = WerewolfVoteResult{1, {}, {QStringLiteral("player-2")}, std::nullopt};
    EXPECT_EQ(en.voteResult(state), QStringLiteral("No one was exiled."));
    state.lastVoteResult->tiedPlayerIds << QStringLiteral("player-3");
    EXPECT_EQ(en.voteResult(state), QStringLiteral("Vote tied between P2, P3. No exile."));
    EXPECT_EQ(zh.voteResult(state), QStringLiteral("P2, P3 平票，无人放逐。"));

    state.lastNightResult =
        WerewolfNightResult{1, QStringLiteral("player-4"), QStringLiteral("player-4"),
                            QStringLiteral("player-1"), true};
    EXPECT_EQ(en.nightResult(state),
              QStringLiteral("Wolves chose P4. P4 was eliminated. Seer result: P1 is a werewolf."));
    // A copy, because the unchanged Werewolf state is needed again for the Chinese line further
    // down.
    auto mafia = state;
    mafia.settings.variant = V::mafia;
    mafia.lastNightResult->seerSawWerewolf = false;
    // The wolves' choice of P4 stays while the elimination is cleared, so the line has to report
    // the two separately: P4 was chosen and no one was eliminated.
    mafia.lastNightResult->eliminatedPlayerId.reset();
    EXPECT_EQ(en.nightResult(mafia), QStringLiteral("Mafia chose P4. No one was eliminated. "
                                                    "Detective result: P1 is not Mafia."));
    EXPECT_EQ(zh.nightResult(state),
              QStringLiteral("狼人选择了 P4。P4 出局。 预言家查验：P1是狼人。"));

    WerewolfTableSnapshot snapshot;
    // The snapshot has no players, so player-9 cannot be turned into a name. Both languages then
    // use the word "target" and do not show the raw id.
    snapshot.seerResult = WerewolfSeerResultSnapshot{1, QStringLiteral("player-9"), false};
    EXPECT_EQ(en.seerResult(snapshot), QStringLiteral("Seer result: target is not a werewolf."));
    EXPECT_EQ(zh.seerResult(snapshot), QStringLiteral("预言家查验：target不是狼人。"));
}
