/*
 * Builds the guandan table's view model from a session state and a few screen inputs.
 * guandanSnapshotFromState is the entry point: it finds the viewer's team once and passes it to
 * the helpers, which word seats, teams and results from that viewer's side, or by seat direction
 * when the viewer has no team. The helpers keep no state beyond constant lookup tables, so a
 * snapshot depends only on the two arguments. Within the mapping, order matters: the viewer id is
 * settled before the hand, and the hand before the selected cards.
 */
#include "presentation/games/guandan/guandan_session_snapshot.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// Empty when there is no local player id, and also when the id matches no participant, so callers
// must test the result.
std::optional<GuandanParticipant> localParticipant(const GuandanSessionState &state)
{
    if (!state.localPlayerId)
        return std::nullopt;
    return state.participantById(*state.localPlayerId);
}

// Words a team from the viewer's side when the viewer has a team, otherwise by seat axis. The axis
// wording tests for "team-a" alone, so any other id reads as 东西.
QString teamLabel(const QString &teamId, const std::optional<QString> &localTeam)
{
    if (!localTeam)
        return teamId == u"team-a"_s ? u"南北"_s : u"东西"_s;
    return teamId == *localTeam ? u"我方"_s : u"对方"_s;
}

// The first match wins: the viewer, a teammate, a player without a team, then the rest. For a
// player in "team-b" this gives 对手 to a viewer in "team-a", 队友 to one in "team-b" and 东西 to a
// viewer without a team.
QString relativeSeatLabel(const GuandanParticipant &p, const GuandanSessionState &state,
                          const std::optional<QString> &team)
{
    if (state.localPlayerId && p.id == *state.localPlayerId)
        return u"我"_s;
    // The test on team itself is needed: two empty optionals compare equal, so without it two
    // players who both lack a team would be shown as teammates.
    if (team && p.teamId == team)
        return u"队友"_s;
    if (!p.teamId)
        return u"待分队"_s;
    // Nobody is an opponent of a viewer in no team: the teams go by their seats.
    return team ? u"对手"_s : teamLabel(*p.teamId, team);
}

// Follows the same order as relativeSeatLabel but names the side and not the person, so the viewer
// and the partner both read 本队.
QString relativeTeamLabel(const GuandanParticipant &p, const GuandanSessionState &state,
                          const std::optional<QString> &team)
{
    if (state.localPlayerId && p.id == *state.localPlayerId)
        return p.teamId ? u"本队"_s : u"未分队"_s;
    // As with the seat label, an empty team must not match a player whose team is empty too.
    if (team && p.teamId == team)
        return u"本队"_s;
    if (!p.teamId)
        return u"未分队"_s;
    return team ? u"对手"_s : teamLabel(*p.teamId, team);
}

// Only the local player gets a picture, because the inputs carry just that one path; every other
// participant yields an empty value.
std::optional<QString> avatarFor(const GuandanParticipant &p, const GuandanSessionState &state,
                                 const GuandanSnapshotInputs &inputs)
{
    if (state.localPlayerId && p.id == *state.localPlayerId)
        return inputs.localAvatarPath;
    return std::nullopt;
}

// An empty id gives the general word 玩家, while an id that matches no participant is shown as it
// is, so a history row keeps a name after a player is gone from the state.
QString nameForId(const QString &id, const GuandanSessionState &state)
{
    if (id.isEmpty())
        return u"玩家"_s;
    const auto participant = state.participantById(id);
    return participant ? guandanDisplayName(*participant) : id;
}

// Tries three sources in turn: this device's own name if it hosts the room, the nearby-room entry,
// then the room-created event. Names that are blank after trimming fall through to the next
// source, and the result is empty if none fits.
QString hostName(const GuandanSessionState &state, const GuandanSnapshotInputs &inputs)
{
    if (!state.roomId || state.roomId->isEmpty())
        return {};
    const QString roomId = *state.roomId;
    // The check for an empty device id comes first because value() returns an empty string for a
    // room missing from the hash, which would otherwise equal a missing identity and make this
    // device the host.
    if (!inputs.localDeviceId.isEmpty() &&
        inputs.hostDeviceIdsByRoomId.value(roomId) == inputs.localDeviceId &&
        !inputs.localDeviceName.trimmed().isEmpty())
        return inputs.localDeviceName.trimmed();
    const QString nearby = inputs.nearbyRoomsById.value(roomId).hostName.trimmed();
    if (!nearby.isEmpty())
        return nearby;
    // Searches from the newest event back, so the latest room-created event decides if the log
    // holds several.
    for (qsizetype i = state.events.size() - 1; i >= 0; --i) {
        if (const auto *created = state.events.at(i)->as<GuandanRoomCreatedEvent>())
            return guandanDisplayName(created->host);
    }
    return {};
}

