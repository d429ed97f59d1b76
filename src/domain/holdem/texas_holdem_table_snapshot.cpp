/*
 * Turns the host's full hand state into what one viewer may see, and carries that view through
 * JSON and back. fromHostState decides what is hidden and leaves it out while copying, so the
 * toJson methods write whatever they are given and need no viewer. The fromJson methods read the
 * fields first and then check ranges, since some limits depend on other fields. They do not test
 * the shuffle proof; verify() does that on the snapshot's copy once the deck is revealed.
 */
#include "domain/holdem/texas_holdem_table_snapshot.h"

#include "domain/holdem/texas_holdem_json.h"
#include "platform/json.h"

#include <functional>

namespace vantrel {

using namespace holdem_json;

namespace {

TexasHoldemCards cardList(const Json &object, std::string_view key, qint64 limit)
{
    TexasHoldemCards cards;
    forEachObjectItem(object, key, "Expected a card list.",
                      [&](const Json &item) { cards.push_back(TexasHoldemCard::fromJson(item)); });
    requireRange(qint64(cards.size()), 0, limit, key);
    return cards;
}

// Writes null for an absent value, so the key stays present; settlement and shuffle proof are left
// out instead when absent.
Json optionalTextJson(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// The caller decides on reveal; this method knows nothing of viewers or showdowns. Without it
// holeCards stays empty while holeCardCount still gives the number, so a hidden hand reads as
// count 2 with no cards.
TexasHoldemSeatSnapshot TexasHoldemSeatSnapshot::fromSeat(const TexasHoldemSeatState &seat,
                                                          bool reveal)
{
    TexasHoldemSeatSnapshot snapshot;
    snapshot.playerId = seat.player.id;
    snapshot.name = seat.player.name;
    snapshot.seatIndex = seat.player.seatIndex;
    snapshot.stack = seat.stack;
    snapshot.currentBet = seat.currentBet;
    snapshot.committedChips = seat.committedChips;
    snapshot.holeCardCount = qint64(seat.holeCards.size());
    snapshot.hasFolded = seat.hasFolded;
    snapshot.isAllIn = seat.isAllIn;
    snapshot.hasActed = seat.hasActed;
    if (reveal)
        snapshot.holeCards = seat.holeCards;
    return snapshot;
}

Json TexasHoldemSeatSnapshot::toJson() const
{
    Json json = Json::object();
    json["playerId"] = playerId;
    json["name"] = name;
    json["seatIndex"] = seatIndex;
    json["stack"] = stack;
    json["currentBet"] = currentBet;
    json["committedChips"] = committedChips;
    json["holeCardCount"] = holeCardCount;
    json["hasFolded"] = hasFolded;
    json["isAllIn"] = isAllIn;
    json["hasActed"] = hasActed;
    if (!holeCards.empty())
        json["holeCards"] = cardsToJson(holeCards);
    return json;
}

TexasHoldemSeatSnapshot TexasHoldemSeatSnapshot::fromJson(const Json &json)
{
    const Json &o = object(json);
    TexasHoldemSeatSnapshot seat;
    seat.playerId = requiredText(o, "playerId");
    seat.name = requiredText(o, "name");
    seat.seatIndex = requiredInt(o, "seatIndex");
    seat.stack = requiredInt(o, "stack");
    seat.currentBet = requiredInt(o, "currentBet");
    seat.committedChips = requiredInt(o, "committedChips");
    seat.holeCardCount = requiredInt(o, "holeCardCount");
    seat.hasFolded = requiredBool(o, "hasFolded");
    seat.isAllIn = requiredBool(o, "isAllIn");
    seat.hasActed = requiredBool(o, "hasActed");
    seat.holeCards = cardList(o, "holeCards", 2);
    requireRange(seat.seatIndex, 0, 1000, "seatIndex");
    requireRange(seat.stack, 0, std::numeric_limits<qint64>::max(), "stack");
    // The bet is part of the committed chips, so it may not exceed them: 40 bet with 30 committed
    // is refused. Negative committed chips fail here too, as no bet fits between 0 and a negative
    // number.
    requireRange(seat.currentBet, 0, seat.committedChips, "currentBet");
    requireRange(seat.committedChips, 0, std::numeric_limits<qint64>::max(), "committedChips");
    // The lower bound is the number of cards given: two cards with a count of 1 are refused, while
    // a count of 2 without cards is the hidden form.
    requireRange(seat.holeCardCount, qint64(seat.holeCards.size()), 2, "holeCardCount");
    return seat;
}

bool TexasHoldemSnapshotShuffleProof::verify() const
{
    if (!isRevealed())
        return false;
    // Rebuilt as a full proof so that the snapshot and the host use one and the same check.
    TexasHoldemShuffleProof proof;
    proof.algorithm = algorithm;
    proof.commitment = commitment;
    proof.nonce = *nonce;
    proof.cards = cards;
    proof.entropyContributions = entropyContributions;
    return proof.verify();
}

TexasHoldemSnapshotShuffleProof
TexasHoldemSnapshotShuffleProof::fromProof(const TexasHoldemShuffleProof &proof, bool revealed)
{
    TexasHoldemSnapshotShuffleProof snapshot;
    snapshot.algorithm = proof.algorithm;
    snapshot.commitment = proof.commitment;
    if (revealed) {
        snapshot.nonce = proof.nonce;
        snapshot.cards = proof.cards;
        snapshot.entropyContributions = proof.entropyContributions;
    } else {
        // Taken by value, so clearing the nonce leaves the host's proof untouched.
        for (TexasHoldemShuffleEntropyContribution contribution : proof.entropyContributions) {
            // The nonces together determine the shuffle, so showing them before settlement would
            // let a viewer work out the deck with shuffledDeckForEntropy. Source ids and
            // commitments stay visible, which lets the later nonces be checked against them.
            contribution.nonce.reset();
            snapshot.entropyContributions.push_back(std::move(contribution));
        }
    }
    return snapshot;
}

Json TexasHoldemSnapshotShuffleProof::toJson() const
{
    Json json = Json::object();
    json["algorithm"] = algorithm;
    json["commitment"] = commitment;
    if (nonce)
        json["nonce"] = *nonce;
    if (!cards.empty())
        json["cards"] = cardsToJson(cards);
    if (!entropyContributions.empty()) {
        Json list = Json::array();
        // Asking for the nonce here reveals nothing early: fromProof has already cleared it in a
        // hidden proof, and the payload then leaves the key out.
        for (const auto &contribution : entropyContributions)
            list.push_back(contribution.commitmentPayload(true));
        json["entropyContributions"] = std::move(list);
    }
    return json;
}

// There is no revealed flag to read; isRevealed() follows from nonce and cards. Reading does not
// verify, so a proof with a false commitment still loads and verify() must be called.
TexasHoldemSnapshotShuffleProof TexasHoldemSnapshotShuffleProof::fromJson(const Json &json)
{
    const Json &o = object(json);
    TexasHoldemSnapshotShuffleProof proof;
    proof.algorithm = requiredText(o, "algorithm");
    proof.commitment = requiredText(o, "commitment");
    proof.nonce = optionalText(o, "nonce");
    proof.cards = cardList(o, "cards", 52);
    forEachObjectItem(o, "entropyContributions", "Expected shuffle entropy contribution list.",
                      [&](const Json &item) {
                          proof.entropyContributions.push_back(
                              TexasHoldemShuffleEntropyContribution::fromJson(item));
                      });
    requireRange(qint64(proof.entropyContributions.size()), 0, 64, "entropyContributions");
    return proof;
}

TexasHoldemSnapshotSettlement
TexasHoldemSnapshotSettlement::fromSettlement(const TexasHoldemSettlementResult &result)
{
    TexasHoldemSnapshotSettlement settlement;
    // A winner is whoever received chips, so a split pot gives several. Winnings of a: 120, b: 0,
    // c: 120 make a and c the winners, while all three stay in the map.
    for (const auto &[id, amount] : result.winnings) {
        if (amount > 0)
            settlement.winnerPlayerIds.append(id);
    }
    settlement.winningsByPlayerId = result.winnings;
    return settlement;
}

Json TexasHoldemSnapshotSettlement::toJson() const
{
    Json json = Json::object();
    json["winnerPlayerIds"] = winnerPlayerIds;
    Json winnings = Json::object();
    for (const auto &[id, amount] : winningsByPlayerId)
        winnings[toUtf8String(id)] = amount;
    json["winningsByPlayerId"] = std::move(winnings);
    return json;
}

TexasHoldemSnapshotSettlement TexasHoldemSnapshotSettlement::fromJson(const Json &json)
{
    const Json &o = object(json);
    TexasHoldemSnapshotSettlement settlement;
    settlement.winnerPlayerIds = textList(o, "winnerPlayerIds", false);
    // Done before the range check, so a repeated id counts once towards the limit of 10.
    settlement.winnerPlayerIds.removeDuplicates();
    settlement.winningsByPlayerId = intMap(o, "winningsByPlayerId");
    requireRange(settlement.winnerPlayerIds.size(), 0, 10, "winnerPlayerIds");
    requireRange(settlement.winningsByPlayerId.size(), 0, 10, "winningsByPlayerId");
    return settlement;
}

// Builds for one viewer at a time, so a result must not be sent to another player: it holds the
// viewer's own hole cards.
TexasHoldemTableSnapshot TexasHoldemTableSnapshot::fromHostState(
    const QList<TexasHoldemActionFeedEvent> &actionFeed, const QStringList &eliminatedPlayerIds,
    qint64 handNumber, const std::optional<TexasHoldemSettlementResult> &settlement,
    const TexasHoldemHandState &hand, bool tableComplete,
    const std::optional<QString> &viewerPlayerId)
{
    TexasHoldemTableSnapshot snapshot;
    snapshot.roomId = QString::fromUtf16(texasHoldemRoomId);
    snapshot.handNumber = handNumber;
    snapshot.street = hand.street;
    snapshot.communityCards = hand.communityCards;
    snapshot.dealerIndex = hand.dealerIndex;
    snapshot.smallBlind = hand.smallBlind;
    snapshot.bigBlind = hand.bigBlind;
    snapshot.currentBet = hand.currentBet;
    snapshot.minRaise = hand.minRaise;
    snapshot.potTotal = hand.potTotal();
    // The index points into hand.seats, while the snapshot gives the player id. With no turn set
    // the id stays empty and is written as null.
    if (hand.currentTurnIndex)
        snapshot.currentTurnPlayerId = hand.seats[std::size_t(*hand.currentTurnIndex)].player.id;
    snapshot.viewerPlayerId = viewerPlayerId;
    if (settlement)
        snapshot.settlement = TexasHoldemSnapshotSettlement::fromSettlement(*settlement);
    // Any settlement opens the proof, also one without a showdown, since verify() needs the nonce
    // and the whole deck.
    if (hand.shuffleProof)
        snapshot.shuffleProof =
            TexasHoldemSnapshotShuffleProof::fromProof(*hand.shuffleProof, settlement.has_value());
    snapshot.tableComplete = tableComplete;
    snapshot.eliminatedPlayerIds = eliminatedPlayerIds;
    snapshot.actionFeedEvents = actionFeed;
    const bool showdownReveal = settlement && settlement->showdown;
    for (const TexasHoldemSeatState &seat : hand.seats) {
        // Without a viewer this is false for each seat, which gives the public view.
        const bool isViewer = viewerPlayerId && seat.player.id == *viewerPlayerId;
        // With viewer B, A folded and C at the showdown, the snapshot shows the cards of B and C
        // and only the count for A. The viewer's own cards show even after folding.
        snapshot.seats.append(TexasHoldemSeatSnapshot::fromSeat(
            seat, isViewer || (showdownReveal && !seat.hasFolded)));
    }
    return snapshot;
}

Json TexasHoldemTableSnapshot::toJson() const
{
    Json json = Json::object();
    json["roomId"] = roomId;
    json["handNumber"] = handNumber;
    json["street"] = toName(street);
    json["communityCards"] = cardsToJson(communityCards);
    json["dealerIndex"] = dealerIndex;
    json["smallBlind"] = smallBlind;
    json["bigBlind"] = bigBlind;
    json["currentBet"] = currentBet;
    json["minRaise"] = minRaise;
    json["potTotal"] = potTotal;
    json["currentTurnPlayerId"] = optionalTextJson(currentTurnPlayerId);
    json["viewerPlayerId"] = optionalTextJson(viewerPlayerId);
    if (settlement)
        json["settlement"] = settlement->toJson();
    if (shuffleProof)
        json["shuffleProof"] = shuffleProof->toJson();
    json["tableComplete"] = tableComplete;
    json["eliminatedPlayerIds"] = eliminatedPlayerIds;
    Json feed = Json::array();
    for (const auto &event : actionFeedEvents)
        feed.push_back(event.toJson());
    json["actionFeedEvents"] = std::move(feed);
    Json seatList = Json::array();
    for (const auto &seat : seats)
        seatList.push_back(seat.toJson());
    json["seats"] = std::move(seatList);
    return json;
}

TexasHoldemTableSnapshot TexasHoldemTableSnapshot::fromJson(const Json &json)
{
    const Json &o = object(json);
    TexasHoldemTableSnapshot snapshot;
    snapshot.roomId = requiredText(o, "roomId");
    snapshot.handNumber = requiredInt(o, "handNumber");
    snapshot.street = texasHoldemStreetFromName(requiredText(o, "street"));
    snapshot.communityCards = cardList(o, "communityCards", 5);
    snapshot.dealerIndex = requiredInt(o, "dealerIndex");
    snapshot.smallBlind = requiredInt(o, "smallBlind");
    snapshot.bigBlind = requiredInt(o, "bigBlind");
    snapshot.currentBet = requiredInt(o, "currentBet");
    snapshot.minRaise = requiredInt(o, "minRaise");
    snapshot.potTotal = requiredInt(o, "potTotal");
    snapshot.currentTurnPlayerId = optionalText(o, "currentTurnPlayerId");
    snapshot.viewerPlayerId = optionalText(o, "viewerPlayerId");
    // A missing key and an explicit null both mean that there is no settlement; toJson uses the
    // first form.
    const auto settlement = o.find("settlement");
    if (settlement != o.end() && !settlement->is_null())
        snapshot.settlement = TexasHoldemSnapshotSettlement::fromJson(*settlement);
    const auto proof = o.find("shuffleProof");
    if (proof != o.end() && !proof->is_null())
        snapshot.shuffleProof = TexasHoldemSnapshotShuffleProof::fromJson(*proof);
    snapshot.tableComplete = optionalBool(o, "tableComplete", false);
    snapshot.eliminatedPlayerIds = textList(o, "eliminatedPlayerIds", true);
    forEachObjectItem(
        o, "actionFeedEvents", "Expected action feed event list.", [&](const Json &item) {
            snapshot.actionFeedEvents.append(TexasHoldemActionFeedEvent::fromJson(item));
        });
    for (const auto &seat : objectList(o, "seats"))
        snapshot.seats.append(TexasHoldemSeatSnapshot::fromJson(seat));

    // What no table can have is refused rather than drawn.
    requireRange(snapshot.handNumber, 0, std::numeric_limits<qint64>::max(), "handNumber");
    requireRange(snapshot.seats.size(), 2, 10, "seats");
    // The dealer is a position in the seats list and not a seatIndex, which may go up to 1000.
    // With six seats 0 to 5 is allowed; the seat count was checked first, so the bound is at least
    // 1.
    requireRange(snapshot.dealerIndex, 0, snapshot.seats.size() - 1, "dealerIndex");
    // Only negative amounts are refused for the blinds, bets and pot; how they relate to each
    // other is not checked.
    requireRange(snapshot.smallBlind, 0, std::numeric_limits<qint64>::max(), "smallBlind");
    requireRange(snapshot.bigBlind, 0, std::numeric_limits<qint64>::max(), "bigBlind");
    requireRange(snapshot.currentBet, 0, std::numeric_limits<qint64>::max(), "currentBet");
    requireRange(snapshot.minRaise, 0, std::numeric_limits<qint64>::max(), "minRaise");
    requireRange(snapshot.potTotal, 0, std::numeric_limits<qint64>::max(), "potTotal");
    requireRange(snapshot.eliminatedPlayerIds.size(), 0, 10, "eliminatedPlayerIds");
    requireRange(snapshot.actionFeedEvents.size(), 0, 10000, "actionFeedEvents");
    return snapshot;
}

} // namespace vantrel
