// What a peer's event must satisfy before it is folded here: the checks a
// command would make, run against what this device knows of the table.
#include "application/guandan/guandan_session_controller.h"

#include "domain/guandan/guandan_lineup.h"
#include "domain/guandan/guandan_rules.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

// The participant an event acts for, where its type names one; the sender
// must be that participant.
std::optional<QString> actorOf(const GuandanGameEvent &event)
{
    // A join carries the whole participant, so the id inside it is the one compared with the
    // sender.
    if (const auto *e = event.as<GuandanPlayerJoinedEvent>())
        return e->participant.id;
    if (const auto *e = event.as<GuandanPlayerLeftEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanSeatChangedEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanPlayerReadyEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanDealSeedCommitEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanDealSeedRevealEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanHandVisibilityEvent>())
        return e->ownerPlayerId;
    if (const auto *e = event.as<GuandanPlayEvent>())
        return e->playerId;
    if (const auto *e = event.as<GuandanPassEvent>())
        return e->playerId;
    // In a tribute or return the giver of the card acts, so the receiver cannot send the event for
    // them.
    if (const auto *e = event.as<GuandanTributeEvent>())
        return e->fromPlayerId;
    if (const auto *e = event.as<GuandanReturnEvent>())
        return e->fromPlayerId;
    if (const auto *e = event.as<GuandanBanterEvent>())
        return e->playerId;
    // An empty answer makes peerEventRefusal skip the comparison with the sender. Deals and team
    // lists fall here and get a sender check of their own further down.
    return std::nullopt;
}

// Plays, passes and card exchanges belong to a dealt round.
bool isPlayOfARound(GuandanGameEventType type)
{
    return type == GuandanGameEventType::play || type == GuandanGameEventType::pass ||
           type == GuandanGameEventType::tribute || type == GuandanGameEventType::cardReturn;
}

bool isBeforeTheDeal(GuandanGamePhase phase)
{
    return phase == GuandanGamePhase::waiting || phase == GuandanGamePhase::ready ||
           phase == GuandanGamePhase::dealing;
}

// Scoring and finished are neither before the deal nor mid-round, so a ready event for the next
// round gets past both phase checks.
bool isMidRound(GuandanGamePhase phase)
{
    return phase == GuandanGamePhase::tribute || phase == GuandanGamePhase::playing;
}

// A seat's team, when both are given, must be the team of that seat.
bool seatAndTeamAgree(const GuandanParticipant &participant)
{
    // Only two given values can contradict each other; a participant without a seat or without a
    // team passes.
    return !participant.seat || !participant.teamId ||
           *participant.teamId == teamIdForSeat(*participant.seat);
}

} // namespace

// Two events with different ids but the same type, sender and sequence share this key. applyEvent
// stores it for each event it folds, local ones included.
QString GuandanSessionController::replayKey(const GuandanGameEvent &event)
{
    return toWire(event.type()) + u'|' + event.senderId + u'|' + QString::number(event.sequence);
}

