/*
 * Checks the text forms of binary keys, random ids, times, sizes, digests and shortened texts
 * against fixed expected values. The tests share no state. Most walk a table of inputs and
 * results, so a new case is a new row; the random ones check shape and range, since their values
 * differ from run to run.
 */
#include "platform/base64url.h"
#include "platform/iso_time.h"
#include "platform/secure_random.h"
#include "platform/text_format.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;

TEST(Base64Url, KeyTextsNeedTheExactLength)
{
    // 32 bytes are 256 bits; at 6 bits a character that takes 43 characters, and the padding sign
    // is left off.
    const QByteArray key(32, '\xAB');
    const QString text = base64UrlEncode(key);
    EXPECT_EQ(text.size(), 43);
    EXPECT_FALSE(text.contains(u'='));
    EXPECT_EQ(decodeKeyText(text, 32), key);
    EXPECT_EQ(decodeKeyText(QString(text + u'='), 32), key); // padded form reads the same
    // One byte less or more is still valid base64url, so these two fail on the decoded length
    // alone.
    EXPECT_EQ(decodeKeyText(base64UrlEncode(QByteArray(31, 'a')), 32), std::nullopt);
    EXPECT_EQ(decodeKeyText(base64UrlEncode(QByteArray(33, 'a')), 32), std::nullopt);
    EXPECT_EQ(decodeKeyText(QStringLiteral("not base64 at all!"), 32), std::nullopt);
    EXPECT_EQ(decodeKeyText(QString(), 32), std::nullopt);
    EXPECT_EQ(base64UrlEncode(QByteArray(64, '\xFF')).size(), 86);
    // The characters stand for 62, 63 and 60: the bits 111110 111111 111100 give FB FF, and the
    // two bits left over are dropped.
    EXPECT_EQ(base64UrlDecode(QStringLiteral("-_8")), QByteArray("\xFB\xFF", 2));
}

TEST(SecureRandom, HexIdsAreLowercaseAndFresh)
{
    const QString a = randomHex(16);
    const QString b = randomHex(16);
    // Two hex digits for each of the 16 bytes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch());
    EXPECT_NE(a, b);
    // The bound itself is excluded. Values are random, so many draws are made to give an
    // off-by-one a chance to show.
    for (int i = 0; i < 200; ++i)
        EXPECT_LT(secureRandomBelow(7), 7u);
}

TEST(IsoTime, WritesUtcWithZAndReadsAnyForm)
{
    const QDateTime utc(QDate(2024, 5, 1), QTime(8, 30, 0, 250), Qt::UTC);
    EXPECT_EQ(formatIso8601(utc), QStringLiteral("2024-05-01T08:30:00.250Z"));
    // 7200 seconds is +02:00: the clock there reads 10:30, yet the text must name the same instant
    // in UTC.
    EXPECT_EQ(formatIso8601(utc.toOffsetFromUtc(7200)), QStringLiteral("2024-05-01T08:30:00.250Z"));

    struct Case
    {
        const char16_t *text;
        std::optional<QDateTime> expected;
    };
    // Digits past the milliseconds are dropped, and .25 means 250 ms. 10:30 at +02:00 and 03:30 at
    // -0500 are both 08:30 UTC. A text without a zone is local time, and a bare date is local
    // midnight. A day or hour that does not exist is refused, not rolled over into the next.
    const Case cases[] = {
        {u"2024-05-01T08:30:00.250Z", utc},
        {u"2024-05-01T08:30:00.250123Z", utc},
        {u"2024-05-01 10:30:00.25+02:00", utc},
        {u"2024-05-01T03:30:00.250-0500", utc},
        {u"2024-05-01T08:30:00Z", QDateTime(QDate(2024, 5, 1), QTime(8, 30), Qt::UTC)},
        {u"2024-05-01", QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime)},
        {u"2024-05-01T08:30:00.250",
         QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0, 250), Qt::LocalTime)},
        {u"2024-02-30T00:00:00Z", std::nullopt},
        {u"2024-05-01T25:00:00Z", std::nullopt},
        {u"yesterday", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto parsed = parseIso8601(QString::fromUtf16(c.text));
        // Presence is compared first, so a wrongly refused text fails here and the values are read
        // only when both exist.
        EXPECT_EQ(parsed.has_value(), c.expected.has_value())
            << QString::fromUtf16(c.text).toStdString();
        if (parsed && c.expected) {
            EXPECT_EQ(*parsed, *c.expected) << QString::fromUtf16(c.text).toStdString();
        }
    }
}

