/*
 * Turns game states, enum values and LAN reason codes into display texts. Fixed texts go through
 * t(), while sentences whose word order differs between the languages branch on isChinese().
 * Variant wording sits in small lookups such as role(), team() and nightThreatSubject(), and the
 * composite methods build on them, so renaming a role there also changes the target labels, hints
 * and result lines. Result texts resolve player ids to names from the state or snapshot passed in.
 * The methods change nothing and can be called in any order; a result that does not exist yet
 * gives an empty string.
 */
#include "presentation/games/werewolf/werewolf_strings.h"

#include "domain/gamehub/lan_game_protocol.h"
#include "domain/werewolf/werewolf_game_state.h"
#include "domain/werewolf/werewolf_table_snapshot.h"

#include <QStringList>

namespace vantrel {

namespace {

// QString::number ignores the user's locale, so 1000 becomes "1000" without a grouping separator
// in both languages.
QString num(int value)
{
    return QString::number(value);
}

// Falls back to the id when the state has no such player, so a result sentence still has a subject
// instead of a gap.
QString nameOf(const WerewolfGameState &state, const QString &id)
{
    const auto *player = state.findPlayer(id);
    return player ? player->name : id;
}

} // namespace

// Decodes the chosen literal as UTF-8, so the string literals must reach the program in that
// encoding or the Chinese texts come out garbled.
QString WerewolfStrings::t(const char *english, const char *chinese) const
{
    return QString::fromUtf8(isChinese() ? chinese : english);
}

// clang-format off
QString WerewolfStrings::title() const { return t("Social Deduction", "社交推理"); }
QString WerewolfStrings::hostedRound() const { return t("Hosted social deduction", "主持人社交推理局"); }
QString WerewolfStrings::hostedRoundHint() const { return t("Run a local table with one human seat and bot seats, then use one device to resolve night actions and votes.", "用一个真人席和机器人席开本地局，再用一台设备结算夜晚行动和白天投票。"); }
QString WerewolfStrings::players() const { return t("Players", "玩家"); }
QString WerewolfStrings::startRound() const { return t("Start round", "开始本局"); }
QString WerewolfStrings::nearbyLanRooms() const { return t("Nearby LAN rooms", "附近局域网房间"); }
QString WerewolfStrings::nearbyLanRoomsHint() const { return t("Scan trusted nearby devices for open social deduction tables.", "扫描附近可信设备上的社交推理房间。"); }
QString WerewolfStrings::scanRooms() const { return t("Scan rooms", "扫描房间"); }
QString WerewolfStrings::scanningRooms() const { return t("Scanning rooms...", "正在扫描房间..."); }
QString WerewolfStrings::noRoomsFound() const { return t("No nearby social deduction rooms found.", "未找到附近社交推理房间。"); }
QString WerewolfStrings::join() const { return t("Join", "加入"); }
QString WerewolfStrings::newGame() const { return t("New game", "新局"); }
QString WerewolfStrings::copyDiagnostics() const { return t("Copy diagnostics", "复制诊断"); }
QString WerewolfStrings::minimize() const { return t("Minimize", "最小化"); }
QString WerewolfStrings::close() const { return t("Close", "关闭"); }
QString WerewolfStrings::closeRoomTitle() const { return t("Close the room?", "关闭房间？"); }
QString WerewolfStrings::closeRoomBody() const { return t("Everyone seated in your room leaves with it.", "房间里的其他玩家也会一起离开。"); }
QString WerewolfStrings::keepPlaying() const { return t("Keep playing", "继续游戏"); }
QString WerewolfStrings::closeRoom() const { return t("Close room", "关闭房间"); }
QString WerewolfStrings::diagnosticsCopied() const { return t("Diagnostics copied.", "诊断信息已复制。"); }
QString WerewolfStrings::diagnosticsCopyFailed() const { return t("Could not copy diagnostics.", "无法复制诊断信息。"); }
QString WerewolfStrings::roleCards() const { return t("Private role cards", "私密身份卡"); }
QString WerewolfStrings::roleHidden() const { return t("Role hidden", "身份已隐藏"); }
QString WerewolfStrings::revealRole() const { return t("Reveal", "查看"); }
QString WerewolfStrings::humanSeat() const { return t("Human", "真人"); }
QString WerewolfStrings::botSeat() const { return t("Bot", "机器人"); }
QString WerewolfStrings::alive() const { return t("Alive", "存活"); }
QString WerewolfStrings::eliminated() const { return t("Eliminated", "出局"); }
QString WerewolfStrings::hideRole() const { return t("Hide role", "隐藏身份"); }
QString WerewolfStrings::privateRevealHint() const { return t("Show this screen only to this player, then hide it before passing the device back.", "只给这名玩家查看，然后隐藏身份再交回设备。"); }
QString WerewolfStrings::nightActions() const { return t("Night actions", "夜晚行动"); }
QString WerewolfStrings::nightActionsHint() const { return t("Choose targets secretly. The host can autofill a deterministic demo.", "秘密选择目标；主持人也可以自动填充演示行动。"); }
QString WerewolfStrings::skipAction() const { return t("Skip", "跳过"); }
QString WerewolfStrings::autoFill() const { return t("Autofill", "自动填充"); }
QString WerewolfStrings::resolveNight() const { return t("Resolve night", "结算夜晚"); }
QString WerewolfStrings::none() const { return t("None", "无"); }
// phaseTitle() has its own copy of this text for the same phase, so a change of wording is needed
// in both places.
QString WerewolfStrings::dayDiscussion() const { return t("Day discussion", "白天讨论"); }
QString WerewolfStrings::dayDiscussionHint() const { return t("Read the night result aloud, let players discuss, then open voting.", "公布夜晚结果，让玩家讨论，然后进入投票。"); }
QString WerewolfStrings::markSpeakerHeard() const { return t("Mark spoken", "标记已发言"); }
QString WerewolfStrings::finishDiscussion() const { return t("Finish discussion", "完成讨论"); }
QString WerewolfStrings::beginVoting() const { return t("Begin voting", "开始投票"); }
QString WerewolfStrings::voting() const { return t("Table vote", "全场投票"); }
// The tie rule told to players here is the one voteResult() reports afterwards as a tied vote with
// no exile.
QString WerewolfStrings::votingHint() const { return t("Each living player votes for one living suspect. Ties skip elimination.", "每位存活玩家投给一名嫌疑人；平票则无人出局。"); }
QString WerewolfStrings::resolveVote() const { return t("Resolve vote", "结算投票"); }
QString WerewolfStrings::playAgain() const { return t("Play again", "再来一局"); }
QString WerewolfStrings::lanClientTitle() const { return t("LAN table", "局域网牌桌"); }
QString WerewolfStrings::refreshLanSnapshot() const { return t("Refresh table", "刷新牌桌"); }
QString WerewolfStrings::waitingForHost() const { return t("Waiting for host confirmation.", "等待主持人确认。"); }
QString WerewolfStrings::lanActionTitle() const { return t("Your action", "你的行动"); }
QString WerewolfStrings::lanHostReady() const { return t("LAN room ready for nearby players.", "局域网房间已准备好，附近玩家可加入。"); }
QString WerewolfStrings::lanSendFailed() const { return t("Could not send over LAN. Try again nearby.", "局域网发送失败，请靠近后重试。"); }
QString WerewolfStrings::lanJoinSent() const { return t("Join request sent.", "加入请求已发送。"); }
QString WerewolfStrings::lanHostUnavailable() const { return t("Host device is not available nearby.", "附近找不到主持设备。"); }
QString WerewolfStrings::lanPeerUnavailable() const { return t("Player device is not available nearby.", "附近找不到该玩家设备。"); }
QString WerewolfStrings::lanTableChanged() const { return t("Host table changed. Join again to continue.", "主持人牌桌已变更，请重新加入后继续。"); }
QString WerewolfStrings::lanRoomClosed() const { return t("Host closed this table. Join another room to continue.", "主持人已关闭此牌桌，请加入其他房间后继续。"); }
QString WerewolfStrings::lanActionSent() const { return t("Action sent to host.", "行动已发送给主持人。"); }
QString WerewolfStrings::lanSnapshotRecovered() const { return t("Table refreshed from host.", "已从主持人刷新牌桌。"); }
QString WerewolfStrings::lanJoinUnanswered() const { return t("The host did not answer. Join again to try once more.", "主持人没有回应，请重新加入再试一次。"); }
QString WerewolfStrings::lanHostGone() const { return t("The host has gone. Join another room to continue.", "主持人已离开，请加入其他房间后继续。"); }
QString WerewolfStrings::away() const { return t("Away", "暂离"); }
// clang-format on

QString WerewolfStrings::variantTitle(WerewolfGameVariant variant) const
{
    // There is no default case, which lets a compiler that checks enum switches point out a new
    // variant without a title. The empty return after the switch catches values outside the list.
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        return t("Werewolf", "狼人杀");
    case WerewolfGameVariant::mafia:
        return t("Mafia", "黑手党");
    case WerewolfGameVariant::imposter:
        return t("Imposter", "卧底");
    }
    return {};
}

