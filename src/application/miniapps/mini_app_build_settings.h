// The mini-app settings fixed when the application is built. The sample
// switch comes from the CMake option VANTREL_MINI_APP_SAMPLES (on unless a
// build for a real catalog server turns it off); change the others here.
#pragma once

#ifndef VANTREL_MINI_APP_LOCAL_SAMPLES
#define VANTREL_MINI_APP_LOCAL_SAMPLES ""
#endif

namespace vantrel::miniappbuild {

// "1", "true", "yes" or "on" makes the hub's catalog the local sample catalog.
inline constexpr char localSampleFlag[] = VANTREL_MINI_APP_LOCAL_SAMPLES;
// The catalog server, asked when the samples are off. A build for a real
// server names it here; the reserved name below never resolves, and such a
// hub shows only its built-in games.
inline constexpr char catalogEndpoint[] =
    "https://catalog.vantrel.invalid/v1/mini-app-center/catalog";
// Comma-separated developer ids; empty means the built-in default pair.
inline constexpr char developerAllowlist[] = "";
// A folder holding the samples' source folders; empty means the program's
// own resources.
inline constexpr char samplesRoot[] = "";

} // namespace vantrel::miniappbuild
