// Upload links: their PIN, batch binding, claims, release, finish and expiry;
// and the pages and status document the local service serves for them.
#include "infrastructure/peer/workspace/web_upload_links.h"
#include "platform/json.h"
#include "platform/text_format.h"
#include "support/http_fixture.h"
#include "support/peer_http_fixture.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// The same salt goes into pinDigest and alongside the digest into the link, because a PIN entered
// later matches only if it is hashed with the salt the stored digest was made with.
const QString salt = u"00112233445566778899aabbccddeeff"_s;

// Tests of the link table without a server. The table asks the lambda for the time, so assigning
// to clock ages links at once, with no waiting.
class WebUploadLinksTest : public ::testing::Test
{
protected:
    // Declared before links so that it is initialised first; the lambda captures this and reads
    // the member at call time, which is how a later assignment takes effect.
    QDateTime clock = QDateTime::currentDateTime();
    WebUploadLinks links{[this] { return clock; }};

    // Folds the optional refusal into one word, "ok" when there is none. The lookup behind it is
    // not a plain read: on an expired link the first call changes what the next one answers.
    QString status(const QString &token)
    {
        const auto refusal = links.lookup(token);
        return refusal ? refusal->error : u"ok"_s;
    }
    // Tries to claim taskId on the link and returns either "admitted" or status and error
    // together, such as "410 upload_used". The defaults stand for a lone file sent without batch,
    // size or PIN. The PIN comes last here but second in links.admit.
    QString admit(const QString &token, const QString &taskId,
                  std::optional<QString> batch = std::nullopt,
                  std::optional<qint64> size = std::nullopt, const QString &pin = {})
    {
        const auto refusal = links.admit(token, pin, batch, size, taskId);
        return refusal ? u"%1 %2"_s.arg(refusal->statusCode).arg(refusal->error) : u"admitted"_s;
    }
};

} // namespace

TEST_F(WebUploadLinksTest, PinIsCopiedAtCreationAndLocksAfterFiveWrongOnes)
{
    // A link made with an empty digest asks for no PIN, and one sent anyway is ignored rather than
    // refused.
    const QString open = links.create(QString(), QString());
    EXPECT_EQ(admit(open, u"t1"_s, {}, {}, u"anything"_s), u"admitted");

    const QString token = links.create(pinDigest(u"2468"_s, salt), salt);
    EXPECT_EQ(token.size(), 32);
    EXPECT_TRUE(links.find(token)->requiresPin());
    // Checks a PIN without claiming a file, so the counter can be followed apart from admission.
    const auto pin = [&](const QString &value) {
        const auto refusal = links.validatePin(token, value);
        return refusal ? u"%1 %2"_s.arg(refusal->statusCode).arg(refusal->error) : u"ok"_s;
    };
    // A PIN of blanks counts as missing, not as wrong, and gets its own error.
    EXPECT_EQ(pin(u"  "_s), u"403 upload_pin_required");
    // Three misses stay below the limit of five, so the right PIN still works afterwards.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pin(u"1111"_s), u"403 upload_pin_invalid");
    // Spaces around the PIN are dropped before it is compared.
    EXPECT_EQ(pin(u" 2468 "_s), u"ok");
    // A correct PIN sets the count back to zero. Without that reset the three earlier misses would
    // lock the link on the second of the next four; instead all four still answer 403.
    EXPECT_EQ(links.find(token)->failedPinAttempts, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pin(u"1111"_s), u"403 upload_pin_invalid");
    // The fifth miss in a row already reports the lock itself, with 410 in place of 403.
    EXPECT_EQ(pin(u"1111"_s), u"410 upload_pin_locked");
    // Once locked, the link refuses even the correct PIN, and a plain lookup gives the same error.
    EXPECT_EQ(pin(u"2468"_s), u"410 upload_pin_locked");
    EXPECT_EQ(status(token), u"upload_pin_locked");
    EXPECT_EQ(links.lookup(token)->message,
              u"This upload link was locked after too many incorrect PIN attempts. Ask Vantrel for "
              u"a new browser upload QR.");

    // Without a salt the digest is over the PIN alone.
    const QString unsalted = links.create(pinDigest(u"1357"_s, QString()), QString());
    EXPECT_EQ(admit(unsalted, u"t"_s, {}, {}, u"1357"_s), u"admitted");
}

