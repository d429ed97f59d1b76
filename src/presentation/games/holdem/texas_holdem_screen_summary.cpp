// The Hold'em session screen's description of itself for scenario tests.
#include "presentation/games/holdem/texas_holdem_session_game_screen.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QJsonObject TexasHoldemSessionGameScreen::scenarioSummary() const
{
    static const char *const views[] = {"snapshotTable", "waitingForStart", "hostTable", "lobby"};
    const TexasHoldemSessionState &state = *_state;
    QJsonObject summary;
    summary[u"view"_s] = QString::fromLatin1(views[int(state.view())]);
    summary[u"seated"_s] = state.isSeated();
    summary[u"players"_s] = state.joinedPlayerCount();
    summary[u"started"_s] = state.hostTableStarted();
    summary[u"rooms"_s] = int(state.visibleRooms().size());
    if (state.statusText())
        summary[u"status"_s] = *state.statusText();
    return summary;
}

} // namespace vantrel
