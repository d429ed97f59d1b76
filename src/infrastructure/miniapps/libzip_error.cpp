/*
 * Builds a temporary libzip error from the code and copies its text before freeing it.
 */
#include "infrastructure/miniapps/libzip_error.h"

#include <zip.h>

namespace vantrel {

QString libzipOpenErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace vantrel
