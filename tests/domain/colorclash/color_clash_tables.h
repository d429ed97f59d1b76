// Small Color Clash tables for tests: cards by deck id and a state with the
// hands, piles and seat on turn a case needs.
#pragma once

#include "domain/colorclash/color_clash_rules.h"
#include "domain/colorclash/color_clash_session_state.h"
#include "domain/colorclash/color_clash_turns.h"

namespace vantrel::test {

// Deck ids: red zero 0, red n at 2n-1 and 2n, red skip 19/20, reverse 21/22,
// draw-two 23/24; blue, green, yellow the same plus 25, 50, 75; prism
// 100-103; prism draw-four 104-107.
inline ColorClashCard card(int id)
{
    return ColorClashRules::sharedDeck().at(id);
}

inline QList<ColorClashCard> cards(std::initializer_list<int> ids)
{
    QList<ColorClashCard> list;
    for (int id : ids)
        list.append(card(id));
    return list;
}

inline QList<int> idsOf(const QList<ColorClashCard> &list)
{
    QList<int> ids;
    for (const ColorClashCard &c : list)
        ids.append(c.id);
    return ids;
}

// Seats "player-1" ("You") and robots "player-2".. with the given hands; the
// top discard sets the active colour unless a wild card is on top.
inline ColorClashSessionState table(const QList<QList<ColorClashCard>> &hands,
                                    const QList<ColorClashCard> &discard,
                                    const QList<ColorClashCard> &draw = {}, int current = 0)
{
    ColorClashSessionState state;
    for (qsizetype i = 0; i < hands.size(); ++i) {
        const QString id = QStringLiteral("player-") + QString::number(i + 1);
        state.players.append({id, i == 0 ? QStringLiteral("You") : QStringLiteral("Bot"), i != 0});
        state.hands.insert(id, hands[i]);
        state.scoresByPlayerId.append({id, 0});
    }
    state.localPlayerId = QStringLiteral("player-1");
    state.roomId = QStringLiteral("room");
    state.roundNumber = 1;
    state.discardPile = discard;
    state.drawPile = draw;
    state.activeColor = discard.last().color.value_or(ColorClashColor::red);
    state.currentPlayerIndex = current;
    return state;
}

inline ColorClashTurns::Seeds documentedSeeds()
{
    return [](qint64 seed) { return seed; };
}

} // namespace vantrel::test
