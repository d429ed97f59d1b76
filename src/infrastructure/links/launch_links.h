// What one command-line argument or one opened link gives the application: a
// local file path, the text of a connection offer, or shared text.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// How a file URI becomes a local path.
enum class FilePathStyle
{
    posix,
    windows,
    native
};

// A "file:" URI becomes its local path; anything else, and a file URI that
// names no local path or carries a query or fragment, gives the trimmed argument.
QString localFilePathFromLaunchArg(const QString &argument,
                                   FilePathStyle style = FilePathStyle::native);

// The connection text of a "vantrel://connect" link: its "code" parameter when
// that reads as an offer, else the whole link when it does; else nothing.
std::optional<QString> vantrelConnectPayloadFromUri(const QString &text);

// The "text", "url" and "link" parameters of a "vantrel://share" link joined
// by line feeds; nothing when none is given.
std::optional<QString> vantrelShareTextFromUri(const QString &text);

} // namespace vantrel
