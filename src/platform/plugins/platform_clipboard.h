// The host's clipboard plug-in for pictures and file lists (text goes through
// the ordinary clipboard).
#pragma once

#include <QByteArray>
#include <QStringList>

namespace vantrel {

class PlatformClipboard
{
public:
    virtual ~PlatformClipboard() = default;
    // Encoded image bytes; false when they do not decode or cannot be put.
    virtual bool putImage(const QByteArray &encodedImage) = 0;
    // Local files as file managers copy them; false when none can be put.
    virtual bool putFiles(const QStringList &localPaths) = 0;
    // The files on the clipboard, none when it holds none.
    virtual QStringList files() const = 0;
};

} // namespace vantrel