// Picks one line of guidance; the first condition that holds wins, so the order of the checks is
// the priority. Table displays and spectators are answered first and never reach the hints about a
// private hand.
QString notice(const GuandanSessionState &state, const GuandanSnapshotInputs &inputs)
{
    const auto turn = state.currentTurnPlayerId ? state.participantById(*state.currentTurnPlayerId)
                                                : std::nullopt;
    if (state.role == GuandanParticipantRole::tableDisplay) {
        if (state.phase == GuandanGamePhase::tribute)
            return u"进贡 / 还贡中，平板同步公共牌局"_s;
        if (turn)
            return u"轮到 "_s + guandanDisplayName(*turn) + u" 出牌"_s;
        return u"平板桌面屏仅显示公共牌局"_s;
    }
    if (state.role == GuandanParticipantRole::spectator) {
        return state.handsByPlayerId.isEmpty() ? u"游客观战中，打牌人允许后才显示对应手牌"_s
                                               : u"游客观战中，正在显示已授权手牌"_s;
    }
    // This can only be true once all four players are seated, so it never hides the seat hint
    // below from a player who still lacks a seat.
    if (guandanNeedsTeamChoice(state))
        return u"先选队友"_s;
    const auto local = localParticipant(state);
    if (local && local->isPlayer() && !local->seat)
        return u"请点亮的空座入座，或直接点准备自动入座"_s;
    // With an empty hand the viewer gets the waiting text even during tribute, since there is no
    // card to choose from.
    if (state.localHand().isEmpty())
        return u"等待发牌或重新加入房间"_s;
    if (state.localPendingReturnTargetId)
        return u"请选择一张牌还贡"_s;
    // If the receiver is not among the participants, no text is returned here and the checks below
    // choose one; during the tribute phase that is the waiting line.
    if (state.localPendingTributeTargetId) {
        if (const auto receiver = state.participantById(*state.localPendingTributeTargetId))
            return u"需要进贡给 "_s + guandanDisplayName(*receiver) + u"，请选择一张牌"_s;
    }
    if (state.phase == GuandanGamePhase::tribute)
        return u"等待其他玩家进贡"_s;
    // Comes before the turn checks, so a delegated player sees how to take over even when the turn
    // is theirs.
    if (state.localPlayerId && inputs.delegatedPlayerIds.contains(*state.localPlayerId))
        return u"机器人托管中，点击取消托管后由你接管"_s;
    if (turn && state.localPlayerId && turn->id == *state.localPlayerId)
        return u"轮到你出牌，手机只显示你的私有手牌"_s;
    if (turn)
        return u"等待 "_s + guandanDisplayName(*turn) + u" 出牌"_s;
    return u"等待其他玩家"_s;
}

// Builds one player's entry. The wording is relative to the viewer through team, which the caller
// computes once for all players.
GuandanPlayerHud playerHud(const GuandanParticipant &p, const GuandanSessionState &state,
                           const GuandanSnapshotInputs &inputs, const std::optional<QString> &team)
{
    GuandanPlayerHud hud;
    const bool isLocal = state.localPlayerId && p.id == *state.localPlayerId;
    hud.id = p.id;
    hud.name = isLocal ? u"我"_s : guandanDisplayName(p);
    hud.seatLabel = relativeSeatLabel(p, state, team);
    hud.teamLabel = relativeTeamLabel(p, state, team);
    hud.cardsLeft = state.handCountFor(p.id);
    hud.seat = p.seat;
    // Cards and the pattern label go only to the player whose play leads the current trick; the
    // other entries get neither.
    if (state.activeTrickLead && state.activeTrickLead->playerId == p.id) {
        hud.actionLabel = guandanPlayPatternLabel(state.activeTrickLead->pattern);
        hud.cards = state.activeTrickLead->cards;
    }
    hud.isReady = state.readyPlayerIds.contains(p.id);
    hud.isCurrentTurn = state.currentTurnPlayerId == p.id;
    hud.isLocal = isLocal;
    // A player who handed over to the robot and one whose device is away look the same to the
    // table, so both sets feed one flag.
    hud.isDelegated =
        inputs.delegatedPlayerIds.contains(p.id) || inputs.awayPlayerIds.contains(p.id);
    hud.isRobot = p.isRobot || inputs.robotPlayerIds.contains(p.id);
    hud.avatarPath = avatarFor(p, state, inputs);
    // The position in the finishing order gives the place: index 0 becomes place 1, 头游. A player
    // not in the list gives -1 and keeps no place.
    const qsizetype finished = state.finishedPlayerIds.indexOf(p.id);
    if (finished >= 0) {
        hud.place = int(finished) + 1;
        hud.placeLabel = guandanPlaceLabel(*hud.place);
    }
    return hud;
}

