// A named method channel: invokes a method of the native side with a value
// and gives its answer. Without a registered native side every call fails
// with MissingPluginError, which callers treat as "feature unavailable".
#pragma once

#include "platform/channels/channel_value.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace vantrel {

class PlatformChannel
{
public:
    explicit PlatformChannel(QString name) : _name(std::move(name)) {}
    const QString &name() const { return _name; }

    // The answer of the native side; its errors are passed on unchanged.
    QCoro::Task<ChannelValue> invokeMethod(QString method, ChannelValue arguments = {}) const;

private:
    QString _name;
};

} // namespace vantrel
