// An error a native channel handler reports: a code, an optional message and
// optional details. Its text is the message, or the code when there is none.
#pragma once

#include "platform/channels/channel_value.h"
#include "platform/errors.h"

namespace vantrel {

class PlatformChannelError : public VantrelError
{
public:
    PlatformChannelError(const QString &code, const std::optional<QString> &message = std::nullopt,
                         ChannelValue details = {});
    const QString &code() const { return _code; }
    const std::optional<QString> &message() const { return _message; }
    const ChannelValue &details() const { return _details; }

private:
    QString _code;
    std::optional<QString> _message;
    ChannelValue _details;
};

} // namespace vantrel
