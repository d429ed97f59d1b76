/*
 * Sends both call-window requests over one platform channel. A missing plug-in is an ordinary
 * outcome here, while other errors pass to the awaiting caller.
 */
#include "infrastructure/call_window_control/platform_call_window_control.h"

#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace vantrel {

QCoro::Task<bool> PlatformCallWindowControl::enterFloatingCallWindow()
{
    const QString method = u"enterFloatingCallWindow"_s;
    try {
        const ChannelValue answer = co_await _channel.invokeMethod(method);
        // A null or non-boolean answer counts as false, so a reply of another type is never
        // converted.
        co_return answer.isBool() && answer.toBool();
    } catch (const MissingPluginError &) {
        co_return false;
    }
}

QCoro::Task<void> PlatformCallWindowControl::setCallWindowState(bool active, bool video)
{
    // Named first: g++ 12 mishandles braced temporaries inside co_await.
    const ChannelValue arguments = ChannelValue::map({{u"active"_s, active}, {u"video"_s, video}});
    try {
        co_await _channel.invokeMethod(u"setCallWindowState"_s, arguments);
    } catch (const MissingPluginError &) {
    }
}

} // namespace vantrel