QString WerewolfStrings::variantHint(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        // The Chinese text calls the doctor 守卫, the word role() uses for this variant only; the
        // mafia variant says 医生. Keep hint and role name in step.
        return t("Classic village roles with wolves, seer, and doctor.",
                 "经典村庄阵营：狼人、预言家和守卫。");
    case WerewolfGameVariant::mafia:
        return t("Mafia-themed labels with the same fast local rules.",
                 "黑手党主题身份，沿用快速本地规则。");
    case WerewolfGameVariant::imposter:
        return t("Space-social deduction flavor for casual imposter rounds.",
                 "太空卧底风格，适合轻量社交推理局。");
    }
    return {};
}

// The verb differs by variant (attack, strikes, sabotage), so the whole phrase is stored here,
// unlike seerTarget() and doctorTarget(), which add one shared suffix to a role name.
QString WerewolfStrings::wolfTarget(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        return t("Werewolves attack", "狼人袭击");
    case WerewolfGameVariant::mafia:
        return t("Mafia strikes", "黑手党袭击");
    case WerewolfGameVariant::imposter:
        return t("Imposters sabotage", "卧底破坏");
    }
    return {};
}

// Supplies the subject that opens the sentence in nightResult(). It differs from team(), which
// would give "Wolf team" where this gives "Wolves".
QString WerewolfStrings::nightThreatSubject(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        return t("Wolves", "狼人");
    case WerewolfGameVariant::mafia:
        return t("Mafia", "黑手党");
    case WerewolfGameVariant::imposter:
        return t("Imposters", "卧底");
    }
    return {};
}

