/*
 * Turns a catalog install status into its diagnostic text by table lookup.
 */
#include "domain/miniapps/mini_app_catalog_install_state.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QString diagnosticName(MiniAppCatalogInstallStatus status)
{
    // Indexed by enum value, so names must keep member order: installing is 3, giving
    // "installing".
    static const char16_t *const names[] = {u"bundled",    u"unavailable", u"notInstalled",
                                            u"installing", u"installed",   u"updateAvailable",
                                            u"disabled",   u"failed"};
    return u"MiniAppCatalogInstallStatus."_s + QString::fromUtf16(names[int(status)]);
}

} // namespace vantrel
