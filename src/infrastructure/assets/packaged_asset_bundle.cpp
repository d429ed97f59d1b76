/*
 * Locates the asset bundle beside the program and registers it with Qt's resource system,
 * remembering each registered path for the life of the process.
 */
#include "infrastructure/assets/packaged_asset_bundle.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QResource>
#include <QSet>

namespace vantrel {

QString defaultPackagedAssetBundleFile()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets.rcc");
}

bool registerPackagedAssetBundle(const QString &file)
{
    static QSet<QString> registered;
    if (registered.contains(file))
        return true;
    if (!QResource::registerResource(file)) {
        qCWarning(lcVantrel, "packaged assets unavailable: the asset bundle cannot be read");
        return false;
    }
    // Only successes are remembered, so a call after a failure tries the file again.
    registered.insert(file);
    return true;
}

} // namespace vantrel
