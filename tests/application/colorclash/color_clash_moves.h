// Legal moves for a seat of a Color Clash table, chosen first-fit or at
// random, for tests that drive whole rounds and matches.
#pragma once

#include "domain/colorclash/color_clash_action_intent.h"
#include "domain/colorclash/color_clash_session_state.h"

#include <QRandomGenerator>

namespace vantrel::test {

// The seat's move in `state` (the seat must be on turn): a playable card
// (a wild with a colour named), else a draw; `random` picks among them.
inline ColorClashActionIntent legalMove(const ColorClashSessionState &state,
                                        const QString &playerId, const QString &actionId,
                                        QRandomGenerator *random = nullptr)
{
    QList<ColorClashCard> playable;
    for (const ColorClashCard &card : state.handFor(playerId)) {
        if (state.canPlay(card))
            playable.append(card);
    }
    if (random && random->bounded(8) == 0)
        return random->bounded(2) ? ColorClashActionIntent::draw(playerId, actionId)
                                  : ColorClashActionIntent::pass(playerId, actionId);
    if (playable.isEmpty())
        return ColorClashActionIntent::draw(playerId, actionId);
    const ColorClashCard card =
        random ? playable[random->bounded(int(playable.size()))] : playable.first();
    std::optional<ColorClashColor> colour;
    if (card.wild)
        colour = random ? ColorClashColor(random->bounded(4)) : ColorClashColor::blue;
    return ColorClashActionIntent::play(playerId, actionId, card.id, colour);
}

} // namespace vantrel::test
