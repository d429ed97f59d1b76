// The decisions of the Color Clash screen as pure functions: how it launches
// (mode picker, practice, hosting, joining), and what a joined table shows
// for its guest's standing. The screen holds the state; these say what
// happens next, so each rule can be checked without a window.
#pragma once

#include "application/colorclash/color_clash_lan_client_rules.h"
#include "domain/colorclash/color_clash_lan_room_announcement.h"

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

} // namespace colorclash_screen
} // namespace vantrel
