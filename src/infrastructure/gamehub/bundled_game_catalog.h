// The game catalog packaged with the program, read into the hub's snapshot.
#pragma once

#include "domain/gamehub/game_catalog.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vantrel {

// Where the program's resources hold the catalog document.
inline constexpr char16_t bundledGameCatalogPath[] = u":/assets/game_catalog/local_catalog.json";

// A snapshot of the catalog at `path` with no rooms and no sessions. Fails
// (FormatError) when the file is missing, is not a JSON object, or holds a
// value of the wrong type under one of the catalog's keys.
GameHomeSnapshot
readBundledGameHomeSnapshot(const std::optional<QString> &marketRegion = {},
                            const QStringList &revokedPackageIds = {},
                            const QString &path = QString::fromUtf16(bundledGameCatalogPath));

QCoro::Task<GameHomeSnapshot>
loadBundledGameHomeSnapshot(std::optional<QString> marketRegion = {},
                            QStringList revokedPackageIds = {},
                            QString path = QString::fromUtf16(bundledGameCatalogPath));

} // namespace vantrel
