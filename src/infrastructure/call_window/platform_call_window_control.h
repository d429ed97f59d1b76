// The application's link to a native floating call window: tells the platform
// whether a call is connecting or running and whether it has video, and asks
// it to float the call when the application leaves the foreground. Without a
// native handler both operations quietly do nothing.
#pragma once

#include "platform/channels/platform_channel.h"

#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformCallWindowControl
{
public:
    PlatformCallWindowControl() : _channel(QStringLiteral("vantrel/call_window")) {}

    // The platform's answer; false when it answers null or has no handler.
    QCoro::Task<bool> enterFloatingCallWindow() const;
    // `video` is only meaningful together with `active`.
    QCoro::Task<void> setCallWindowState(bool active, bool video) const;

private:
    PlatformChannel _channel;
};

} // namespace vantrel
