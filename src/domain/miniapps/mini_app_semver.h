// Mini-app versions: "1.2.3" with an optional pre-release of lowercase
// letters, digits, dots and hyphens ("1.2.3-beta.1"); no build metadata.
#pragma once

#include <QString>
#include <optional>

namespace vantrel {

struct ParsedMiniAppSemver
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    QString preRelease;

    // Nothing when the text is not a version or a number overflows 64 bits.
    static std::optional<ParsedMiniAppSemver> tryParse(const QString &text);
};

// Whether the text is a version by the grammar (no surrounding blanks).
bool isMiniAppSemver(const QString &text);

// Negative, zero or positive as left is lower, equal or higher. Texts that do
// not parse compare as texts by code unit; pre-releases compare as whole
// texts (1.0.0-beta.10 is lower than 1.0.0-beta.9).
int compareMiniAppSemver(const QString &left, const QString &right);

// The leading version of a text ("1.4.2+17" gives 1.4.2), or nothing for an
// absent, blank or non-version text.
std::optional<QString> miniAppSemverPrefix(const std::optional<QString> &text);

} // namespace vantrel