QString WerewolfStrings::phaseTitle(WerewolfPhase phase) const
{
    switch (phase) {
    case WerewolfPhase::night:
        return t("Night falls", "夜幕降临");
    case WerewolfPhase::dayDiscussion:
        return t("Day discussion", "白天讨论");
    case WerewolfPhase::voting:
        return t("Voting", "投票");
    case WerewolfPhase::resolved:
        return t("Game over", "游戏结束");
    }
    return {};
}

// The none case gives an empty string, so a caller can test the text for emptiness to learn
// whether there is something to show.
QString WerewolfStrings::notice(WerewolfNotice notice) const
{
    switch (notice) {
    case WerewolfNotice::none:
        return {};
    case WerewolfNotice::gameStarted:
        return t("Roles dealt.", "身份已发放。");
    case WerewolfNotice::nightResolved:
        return t("Night resolved.", "夜晚已结算。");
    case WerewolfNotice::voteResolved:
        return t("Vote resolved.", "投票已结算。");
    case WerewolfNotice::invalidAction:
        return t("That action is not available now.", "当前不能执行该操作。");
    }
    return {};
}

// Answers why a seat has nothing to do. Discussion and the finished game get their own reason,
// since nobody acts through this text then; night and voting share the general sentence at the
// end.
QString WerewolfStrings::noLanActionForRole(WerewolfPhase phase) const
{
    switch (phase) {
    case WerewolfPhase::dayDiscussion:
        return t("Discuss at the table until voting opens.", "白天讨论中，等待主持人开启投票。");
    case WerewolfPhase::resolved:
        return t("The game is resolved.", "本局已结束。");
    // These two are listed rather than left to a default, so a phase added later can still be
    // noticed by compiler enum checks.
    case WerewolfPhase::night:
    case WerewolfPhase::voting:
        break;
    }
    return t("You have no action in this phase.", "你当前阶段没有行动。");
}

