/*
 * Sends call window requests over the platform channel and treats a missing native side as an
 * ordinary case: entering the floating window yields false, and the state update does nothing.
 * Other errors reach the awaiting caller.
 */
#include "infrastructure/call_window/platform_call_window_control.h"

#include "platform/errors.h"

namespace vantrel {

using namespace Qt::StringLiterals;

QCoro::Task<bool> PlatformCallWindowControl::enterFloatingCallWindow() const
{
    try {
        auto invocation = _channel.invokeMethod(u"enterFloatingCallWindow"_s);
        const ChannelValue answer = co_await invocation;
        // An answer of another type, such as null, counts as false.
        co_return answer.isBool() && answer.toBool();
    } catch (const MissingPluginError &) {
        co_return false;
    }
}

QCoro::Task<void> PlatformCallWindowControl::setCallWindowState(bool active, bool video) const
{
    // Named first: g++ 12 mishandles braced temporaries inside co_await.
    const ChannelValue state =
        ChannelValue::map({{u"active"_s, ChannelValue(active)}, {u"video"_s, ChannelValue(video)}});
    try {
        auto invocation = _channel.invokeMethod(u"setCallWindowState"_s, state);
        co_await invocation;
    } catch (const MissingPluginError &) {
    }
}

} // namespace vantrel
