// The Werewolf screen's description of itself for scenario tests.
#include "presentation/games/werewolf/werewolf_game_screen.h"

#include "domain/werewolf/werewolf_table_snapshot.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace vantrel {

// Reads the screen state and writes a key only when its value exists, so a test must expect
// missing keys. With neither a shown snapshot nor a session, the summary ends before phase, round
// and alive.
QJsonObject WerewolfGameScreen::scenarioSummary() const
{
    static const char *const faces[] = {"setup", "moderator", "lanSeat"};
    const WerewolfScreenState &state = *_state;
    QJsonObject summary;
    // The face value indexes the array unchecked, so the names must follow the enum's order; value
    // 1 gives "moderator".
    summary[u"face"_s] = QString::fromLatin1(faces[int(state.face())]);
    summary[u"players"_s] = state.playerCount();
    summary[u"hosting"_s] = state.hostBinding() != nullptr;
    summary[u"joined"_s] = state.clientBinding() != nullptr;
    summary[u"nearbyRooms"_s] = int(state.nearbyRooms().size());
    if (state.lanStatus())
        summary[u"status"_s] = *state.lanStatus();
    // A host binding wins over a joined room, so "room" has one source and "lanSeats" appears only
    // while hosting.
    if (const auto *host = state.hostBinding()) {
        summary[u"room"_s] = host->roomId();
        summary[u"lanSeats"_s] = int(host->playerIdsByDeviceId().entries().size());
    } else if (const auto room = state.activeJoinRoom()) {
        summary[u"room"_s] = room->room.id;
    }
    // The players this table shows away, by player id.
    summary[u"away"_s] = QJsonArray::fromStringList(state.awayPlayerIds());
    if (const auto chosen = state.chosenAction())
        summary[u"chosen"_s] = chosen->taken ? u"taken"_s : u"sent"_s;
    // A snapshot already on show takes precedence; the session's own state is converted only when
    // there is none.
    std::optional<WerewolfTableSnapshot> table = state.shownSnapshot();
    if (!table && state.session())
        table = WerewolfTableSnapshot::fromState(state.session()->state(), std::nullopt);
    if (!table)
        return summary;
    summary[u"phase"_s] = toName(table->phase);
    summary[u"round"_s] = table->roundNumber;
    summary[u"alive"_s] = table->alivePlayerCount;
    if (table->viewerPlayerId) {
        summary[u"localPlayer"_s] = *table->viewerPlayerId;
        // "localAlive" is written only if the viewer's id is found among the players, so
        // "localPlayer" can stand without it.
        for (const auto &player : table->players) {
            if (player.id == *table->viewerPlayerId)
                summary[u"localAlive"_s] = player.alive;
        }
    }
    if (table->viewerRole)
        summary[u"role"_s] = toName(*table->viewerRole);
    if (table->winner)
        summary[u"winner"_s] = toName(*table->winner);
    return summary;
}

} // namespace vantrel
