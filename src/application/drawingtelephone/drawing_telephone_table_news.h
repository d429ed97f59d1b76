// What a Drawing Telephone table tells the person at this device: a code and
// the name, title or text it is about. The screen puts it into words.
#pragma once

#include <QString>

namespace vantrel {

struct DrawingTelephoneNotice
{
    enum class Code : quint8
    {
        roomOpen,
        // Joining needs the identity and the device list.
        lanNotReady,
        // `subject` is the room's title.
        joining,
        hostUnreachable,
        joined,
        roomClosed,
        // The host went quiet, or no longer holds the room.
        hostGone,
        // No answer came to the join within its wait.
        joinTimedOut,
        // `subject` is the player's name.
        playerJoined,
        roomFull,
        playerLeft,
        playerSubmitted,
        roundStarted,
        newRoundStarted,
        submissionAccepted,
    };

    Code code = Code::roomOpen;
    QString subject;

    bool operator==(const DrawingTelephoneNotice &) const = default;
};

struct DrawingTelephoneError
{
    enum class Code : quint8
    {
        // The rules refused a step played here; `detail` is the refusal.
        refused,
        // `detail` is the host's reason code.
        hostRejected,
        hostUnavailable,
        hostUnreachable,
        // `detail` is the failure's text.
        submitFailed,
        newRoundFailed,
        // Fewer than three players are here for a new round: on the host,
        // `detail` names the player who asked (empty for the host's own
        // press); on a joined device, the host refused its request.
        tooFewForNewRound,
        hostTooFewForNewRound,
        // This device's seat is held by another running copy of it.
        seatHeldElsewhere,
    };

    Code code = Code::refused;
    QString detail;

    bool operator==(const DrawingTelephoneError &) const = default;
};

} // namespace vantrel
