/*
 * Turns the launch inputs and the mode chosen so far into yes-or-no decisions and ready-to-use
 * room values. Two facts drive the launch rules: whether there is a room to join, and whether any
 * host field is present. The functions keep no state, so they can be called again in any order
 * after the mode changes.
 */
#include "presentation/games/colorclash/color_clash_screen_rules.h"

#include "domain/colorclash/color_clash_lan_protocol.h"

using namespace Qt::StringLiterals;

namespace vantrel::colorclash_screen {

namespace {

// Text of spaces only counts as none: "  " gives nothing, " ab " gives "ab".
std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

bool hasExplicitHostIntent(const ColorClashLaunchInputs &inputs)
{
    // Presence alone counts, even of a blank value: a room id of "  " still means hosting, and
    // initialHostRoomId() then falls back to the default id.
    return inputs.hostRoomId || inputs.hostRoomToken || inputs.hostJoinSecret ||
           inputs.hostRoomTitle;
}

bool shouldOfferModePicker(const ColorClashLaunchInputs &inputs)
{
    return !inputs.joinRoom && !hasExplicitHostIntent(inputs);
}

std::optional<ColorClashLaunchMode> initialLaunchMode(const ColorClashLaunchInputs &inputs)
{
    if (shouldOfferModePicker(inputs))
        return std::nullopt;
    if (hasExplicitHostIntent(inputs))
        return ColorClashLaunchMode::lanHost;
    // Reached only with a room to join and no host field. Joining itself is decided by isClient(),
    // not by this mode.
    return ColorClashLaunchMode::localPractice;
}

bool shouldShowModePicker(const ColorClashLaunchInputs &inputs,
                          std::optional<ColorClashLaunchMode> mode)
{
    // Once a mode is chosen the picker stays away, although the inputs still allow it.
    return shouldOfferModePicker(inputs) && !mode;
}

bool shouldHost(const ColorClashLaunchInputs &inputs, std::optional<ColorClashLaunchMode> mode)
{
    if (inputs.joinRoom)
        return false;
    return hasExplicitHostIntent(inputs) || mode == ColorClashLaunchMode::lanHost;
}

bool isClient(const ColorClashLaunchInputs &inputs)
{
    return inputs.joinRoom.has_value();
}

QString initialHostRoomId(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomId).value_or(ColorClashLanProtocol::defaultRoomId);
}

std::optional<QString> initialHostRoomToken(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomToken);
}

std::optional<QString> initialHostJoinSecret(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostJoinSecret);
}

QString hostRoomTitle(const ColorClashLaunchInputs &inputs)
{
    return trimmedOrNone(inputs.hostRoomTitle).value_or(u"Color Clash"_s);
}

bool isLanActionStatus(ColorClashLanClientStatus status)
{
    using S = ColorClashLanClientStatus;
    switch (status) {
    case S::actionPending:
    case S::actionDuplicate:
    case S::actionRetrying:
    case S::actionRecovering:
    case S::actionTimedOut:
    case S::actionRejected:
    case S::rematchPending:
    case S::rematchTimedOut:
        return true;
    default:
        return false;
    }
}

bool isAwaitingHost(std::optional<ColorClashLanClientStatus> status)
{
    using S = ColorClashLanClientStatus;
    // An empty optional equals none of these, so a screen without a client is never waiting.
    return status == S::actionPending || status == S::actionDuplicate ||
           status == S::actionRetrying || status == S::actionRecovering;
}

} // namespace vantrel::colorclash_screen
