// One-time tokens of browser upload and download links.
#pragma once

#include <QString>

namespace vantrel {

// 24 secure-random bytes in base64url without "=": 32 characters of
// A-Z a-z 0-9 "-" "_".
QString newWebLinkToken();

} // namespace vantrel