// Counts played cards by rank over all turns in playedTurns and leaves out ranks not yet seen.
QList<GuandanPlayedRankCount> playedRankCounts(const GuandanSessionState &state)
{
    // The rank's numeric value is the index and is not checked, so the values of GuandanRank must
    // stay within 0 to 14. Another rank beyond that needs a larger array.
    std::array<int, 15> counts{};
    for (const auto &turn : state.playedTurns) {
        for (const auto &card : turn.cards)
            ++counts[size_t(card.rank)];
    }
    QList<GuandanPlayedRankCount> result;
    // Walking the array by index puts the result in ascending order of the rank's numeric value.
    for (size_t rank = 0; rank < counts.size(); ++rank) {
        if (counts[rank] > 0)
            result.append({GuandanRank(rank), counts[rank]});
    }
    return result;
}

// Gives the result panel for the latest round, but only in the scoring and finished phases and
// only if a summary exists.
std::optional<GuandanTableRoundSettlement> settlement(const GuandanSessionState &state,
                                                      const GuandanSnapshotInputs &inputs,
                                                      const std::optional<QString> &team)
{
    if (state.phase != GuandanGamePhase::scoring && state.phase != GuandanGamePhase::finished)
        return std::nullopt;
    const auto summary = state.latestRoundSummary();
    // The panel is withheld while that same round is being replayed. An empty replay number equals
    // no round, so without a replay the panel shows.
    if (!summary || inputs.replayRoundNumber == summary->roundNumber)
        return std::nullopt;
    GuandanTableRoundSettlement result;
    result.roundNumber = summary->roundNumber;
    const auto &winner = summary->winningTeamId;
    // The headline has three forms: no winner, a winner named by seat axis for a viewer without a
    // team, and won or lost for a viewer with one. The tone further down splits the cases in the
    // same way, so change both together.
    if (!winner)
        result.headline = u"本局结束"_s;
    else if (!team)
        result.headline = teamLabel(*winner, team) + u"胜"_s;
    else
        result.headline = *winner == *team ? u"本局获胜"_s : u"本局失利"_s;
    result.winnerLabel = winner ? teamLabel(*winner, team) : u"胜方"_s;
    result.levelLabel = guandanRankText(summary->levelRank);
    result.nextLevelLabel = guandanRankText(summary->nextLevelRank);
    result.upgradeSteps = summary->upgradeSteps;
    int place = 0;
    // The order of the ids is the finishing order, so counting from 1 gives the place.
    for (const auto &id : summary->finishedPlayerIds) {
        ++place;
        GuandanTableRoundPlacement row;
        // A finisher may no longer be among the participants. The row then shows the raw id, the
        // 未分队 label and no picture, and is not marked as winning.
        const auto participant = state.participantById(id);
        row.playerId = id;
        row.displayName = participant ? guandanDisplayName(*participant) : id;
        row.placeLabel = guandanPlaceLabel(place);
        row.teamLabel = participant ? relativeTeamLabel(*participant, state, team) : u"未分队"_s;
        row.place = place;
        row.isLocal = state.localPlayerId == id;
        row.isWinningTeam = winner && participant && participant->teamId == *winner;
        row.avatarPath = participant ? avatarFor(*participant, state, inputs) : std::nullopt;
        result.placements.append(row);
    }
    result.teamLevels = guandanTeamLevelHuds(summary->teamScores, team);
    // Neutral covers both a round without a winner and a viewer without a team, for whom neither
    // victory nor defeat applies.
    result.tone = !winner || !team   ? GuandanRoundResultTone::neutral
                  : *winner == *team ? GuandanRoundResultTone::victory
                                     : GuandanRoundResultTone::defeat;
    result.isFinalRound = state.phase == GuandanGamePhase::finished;
    return result;
}

