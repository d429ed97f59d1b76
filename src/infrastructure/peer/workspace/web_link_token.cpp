/*
 * Encodes fresh random bytes as text; 24 divides by three, so no padding arises.
 */
#include "infrastructure/peer/workspace/web_link_token.h"

#include "platform/base64url.h"
#include "platform/secure_random.h"

namespace vantrel {

QString newWebLinkToken()
{
    return base64UrlEncode(secureRandomBytes(24));
}

} // namespace vantrel
