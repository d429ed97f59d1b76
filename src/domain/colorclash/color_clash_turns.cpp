/*
 * Carries out the moves of a round by changing the given state in place. An intent from a player
 * and a robot's turn both end in playCard, or in a draw that also moves the turn on; playCard
 * hands over to applyCardEffect while cards remain in the hand and settles the round otherwise.
 * Each completed move raises turnSequence by one and appends one log entry, and playRobotTurn
 * relies on that entry being the last. Randomness enters only through the caller's seeds, when the
 * discard pile is shuffled back into the draw pile.
 */
#include "domain/colorclash/color_clash_turns.h"

#include "domain/colorclash/color_clash_rules.h"
#include "domain/gamehub/seeded_random.h"

#include <algorithm>

namespace vantrel {

namespace {

// Entries are shared and const, so copies of the log can hold the same objects; a change means
// putting a new entry in place, never editing one. Beyond the limit the oldest entries go first,
// so the newest is at the end.
void appendToLog(ColorClashSessionState &state, ColorClashLastActionSnapshot entry)
{
    state.actionLog.append(std::make_shared<const ColorClashLastActionSnapshot>(std::move(entry)));
    if (state.actionLog.size() > colorclash::actionLogLimit)
        state.actionLog.remove(0, state.actionLog.size() - colorclash::actionLogLimit);
}

ColorClashLastActionSnapshot logEntry(ColorClashLastActionType type, const QString &playerId,
                                      std::optional<ColorClashCard> card = std::nullopt)
{
    ColorClashLastActionSnapshot entry;
    entry.type = type;
    entry.playerId = playerId;
    entry.card = std::move(card);
    return entry;
}

// The result is in 0 to seats - 1 for either direction. The second modulo is needed because %
// keeps the sign in C++: from seat 0, direction -1, one step, four seats, -1 % 4 is -1, then (-1 +
// 4) % 4 gives 3. There must be at least one seat.
int seatFrom(int seat, int direction, int steps, int seats)
{
    return ((seat + direction * steps) % seats + seats) % seats;
}

} // namespace

bool ColorClashTurns::applyIntent(ColorClashSessionState &state,
                                  const ColorClashActionIntent &intent, const Seeds &seeds)
{
    // The turn check comes before the switch, so it covers passes and draws as well as plays. A
    // null current player is refused here too, which lets the code below rely on a seat being on
    // turn.
    const ColorClashPlayer *current = state.currentPlayer();
    if (state.phase != ColorClashPhase::playing || !current || current->id != intent.playerId) {
        state.notice = ColorClashNotice::notYourTurn;
        state.lastActorPlayerId = intent.playerId;
        return false;
    }
    switch (intent.type) {
    case ColorClashActionIntentType::pass:
        advanceTurn(state, 1);
        state.notice = ColorClashNotice::passed;
        state.lastActorPlayerId = intent.playerId;
        ++state.turnSequence;
        appendToLog(state, logEntry(ColorClashLastActionType::passed, intent.playerId));
        return true;
    case ColorClashActionIntentType::draw:
        drawCards(state, intent.playerId, 1, seeds);
        advanceTurn(state, 1);
        state.notice = ColorClashNotice::drewCard;
        state.lastActorPlayerId = intent.playerId;
        ++state.turnSequence;
        appendToLog(state, logEntry(ColorClashLastActionType::drew, intent.playerId));
        return true;
    case ColorClashActionIntentType::play:
        break;
    }
    const QList<ColorClashCard> &hand = state.hands[intent.playerId];
    // An intent without a card id matches nothing and so ends as cardNotInHand.
    const auto held = std::find_if(hand.cbegin(), hand.cend(), [&](const ColorClashCard &card) {
        return intent.cardId && card.id == *intent.cardId;
    });
    if (held == hand.cend()) {
        state.notice = ColorClashNotice::cardNotInHand;
        state.lastActorPlayerId = intent.playerId;
        return false;
    }
    // A copy, since playCard takes the card out of the hand that `held` points into.
    const ColorClashCard card = *held;
    if (!state.canPlay(card)) {
        state.notice = ColorClashNotice::invalidPlay;
        state.lastActorPlayerId = intent.playerId;
        state.lastCard = card;
        return false;
    }
    ColorClashColor colour = card.color.value_or(ColorClashColor::red);
    if (card.wild) {
        if (intent.declaredColor) {
            colour = *intent.declaredColor;
        } else {
            // The card is still in the hand at this point, so it is taken out of a copy; the
            // colour is chosen from what the player keeps.
            QList<ColorClashCard> rest = hand;
            rest.removeOne(card);
            colour = ColorClashRules::chooseMostCommonColor(rest);
        }
    }
    playCard(state, card, colour, card.wild ? ColorClashNotice::choseColor : ColorClashNotice::none,
             intent.playerId, seeds);
    return true;
}

// The card must not be a reference into the hand, because removeOne would invalidate it before its
// later uses. The discard and the active colour are set before the effect runs, so a recycle
// caused by a penalty keeps this card as the top one.
void ColorClashTurns::playCard(ColorClashSessionState &state, const ColorClashCard &card,
                               ColorClashColor activeColor, ColorClashNotice notice,
                               const QString &playerId, const Seeds &seeds)
{
    QList<ColorClashCard> &hand = state.hands[playerId];
    hand.removeOne(card);
    state.discardPile.append(card);
    state.activeColor = activeColor;
    ++state.turnSequence;
    state.notice = notice;
    state.lastActorPlayerId = playerId;
    state.lastCard = card;
    state.roundScore = 0;
    // An empty hand skips applyCardEffect: a last card that draws two makes nobody draw, and the
    // turn stays on the winner's seat.
    if (!hand.isEmpty()) {
        applyCardEffect(state, card, logEntry(ColorClashLastActionType::played, playerId, card),
                        seeds);
        return;
    }
    // The winner scores what the others still hold. With hands worth 12 and 30 the round brings
    // 42; a total of 160 becomes 202 and wins a match played to 200.
    int points = 0;
    for (const ColorClashPlayer &player : state.players) {
        if (player.id != playerId)
            points += ColorClashRules::scoreHand(state.hands.value(player.id));
    }
    for (auto &[id, total] : state.scoresByPlayerId) {
        if (id != playerId)
            continue;
        total += points;
        if (total >= state.settings.matchTargetScore)
            state.matchWinnerPlayerId = playerId;
    }
    state.phase = ColorClashPhase::roundOver;
    state.winnerPlayerId = playerId;
    state.notice = ColorClashNotice::roundWon;
    state.roundScore = points;
    appendToLog(state, logEntry(ColorClashLastActionType::roundWon, playerId, card));
}

// Works out the next seat from the position and direction before the move, then stores it once at
// the end. With four seats, seat 0 on turn and direction 1, a plain card leads to seat 1, a
// reverse to seat 3, and a skip or a penalty to seat 2.
void ColorClashTurns::applyCardEffect(ColorClashSessionState &state, const ColorClashCard &card,
                                      ColorClashLastActionSnapshot entry, const Seeds &seeds)
{
    const int seats = int(state.players.size());
    const int current = state.currentPlayerIndex;
    const int direction = state.direction;
    int next = seatFrom(current, direction, 1, seats);
    // With penalties switched off, both drawing cards fall through every branch below: the turn
    // passes to the next seat and the entry names no effect.
    const bool penalty =
        state.settings.enableDrawPenalties &&
        (card.action == ColorClashAction::drawTwo || card.wild == ColorClashWild::prismDrawFour);
    if (card.action == ColorClashAction::reverse) {
        state.direction = -direction;
        // Counted from the seat that played, in the new direction. With two seats this is the
        // other player, so a reverse does not give a second turn there.
        next = seatFrom(current, -direction, 1, seats);
        entry.effect = ColorClashActionEffect::reversed;
        entry.directionAfter = state.direction;
    } else if (card.action == ColorClashAction::skip) {
        entry.effect = ColorClashActionEffect::skipped;
        entry.affectedPlayerId = state.players[next].id;
        next = seatFrom(current, direction, 2, seats);
    } else if (penalty) {
        const int victim = next;
        const int count = card.wild ? 4 : 2;
        drawCards(state, state.players[victim].id, count, seeds);
        entry.effect = ColorClashActionEffect::drawPenalty;
        entry.affectedPlayerId = state.players[victim].id;
        entry.drawCount = count;
        // The victim loses the turn as well as drawing.
        next = seatFrom(victim, direction, 1, seats);
    }
    state.currentPlayerIndex = next;
    appendToLog(state, std::move(entry));
}

void ColorClashTurns::drawCards(ColorClashSessionState &state, const QString &playerId, int count,
                                const Seeds &seeds)
{
    QList<ColorClashCard> &hand = state.hands[playerId];
    for (int i = 0; i < count; ++i) {
        // Checked before each card, so a recycle can happen in the middle of a penalty. Two
        // discards are the least that help: the top one stays to be played on, and the other
        // becomes the draw pile.
        if (state.drawPile.isEmpty() && state.discardPile.size() >= 2) {
            const ColorClashCard top = state.discardPile.takeLast();
            QList<ColorClashCard> recycled = std::move(state.discardPile);
            SeededRandom random(seeds(recycleSeed));
            random.shuffle(recycled);
            state.drawPile = std::move(recycled);
            state.discardPile = {top};
        }
        if (state.drawPile.isEmpty())
            return;
        hand.append(state.drawPile.takeLast());
    }
}

void ColorClashTurns::advanceTurn(ColorClashSessionState &state, int steps)
{
    state.currentPlayerIndex =
        seatFrom(state.currentPlayerIndex, state.direction, steps, int(state.players.size()));
}

bool ColorClashTurns::robotMayMove(const ColorClashSessionState &state,
                                   const QSet<QString> &remoteControlled)
{
    const ColorClashPlayer *current = state.currentPlayer();
    return state.phase == ColorClashPhase::playing && current &&
           current->id != state.localPlayerId && !remoteControlled.contains(current->id) &&
           current->isBot;
}

// A result equal to `limit` can mean that a robot is still on turn. Seats in `standIns` get no
// extra right to move: robotMayMove must accept them like any other, so they need isBot set and
// must not be in `remoteControlled`.
int ColorClashTurns::runRobots(ColorClashSessionState &state, const QSet<QString> &remoteControlled,
                               int limit, const Seeds &seeds, const QSet<QString> &standIns)
{
    int turns = 0;
    for (; turns < limit && robotMayMove(state, remoteControlled); ++turns)
        playRobotTurn(state, seeds, standIns.contains(state.currentPlayer()->id));
    return turns;
}

void ColorClashTurns::playRobotTurn(ColorClashSessionState &state, const Seeds &seeds,
                                    bool forPerson)
{
    // Copied before the move, because afterwards currentPlayer() can be another seat while the
    // notice and the log still need this one.
    const QString robot = state.currentPlayer()->id;
    const QList<ColorClashCard> &hand = state.hands[robot];
    const auto top = state.topDiscard();
    QList<ColorClashCard> playable =
        top ? ColorClashRules::playableCards(state.activeColor, hand, *top)
            : QList<ColorClashCard>();
    if (playable.isEmpty()) {
        drawCards(state, robot, 1, seeds);
        advanceTurn(state, 1);
        state.notice = ColorClashNotice::botDrew;
        state.lastActorPlayerId = robot;
        ++state.turnSequence;
        appendToLog(state, logEntry(ColorClashLastActionType::drew, robot));
    } else {
        // Of a wild card with id 3 and coloured cards with ids 40 and 12, the robot plays 12.
        // Ordering by id makes the choice independent of the order of the hand.
        std::sort(playable.begin(), playable.end(),
                  [](const ColorClashCard &a, const ColorClashCard &b) {
                      if (a.isWild() != b.isWild())
                          return !a.isWild();
                      return a.id < b.id;
                  });
        const ColorClashCard card = playable.first();
        const ColorClashColor colour =
            card.color ? *card.color : ColorClashRules::chooseMostCommonColor(hand);
        playCard(state, card, colour, ColorClashNotice::botPlayed, robot, seeds);
    }
    if (forPerson) {
        // The move's entry is the last one: it says whom the robot moved for.
        ColorClashLastActionSnapshot entry = *state.actionLog.last();
        entry.byRobot = true;
        state.actionLog.last() = std::make_shared<const ColorClashLastActionSnapshot>(entry);
    }
}

} // namespace vantrel
