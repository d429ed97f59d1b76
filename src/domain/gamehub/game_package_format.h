// How a game of the catalog is packaged.
#pragma once

#include <QString>
#include <QStringView>

namespace vantrel {

enum class GamePackageFormat
{
    // A game built into the application.
    bundled,
    // A mini-app package.
    vrma,
};

// "bundled", "vrma".
QString toWire(GamePackageFormat format);
// Exact value names only; anything else is `bundled`.
GamePackageFormat gamePackageFormatFromWire(QStringView text);

} // namespace vantrel
