// The application's link to a native floating call window, over the platform
// channel "vantrel/call_window". Where no native side is registered (this
// desktop build), both operations quietly do nothing.
#pragma once

#include "platform/channels/platform_channel.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformCallWindowControl
{
public:
    static constexpr char16_t channelName[] = u"vantrel/call_window";

    virtual ~PlatformCallWindowControl() = default;

    // The platform's answer; false when it answers null or has no handler.
    // Other platform errors go to the caller.
    virtual QCoro::Task<bool> enterFloatingCallWindow();
    // `active`: a call is connecting or running; `video`: it is a video call.
    virtual QCoro::Task<void> setCallWindowState(bool active, bool video);

private:
    PlatformChannel _channel{QString::fromUtf16(channelName)};
};

} // namespace vantrel