// Returns the reason for a refusal, or nothing when the event may be folded. It changes no state,
// so applyPublicEvent can ask again when the same event arrives later. The sender and replay
// checks come first and hold for the types below them too.
std::optional<QString>
GuandanSessionController::peerEventRefusal(const GuandanGameEvent &event) const
{
    if (const auto actor = actorOf(event); actor && *actor != event.senderId)
        return u"actor-is-not-sender"_s;
    // Every device that settles a round makes its own score with the same
    // sender and often the same sequence; duplicates go by round number.
    if (event.type() != GuandanGameEventType::score && _table.replayKeys.contains(replayKey(event)))
        return u"replayed-sequence"_s;

    // A deal leaves here with its own phase rules, so the phase checks below do not touch it.
    if (const auto *deal = event.as<GuandanDealEvent>())
        return dealRefusal(*deal);
    if (isPlayOfARound(event.type()) && isBeforeTheDeal(_table.phase))
        return u"before-the-deal"_s;
    // foldPlayerReady sets the phase to ready without looking at the current one, so a late ready
    // event could otherwise pull a running round back to the lineup.
    if ((event.type() == GuandanGameEventType::seatChanged ||
         event.type() == GuandanGameEventType::playerReady) &&
        isMidRound(_table.phase))
        return u"lineup-after-the-deal"_s;

    // Puts the rules prefix on a refusal and keeps an empty answer empty, so an accepted move
    // stays accepted.
    const auto refused = [](const std::optional<QString> &refusal) {
        return refusal ? std::optional<QString>(u"rules: "_s + *refusal) : std::nullopt;
    };
    if (const auto *play = event.as<GuandanPlayEvent>()) {
        // playRefusal fills this in; it is read only after the refusal came back empty.
        std::optional<GuandanCombination> combination;
        if (const auto refusal =
                playRefusal(play->playerId, play->cards, CheckFor::peer, &combination))
            return refused(refusal);
        // foldPlay stores the pattern the event claims, so the claim must match what the cards
        // themselves give.
        if (play->pattern != patternName(combination->type) ||
            play->primaryRank != fromRulesRank(combination->primaryRank))
            return u"pattern-mismatch"_s;
        return std::nullopt;
    }
    if (const auto *pass = event.as<GuandanPassEvent>())
        return refused(passRefusal(pass->playerId));
    if (const auto *tribute = event.as<GuandanTributeEvent>()) {
        return refused(cardExchangeRefusal(tribute->type(), tribute->card, tribute->fromPlayerId,
                                           tribute->toPlayerId, CheckFor::peer));
    }
    if (const auto *cardReturn = event.as<GuandanReturnEvent>()) {
        return refused(cardExchangeRefusal(cardReturn->type(), cardReturn->card,
                                           cardReturn->fromPlayerId, cardReturn->toPlayerId,
                                           CheckFor::peer));
    }
    if (const auto *joined = event.as<GuandanPlayerJoinedEvent>()) {
        const GuandanParticipant &participant = joined->participant;
        const GuandanParticipant *present = _table.participants.find(participant.id);
        // The fold inserts a join over the stored entry. Only an identical repeat is let through,
        // so a second join cannot change a seat, team or role.
        if (present && !(*present == participant))
            return u"rejoin-changes-participant"_s;
        if (!seatAndTeamAgree(participant))
            return u"team-does-not-match-seat"_s;
        // Only seated players compete for a seat. A player already sitting there under the same id
        // passes.
        if (participant.isPlayer() && participant.seat) {
            const auto sitting = participantInSeat(*participant.seat);
            if (sitting && sitting->id != participant.id)
                return u"seat-taken"_s;
        }
        return std::nullopt;
    }
    if (const auto *teams = event.as<GuandanTeamsAssignedEvent>()) {
        QList<GuandanParticipant> lineup;
        bool senderListed = false;
        for (const auto &participant : teams->participants) {
            // foldTeamsAssigned skips non-players as well, so they count neither for nor against
            // the lineup.
            if (!participant.isPlayer())
                continue;
            // Someone known here as a non-player cannot be turned into a player by a team list.
            const GuandanParticipant *present = _table.participants.find(participant.id);
            if (present && !present->isPlayer())
                return u"teams-name-a-non-player"_s;
            if (!seatAndTeamAgree(participant))
                return u"team-does-not-match-seat"_s;
            senderListed = senderListed || participant.id == event.senderId;
            lineup.append(participant);
        }
        // The set collapses repeated ids: four entries with one id used twice give 3 ids against 4
        // entries, and the list is refused.
        QSet<QString> ids;
        for (const auto &participant : lineup)
            ids.insert(participant.id);
        if (!senderListed || ids.size() != lineup.size() || !guandanLineupIsComplete(lineup))
            return u"teams-not-a-lineup"_s;
        return std::nullopt;
    }
    // Types without a branch above, such as banter, are accepted once the sender, replay and phase
    // checks have passed.
    return std::nullopt;
}

// Only the host deals: the first round once the lineup is ready, each
// later one after a round was settled.
std::optional<QString> GuandanSessionController::dealRefusal(const GuandanDealEvent &deal) const
{
    // While no host is known, the empty id refuses every deal, whoever sent it.
    if (_table.hostParticipantId.isEmpty() || deal.senderId != _table.hostParticipantId)
        return u"deal-not-from-host"_s;
    const bool firstDeal =
        _table.phase == GuandanGamePhase::ready || _table.phase == GuandanGamePhase::dealing;
    // A settled round has all four players in the finish list. foldDeal empties that list and
    // moves the phase to playing or tribute, so a second deal in the same round fails both tests.
    const bool nextDeal =
        (_table.phase == GuandanGamePhase::scoring || _table.phase == GuandanGamePhase::finished) &&
        _table.finishedPlayerIds.size() == 4;
    if (!firstDeal && !nextDeal)
        return u"deal-out-of-phase"_s;
    // foldDeal stores the dealer id unchecked, so it must name a participant known here.
    if (!_table.participants.contains(deal.dealerPlayerId))
        return u"dealer-not-at-the-table"_s;
    return std::nullopt;
}

} // namespace vantrel
