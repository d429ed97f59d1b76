// What received-file typing found: an image's MIME type and extension. All
// three fields are absent when the file was not recognised; a recognised
// file is always an image.
#pragma once

#include "domain/core/message_kind.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace vantrel {

struct ReceivedFileType
{
    std::optional<MessageKind> messageKind;
    std::optional<QString> mimeType;
    // Lower case, without the dot.
    std::optional<QString> extension;

    bool isRecognised() const { return messageKind.has_value(); }

    // By the file's first bytes (only the first 32 are looked at).
    static ReceivedFileType fromSignature(QByteArrayView head);
    // By the text after the file name's last ".", in any letter case.
    static ReceivedFileType fromFileName(const QString &fileName);

    bool operator==(const ReceivedFileType &) const = default;
};

// How many leading bytes of a file the signature test reads.
inline constexpr qsizetype receivedFileSignatureBytes = 32;

// True when the name's extension is one of the image extensions.
bool fileNameLooksLikeImage(const QString &fileName);

} // namespace vantrel