// The single source of role names, picked first by role and then by variant. The last branch of
// each choice takes whatever is neither werewolf nor mafia, so a fourth variant would show the
// imposter names until it gets a branch of its own.
QString WerewolfStrings::role(WerewolfRole role, WerewolfGameVariant variant) const
{
    using V = WerewolfGameVariant;
    switch (role) {
    case WerewolfRole::villager:
        return variant == V::werewolf ? t("Villager", "村民")
               : variant == V::mafia  ? t("Citizen", "市民")
                                      : t("Crew", "船员");
    case WerewolfRole::werewolf:
        return variant == V::werewolf ? t("Werewolf", "狼人")
               : variant == V::mafia  ? t("Mafia", "黑手党")
                                      : t("Imposter", "卧底");
    case WerewolfRole::seer:
        return variant == V::werewolf ? t("Seer", "预言家")
               : variant == V::mafia  ? t("Detective", "侦探")
                                      : t("Investigator", "调查员");
    case WerewolfRole::doctor:
        // Two variants share the English "Doctor" but not the Chinese word, so these branches
        // cannot be merged.
        return variant == V::werewolf ? t("Doctor", "守卫")
               : variant == V::mafia  ? t("Doctor", "医生")
                                      : t("Engineer", "工程师");
    }
    return {};
}

// Only village is tested; the other team value takes the wolf wording. As in role(), the last
// branch of each choice serves every variant besides werewolf and mafia.
QString WerewolfStrings::team(WerewolfTeam team, WerewolfGameVariant variant) const
{
    using V = WerewolfGameVariant;
    if (team == WerewolfTeam::village)
        return variant == V::werewolf ? t("Village team", "好人阵营")
               : variant == V::mafia  ? t("Citizens", "市民阵营")
                                      : t("Crew", "船员阵营");
    return variant == V::werewolf ? t("Wolf team", "狼人阵营")
           : variant == V::mafia  ? t("Mafia", "黑手党阵营")
                                  : t("Imposters", "卧底阵营");
}

// Chinese puts the number inside the phrase and English puts it last, so a translated prefix is
// not enough: 3 gives "第 3 轮" or "Round 3".
QString WerewolfStrings::round(int number) const
{
    if (isChinese())
        return QStringLiteral("第 ") + num(number) + QStringLiteral(" 轮");
    return QStringLiteral("Round ") + num(number);
}

// The number is printed as passed, with no offset, so a caller counting seats from zero must add
// one first.
QString WerewolfStrings::playerLabel(int number) const
{
    return t("Player ", "玩家 ") + num(number);
}

// The space that separates the name from the text is the first character of the suffix; "Ann"
// gives "Ann private role".
QString WerewolfStrings::privateRevealTitle(const QString &name) const
{
    return name + t(" private role", " 的私密身份");
}

// The parameter hides the method of the same name, so this-> is required to call it.
QString WerewolfStrings::roleRevealed(WerewolfRole role, WerewolfGameVariant variant) const
{
    return this->role(role, variant) + t(" revealed", "已公开");
}

QString WerewolfStrings::voterLabel(const QString &name) const
{
    return name + t(" votes", " 投票");
}

// The English suffix starts with a space and the Chinese one does not, giving "Seer checks" and
// "预言家查验". Trimming the literals would run the English words together.
QString WerewolfStrings::seerTarget(WerewolfGameVariant variant) const
{
    return role(WerewolfRole::seer, variant) + t(" checks", "查验");
}

QString WerewolfStrings::doctorTarget(WerewolfGameVariant variant) const
{
    return role(WerewolfRole::doctor, variant) + t(" protects", "保护");
}

// Here the space ends the English prefix, as in "Include Detective" for the mafia variant; the
// Chinese prefix joins the role name directly.
QString WerewolfStrings::includeSeer(WerewolfGameVariant variant) const
{
    return t("Include ", "加入") + role(WerewolfRole::seer, variant);
}

QString WerewolfStrings::includeDoctor(WerewolfGameVariant variant) const
{
    return t("Include ", "加入") + role(WerewolfRole::doctor, variant);
}

// Without a condition the title stays neutral, with the same words phaseTitle() uses for the
// resolved phase. Otherwise the condition is mapped to a team so that the name comes from team():
// a village win in the mafia variant reads "Citizens win".
QString WerewolfStrings::winner(std::optional<WerewolfWinCondition> condition,
                                WerewolfGameVariant variant) const
{
    if (!condition)
        return t("Game over", "游戏结束");
    const auto side =
        *condition == WerewolfWinCondition::village ? WerewolfTeam::village : WerewolfTeam::wolves;
    return team(side, variant) + t(" win", "获胜");
}