TEST_F(WebUploadLinksTest, ALinkBindsToOneBatchAndAdmitsEachFileOnce)
{
    const QString single = links.create({}, {});
    // With a size of 1 the batch name does not matter: the next call repeats the same file without
    // a name and is still admitted.
    EXPECT_EQ(admit(single, u"a"_s, u"ignored"_s, 1), u"admitted");
    EXPECT_EQ(admit(single, u"a"_s), u"admitted"); // repeated for resumption
    // A second task id is one file too many for a single-file link, and from then on lookup
    // reports the link as used.
    EXPECT_EQ(admit(single, u"b"_s), u"410 upload_used");
    EXPECT_EQ(status(single), u"upload_used");

    // Each row offers a fourth file, d, to a link whose batch B of 3 has already been filled by a,
    // b and c.
    const struct
    {
        const char *taskId;
        std::optional<QString> batch;
        qint64 size;
        const char *expected;
    } fourth[] = {
        {"d", u"B"_s, 3, "410 upload_used"}, // more files than bound
        {"d", u"C"_s, 3, "410 upload_used"}, // another batch
        {"d", u"B"_s, 2, "410 upload_used"}, // another size
    };
    for (const auto &c : fourth) {
        // A fresh link for each row, since a refusal can use a link up and would then decide the
        // rows after it.
        const QString batch = links.create({}, {});
        for (const char *id : {"a", "b", "c"})
            EXPECT_EQ(admit(batch, QString::fromLatin1(id), u"B"_s, 3), u"admitted") << id;
        const QString taskId = QString::fromLatin1(c.taskId);
        // The failure message dereferences c.batch, so each row has to name a batch.
        EXPECT_EQ(admit(batch, taskId, c.batch, c.size), QString::fromLatin1(c.expected))
            << c.batch->toStdString() << c.size;
    }

    // A batch of 2 with an empty name has nothing to bind to. The refusal also uses the link up,
    // so a corrected retry needs a new link.
    const QString unnamed = links.create({}, {});
    EXPECT_EQ(admit(unnamed, u"a"_s, u""_s, 2), u"410 upload_batch_required");
    EXPECT_EQ(status(unnamed), u"upload_used");
}

TEST_F(WebUploadLinksTest, ReleasedClaimsFreeTheLinkAndFinishedBatchesUseItUp)
{
    const QString token = links.create({}, {});
    // The first admission binds the link to batch B with room for two files.
    EXPECT_EQ(admit(token, u"a"_s, u"B"_s, 2), u"admitted");
    links.release(token, u"a"_s); // the offer was rejected
    // Releasing the last remaining claim also clears the batch, which is why the link can bind to
    // C next.
    EXPECT_FALSE(links.find(token)->batchId.has_value());
    EXPECT_EQ(admit(token, u"x"_s, u"C"_s, 2), u"admitted");
    EXPECT_EQ(admit(token, u"y"_s, u"C"_s, 2), u"admitted");
    // One of two files finished leaves the link open, and an id that was never claimed does not
    // count towards the two.
    links.finish(token, u"x"_s);
    links.finish(token, u"unknown"_s);
    EXPECT_EQ(status(token), u"ok");
    // The second finished file completes the batch of 2, and that is what closes the link.
    links.finish(token, u"y"_s);
    EXPECT_EQ(status(token), u"upload_used");
    links.release(token, u"y"_s); // a used link keeps its claims
    EXPECT_EQ(links.find(token)->claimedTaskIds.size(), 2);

    // Empty and unknown tokens change nothing.
    links.finish(QString(), u"x"_s);
    links.release(u"nope"_s, u"x"_s);
    links.markUsed(QString());
}

TEST_F(WebUploadLinksTest, ExpiredLinksAnswerExpiredOnceThenUnknownWhileUsedOnesStayUsed)
{
    const QString unused = links.create({}, {});
    const QString used = links.create({}, {});
    links.markUsed(used);
    // Moves the fake clock far enough for the unused link to expire; the used one ages by the same
    // amount.
    clock = clock.addSecs(901);
    // The order of these checks matters. The first lookup after expiry answers upload_expired, and
    // later ones get 404 unknown_upload as if the link had never existed.
    EXPECT_EQ(status(unused), u"upload_expired");
    EXPECT_EQ(links.lookup(unused).has_value(), true);
    EXPECT_EQ(status(unused), u"unknown_upload");
    EXPECT_EQ(links.lookup(unused)->statusCode, 404);
    // Having been used outranks age, so this link keeps its more precise answer.
    EXPECT_EQ(status(used), u"upload_used");
}

