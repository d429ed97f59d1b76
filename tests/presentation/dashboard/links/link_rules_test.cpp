// The rules behind links and connections: expiry texts in local time, the
// browser link's language, archive names, the share password, trust of the
// share target and the sentence each kind of connection failure shows.
#include "presentation/dashboard/links/link_rules.h"

#include "domain/connection/connection_payload.h"
#include "domain/connection/expired_connection_offer_error.h"
#include "infrastructure/peer/peer_http_client.h"
#include "infrastructure/peer/remote_room_client.h"
#include "infrastructure/peer/remote_room_empty_error.h"
#include "platform/errors.h"

#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// The expected sentences below are partly literals and partly taken from this object, so every
// text lookup in these tests has to use the same language.
const TransferStrings kEnglishTexts(TransferLanguage::english);

// The rows cover zero padding, as in 9:05 becoming 09:05, the last minute of the day, and
// midnight, which must read 00:00 and not 24:00.
TEST(LinkRules, InviteExpiryIsHoursAndMinutesInLocalTime)
{
    const struct
    {
        QTime local;
        const char *expected;
    } cases[] = {{QTime(9, 5), "09:05"}, {QTime(23, 59), "23:59"}, {QTime(0, 0), "00:00"}};
    // A QDateTime built from a date and time alone is in local time. Converting it to UTC and
    // formatting it must give the same clock time back, so the expected texts hold in whatever
    // zone the test runs.
    for (const auto &c : cases) {
        // Given in UTC, shown in the zone of this machine.
        const QDateTime utc = QDateTime(QDate(2026, 3, 1), c.local).toUTC();
        EXPECT_EQ(formatInviteExpiry(utc), QString::fromLatin1(c.expected)) << c.expected;
    }
}

// The notice reads the expiry back out of the link text itself. A bare address carries none, and
// text that cannot be decoded must fall back to the same short notice instead of throwing.
TEST(LinkRules, CopiedNoticeNamesTheExpiryOnlyWhenTheLinkHasOne)
{
    const QDateTime expiry = QDateTime(QDate(2026, 3, 1), QTime(14, 30));
    const QString endpointLink = ConnectionPayload::encodeEndpoint(u"10.0.0.2:5000"_s, expiry);
    EXPECT_EQ(connectionLinkCopiedMessage(endpointLink, kEnglishTexts),
              u"Connection link copied. Expires at 14:30."_s);
    EXPECT_EQ(connectionLinkCopiedMessage(u"10.0.0.2:5000"_s, kEnglishTexts),
              u"Connection link copied"_s);
    EXPECT_EQ(connectionLinkCopiedMessage(u"not a link"_s, kEnglishTexts),
              u"Connection link copied"_s);
}

TEST(LinkRules, OnlyChineseAsksTheBrowserPageForItsLanguage)
{
    // The token contains an escaped plus sign, so it decodes to a+b. That makes it sensitive to
    // being escaped twice when the query is rebuilt.
    const QString link = u"http://10.0.0.2:5000/web?token=a%2Bb"_s;
    for (TransferLanguage language : kTransferLanguages) {
        const QUrl url(webLinkForLanguage(link, language));
        const QUrlQuery query(url);
        if (language == TransferLanguage::chinese) {
            EXPECT_EQ(query.queryItemValue(u"lang"_s), u"zh"_s);
            // The one-time token survives the rebuild unchanged.
            EXPECT_EQ(query.queryItemValue(u"token"_s, QUrl::FullyDecoded), u"a+b"_s);
            EXPECT_EQ(url.path(), u"/web"_s);
        } else {
            // The comparison is on the text, not on parsed URLs, so the link has to come back
            // character for character.
            EXPECT_EQ(webLinkForLanguage(link, language), link);
        }
    }
    // An existing language parameter is replaced, not repeated.
    const QUrlQuery replaced(
        QUrl(webLinkForLanguage(u"http://h:1/web?lang=en"_s, TransferLanguage::chinese)));
    // Asking for all values exposes a duplicate: with lang=en still present the list would have
    // two entries, while a single lookup could hide one of them.
    EXPECT_EQ(replaced.allQueryItemValues(u"lang"_s), QStringList{u"zh"_s});
}