// Wolves are printed before the village although their count is the last parameter. With 5 alive,
// 4 of them village and 1 wolf, the werewolf variant gives "5 alive · 1 wolf team · 4 village
// team". The counts are printed as passed and not checked against each other.
QString WerewolfStrings::tableState(int aliveCount, WerewolfGameVariant variant,
                                    int aliveVillageCount, int aliveWolfCount) const
{
    auto wolves = team(WerewolfTeam::wolves, variant);
    auto village = team(WerewolfTeam::village, variant);
    if (isChinese())
        return num(aliveCount) + QStringLiteral(" 人存活 · ") + num(aliveWolfCount) + u' ' +
               wolves + QStringLiteral(" · ") + num(aliveVillageCount) + u' ' + village;
    // Team names are capitalised for use as titles, so they are lowered here in mid-sentence; the
    // Chinese branch needs no such step because its script has no letter case.
    return num(aliveCount) + QStringLiteral(" alive · ") + num(aliveWolfCount) + u' ' +
           wolves.toLower() + QStringLiteral(" · ") + num(aliveVillageCount) + u' ' +
           village.toLower();
}

// Capacity comes first in the parameters but last in the text: capacity 8, host "Ann" and 3
// players give "Werewolf · Ann · 3/8 players".
QString WerewolfStrings::roomSummary(int capacity, const QString &hostName, int playerCount,
                                     WerewolfGameVariant variant) const
{
    return variantTitle(variant) + QStringLiteral(" · ") + hostName + QStringLiteral(" · ") +
           num(playerCount) + u'/' + num(capacity) + t(" players", " 人");
}

// Only English needs a singular form, so the Chinese branch returns before the test for one. Zero
// reads "0 rooms found."; the friendlier sentence for an empty scan is the separate
// noRoomsFound().
QString WerewolfStrings::roomsFound(int count) const
{
    if (isChinese())
        return QStringLiteral("找到 ") + num(count) + QStringLiteral(" 个房间。");
    if (count == 1)
        return QStringLiteral("1 room found.");
    return num(count) + QStringLiteral(" rooms found.");
}

// Only an absent name is replaced. A name that is present but empty is used as it is and leaves a
// gap in the sentence.
QString WerewolfStrings::hostOrDefault(const std::optional<QString> &hostName) const
{
    return hostName ? *hostName : t("host", "主持人");
}

QString WerewolfStrings::lanJoining(const std::optional<QString> &hostName) const
{
    return t("Joining ", "正在加入") + hostOrDefault(hostName) + QStringLiteral("...");
}

// The Chinese suffix carries more than the full stop: it adds the words for "room", which must
// follow the host's name. "Ann" gives "Joined Ann." or "已加入Ann的房间。".
QString WerewolfStrings::lanJoined(const std::optional<QString> &hostName) const
{
    return t("Joined ", "已加入") + hostOrDefault(hostName) + t(".", "的房间。");
}

QString WerewolfStrings::lanPlayerLeft(const QString &name) const
{
    return name + t(" left the table.", " 离开了房间。");
}

// Only the exact, case-sensitive type "join-request" is told as a join; any other type is reported
// as a handled action.
QString WerewolfStrings::lanHostFrameHandled(const QString &frameType) const
{
    return frameType == QLatin1String("join-request")
               ? t("Player joined over LAN.", "玩家已通过局域网加入。")
               : t("LAN action handled.", "局域网行动已处理。");
}

// The order of the tests matters. Zero speakers is checked first, so a table with no living
// speaker is not told that everyone has spoken, even when complete is set.
QString WerewolfStrings::discussionStatus(bool complete, const std::optional<QString> &speakerName,
                                          int heardCount, int speakerCount) const
{
    if (speakerCount == 0)
        return t("No living speakers remain.", "没有存活发言人。");
    // A missing speaker counts as a finished discussion, which also guarantees that the
    // dereferences of speakerName below have a value.
    if (complete || !speakerName)
        return t("All players have spoken. Open voting when ready.",
                 "所有玩家已完成发言，可以开始投票。");
    if (isChinese())
        return QStringLiteral("当前发言：") + *speakerName + QStringLiteral(" · 已听取 ") +
               num(heardCount) + u'/' + num(speakerCount);
    // With "Ann" speaking and 2 of 6 heard, this gives "Speaking now: Ann · 2/6 heard".
    return QStringLiteral("Speaking now: ") + *speakerName + QStringLiteral(" · ") +
           num(heardCount) + u'/' + num(speakerCount) + QStringLiteral(" heard");
}