TEST(TextFormat, ByteSizes)
{
    // Units step at 1024 and carry one decimal, bytes none: 1536 / 1024 is 1.5 KB. GB is the
    // largest unit here, so 1024 GB stays in GB.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048576, "1.0 MB"},
        {5 * 1048576 + 524288, "5.5 MB"},
        {1073741824, "1.0 GB"},
        {1024LL * 1073741824, "1024.0 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatByteSize(bytes), QLatin1String(text)) << bytes;
}

TEST(TextFormat, DiagnosticFingerprintIsTrimmedLengthAndFnv1a)
{
    // FNV-1a 32 of "a" is e40c292c; of "" there is no fingerprint.
    EXPECT_EQ(diagnosticFingerprint(QStringLiteral("  a ")), QStringLiteral("1:e40c292c"));
    EXPECT_EQ(diagnosticFingerprint(QStringLiteral("foobar")), QStringLiteral("6:bf9cf968"));
    // Blanks trim down to nothing, which gives an empty result and not "0:" with a hash.
    EXPECT_EQ(diagnosticFingerprint(QStringLiteral("   ")), QString());
    // One step per UTF-16 code unit: a character outside the BMP counts twice.
    EXPECT_TRUE(diagnosticFingerprint(QString::fromUtf16(u"\U0001F464")).startsWith(u"2:"));
}

TEST(TextFormat, PinDigestUsesTheSaltOnlyWhenUsable)
{
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    // sha256("00112233445566778899aabbccddeeff:1234")
    const QString salted = pinDigest(QStringLiteral(" 1234 "), salt);
    EXPECT_EQ(salted.size(), 64);
    // The blanks around the PIN are trimmed before hashing, so both spellings give one digest.
    EXPECT_EQ(salted, pinDigest(QStringLiteral("1234"), salt));
    // sha256("1234")
    const QString plain =
        QStringLiteral("03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4");
    // Without a usable salt the digest is that of the PIN alone, with no colon in front.
    EXPECT_EQ(pinDigest(QStringLiteral("1234"), QString()), plain);
    EXPECT_EQ(pinDigest(QStringLiteral("1234"), QStringLiteral("xyz-not-hex-salt-at-all")), plain);
    EXPECT_EQ(pinDigest(QStringLiteral("1234"), QStringLiteral("abcdef")), plain); // too short
    EXPECT_NE(salted, plain);
    EXPECT_EQ(newPinSalt().size(), 32);
}

TEST(TextFormat, VisibleCharactersAreWhatAPersonSees)
{
    // A letter with its combining accent counts as one, as do a flag made of two regional
    // indicators and a family joined by zero-width joiners.
    const struct
    {
        const char16_t *text;
        qsizetype count;
        const char16_t *firstTwo;
    } cases[] = {
        {u"", 0, u""},         {u"abc", 3, u"ab"},
        {u"😀😀😀", 3, u"😀😀"},    {u"e\u0301te\u0301", 3, u"e\u0301t"},
        {u"🇫🇷🇯🇵", 2, u"🇫🇷🇯🇵"}, {u"👨‍👩‍👧‍👦x", 2, u"👨‍👩‍👧‍👦x"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(vantrel::visibleCharacterCount(text), c.count);
        EXPECT_EQ(vantrel::leftVisibleCharacters(text, 2), QString::fromUtf16(c.firstTwo));
    }
    EXPECT_EQ(leftVisibleCharacters(QStringLiteral("abc"), 0), QString());
}

TEST(TextFormat, ACutTextEndsInAnEllipsisAndKeepsItsCharactersWhole)
{
    // The length is in UTF-16 code units and includes the ellipsis. With 4 for "ab😀cd", three
    // units are left for text; the third would be half of the emoji, so the cut falls back to
    // "ab". With 19, the blank after "night" is dropped before the ellipsis. With 0 there is no
    // room even for the ellipsis.
    const struct
    {
        const char16_t *text;
        qsizetype length;
        const char16_t *cut;
    } cases[] = {
        {u"abcdef", 6, u"abcdef"},
        {u"abcdefg", 6, u"abcde…"},
        {u"Friday game night group name", 19, u"Friday game night…"},
        {u"ab😀cd", 4, u"ab…"},
        {u"abe\u0301cd", 4, u"ab…"},
        {u"🇫🇷🇯🇵🇩🇪", 5, u"🇫🇷…"},
        {u"abc", 0, u""},
    };
    for (const auto &c : cases) {
        const QString cut = cutWithEllipsis(QString::fromUtf16(c.text), c.length);
        EXPECT_EQ(cut, QString::fromUtf16(c.cut)) << c.length;
        EXPECT_LE(cut.size(), c.length);
    }
}