// Describes the replay step on show. It is empty while the history sheet is open, when the round
// or step is not set, when no archive has that round, or when the step is out of range.
std::optional<GuandanRoundReplayCue> replayCue(const GuandanSessionState &state,
                                               const GuandanSnapshotInputs &inputs)
{
    if (inputs.historySheetOpen || !inputs.replayRoundNumber || !inputs.replayStepIndex)
        return std::nullopt;
    for (const auto &archive : state.roundArchives) {
        if (archive.summary.roundNumber != *inputs.replayRoundNumber)
            continue;
        const int step = *inputs.replayStepIndex;
        // Steps count from 0 here and from 1 in the cue: with 30 entries, step 0 shows as 1 of 30,
        // step 29 as 30 of 30, and step 30 gives no cue.
        if (step < 0 || step >= archive.entries.size())
            return std::nullopt;
        const auto &entry = archive.entries[step];
        return GuandanRoundReplayCue{archive.summary.roundNumber,
                                     step + 1,
                                     int(archive.entries.size()),
                                     guandanHistoryEntryTitle(entry, state),
                                     guandanHistoryEntrySubtitle(entry),
                                     entry.cards,
                                     inputs.replayAutoPlaying};
    }
    return std::nullopt;
}

} // namespace

// There is no default case, so compilers that warn about unhandled enumerators can point to a
// phase without a label. A value outside the enumerators falls through to the waiting label.
QString guandanPhaseLabel(GuandanGamePhase phase)
{
    switch (phase) {
    case GuandanGamePhase::waiting:
        return guandan_labels::waiting;
    case GuandanGamePhase::ready:
        return guandan_labels::ready;
    case GuandanGamePhase::dealing:
        return guandan_labels::dealing;
    case GuandanGamePhase::tribute:
        return guandan_labels::tribute;
    case GuandanGamePhase::playing:
        return guandan_labels::playing;
    case GuandanGamePhase::scoring:
        return guandan_labels::scoring;
    case GuandanGamePhase::finished:
        return guandan_labels::finished;
    }
    return guandan_labels::waiting;
}

// Maps the pattern names used in plays to their Chinese terms. A missing or unknown pattern gets
// the general play label, so the result is not left blank.
QString guandanPlayPatternLabel(const std::optional<QString> &pattern)
{
    static const QHash<QString, QString> labels = {
        {u"single"_s, u"单张"_s},           {u"pair"_s, u"对子"_s},
        {u"triple"_s, u"三张"_s},           {u"full_house"_s, u"三带二"_s},
        {u"straight"_s, u"顺子"_s},         {u"pair_straight"_s, u"连对"_s},
        {u"triple_straight"_s, u"钢板"_s},  {u"bomb"_s, u"炸弹"_s},
        {u"straight_flush"_s, u"同花顺"_s}, {u"joker_bomb"_s, u"王炸"_s},
    };
    return pattern ? labels.value(*pattern, guandan_labels::play) : guandan_labels::play;
}

// Places count from 1. Anything other than 1, 2 or 3 reads as 末游, not only 4.
QString guandanPlaceLabel(int place)
{
    switch (place) {
    case 1:
        return u"头游"_s;
    case 2:
        return u"二游"_s;
    case 3:
        return u"三游"_s;
    default:
        return u"末游"_s;
    }
}

// Jokers are answered first because they are named by rank alone; the suit is used only for the
// other cards.
QString guandanCardLabel(const GuandanCard &card)
{
    if (card.isJoker())
        return card.rank == GuandanRank::bigJoker ? u"大王"_s : u"小王"_s;
    // Indexed by the suit's numeric value, so this order must match the order of GuandanSuit, with
    // 梅花 at 0 and 黑桃 at 3.
    static const std::array<QString, 4> suits = {u"梅花"_s, u"方块"_s, u"红桃"_s, u"黑桃"_s};
    return suits[size_t(card.suit)] + toWire(card.rank);
}

QString guandanRankText(GuandanRank rank)
{
    return u"打 "_s + toWire(rank);
}

QString guandanRoomTitleForState(const GuandanSessionState &state)
{
    return state.title == QString::fromLatin1(guandanDefaultRoomTitle) ? u"附近掼蛋"_s
                                                                       : state.title;
}

// A stored name of "North" becomes 玩家2 for "player-2", but stays "North" for an id outside the
// four known ones, as there is nothing better to show.
QString guandanDisplayName(const GuandanParticipant &participant)
{
    // Seat words and the id itself say nothing about who sits there.
    static const QStringList seatWords = {u"North"_s, u"East"_s, u"South"_s, u"West"_s,
                                          u"北家"_s,  u"东家"_s, u"南家"_s,  u"西家"_s};
    const QString name = participant.displayName.trimmed();
    if (!name.isEmpty() && name != participant.id && !seatWords.contains(name))
        return name;
    return guandanDefaultPlayerName(participant.id).value_or(participant.displayName);
}

