// The decisions of the Color Clash screen as pure functions: how it launches
// (mode picker, practice, hosting, joining), what a LAN client's status
// becomes after each host frame and each waiting limit, when a pending
// rematch counts as done, which sound an action makes and when a remote
// action has already sounded. The screen holds the state; these say what
// happens next, so each rule can be checked without a window.
#pragma once

#include "domain/colorclash/color_clash_lan_room_announcement.h"
#include "domain/colorclash/color_clash_session_state.h"
#include "domain/colorclash/color_clash_table_snapshot.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace vantrel {

enum class ColorClashLaunchMode
{
    localPractice,
    lanHost
};

// What the shell opened the screen with.
struct ColorClashLaunchInputs
{
    std::optional<ColorClashLanRoomAnnouncement> joinRoom;
    std::optional<QString> hostRoomId;
    std::optional<QString> hostRoomToken;
    std::optional<QString> hostJoinSecret;
    std::optional<QString> hostRoomTitle;
};

// A LAN client's standing with its host, in display order.
enum class ColorClashLanClientStatus
{
    joining,
    joined,
    joinRejected,
    roomClosed,
    hostUnavailable,
    actionPending,
    actionDuplicate,
    actionRetrying,
    actionRecovering,
    actionTimedOut,
    actionRejected,
    rematchPending,
    rematchTimedOut
};

enum class ColorClashSoundCue
{
    card,
    draw,
    pass,
    invalid,
    lastCard,
    roundWin,
    rematch,
    reaction,
    networkRetry,
    networkTimeout
};

namespace colorclash_screen {

// Launch decision.
bool hasExplicitHostIntent(const ColorClashLaunchInputs &inputs);
bool shouldOfferModePicker(const ColorClashLaunchInputs &inputs);
std::optional<ColorClashLaunchMode> initialLaunchMode(const ColorClashLaunchInputs &inputs);
bool shouldShowModePicker(const ColorClashLaunchInputs &inputs,
                          std::optional<ColorClashLaunchMode> mode);
// A room to join wins over every host input.
bool shouldHost(const ColorClashLaunchInputs &inputs, std::optional<ColorClashLaunchMode> mode);
bool isClient(const ColorClashLaunchInputs &inputs);
// Trimmed; "local-color-clash" when blank.
QString initialHostRoomId(const ColorClashLaunchInputs &inputs);
// Trimmed; none when blank.
std::optional<QString> initialHostRoomToken(const ColorClashLaunchInputs &inputs);
std::optional<QString> initialHostJoinSecret(const ColorClashLaunchInputs &inputs);
// Trimmed; "Color Clash" when blank.
QString hostRoomTitle(const ColorClashLaunchInputs &inputs);

// Client statuses.
bool isLanActionStatus(ColorClashLanClientStatus status);
// The table offers no play, draw or pass while the client waits for the host.
bool isAwaitingHost(std::optional<ColorClashLanClientStatus> status);

// What an accepted host frame does to the client side.
struct ClientFrameOutcome
{
    // None: the status stays.
    std::optional<ColorClashLanClientStatus> status;
    bool clearsPendingAction = false;
    bool clearsPendingRematch = false;
    bool clearsJoinInFlight = false;
    // The table goes and the recovery panel takes its place.
    bool hidesTable = false;
};
ClientFrameOutcome clientFrameOutcome(QStringView frameType);

// One waiting limit of a pending action or rematch.
enum class PendingTimeoutStep
{
    giveUp,
    resend,
    pull
};
PendingTimeoutStep pendingTimeoutStep(int attempts, bool hasBinding, bool hostKnown,
                                      bool hasFrameCopy);

// After the pull that ends an unanswered request.
struct PulledOutcome
{
    // The binding forgets the request and the screen clears its copy.
    bool forget = false;
    std::optional<ColorClashLanClientStatus> status;
    bool timeoutSound = false;
};
PulledOutcome actionAfterPull(bool pulled, bool bindingStillPending);
PulledOutcome rematchAfterPull(bool pulled, bool recovered);

// The host has started play after the round the pending rematch asked about.
bool isPendingRematchRecovered(const std::optional<ColorClashTableSnapshot> &snapshot,
                               std::optional<int> pendingRoundNumber);

// Sounds.
// The entries of `current` that `previous` did not hold, by identity: the log
// keeps its newest entries only, so equal values are not the same entry.
ColorClashActionLog newActionLogEntries(const ColorClashActionLog &previous,
                                        const ColorClashActionLog &current);
ColorClashSoundCue cueForAction(const ColorClashLastActionSnapshot &action,
                                const ColorClashSessionState &state);
std::optional<QString>
lanActionSoundSignature(const std::optional<ColorClashTableSnapshot> &snapshot);

// What a client does with sounds after its binding took a frame.
struct LanSoundStep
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
LanSoundStep lanSoundStep(const std::optional<ColorClashTableSnapshot> &next,
                          const std::optional<ColorClashTableSnapshot> &previous,
                          QStringView frameType, const std::optional<QString> &remembered);

} // namespace colorclash_screen
} // namespace vantrel
