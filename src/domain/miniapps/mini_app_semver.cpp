/*
 * Parses, checks and orders version texts around one shared pattern. tryParse turns the captured
 * groups into three numbers and a pre-release text, and compareMiniAppSemver orders two texts by
 * those parts, from major down to pre-release. miniAppSemverPrefix uses a looser pattern of its
 * own that may stop before the end of the text.
 */
#include "domain/miniapps/mini_app_semver.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

const QRegularExpression &semverPattern()
{
    static const QRegularExpression pattern(
        u"^([0-9]+)\\.([0-9]+)\\.([0-9]+)(?:-([a-z0-9.-]+))?\\z"_s);
    return pattern;
}

int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

std::optional<ParsedMiniAppSemver> ParsedMiniAppSemver::tryParse(const QString &text)
{
    const QRegularExpressionMatch match = semverPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    ParsedMiniAppSemver parsed;
    qint64 *numbers[] = {&parsed.major, &parsed.minor, &parsed.patch};
    for (int i = 0; i < 3; ++i) {
        const QStringView digits = match.capturedView(i + 1);
        bool ok = false;
        *numbers[i] = digits.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    parsed.preRelease = match.captured(4);
    return parsed;
}

bool isMiniAppSemver(const QString &text)
{
    // Grammar only: 9223372036854775808.0.0 passes here, while tryParse refuses it because the
    // number overflows.
    return semverPattern().match(text).hasMatch();
}

int compareMiniAppSemver(const QString &left, const QString &right)
{
    const auto a = ParsedMiniAppSemver::tryParse(left);
    const auto b = ParsedMiniAppSemver::tryParse(right);
    // One unparsable side puts both on text order: "1.10.0" is lower than "1.9", since "1" sorts
    // before "9".
    if (!a || !b)
        return sign(left.compare(right));
    if (a->major != b->major)
        return a->major < b->major ? -1 : 1;
    if (a->minor != b->minor)
        return a->minor < b->minor ? -1 : 1;
    if (a->patch != b->patch)
        return a->patch < b->patch ? -1 : 1;
    if (a->preRelease.isEmpty() && b->preRelease.isEmpty())
        return 0;
    // With equal numbers a release ranks above its pre-releases: 1.2.3 is higher than 1.2.3-beta.
    if (a->preRelease.isEmpty())
        return 1;
    if (b->preRelease.isEmpty())
        return -1;
    return sign(a->preRelease.compare(b->preRelease));
}

std::optional<QString> miniAppSemverPrefix(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // No end anchor, so the match stops at the first character that does not fit: "1.2.3-beta_4"
    // gives 1.2.3-beta.
    static const QRegularExpression prefix(u"^[0-9]+\\.[0-9]+\\.[0-9]+(?:-[a-z0-9.-]+)?"_s);
    const QRegularExpressionMatch match = prefix.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

} // namespace vantrel