QString WerewolfStrings::lanActionHint(WerewolfActionIntentType type,
                                       WerewolfGameVariant variant) const
{
    using T = WerewolfActionIntentType;
    // Role names stand in mid-sentence here, so English lowers them: the wolf hint in the mafia
    // variant reads "Choose one living non-mafia target." The lambda captures by reference, which
    // is fine because it is used only within this call.
    const auto name = [&](WerewolfRole r) {
        auto text = role(r, variant);
        return isChinese() ? text : text.toLower();
    };
    switch (type) {
    case T::nightWolfTarget:
        return t("Choose one living non-", "选择一名存活的非") + name(WerewolfRole::werewolf) +
               t(" target.", "目标。");
    case T::nightSeerTarget:
        return t("Choose a player for the ", "选择一名玩家让") + name(WerewolfRole::seer) +
               t(" to inspect.", "查验。");
    case T::nightDoctorProtect:
        return t("Choose a player for the ", "选择一名玩家让") + name(WerewolfRole::doctor) +
               t(" to protect.", "保护。");
    // A skip has its own intent type and hint, separate from choosing a target, and exists for the
    // seer and doctor only; the wolves have no skip case.
    case T::nightSeerSkip:
        return t("Skip the ", "跳过") + name(WerewolfRole::seer) + t(" inspection.", "查验。");
    case T::nightDoctorSkip:
        return t("Skip the ", "跳过") + name(WerewolfRole::doctor) + t(" protection.", "保护。");
    case T::castVote:
        return t("Choose one living player to vote for.", "选择一名存活玩家投票。");
    }
    return {};
}

// A reason the host gives is shown only when it is a code this table knows;
// another device's own words never reach the screen.
QString WerewolfStrings::lanJoinRejected(const QString &reason) const
{
    // Filled only by the short known reasons, which get the common prefix at the end. The
    // duplicate-device and unknown cases return whole sentences, so this is never empty at the
    // last return.
    QString text;
    if (reason == QLatin1String("table_full"))
        text = t("Room is full.", "房间已满。");
    else if (reason == QLatin1String("invalid_room"))
        text = t("Room has changed.", "房间已变更。");
    else if (reason == QLatin1String("identity_required"))
        text = t("Device identity is required to join.", "需要设备身份才能加入。");
    else if (reason == QLatin1String("invite_required"))
        text = t("Invite link is no longer valid.", "邀请链接已失效。");
    else if (reason == QStringView(LanRejectionReason::duplicateDeviceIdentity))
        return t("This device already has a seat at this table, in another running copy of "
                 "Vantrel. Play from that copy, or close it and join again.",
                 "这台设备已在另一个运行中的 Vantrel "
                 "里坐在这张牌桌上。请在那边继续，或关掉它后重新加入。");
    else
        return t("Join rejected.", "加入被拒绝。");
    // For "table_full" the result is "Join rejected: Room is full."
    return t("Join rejected: ", "加入被拒绝：") + text;
}

// Codes are matched exactly, and an unmatched one gives the general sentence without quoting the
// code, as lanJoinRejected() does.
QString WerewolfStrings::lanActionRejected(const QString &reason) const
{
    if (reason == QLatin1String("invalid_action"))
        return t("Action rejected: invalid action.", "行动被拒绝：无效行动。");
    if (reason == QLatin1String("not_voting"))
        return t("Action rejected: voting is not open.", "行动被拒绝：投票尚未开启。");
    return t("Action rejected.", "行动被拒绝。");
}

