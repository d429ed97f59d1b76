/*
 * Looks the handler up by channel name on each call, so a handler registered later serves the next
 * call.
 */
#include "platform/channels/platform_channel.h"

#include "platform/channels/platform_channel_registry.h"
#include "platform/errors.h"

namespace vantrel {

QCoro::Task<ChannelValue> PlatformChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    // This copy lives in the coroutine frame while the answer is awaited.
    const auto handler = PlatformChannelRegistry::instance().methodHandler(_name);
    if (!handler)
        throw MissingPluginError(_name);
    co_return co_await handler(std::move(method), std::move(arguments));
}

} // namespace vantrel
