/*
 * Carries a table between host and viewer. fromState reduces a session state to what one viewer
 * may see, with hand counts for the seats and cards for the viewer alone; toJson and fromJson move
 * that over the wire; fromSnapshot builds a session state again, with placeholder cards for the
 * hidden ones. Reading checks in two stages: each field as it is parsed, then checkBounds over the
 * whole, since some rules span several fields. The round trip loses detail on purpose, so a
 * rebuilt state is for viewing and not a copy of the host's.
 */
#include "domain/colorclash/color_clash_table_snapshot.h"

#include "domain/colorclash/color_clash_rules.h"
#include "platform/json.h"

#include <QSet>

namespace vantrel {

using namespace colorclash;

namespace {

// The same limit as ColorClashRoomSettings::maxSeats, and the two have to agree, or a table with
// valid settings would be refused here.
constexpr int maxSeats = 6;

// Derives the last action from the notice and the last actor. Notices that report no move, such as
// notYourTurn, give none; nor does the notice none, which also stands after a person played a
// coloured card.
std::optional<ColorClashLastActionSnapshot> lastActionFor(const ColorClashSessionState &state)
{
    if (!state.lastActorPlayerId)
        return std::nullopt;
    ColorClashLastActionSnapshot action;
    action.playerId = *state.lastActorPlayerId;
    switch (state.notice) {
    case ColorClashNotice::choseColor:
    case ColorClashNotice::botPlayed:
        // A play is worth reporting only with its card; a won round below is reported even without
        // one.
        if (!state.lastCard)
            return std::nullopt;
        action.type = ColorClashLastActionType::played;
        action.card = state.lastCard;
        return action;
    case ColorClashNotice::drewCard:
    case ColorClashNotice::botDrew:
        action.type = ColorClashLastActionType::drew;
        return action;
    case ColorClashNotice::passed:
        action.type = ColorClashLastActionType::passed;
        return action;
    case ColorClashNotice::roundWon:
        action.type = ColorClashLastActionType::roundWon;
        action.card = state.lastCard;
        return action;
    default:
        return std::nullopt;
    }
}

Json pairsToJson(const QList<std::pair<QString, int>> &pairs)
{
    Json map = Json::object();
    // Should an id occur twice in the list, the later value overwrites the earlier one.
    for (const auto &[key, value] : pairs)
        map[toUtf8String(key)] = value;
    return map;
}

// The text completes a sentence: "has a seat twice" becomes "Color Clash snapshot has a seat
// twice." It is read as Latin-1, so keep it plain.
[[noreturn]] void refuse(const char *what)
{
    throw ArgumentError(QStringLiteral("Color Clash snapshot ") + QLatin1String(what) + u'.');
}

// The value is compared in 64 bits and cast only once it lies between the limits, so callers must
// pass limits that fit an int.
int intInRange(qint64 value, qint64 low, qint64 high, const char *what)
{
    if (value < low || value > high)
        refuse(what);
    return int(value);
}

QList<std::pair<QString, int>> boundedIntMap(const Json &json, std::string_view key, bool required)
{
    QList<std::pair<QString, int>> pairs;
    // An optional map that is absent or null reads as empty; for a required one the key goes
    // straight to intMap.
    if (!required && !gamejson::fieldValue(json, key))
        return pairs;
    for (const auto &[entry, value] : gamejson::intMap(json, key)) {
        pairs.append(
            {entry, intInRange(value, std::numeric_limits<int>::min(),
                               std::numeric_limits<int>::max(), "has a value out of range")});
    }
    return pairs;
}

// What no genuine table can produce is refused before anyone builds on it:
// 2 to 6 distinct seats, no more cards than the deck holds, a direction of 1
// or -1.
void checkBounds(const ColorClashTableSnapshot &snapshot)
{
    // The lower limit is enforced here alone, as the reader stops early only for too many seats.
    if (snapshot.players.size() < 2 || snapshot.players.size() > maxSeats)
        refuse("must have 2 to 6 seats");
    QSet<QString> ids;
    for (const ColorClashPlayer &player : snapshot.players) {
        if (ids.contains(player.id))
            refuse("has a seat twice");
        ids.insert(player.id);
    }
    if (snapshot.direction != 1 && snapshot.direction != -1)
        refuse("direction must be 1 or -1");
    const int deck = ColorClashRules::deckSize;
    // Summed in 64 bits because the two counts are not yet checked, and two large ints could
    // overflow an int.
    qint64 cards = qint64(snapshot.drawPileCount) + snapshot.discardCount;
    // At least one discard is demanded, since a snapshot always names a top card.
    if (snapshot.drawPileCount < 0 || snapshot.discardCount < 1 || snapshot.discardCount > deck ||
        snapshot.drawPileCount > deck)
        refuse("pile counts are out of range");
    for (const auto &[id, count] : snapshot.handCountsByPlayerId) {
        if (count < 0 || count > deck)
            refuse("hand counts are out of range");
        // A count under an id without a seat must be in range but does not add to the total. With
        // 60 to draw, 10 discarded and hands of 20 and 18 the sum is 108 and passes; one card more
        // is refused.
        if (ids.contains(id))
            cards += count;
    }
    if (cards > deck || snapshot.viewerHand.size() > deck)
        refuse("holds more cards than the deck");
    if (snapshot.roundNumber < 0 || snapshot.turnSequence < 0 || snapshot.roundScore < 0)
        refuse("counters are out of range");
}

} // namespace

// Ids start at -100000 and go down, index 3 giving -100003, so they never meet the deck's 0 to
// 107. They repeat between hands and the draw pile, so they do not identify a card across the
// table. Being wild, a placeholder passes every canPlay test, which therefore says nothing about a
// hidden card.
ColorClashCard ColorClashTableSnapshot::placeholderCard(int index)
{
    return ColorClashCard::wildCard(-100000 - index, ColorClashWild::prism);
}

ColorClashTableSnapshot
ColorClashTableSnapshot::fromState(const ColorClashSessionState &state,
                                   const std::optional<QString> &viewerPlayerId)
{
    ColorClashTableSnapshot snapshot;
    snapshot.roomId = state.roomId;
    snapshot.roundNumber = state.roundNumber;
    snapshot.turnSequence = state.turnSequence;
    snapshot.players = state.players;
    // Both lists are filled from the seats, in seat order. A hand or score stored under an id
    // without a seat is not passed on, and a seat without an entry gets 0.
    snapshot.handCountsByPlayerId.reserve(state.players.size());
    snapshot.scoresByPlayerId.reserve(state.players.size());
    for (const ColorClashPlayer &player : state.players) {
        snapshot.handCountsByPlayerId.append({player.id, state.handCountFor(player.id)});
        snapshot.scoresByPlayerId.append({player.id, state.scoreFor(player.id)});
    }
    // This is the one hand whose cards enter the snapshot; without a viewer it stays empty and the
    // others know only the counts above.
    if (viewerPlayerId)
        snapshot.viewerHand = state.handFor(*viewerPlayerId);
    snapshot.drawPileCount = int(state.drawPile.size());
    snapshot.discardCount = int(state.discardPile.size());
    // With an empty discard pile the field keeps its default card, and the count of 0 makes
    // checkBounds refuse the snapshot when it is read.
    if (const auto top = state.topDiscard())
        snapshot.topDiscard = *top;
    snapshot.activeColor = state.activeColor;
    if (const ColorClashPlayer *current = state.currentPlayer())
        snapshot.currentPlayerId = current->id;
    snapshot.direction = state.direction;
    snapshot.phase = state.phase;
    snapshot.settings = state.settings;
    snapshot.viewerPlayerId = viewerPlayerId;
    snapshot.winnerPlayerId = state.winnerPlayerId;
    snapshot.matchWinnerPlayerId = state.matchWinnerPlayerId;
    snapshot.roundScore = state.roundScore;
    snapshot.lastAction = lastActionFor(state);
    snapshot.actionLog = state.actionLog;
    return snapshot;
}

ColorClashTableSnapshot
ColorClashSessionState::snapshotFor(const std::optional<QString> &viewerPlayerId) const
{
    return ColorClashTableSnapshot::fromState(*this, viewerPlayerId);
}

// No entry is told apart from a count of 0, unlike in the session state's method of the same name.
std::optional<int> ColorClashTableSnapshot::handCountFor(const QString &playerId) const
{
    for (const auto &[id, count] : handCountsByPlayerId) {
        if (id == playerId)
            return count;
    }
    return std::nullopt;
}

Json ColorClashTableSnapshot::toJson() const
{
    Json json = Json::object();
    json["roomId"] = roomId;
    json["roundNumber"] = roundNumber;
    json["turnSequence"] = turnSequence;
    Json seats = Json::array();
    for (const ColorClashPlayer &player : players)
        seats.push_back(player.toJson());
    json["players"] = std::move(seats);
    json["handCountsByPlayerId"] = pairsToJson(handCountsByPlayerId);
    if (viewerPlayerId)
        json["viewerPlayerId"] = *viewerPlayerId;
    // An empty hand is left out, and the reader turns the missing key back into an empty list. The
    // action log below works the same way.
    if (!viewerHand.isEmpty())
        json["viewerHand"] = ColorClashCard::listToJson(viewerHand);
    json["drawPileCount"] = drawPileCount;
    json["discardCount"] = discardCount;
    json["topDiscard"] = topDiscard.toJson();
    json["activeColor"] = toWire(activeColor);
    json["currentPlayerId"] = currentPlayerId;
    json["direction"] = direction;
    json["phase"] = toWire(phase);
    json["settings"] = settings.toJson();
    if (winnerPlayerId)
        json["winnerPlayerId"] = *winnerPlayerId;
    if (matchWinnerPlayerId)
        json["matchWinnerPlayerId"] = *matchWinnerPlayerId;
    json["roundScore"] = roundScore;
    json["scoresByPlayerId"] = pairsToJson(scoresByPlayerId);
    if (lastAction)
        json["lastAction"] = lastAction->toJson();
    if (!actionLog.isEmpty())
        json["actionLog"] = actionLogToJson(actionLog);
    return json;
}

// Reads field by field and throws at the first one that does not fit. The round score, the scores,
// the viewer, the winners, the last action and the log may be missing; the rest is asked for
// without a fallback.
ColorClashTableSnapshot ColorClashTableSnapshot::fromJson(const Json &json)
{
    constexpr qint64 intMax = std::numeric_limits<int>::max();
    constexpr qint64 intMin = std::numeric_limits<int>::min();
    ColorClashTableSnapshot snapshot;
    snapshot.roomId = gamejson::stringField(json, "roomId");
    // These limits only make the cast to int exact. A round of -1 passes here and is refused by
    // checkBounds.
    snapshot.roundNumber = intInRange(gamejson::intField(json, "roundNumber"), intMin, intMax,
                                      "round is out of range");
    snapshot.turnSequence = intInRange(gamejson::intField(json, "turnSequence"), intMin, intMax,
                                       "turn is out of range");
    const Json &seats = gamejson::listField(json, "players");
    // Checked before any seat is parsed, so an overlong list costs no work; the viewer's hand is
    // treated alike further down.
    if (seats.size() > maxSeats)
        refuse("must have 2 to 6 seats");
    for (const Json &seat : seats) {
        if (!seat.is_object())
            throw ArgumentError(QStringLiteral("Expected object entries in players."));
        snapshot.players.append(ColorClashPlayer::fromJson(seat));
    }
    snapshot.handCountsByPlayerId = boundedIntMap(json, "handCountsByPlayerId", true);
    snapshot.viewerPlayerId = gamejson::optionalStringField(json, "viewerPlayerId");
    if (const Json *hand = gamejson::optionalListField(json, "viewerHand")) {
        if (hand->size() > std::size_t(ColorClashRules::deckSize))
            refuse("holds more cards than the deck");
        snapshot.viewerHand = ColorClashCard::listFromJson(*hand, "viewerHand");
    }
    snapshot.drawPileCount = intInRange(gamejson::intField(json, "drawPileCount"), intMin, intMax,
                                        "pile counts are out of range");
    snapshot.discardCount = intInRange(gamejson::intField(json, "discardCount"), intMin, intMax,
                                       "pile counts are out of range");
    snapshot.topDiscard = ColorClashCard::fromJson(gamejson::objectField(json, "topDiscard"));
    snapshot.activeColor = gamejson::enumField(colorNames(), json, "activeColor");
    snapshot.currentPlayerId = gamejson::stringField(json, "currentPlayerId");
    snapshot.direction = intInRange(gamejson::intField(json, "direction"), intMin, intMax,
                                    "direction must be 1 or -1");
    snapshot.phase = gamejson::enumField(phaseNames(), json, "phase");
    snapshot.settings = ColorClashRoomSettings::fromJson(gamejson::objectField(json, "settings"));
    snapshot.winnerPlayerId = gamejson::optionalStringField(json, "winnerPlayerId");
    snapshot.matchWinnerPlayerId = gamejson::optionalStringField(json, "matchWinnerPlayerId");
    snapshot.roundScore = intInRange(gamejson::intField(json, "roundScore", 0), intMin, intMax,
                                     "counters are out of range");
    snapshot.scoresByPlayerId = boundedIntMap(json, "scoresByPlayerId", false);
    if (gamejson::fieldValue(json, "lastAction")) {
        snapshot.lastAction =
            ColorClashLastActionSnapshot::fromJson(gamejson::objectField(json, "lastAction"));
    }
    if (const Json *log = gamejson::optionalListField(json, "actionLog"))
        snapshot.actionLog = actionLogFromJson(*log, "actionLog");
    // Has to come last, because it compares the seats, piles and hand counts with each other.
    checkBounds(snapshot);
    return snapshot;
}

// Fills hidden places with placeholders so that hand and draw pile sizes come out as on the host's
// table. It does not call checkBounds, so it copes with odd values itself.
ColorClashSessionState ColorClashSessionState::fromSnapshot(const ColorClashTableSnapshot &snapshot)
{
    ColorClashSessionState state;
    state.players = snapshot.players;
    // Without a viewer the first seat stands in as the local one; the fixed text is used only when
    // there are no seats at all.
    state.localPlayerId =
        snapshot.viewerPlayerId
            ? *snapshot.viewerPlayerId
            : (snapshot.players.isEmpty() ? QStringLiteral("viewer") : snapshot.players.first().id);
    state.roomId = snapshot.roomId;
    state.roundNumber = snapshot.roundNumber;
    state.turnSequence = snapshot.turnSequence;
    // An id that matches no seat gives -1, which is raised to 0, so the first seat is then shown
    // as being on turn.
    state.currentPlayerIndex = qMax(0, state.indexOfPlayer(snapshot.currentPlayerId));
    // Counts are capped by the deck so a snapshot that skipped the reader's
    // checks still cannot make unbounded placeholder lists.
    const int deck = ColorClashRules::deckSize;
    for (const ColorClashPlayer &player : snapshot.players) {
        // The local seat takes the real cards from the snapshot, and its hand count is not
        // consulted.
        if (player.id == state.localPlayerId) {
            state.hands.insert(player.id, snapshot.viewerHand);
            continue;
        }
        // A missing count becomes 0 and a count of 500 becomes 108.
        const int count = qBound(0, snapshot.handCountFor(player.id).value_or(0), deck);
        QList<ColorClashCard> hidden;
        hidden.reserve(count);
        for (int i = 0; i < count; ++i)
            hidden.append(ColorClashTableSnapshot::placeholderCard(i));
        state.hands.insert(player.id, hidden);
    }
    const int drawCount = qBound(0, snapshot.drawPileCount, deck);
    state.drawPile.reserve(drawCount);
    for (int i = 0; i < drawCount; ++i)
        state.drawPile.append(ColorClashTableSnapshot::placeholderCard(i));
    // The snapshot knows only the top card, so the pile has one card whatever discardCount says.
    state.discardPile = {snapshot.topDiscard};
    state.activeColor = snapshot.activeColor;
    state.direction = snapshot.direction;
    state.phase = snapshot.phase;
    // Maps the action back to a notice, though not to the exact one: choseColor returns as
    // botPlayed and drewCard as botDrew, as the type does not tell a person from a robot. Without
    // a last action the notice stays none and no actor is set.
    if (snapshot.lastAction) {
        switch (snapshot.lastAction->type) {
        case ColorClashLastActionType::played:
            state.notice = ColorClashNotice::botPlayed;
            break;
        case ColorClashLastActionType::drew:
            state.notice = ColorClashNotice::botDrew;
            break;
        case ColorClashLastActionType::passed:
            state.notice = ColorClashNotice::passed;
            break;
        case ColorClashLastActionType::roundWon:
            state.notice = ColorClashNotice::roundWon;
            break;
        }
        state.lastActorPlayerId = snapshot.lastAction->playerId;
        state.lastCard = snapshot.lastAction->card;
    }
    state.settings = snapshot.settings;
    state.winnerPlayerId = snapshot.winnerPlayerId;
    state.matchWinnerPlayerId = snapshot.matchWinnerPlayerId;
    state.roundScore = snapshot.roundScore;
    state.scoresByPlayerId = snapshot.scoresByPlayerId;
    // The entries themselves are shared, not copied, so they keep their identity from snapshot to
    // state.
    state.actionLog = snapshot.actionLog;
    // A log read from JSON is already this short; the cut matters for a snapshot filled in some
    // other way.
    if (state.actionLog.size() > actionLogLimit)
        state.actionLog.remove(0, state.actionLog.size() - actionLogLimit);
    return state;
}

} // namespace vantrel