TEST(WebUploadRoutes, PagesAndStatusOfTheLocalService)
{
    DeviceIdentity identity = DeviceIdentity::create(u"default"_s);
    // The angle brackets show that the status document carries the name as plain JSON text,
    // without HTML escaping.
    identity.name = u"Desk <PC>"_s;
    PeerService service(identity);
    // Returns the whole raw reply, headers included, so the tests can look for literal header
    // lines as well as page text.
    const auto get = [&](const QString &path) {
        return rawHttpExchange(service.port(),
                               "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n")
            .received;
    };

    for (const QString &path : {u"/web"_s, u"/web/"_s}) {
        const QByteArray page = get(path);
        EXPECT_EQ(rawStatus(page), 200) << path.toStdString();
        EXPECT_TRUE(page.contains("cache-control: no-store"));
        EXPECT_TRUE(page.contains("content-type: text/html; charset=utf-8"));
        EXPECT_TRUE(
            page.contains("const webUploadToken = '';\nconst webUploadPinRequired = false;"));
    }

    // Created before the PIN is set below. A link copies the PIN settings at creation, so this one
    // stays open while the next one asks for a PIN.
    const QString open = await(service.server->createWebUploadToken());
    service.server->updateReceiveSettings(BatchReceivePolicy::askOnce, QString(),
                                          pinDigest(u"2468"_s, salt), salt, false, {});
    const QString guarded = await(service.server->createWebUploadToken());
    const QByteArray openPage = get(u"/web/upload/"_s + open);
    EXPECT_EQ(rawStatus(openPage), 200);
    EXPECT_TRUE(openPage.contains(QByteArray("const webUploadToken = \"" + open.toLatin1() +
                                             "\";\nconst webUploadPinRequired = false;")));
    const QByteArray guardedPage = get(u"/web/upload/"_s + guarded);
    EXPECT_TRUE(guardedPage.contains("const webUploadPinRequired = true;"));

    // An empty token still reaches the upload page and gets a 404 in HTML, meant for a person. The
    // two paths below, without the slash or with a further segment, match no page and get the JSON
    // error.
    const QByteArray unknown = get(u"/web/upload/"_s);
    EXPECT_EQ(rawStatus(unknown), 404);
    EXPECT_TRUE(unknown.contains("<title>Vantrel Web Upload</title>"));
    EXPECT_TRUE(unknown.contains("<h1>Upload unavailable</h1><p>This upload link is not available. "
                                 "Ask Vantrel for a new browser upload QR.</p>"));
    EXPECT_EQ(rawBody(get(u"/web/upload"_s)), "{\"error\":\"not_found\"}");
    EXPECT_EQ(rawBody(get(u"/web/upload/"_s + open + u"/more"_s)), "{\"error\":\"not_found\"}");

    const JsonReply status = getJsonFrom(service.url(u"/web/status"_s));
    EXPECT_EQ(status.status, 200);
    // Compared as bytes, so key order is part of the expectation along with the values. The chunk
    // size 16777216 is 16 * 1024 * 1024, or 16 MiB.
    EXPECT_EQ(
        compactJson(status.body),
        QByteArray(
            "{\"device\":{\"id\":\"" + identity.id.toUtf8() +
            "\",\"name\":\"Desk <PC>\",\"platform\":\"" + identity.platform.toUtf8() +
            "\",\"version\":2},\"localNetworkOnly\":true,"
            "\"browserWorkspace\":true,\"upload\":{\"available\":true,\"queue\":true,\"resumable\":"
            "true,"
            "\"chunkSize\":16777216,\"pauseResume\":true,\"cancel\":true,\"folders\":true,"
            "\"oneTimeTokens\":true},\"download\":{\"oneTimeTokens\":true,\"rangeRequests\":true,"
            "\"archives\":true}}"));
}
