// What the receiver makes of a file by itself, never by the sender's label:
// whether an offered name is an image, audio or video file (those skip the
// receive PIN and the user's decision), and what a completed file is by its
// first bytes.
#pragma once

#include "domain/core/message_kind.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vantrel {

class ReceivedMediaKind
{
public:
    // By the extension of the name: image, audio or video; else nothing.
    static std::optional<MessageKind> forFileName(const QString &fileName);
    static bool looksLikeImage(const QString &fileName);
    // An image recognised by its leading bytes.
    static bool isImageSignature(QByteArrayView head);
    // The kind of a received file: an image by signature, else an image by
    // name; nothing otherwise. Reading errors count as no signature.
    static std::optional<MessageKind> detectImage(const QString &path, const QString &fileName);
};

} // namespace vantrel
