// The application library's C entry points, called by the host program.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char *vantrel_app_version()
{
    return "0.1.0";
}
