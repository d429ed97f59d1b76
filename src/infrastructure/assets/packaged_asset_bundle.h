// The games' sounds, pictures and catalog are one binary resource file beside
// the application library ("data/assets.rcc"), packed by the build without
// compiling and registered at start-up, so they read as ":/assets/...".
#pragma once

#include <QString>

namespace vantrel {

// "<program folder>/data/assets.rcc".
QString defaultPackagedAssetBundleFile();
// Registers the file once; false (and one diagnostic line) when it is missing
// or unreadable: the assets are then absent, which every user of them survives.
bool registerPackagedAssetBundle(const QString &file = defaultPackagedAssetBundleFile());

} // namespace vantrel
