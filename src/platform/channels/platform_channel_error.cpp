/*
 * Fixes the error's text at construction: a message that is present wins, even an empty one;
 * otherwise the code serves.
 */
#include "platform/channels/platform_channel_error.h"

namespace vantrel {

PlatformChannelError::PlatformChannelError(const QString &code,
                                           const std::optional<QString> &message,
                                           ChannelValue details)
    : VantrelError(message ? *message : code), _code(code), _message(message),
      _details(std::move(details))
{
}

} // namespace vantrel
