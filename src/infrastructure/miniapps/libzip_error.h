// The text of a libzip error code from zip_open, for failure messages.
#pragma once

#include <QString>

namespace vantrel {

QString libzipOpenErrorText(int code);

} // namespace vantrel
