// One received Werewolf frame with its sender, as the local HTTP service publishes it.
#pragma once

#include "domain/gamehub/lan_game_frame.h"

#include <QString>
#include <optional>

namespace vantrel {

// The labels a diagnostics record carries: which way the frame went, by which
// path, and the recovery or identity situation it belonged to.
struct WerewolfFrameDiagnosticsLabels
{
    std::optional<QString> direction;
    std::optional<QString> transportPath;
    std::optional<QString> identityScenario;
    std::optional<QString> identityStep;
    std::optional<QString> recoveryScenario;
    std::optional<QString> recoveryStep;
};

struct WerewolfLanFrame : LanGameFrame
{
    // The diagnostics record of this envelope: frame facts, flags and
    // fingerprints, never an id, name, key, token or secret in clear. Never
    // throws; a field of the wrong kind counts as absent.
    Json toDiagnosticsJson(const WerewolfFrameDiagnosticsLabels &labels) const;
};

} // namespace vantrel
