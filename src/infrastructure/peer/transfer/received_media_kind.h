// What the receiver makes of a file by itself, never by the sender's label:
// whether an offered name is an image, audio or video file (those skip the
// receive PIN and the user's decision).
#pragma once

#include "domain/core/message_kind.h"

#include <QString>
#include <optional>

namespace vantrel {

class ReceivedMediaKind
{
public:
    // By the extension of the name: image, audio or video; else nothing.
    static std::optional<MessageKind> forFileName(const QString &fileName);
};

} // namespace vantrel