// The position in the list gives the number, so "player-3" at index 2 becomes 玩家3. Any other id
// gives an empty value and the caller picks its own fallback.
std::optional<QString> guandanDefaultPlayerName(const QString &playerId)
{
    static const QStringList ids = {u"player-1"_s, u"player-2"_s, u"player-3"_s, u"player-4"_s};
    const qsizetype index = ids.indexOf(playerId);
    if (index < 0)
        return std::nullopt;
    return u"玩家"_s + QString::number(index + 1);
}

// Empty for a viewer who is no known participant as well as for one without a team; the labels
// treat both as a neutral viewer.
std::optional<QString> guandanLocalTeamId(const GuandanSessionState &state)
{
    const auto local = localParticipant(state);
    return local ? local->teamId : std::nullopt;
}

// Returns one entry for each of the two teams, the viewer's own first, or "team-a" first when the
// viewer has none.
QList<GuandanTeamLevelHud> guandanTeamLevelHuds(const GuandanCounts &scores,
                                                const std::optional<QString> &localTeamId)
{
    static const QStringList ranks = {u"2"_s, u"3"_s,  u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s,
                                      u"9"_s, u"10"_s, u"J"_s, u"Q"_s, u"K"_s, u"A"_s};
    QStringList order = {u"team-a"_s, u"team-b"_s};
    if (localTeamId)
        order = {*localTeamId, *localTeamId == u"team-a"_s ? u"team-b"_s : u"team-a"_s};
    QList<GuandanTeamLevelHud> result;
    for (const auto &teamId : order) {
        // The score is an index into ranks: 0 is "2", 9 is "J" and 12 is "A". Clamping keeps the
        // lookup inside the 13 entries, so a score of 15 still shows "A" and a missing team shows
        // "2".
        const int score = std::clamp(scores.valueOr(teamId, 0), 0, 12);
        result.append(
            {teamLabel(teamId, localTeamId), ranks[score], localTeamId && *localTeamId == teamId});
    }
    return result;
}

// Play and pass name the acting player, while tribute and return name giver and receiver. A
// missing id ends up as 玩家 through nameForId.
QString guandanHistoryEntryTitle(const GuandanRoundHistoryEntry &entry,
                                 const GuandanSessionState &state)
{
    const auto name = [&](const std::optional<QString> &id) {
        return nameForId(id.value_or(QString()), state);
    };
    switch (entry.eventType) {
    case GuandanGameEventType::play:
        return name(entry.playerId) + u" 出牌"_s;
    case GuandanGameEventType::pass:
        return name(entry.playerId) + u" 不要"_s;
    case GuandanGameEventType::tribute:
        return name(entry.fromPlayerId) + u" 进贡给 "_s + name(entry.toPlayerId);
    case GuandanGameEventType::cardReturn:
        return name(entry.fromPlayerId) + u" 还贡给 "_s + name(entry.toPlayerId);
    default:
        return u"牌局动作"_s;
    }
}

// A play shows its pattern, followed by the cards if there are some. Other entries show just their
// cards, and without cards the sequence number, so a pass with sequence 12 reads 序号 12.
QString guandanHistoryEntrySubtitle(const GuandanRoundHistoryEntry &entry)
{
    QStringList labels;
    for (const auto &card : entry.cards)
        labels.append(guandanCardLabel(card));
    const QString cards = labels.join(u' ');
    if (entry.eventType == GuandanGameEventType::play) {
        const QString pattern = entry.pattern && !entry.pattern->isEmpty()
                                    ? guandanPlayPatternLabel(entry.pattern)
                                    : guandan_labels::play;
        return cards.isEmpty() ? pattern : pattern + u" · "_s + cards;
    }
    return cards.isEmpty() ? u"序号 "_s + QString::number(entry.sequence) : cards;
}

// Applies to a local player in the waiting phase only. With four seats taken it stays true for
// someone who holds one of them and is false for someone without a seat.
bool guandanNeedsSeatChoice(const GuandanSessionState &state)
{
    const auto local = localParticipant(state);
    if (!local || !local->isPlayer() || state.phase != GuandanGamePhase::waiting)
        return false;
    // A set of seats, so two players recorded on the same seat count as one.
    QSet<GuandanSeat> occupied;
    for (const auto &player : state.players()) {
        if (player.seat)
            occupied.insert(*player.seat);
    }
    return occupied.size() < 4 || local->seat.has_value();
}

