// What one device may see of a Drawing Telephone round hosted elsewhere: the
// host cuts the round for each viewer (its own open turn with its clue before
// the reveal, the whole game in it), and a joined device reads it back.
#pragma once

#include "domain/drawingtelephone/drawing_telephone_game.h"
#include "platform/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>
#include <tuple>

namespace vantrel {

// What a joined device knows of its own open turn.
struct DrawingTelephoneViewerAssignment
{
    QString playerId;
    QString chainId;
    int stepIndex = 0;
    DrawingTelephoneStepKind kind = DrawingTelephoneStepKind::prompt;
    std::optional<DrawingTelephoneStep> previousStep; // its submission is the clue

    // "<chain>:<step>:<kind>": two snapshots with the same key show the same turn.
    QString key() const;
    bool operator==(const DrawingTelephoneViewerAssignment &) const = default;
};

// What a joined device knows of the round: the host's cut for one viewer.
struct DrawingTelephoneViewerSnapshot
{
    DrawingTelephonePhase phase = DrawingTelephonePhase::prompting;
    int roundIndex = 0;
    int activeStepIndex = 0;
    int pendingCount = 0;
    QList<DrawingTelephonePlayer> players;
    std::optional<DrawingTelephoneViewerAssignment> assignment;
    std::optional<DrawingTelephoneGame> fullGame; // in the reveal only

    // The player's name, or the id when no player has it.
    QString playerName(const QString &playerId) const;

    // The document the host sends one viewer: its own open turn with its
    // clue before the reveal, the whole game in it.
    static Json toJsonFor(const DrawingTelephoneGame &game, const QString &viewerPlayerId);
    // Throws on a document that cannot be read (the frame is then dropped).
    static DrawingTelephoneViewerSnapshot fromJson(const Json &json);
    // How far the host's game had got: round, step, reveal, then the turns
    // handed in. A later table compares greater.
    std::tuple<int, int, bool, int> progress() const;
};

namespace drawingtelephone {
// The player's open turn: none in the reveal, for a turn handed in, or for
// someone who is not a player of the round.
std::optional<DrawingTelephoneAssignment> openAssignmentFor(const DrawingTelephoneGame &game,
                                                            const QString &playerId);
// Chains whose current step is still open (0 in the reveal).
int pendingCount(const DrawingTelephoneGame &game);
} // namespace drawingtelephone

} // namespace vantrel
