// What a Drawing Telephone table tells the person at this device: a code and
// the name, title or text it is about. The screen puts it into words.
#pragma once

#include <QString>

#include <exception>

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

// Why the rules here or the host refused a step, a round or a join. Only the
// refusals the table knows are named; the text of any other (another
// device's words, an exception's) is never shown, only logged.
struct DrawingTelephoneRefusal
{
    enum class Reason : quint8
    {
        other,
        // A join while the host plays a round.
        roundInProgress,
        // The step handed in is no longer the player's open one.
        staleAssignment,
        alreadyComplete,
        // A submission frame missing a field or of the wrong shape.
        malformedStep,
        unknownStepKind,
        emptyPrompt,
        emptyGuess,
        emptyDrawing,
        // An empty sheet, found before anything was sent.
        noStroke,
        // `limit` is the length allowed, in characters.
        promptTooLong,
        guessTooLong,
        drawingTooLong,
        tooFewLanPlayers,
    };

    // The words of the refusals the host makes itself, as the errors it
    // raises carry them.
    static inline const QString roundInProgressCode = QStringLiteral("round-in-progress");
    // A new round refused because fewer than three players are at the table.
    static inline const QString tooFewPlayersCode = QStringLiteral("too-few-players");
    static inline const QString staleAssignmentText = QStringLiteral("stale-assignment");
    static inline const QString unknownStepKindText = QStringLiteral("No element");
    static inline const QString malformedStepText = QStringLiteral("invalid-submit-step");
    static inline const QString tooFewLanPlayersText =
        QStringLiteral("At least three LAN players are required.");

    Reason reason = Reason::other;
    int limit = 0;

    // The refusal a text names: a host's reason code, or the text form of
    // an error raised here ("Bad state: ...").
    static DrawingTelephoneRefusal fromText(const QString &text);
    // A known refusal's name ("staleAssignment"), else the text's fingerprint:
    // for logs.
    static QString logged(const QString &text);
    // The words of the error that makes this refusal, as fromText reads
    // them; empty for any other.
    QString text() const;

    bool operator==(const DrawingTelephoneRefusal &) const = default;
};

struct DrawingTelephoneError
{
    enum class Code : quint8
    {
        // The rules refused a step played here.
        refused,
        // The host refused this device's step, round or join.
        hostRejected,
        hostUnavailable,
        hostUnreachable,
        // Sending to the host failed.
        submitFailed,
        newRoundFailed,
        // Fewer than three players are here for a new round: on the host,
        // `subject` names the player who asked (empty for the host's own
        // press); on a joined device, the host refused its request.
        tooFewForNewRound,
        hostTooFewForNewRound,
        // This device's seat is held by another running copy of it.
        seatHeldElsewhere,
    };

    Code code = Code::refused;
    // Why, for `refused` and `hostRejected`.
    DrawingTelephoneRefusal refusal;
    QString subject;

    bool operator==(const DrawingTelephoneError &) const = default;
};

// One log line for a failure of the table whose text may name players or
// devices: it carries the text's fingerprint.
void logDrawingTelephoneFailure(const char *what, const std::exception &error);

} // namespace vantrel