// Both slash styles count as separators on every platform, and trailing ones are dropped before
// the last segment is taken. When nothing is left, as for the root or an empty path, a fixed name
// stands in.
TEST(LinkRules, ArchiveNamesComeFromTheLastPathSegment)
{
    const struct
    {
        QString path;
        QString name;
    } cases[] = {
        {u"/home/mia/Photos/Trip"_s, u"Trip"_s},
        {u"/home/mia/Photos/Trip/"_s, u"Trip"_s},
        {u"C:\\Users\\mia\\Photos\\Trip\\"_s, u"Trip"_s},
        {u"/"_s, u"Vantrel files"_s},
        {u""_s, u"Vantrel files"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayPathName(c.path), c.name) << c.path.toStdString();
}

TEST(LinkRules, SharePasswordsAreEightCharactersFromTheUnambiguousAlphabet)
{
    // No length is passed, so the conversion runs to the terminating zero. The size check below
    // therefore also covers that terminator.
    const QString alphabet = QString::fromUtf16(kShareLinkPasswordAlphabet);
    ASSERT_EQ(alphabet.size(), 32);
    QSet<QChar> seen;
    QSet<QString> passwords;
    // 400 passwords of 8 characters make 3,200 draws, about 100 per symbol if they are uniform.
    // With 32 symbols there are 32^8, roughly 1.1 trillion, passwords, so a repeat among 400 is
    // very unlikely and points to a broken generator.
    for (int i = 0; i < 400; ++i) {
        const QString password = newShareLinkPassword();
        ASSERT_EQ(password.size(), 8) << password.toStdString();
        for (QChar c : password) {
            ASSERT_TRUE(alphabet.contains(c)) << password.toStdString();
            ASSERT_FALSE(QStringLiteral("IO01").contains(c)) << password.toStdString();
            seen.insert(c);
        }
        passwords.insert(password);
    }
    // 3,200 draws reach every symbol, and no password comes twice.
    EXPECT_EQ(seen.size(), 32);
    EXPECT_EQ(passwords.size(), 400);
}

// One matching field is enough to trust a device, but an empty field must not count as a match. A
// group is trusted only if each member is, and a group with no members is not, although a plain
// check over all members would accept it.
TEST(LinkRules, ShareTargetTrustMatchesByIdOrByKey)
{
    TrustedDevice trusted;
    trusted.id = u"dev-1"_s;
    trusted.publicKey = u"key-1"_s;
    const QList<TrustedDevice> list{trusted};
    const auto device = [](const QString &id, const QString &key) {
        RemoteDevice d;
        d.id = id;
        d.publicKey = key;
        return d;
    };
    const auto member = [](const QString &id, const QString &key) {
        GroupMember m;
        m.id = id;
        m.publicKey = key;
        return m;
    };
    const auto group = [](QList<GroupMember> members) {
        GroupConversation g;
        g.id = u"g"_s;
        g.members = std::move(members);
        return g;
    };
    // At most one of device and group is set in a row. In the row where all members are trusted,
    // the first matches by id and the second by key, each with the other field empty, so the
    // either-or rule is applied per member.
    const struct
    {
        const char *what;
        std::optional<RemoteDevice> device;
        std::optional<GroupConversation> group;
        bool trusted;
    } cases[] = {
        {"same id and key", device(u"dev-1"_s, u"key-1"_s), std::nullopt, true},
        {"key alone, id differs", device(u"dev-9"_s, u"key-1"_s), std::nullopt, true},
        {"id alone, key differs", device(u"dev-1"_s, u"key-9"_s), std::nullopt, true},
        {"untrusted device", device(u"dev-9"_s, u"key-9"_s), std::nullopt, false},
        {"empty id and key match nothing", device(QString(), QString()), std::nullopt, false},
        {"all members trusted", std::nullopt,
         group({member(u"dev-1"_s, u""_s), member(u""_s, u"key-1"_s)}), true},
        {"one untrusted member", std::nullopt,
         group({member(u"dev-1"_s, u"key-1"_s), member(u"dev-2"_s, u"key-2"_s)}), false},
        {"group without members", std::nullopt, group({}), false},
        {"nothing selected", std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isShareTargetTrusted(c.device, c.group, list), c.trusted) << c.what;
}

// Two steps are checked together: the exception is sorted into a kind, and the kind is turned into
// a sentence. A wrong result in either one shows up as the wrong text.
TEST(LinkRules, EachKindOfConnectionFailureHasItsSentence)
{
    const QUrl url(u"http://10.0.0.2:5000/identity"_s);
    // The error is taken by reference to its base class, so its real type survives and can still
    // be told apart. Passing it by value would slice it down to a plain std::exception.
    const auto kindOf = [](const std::exception &error) { return manualConnectFailureKind(error); };
    // The same exception type can lead to different sentences: a peer connection error with the
    // connectTimeout reason reports an unreachable endpoint, while tooLarge gives the general
    // failure text. The message inside the exception, such as "refused" or "big", is not what the
    // user sees.
    const struct
    {
        const char *what;
        ManualConnectFailure kind;
        QString text;
    } cases[] = {
        {"expired offer", kindOf(ExpiredConnectionOfferError()),
         kEnglishTexts.connectionLinkExpired()},
        {"refused", kindOf(PeerConnectionError(u"refused"_s, url)),
         u"Could not reach that address. Check the IP, port, Wi-Fi, and receiver app."_s},
        {"connect time-out",
         kindOf(PeerConnectionError(u"slow"_s, url, PeerConnectionError::Reason::connectTimeout)),
         kEnglishTexts.endpointUnreachable()},
        {"identity HTTP 500",
         kindOf(PeerHttpError(u"Identity lookup failed with HTTP 500"_s, 500, QString(), url)),
         u"The device answered, but its identity could not be read."_s},
        {"room server HTTP 503", kindOf(HttpStatusError(u"Room"_s, 503, QString())),
         kEnglishTexts.identityReadFailed()},
        {"unreadable text", kindOf(FormatError(u"Use an IP:port address."_s)),
         u"Use IP:port, a 4-digit nearby group code, a Vantrel connection code, or a room code."_s},
        {"empty room", kindOf(RemoteRoomEmptyError()),
         u"Connection failed. Check the address and try again."_s},
        {"no identity yet", kindOf(StateError(u"Local identity is not ready."_s)),
         kEnglishTexts.connectionFailed()},
        {"reply too large",
         kindOf(PeerConnectionError(u"big"_s, url, PeerConnectionError::Reason::tooLarge)),
         kEnglishTexts.connectionFailed()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(manualConnectErrorText(c.kind, kEnglishTexts), c.text) << c.what;
}

} // namespace
} // namespace vantrel