// True only in the waiting phase with exactly four players, all seated, of whom at least one has
// no team. A single unseated player makes it false, so seats are settled before teams.
bool guandanNeedsTeamChoice(const GuandanSessionState &state)
{
    const auto players = state.players();
    if (players.size() != 4 || state.phase != GuandanGamePhase::waiting)
        return false;
    bool missingTeam = false;
    for (const auto &player : players) {
        if (!player.seat)
            return false;
        missingTeam = missingTeam || !player.teamId;
    }
    return missingTeam;
}

GuandanGameSnapshot guandanSnapshotFromState(const GuandanSessionState &state,
                                             const GuandanSnapshotInputs &inputs)
{
    GuandanGameSnapshot snapshot;
    const auto team = guandanLocalTeamId(state);
    snapshot.title = guandanRoomTitleForState(state);
    snapshot.roomId = state.roomId.value_or(u"GD-DEMO"_s);
    snapshot.phaseLabel = guandanPhaseLabel(state.phase);
    snapshot.levelLabel = guandanRankText(state.levelRank);
    for (const auto &player : state.playersBySeat())
        snapshot.players.append(playerHud(player, state, inputs, team));
    snapshot.watching = state.role == GuandanParticipantRole::spectator;
    // Falls back from the player id to the viewer id, then to the first player by seat, then to a
    // fixed id, so the field is always filled. The hand lookup below relies on it.
    if (state.localPlayerId)
        snapshot.localPlayerId = *state.localPlayerId;
    else if (state.localViewerId)
        snapshot.localPlayerId = *state.localViewerId;
    else if (!snapshot.players.isEmpty())
        snapshot.localPlayerId = snapshot.players.first().id;
    else
        snapshot.localPlayerId = u"player-1"_s;
    // A shared table display gets no hand from the state. For others, an empty local hand is
    // replaced by the hand stored under the id chosen above, if there is one.
    if (state.role != GuandanParticipantRole::tableDisplay) {
        snapshot.hand = state.localHand();
        if (snapshot.hand.isEmpty())
            snapshot.hand = state.handsByPlayerId.valueOr(snapshot.localPlayerId, {});
    }
    if (state.activeTrickLead)
        snapshot.lastTrickCards = state.activeTrickLead->cards;
    snapshot.nearbyRooms = inputs.nearbyRoomsById.values();
    // A QHash has no fixed order, so without sorting the rooms could change places from one
    // snapshot to the next.
    std::stable_sort(snapshot.nearbyRooms.begin(), snapshot.nearbyRooms.end(),
                     [](const auto &a, const auto &b) { return a.title < b.title; });
    snapshot.hostName = hostName(state, inputs);
    snapshot.tableDisplayConnected =
        std::any_of(state.participants.begin(), state.participants.end(),
                    [](const auto &p) { return p.role == GuandanParticipantRole::tableDisplay; });
    snapshot.remainingSeconds = 20;
    // Selected ids are kept only if the card is still in the hand. A card that was just played
    // therefore drops out of the selection even if the screen still lists it.
    QSet<QString> handIds;
    for (const auto &card : snapshot.hand)
        handIds.insert(card.id());
    for (const auto &id : inputs.selectedCardIds) {
        if (handIds.contains(id))
            snapshot.selectedCardIds.insert(id);
    }
    snapshot.notice = notice(state, inputs);
    // Return is tested before tribute, as in notice, so the button and the text name the same task
    // when both are pending.
    snapshot.primaryActionLabel = state.localPendingReturnTargetId    ? guandan_labels::returnCard
                                  : state.localPendingTributeTargetId ? guandan_labels::payTribute
                                  : state.phase == GuandanGamePhase::tribute ? guandan_labels::wait
                                                                             : guandan_labels::play;
    snapshot.allowHints = state.assistSettings.allowHints;
    snapshot.allowCardCounting = state.assistSettings.allowCardCounting;
    snapshot.teamLevels = guandanTeamLevelHuds(state.teamScores, team);
    snapshot.playedRankCounts = playedRankCounts(state);
    snapshot.settlement = settlement(state, inputs, team);
    snapshot.replayCue = replayCue(state, inputs);
    return snapshot;
}

} // namespace vantrel
