/*
 * Answers questions about a published table without changing it: whose turn it is, what lies on
 * top, which cards fit, who holds how many. Lookups that find nothing return null, an empty value
 * or zero instead of throwing. Whether a card fits is left to ColorClashRules, fed with the active
 * colour and the top discard.
 */
#include "domain/colorclash/color_clash_session_state.h"

#include "domain/colorclash/color_clash_rules.h"

#include <QStringList>

namespace vantrel {

// The pointer leads into the players list, so it lasts only as long as this state and its list
// stay unchanged.
const ColorClashPlayer *ColorClashSessionState::currentPlayer() const
{
    if (currentPlayerIndex < 0 || currentPlayerIndex >= players.size())
        return nullptr;
    return &players[currentPlayerIndex];
}

std::optional<ColorClashCard> ColorClashSessionState::topDiscard() const
{
    if (discardPile.isEmpty())
        return std::nullopt;
    return discardPile.last();
}

// An unknown id gives an empty hand, the same as a seat without cards.
QList<ColorClashCard> ColorClashSessionState::handFor(const QString &playerId) const
{
    return hands.value(playerId);
}

int ColorClashSessionState::handCountFor(const QString &playerId) const
{
    const auto found = hands.constFind(playerId);
    return found == hands.constEnd() ? 0 : int(found->size());
}

bool ColorClashSessionState::isLocalTurn() const
{
    const ColorClashPlayer *current = currentPlayer();
    return phase == ColorClashPhase::playing && current && current->id == localPlayerId;
}

// Tests only whether the card fits the top discard; neither the turn, the phase nor the holder of
// the card is looked at.
bool ColorClashSessionState::canPlay(const ColorClashCard &card) const
{
    const auto top = topDiscard();
    return top && ColorClashRules::canPlay(activeColor, card, *top);
}

QList<ColorClashCard> ColorClashSessionState::playableLocalCards() const
{
    const auto top = topDiscard();
    if (!top)
        return {};
    return ColorClashRules::playableCards(activeColor, localHand(), *top);
}

const ColorClashPlayer *ColorClashSessionState::playerById(const QString &id) const
{
    const int index = indexOfPlayer(id);
    return index < 0 ? nullptr : &players[index];
}

int ColorClashSessionState::indexOfPlayer(const QString &id) const
{
    for (qsizetype i = 0; i < players.size(); ++i) {
        if (players[i].id == id)
            return int(i);
    }
    return -1;
}

int ColorClashSessionState::scoreFor(const QString &playerId) const
{
    for (const auto &[id, score] : scoresByPlayerId) {
        if (id == playerId)
            return score;
    }
    return 0;
}

// Empty once the round is over, even if a loser still holds a single card.
QStringList ColorClashSessionState::lastCardPlayerIds() const
{
    QStringList ids;
    if (phase != ColorClashPhase::playing)
        return ids;
    for (const ColorClashPlayer &player : players) {
        if (handCountFor(player.id) == 1)
            ids.append(player.id);
    }
    return ids;
}

const ColorClashPlayer *ColorClashSessionState::matchWinner() const
{
    return matchWinnerPlayerId ? playerById(*matchWinnerPlayerId) : nullptr;
}

// In a state rebuilt by fromSnapshot the discard pile holds just its top card, so this total can
// be lower than the real table's.
int ColorClashSessionState::cardCount() const
{
    qsizetype total = drawPile.size() + discardPile.size();
    for (const auto &hand : hands)
        total += hand.size();
    return int(total);
}

} // namespace vantrel
