/*
 * Shapes text without keeping anything between calls: sizes for display, cuts that respect
 * grapheme clusters, fingerprints for diagnostics and PIN digests. Only newPinSalt draws
 * randomness, through randomHex. Its 32 digits pass isUsablePinSalt, so pinDigest mixes them in.
 */
#include "platform/text_format.h"

#include "platform/crypto.h"
#include "platform/secure_random.h"

#include <QTextBoundaryFinder>

namespace vantrel {

QString formatByteSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const units[] = {" KB", " MB", " GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // GB is the last unit: 1536 bytes give "1.5 KB", while 2048 GB stays "2048.0 GB".
    while (value >= 1024.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1String(units[unit]);
}

qsizetype visibleCharacterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leftVisibleCharacters(const QString &text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // -1 means the text ended before `count` characters were found, so it is returned whole.
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

QString cutWithEllipsis(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (length <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // One unit is reserved for the ellipsis. With length 5, "abc defg" is cut at 4, loses its
    // trailing space and becomes "abc…". A position inside a cluster moves back to that cluster's
    // start.
    finder.setPosition(length - 1);
    qsizetype end = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end) + u'\u2026';
}

QString diagnosticFingerprint(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // The product wraps at 32 bits, and the order of XOR before multiply matters: "a" gives
    // "1:e40c292c".
    quint32 hash = 0x811c9dc5u;
    for (const QChar c : trimmed) {
        hash ^= c.unicode();
        hash *= 0x01000193u;
    }
    return QString::number(trimmed.size()) + u':' +
           QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

bool isUsablePinSalt(const QString &salt)
{
    if (salt.size() < 16 || salt.size() > 64)
        return false;
    for (const QChar c : salt) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

QString pinDigest(const QString &pin, const QString &salt)
{
    const QString trimmedPin = pin.trimmed();
    // The salt goes in as spelled, so the same digits in another letter case give a different
    // digest.
    const QString material = isUsablePinSalt(salt) ? salt + u':' + trimmedPin : trimmedPin;
    return QString::fromLatin1(crypto::sha256(material.toUtf8()).toHex());
}

QString newPinSalt()
{
    return randomHex(16);
}

} // namespace vantrel
