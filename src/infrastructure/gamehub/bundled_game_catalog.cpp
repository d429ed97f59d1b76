/*
 * Reads the catalog document from a file or Qt resource in one go and wraps it in a snapshot with
 * the caller's region and revoked packages.
 */
#include "infrastructure/gamehub/bundled_game_catalog.h"

#include "platform/errors.h"
#include "platform/json.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace vantrel {

GameHomeSnapshot readBundledGameHomeSnapshot(const std::optional<QString> &marketRegion,
                                             const QStringList &revokedPackageIds,
                                             const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FormatError(u"Game catalog asset is missing."_s);
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // either, so the single check below covers both cases.
    const Json document = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!document.is_object())
        throw FormatError(u"Game catalog is not a JSON object."_s);
    GameHomeSnapshot snapshot;
    snapshot.catalog = GameCatalog::fromJson(document);
    snapshot.marketRegion = marketRegion;
    snapshot.revokedPackageIds = revokedPackageIds;
    return snapshot;
}

QCoro::Task<GameHomeSnapshot> loadBundledGameHomeSnapshot(std::optional<QString> marketRegion,
                                                          QStringList revokedPackageIds,
                                                          QString path)
{
    // The work runs synchronously inside the task, and a FormatError reaches the caller when the
    // task is awaited.
    co_return readBundledGameHomeSnapshot(marketRegion, revokedPackageIds, path);
}

} // namespace vantrel
