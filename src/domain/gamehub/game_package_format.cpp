/*
 * Converts the package format to its wire name and back, with `bundled` as the fallback in both
 * directions.
 */
#include "domain/gamehub/game_package_format.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString toWire(GamePackageFormat format)
{
    return format == GamePackageFormat::vrma ? u"vrma"_s : u"bundled"_s;
}

GamePackageFormat gamePackageFormatFromWire(QStringView text)
{
    return text == u"vrma" ? GamePackageFormat::vrma : GamePackageFormat::bundled;
}

} // namespace vantrel