// Empty until a vote has been resolved. After that it tells apart three outcomes: a tie, nobody
// exiled, and one player exiled.
QString WerewolfStrings::voteResult(const WerewolfGameState &state) const
{
    if (!state.lastVoteResult)
        return {};
    const auto &vote = *state.lastVoteResult;
    // A tie needs both no eliminated player and at least two tied ids; with fewer ids the neutral
    // sentence below is used. Tied "Ann" and "Bob" give "Vote tied between Ann, Bob. No exile."
    if (!vote.eliminatedPlayerId && vote.tiedPlayerIds.size() >= 2) {
        QStringList names;
        for (const auto &id : vote.tiedPlayerIds)
            names << nameOf(state, id);
        const auto joined = names.join(QStringLiteral(", "));
        if (isChinese())
            return joined + QStringLiteral(" 平票，无人放逐。");
        return QStringLiteral("Vote tied between ") + joined + QStringLiteral(". No exile.");
    }
    // This return also guards the dereference in the last line.
    if (!vote.eliminatedPlayerId)
        return t("No one was exiled.", "无人被放逐。");
    return nameOf(state, *vote.eliminatedPlayerId) + t(" was exiled by vote.", " 被投票放逐。");
}

// Joins up to three sentences: whom the wolves chose, who was eliminated, and what the seer saw.
// For example: "Wolves chose Ann. No one was eliminated. Seer result: Bob is not a werewolf."
QString WerewolfStrings::nightResult(const WerewolfGameState &state) const
{
    if (!state.lastNightResult)
        return {};
    const auto &night = *state.lastNightResult;
    const auto variant = state.settings.variant;
    // Taken from the recorded outcome and not from the wolves' target, because a chosen player
    // need not be the one eliminated, or anyone at all.
    const QString elimination =
        night.eliminatedPlayerId
            ? nameOf(state, *night.eliminatedPlayerId) + t(" was eliminated.", " 出局。")
            : t("No one was eliminated.", "无人出局。");
    QString inspection;
    // The leading space belongs to this optional sentence, so a night without an inspection leaves
    // no trailing blank. An absent finding is worded as not being a wolf.
    if (night.seerTargetId)
        inspection = u' ' + inspectionResultLine(night.seerSawWerewolf.value_or(false),
                                                 nameOf(state, *night.seerTargetId), variant);
    // The wolves' target is a plain id, unlike the optional elimination and inspection, so its
    // sentence is part of every resolved night's text.
    const auto target = nameOf(state, night.werewolfTargetId);
    if (isChinese())
        return nightThreatSubject(variant) + QStringLiteral("选择了 ") + target +
               QStringLiteral("。") + elimination + inspection;
    return nightThreatSubject(variant) + QStringLiteral(" chose ") + target + QStringLiteral(". ") +
           elimination + inspection;
}

// Shared by nightResult() and seerResult(), so the same finding reads alike in both places.
QString WerewolfStrings::inspectionResultLine(bool sawWerewolf, const QString &targetName,
                                              WerewolfGameVariant variant) const
{
    const auto seer = role(WerewolfRole::seer, variant);
    const auto wolf = role(WerewolfRole::werewolf, variant);
    if (isChinese())
        return seer + QStringLiteral("查验：") + targetName +
               (sawWerewolf ? QStringLiteral("是") : QStringLiteral("不是")) + wolf +
               QStringLiteral("。");
    const QString head = seer + QStringLiteral(" result: ") + targetName + QStringLiteral(" is ");
    // Only "werewolf" takes an article and lower case in English. The other variants keep the
    // capitalised name without one, as in "Detective result: Ann is not Mafia."
    if (variant == WerewolfGameVariant::werewolf)
        return head + (sawWerewolf ? QStringLiteral("a ") : QStringLiteral("not a ")) +
               wolf.toLower() + u'.';
    return head + (sawWerewolf ? QString() : QStringLiteral("not ")) + wolf + u'.';
}

// Finds the inspected player's name by id in the snapshot, stopping at the first match, and takes
// the variant from the snapshot too, so the role words match the table it describes. Without a
// seer result the text is empty.
QString WerewolfStrings::seerResult(const WerewolfTableSnapshot &snapshot) const
{
    if (!snapshot.seerResult)
        return {};
    QString name = QStringLiteral("target");
    for (const auto &player : snapshot.players) {
        if (player.id == snapshot.seerResult->targetPlayerId) {
            name = player.name;
            break;
        }
    }
    return inspectionResultLine(snapshot.seerResult->sawWerewolf, name, snapshot.variant);
}

} // namespace vantrel
