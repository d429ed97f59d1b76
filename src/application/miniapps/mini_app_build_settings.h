// The mini-app settings fixed when the application is built. Change them here.
#pragma once

namespace vantrel::miniappbuild {

// "1", "true", "yes" or "on" makes the hub's catalog the local sample catalog.
inline constexpr char localSampleFlag[] = "";
// The catalog server. No server exists for this build, so the address is a
// reserved name that never resolves: the hub shows its built-in games.
inline constexpr char catalogEndpoint[] =
    "https://catalog.vantrel.invalid/v1/mini-app-center/catalog";
// Comma-separated developer ids; empty means the built-in default pair.
inline constexpr char developerAllowlist[] = "";
// A folder holding the samples' source folders; empty means the program's
// own resources.
inline constexpr char samplesRoot[] = "";

} // namespace vantrel::miniappbuild
