// Small text rules shared by every subsystem.
#pragma once

#include <QString>

namespace vantrel {

// "512 B", "1.5 KB", "2.0 MB", "1.2 GB".
QString formatByteSize(qint64 bytes);

// A value that must not appear in diagnostics, as "<trimmed length>:<FNV-1a>"
// (32-bit, one step per UTF-16 code unit, eight lowercase hex digits);
// an empty value gives an empty text.
QString diagnosticFingerprint(const QString &value);

// Characters as a person sees them (grapheme clusters): an emoji, a flag or
// a letter with its accents counts once.
qsizetype visibleCharacterCount(const QString &text);
// The first `count` visible characters of the text, never cutting one apart.
QString leftVisibleCharacters(const QString &text, qsizetype count);
// The text when it has at most `length` UTF-16 code units; else as much of
// its start as fits before a "…", never cutting a character apart, so that a
// reader sees the text goes on.
QString cutWithEllipsis(const QString &text, qsizetype length);

// A usable PIN salt is 16 to 64 hexadecimal digits.
bool isUsablePinSalt(const QString &salt);
// Lowercase hex SHA-256 of UTF-8 "<salt>:<trimmed pin>", or of the trimmed PIN
// alone when the salt is not usable.
QString pinDigest(const QString &pin, const QString &salt);
// 16 secure-random bytes as 32 lowercase hex digits.
QString newPinSalt();

} // namespace vantrel
