// How long the devices of a room game wait on each other, one set of bounds
// for every game: a host and its guests judge silence the same way, so a
// device that crashed, a guest that went quiet and a host that vanished are
// noticed alike at every table.
#pragma once

#include <chrono>

namespace vantrel {

struct LanTableTiming
{
    // A host advertises its room (to its own table every time) and a seated
    // device tells its host it is there, once a period.
    std::chrono::milliseconds advertPeriod{2000};
    // A join is sent again each resend period until an answer comes, and
    // given up after the wait. The wait outlasts the seat silence, so a
    // device started again after a crash gets its seat once its old copy
    // has gone quiet.
    std::chrono::milliseconds joinResend{2000};
    std::chrono::milliseconds joinWait{15000};
    // An action or request is waited for this long, sent again once, waited
    // for again, then the host's table is pulled.
    std::chrono::milliseconds replyWait{5000};
    // A seated device not heard for this long is away: the game's fill-in
    // plays its seat until it comes back. A guest that has not heard its
    // host for as long asks it for the table.
    std::chrono::milliseconds seatSilence{10000};
    // A host not heard for this long has gone, whatever its pulls answered.
    std::chrono::milliseconds hostSilence{20000};
    // A seated device that answers but lets its turn stand this long has
    // the fill-in play that turn; a game that cannot play just that one
    // marks the seat away.
    std::chrono::milliseconds unplayedTurn{25000};
    // A lobby looks for nearby devices and pulls their tables this often.
    std::chrono::milliseconds discoveryPeriod{8000};
};

} // namespace vantrel
