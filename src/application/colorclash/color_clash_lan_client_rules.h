// The decisions of a Color Clash guest's session as pure functions: what its
// standing with the host becomes after each host frame, when a pending
// rematch counts as done, and when a move of another seat has already
// sounded. The session holds the state; these say what happens next.
#pragma once

#include "domain/colorclash/color_clash_table_snapshot.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace vantrel {

// A guest's standing with its host; screens turn it into words.
enum class ColorClashLanClientStatus
{
    joining,
    joined,
    joinRejected,
    roomClosed,
    // The host is not listed, or the join got no answer in time.
    hostUnavailable,
    // The host went quiet at the table, or no longer holds it.
    hostGone,
    actionPending,
    actionDuplicate,
    actionRetrying,
    actionRecovering,
    actionTimedOut,
    actionRejected,
    rematchPending,
    rematchTimedOut
};

namespace colorclash_lan_client {

// The standing after the binding took a host frame of this type; none
// where it stays.
std::optional<ColorClashLanClientStatus> statusAfterFrame(QStringView frameType);

// The host has started play after the round the pending rematch asked about.
bool isPendingRematchRecovered(const std::optional<ColorClashTableSnapshot> &snapshot,
                               std::optional<int> pendingRoundNumber);

std::optional<QString> actionSoundSignature(const std::optional<ColorClashTableSnapshot> &snapshot);

// What the guest does with sounds after its binding took a frame.
struct SoundStep
{
    enum class Kind
    {
        invalid,  // play the invalid cue, nothing else
        clear,    // forget the remembered signature
        remember, // remember without a sound
        play,     // remember and play the snapshot's last action
        nothing
    };
    Kind kind = Kind::nothing;
    std::optional<QString> signature;
};
SoundStep soundStep(const std::optional<ColorClashTableSnapshot> &next,
                    const std::optional<ColorClashTableSnapshot> &previous, QStringView frameType,
                    const std::optional<QString> &remembered);

} // namespace colorclash_lan_client
} // namespace vantrel
