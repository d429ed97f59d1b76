// The browser upload page: one HTML document with its script, compiled into
// the library. Its two placeholder lines carry a link's token and whether the
// link demands the receive PIN; everything the page shows from the device or
// from file names it inserts as text.
#pragma once

#include <QString>

namespace vantrel {

class WebUploadPage
{
public:
    // The page exactly as stored (served at "/web": no token, no PIN field).
    static const QString &html();
    // The page bound to a link: the token as a JSON string literal and the
    // PIN flag replace the first occurrence of each placeholder line.
    static QString htmlFor(const QString &token, bool pinRequired);
    // The page for a link that can no longer be used; the message is escaped.
    static QString unavailableHtml(const QString &message);
};

} // namespace vantrel
