// Path rules of mini-app packages. Package paths always use "/".
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// The validator's rule: after trimming, not empty, not starting with "/" or
// "\", no NUL, and no ".." segment when split at "/" nor at "\". Segments of
// one dot and empty segments pass.
bool isSafeRelativePath(const QString &path);

// The archive's form of an entry name: "\" turned into "/", trimmed; nothing
// when that is empty, starts with "/", holds a NUL or has a ".." segment.
std::optional<QString> normalizedEntryPath(const QString &name);

// The same with "." and empty segments dropped ("./a//b.js" gives "a/b.js"),
// so that every spelling of one file names it once; nothing when no segment
// is left.
std::optional<QString> canonicalEntryPath(const QString &name);

// Reverse-DNS lowercase: at least three dot-separated labels.
bool isMiniAppId(const QString &text);

// A folder name made from an id or version: letters, digits, ".", "_" and
// "-" only, and no "..". Checked on the trimmed text.
bool isSafePathSegment(const QString &text);

} // namespace vantrel
