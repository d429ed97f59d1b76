/*
 * Checks how a mini app manifest and its signature are read from JSON, normalized and written
 * back, and how version texts are checked and compared. Single values are read leniently, so a
 * wrong type gives the default, while a list field of a wrong type throws. The manifest digest
 * depends on the normalized values and not on the source text, and stableJson is pinned byte by
 * byte because any change in key order or escaping would change a digest taken over its output.
 */
#include "domain/miniapps/mini_app_json.h"
#include "domain/miniapps/mini_app_manifest.h"
#include "domain/miniapps/mini_app_semver.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

MiniAppManifest manifestOf(const char *json)
{
    return MiniAppManifest::fromJson(parseJson(QByteArray(json)));
}

} // namespace

TEST(MiniAppManifest, EmptyObjectTakesEveryDefault)
{
    const MiniAppManifest manifest = manifestOf("{}");
    EXPECT_TRUE(manifest.id.isEmpty());
    EXPECT_TRUE(manifest.entry.isEmpty());
    EXPECT_EQ(manifest.runtime, MiniAppRuntime::unsupported);
    EXPECT_EQ(manifest.type, MiniAppType::unsupported);
    EXPECT_TRUE(manifest.permissions.isEmpty());
    EXPECT_FALSE(manifest.network.internet);
    // The network defaults differ: a manifest that says nothing gets LAN but no internet.
    EXPECT_TRUE(manifest.network.lan);
    EXPECT_EQ(manifest.ageRating, MiniAppAgeRating::unknown);
    EXPECT_FALSE(manifest.payment.enabled);
    EXPECT_TRUE(manifest.targetPlatforms.isEmpty());
    EXPECT_FALSE(manifest.releaseNotes);
    EXPECT_FALSE(manifest.iconAsset);
}

TEST(MiniAppManifest, ReadsLenientlyButOnlyExactLiteralsAndNames)
{
    // Blanks around a text are trimmed, but case counts, so "Game" and "Windows" are not
    // recognized. "no" and "true" are texts, not booleans, and leave the network defaults as they
    // were.
    const MiniAppManifest manifest = manifestOf(R"({
        "id": " com.example.app ", "name": 5, "runtime": " vantrel-miniapp-v1 ",
        "type": "Game", "network": {"lan": "no", "internet": "true"},
        "payment": [true], "ageRating": " teen ", "releaseNotes": "   ",
        "permissions": ["room.create", "", 5, " room.create ", "camera", "mic"],
        "targetPlatforms": ["android", "Windows", "web"]})");
    EXPECT_EQ(manifest.id, u"com.example.app"_s);
    EXPECT_TRUE(manifest.name.isEmpty());
    EXPECT_EQ(manifest.runtime, MiniAppRuntime::vantrelMiniappV1);
    EXPECT_EQ(manifest.type, MiniAppType::unsupported);
    EXPECT_TRUE(manifest.network.lan);
    EXPECT_FALSE(manifest.network.internet);
    EXPECT_FALSE(manifest.payment.enabled);
    EXPECT_EQ(manifest.ageRating, MiniAppAgeRating::teen);
    EXPECT_FALSE(manifest.releaseNotes);
    // Six entries give four: the empty text and the number are dropped, the repeated room.create
    // is kept, and camera and mic each become unsupported.
    EXPECT_EQ(
        manifest.permissions,
        (QList<MiniAppPermission>{MiniAppPermission::roomCreate, MiniAppPermission::roomCreate,
                                  MiniAppPermission::unsupported, MiniAppPermission::unsupported}));
    EXPECT_EQ(
        manifest.targetPlatforms,
        (QList<MiniAppTargetPlatform>{MiniAppTargetPlatform::android,
                                      MiniAppTargetPlatform::unknown, MiniAppTargetPlatform::web}));
    // A real boolean does override the default, unlike the text "no" above.
    EXPECT_EQ(manifestOf(R"({"network": {"lan": false}})").network.lan, false);
    EXPECT_EQ(manifestOf(R"({"ageRating": "Teen"})").ageRating, MiniAppAgeRating::unknown);
}

TEST(MiniAppManifest, ListsOfAnotherTypeFailTheRead)
{
    EXPECT_THROW(manifestOf(R"({"permissions": "room.create"})"), FormatError);
    EXPECT_THROW(manifestOf(R"({"targetPlatforms": {}})"), FormatError);
    // Null counts as a missing list, not as one of the wrong type.
    EXPECT_NO_THROW(manifestOf(R"({"permissions": null})"));
}

TEST(MiniAppManifest, CanonicalDigestCoversTheNormalizedManifestOnly)
{
    // The two texts differ in key order, blanks and the unknown key extra, and none of these
    // reaches the digest.
    const MiniAppManifest a = manifestOf(
        R"({"id":"com.example.app","name":"App","permissions":["ui.showToast"],"extra":1})");
    const MiniAppManifest b = manifestOf(
        R"({ "permissions" : [ " ui.showToast " ], "name" : " App ", "id" : "com.example.app" })");
    EXPECT_EQ(a.canonicalSha256(), b.canonicalSha256());
    EXPECT_TRUE(isSha256Digest(a.canonicalSha256()));
    EXPECT_NE(a.canonicalSha256(), manifestOf(R"({"id":"com.example.app"})").canonicalSha256());
    // Unknown texts write back as the fallback members' wire names.
    const Json written =
        manifestOf(R"({"permissions":["camera"],"targetPlatforms":["tv"]})").toJson();
    EXPECT_EQ(compactJson(written["permissions"]), "[\"unsupported\"]");
    EXPECT_EQ(compactJson(written["targetPlatforms"]), "[\"unknown\"]");
    EXPECT_EQ(MiniAppManifest::fromJson(a.toJson()), a);
}

TEST(MiniAppManifest, StableJsonSortsKeysByCodeUnitAndEscapesOnlyControls)
{
    Json value = Json::object();
    value["b"] = 1;
    value["a"] = Json::array({u"é\"\\\n\u0001/"_s, true, nullptr});
    value["B"] = Json{{"z", 2}, {"y", 3}};
    // "B" is 0x42 and sorts before "a" at 0x61; nested objects are sorted too, while the array
    // keeps its order. The é stays as the UTF-8 bytes c3 a9 and the slash is not escaped, but the
    // quote, the backslash, the newline and U+0001 are.
    EXPECT_EQ(stableJson(value),
              QByteArray("{\"B\":{\"y\":3,\"z\":2},\"a\":[\"\xc3\xa9\\\"\\\\\\n\\u0001/\",true,"
                         "null],\"b\":1}"));
}

TEST(MiniAppManifest, SignatureReadsTrimmedTextsAndNeverFails)
{
    const MiniAppSignature signature =
        MiniAppSignature::fromJson(parseJson(QByteArray(R"({"keyId":" k ","value":7})")));
    EXPECT_EQ(signature.keyId, u"k"_s);
    EXPECT_TRUE(signature.value.isEmpty());
    // Even an array in place of the object gives an empty signature and no error.
    EXPECT_EQ(MiniAppSignature::fromJson(parseJson(QByteArray("[]"))), MiniAppSignature{});
    // The keys come out in this fixed order, which is not alphabetical, since toJson keeps the
    // order of insertion.
    EXPECT_EQ(
        compactJson(MiniAppSignature{u"k"_s, u"a"_s, u"m"_s, u"s"_s, u"v"_s}.toJson()),
        R"({"keyId":"k","algorithm":"a","manifestSha256":"m","archiveSha256":"s","value":"v"})");
}

TEST(MiniAppSemver, ComparesByNumbersThenWholePreReleaseTexts)
{
    struct Case
    {
        const char16_t *left;
        const char16_t *right;
        int expected;
    };
    // Numbers compare by value, so 1.10.0 is above 1.9.0, but the pre-release part compares as one
    // text, so beta.10 is below beta.9 because "1" sorts before "9". A release ranks above its own
    // pre-release. v1.2.3 does not fit the grammar and still gets an order. The twenty-digit major
    // number does not fit in 64 bits, yet must not wrap or fail.
    const Case cases[] = {
        {u"1.2.3", u"1.2.3-rc.1", 1},
        {u"1.2.3-alpha", u"1.2.3-beta", -1},
        {u"1.10.0", u"1.9.0", 1},
        {u"v1.2.3", u"1.2.3", 1},
        {u"1.0.0-beta.10", u"1.0.0-beta.9", -1},
        {u"2.0.0", u"2.0.0", 0},
        {u"0.9.0", u"1.0.0", -1},
        {u"99999999999999999999.0.0", u"1.0.0", 1},
    };
    for (const Case &c : cases) {
        const int result =
            compareMiniAppSemver(QString::fromUtf16(c.left), QString::fromUtf16(c.right));
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((result > 0) - (result < 0), c.expected)
            << QString::fromUtf16(c.left).toStdString() << " vs "
            << QString::fromUtf16(c.right).toStdString();
    }
}

TEST(MiniAppSemver, GrammarAndPrefix)
{
    // A pre-release part may contain an empty piece, as in rc..1, and further hyphens.
    for (const char16_t *valid : {u"1.2.3", u"0.0.0-rc..1", u"10.20.30-a-b.c"})
        EXPECT_TRUE(isMiniAppSemver(QString::fromUtf16(valid)));
    // The newline case matters because "$" in a regular expression also matches just before a
    // final newline. The last entry starts with an Arabic-Indic digit, which a Unicode digit test
    // such as QChar::isDigit would accept.
    for (const char16_t *invalid :
         {u"", u"1.2", u"v1.2.3", u" 1.2.3", u"1.2.3\n", u"1.2.3+b", u"1.2.3-Beta", u"١.2.3"})
        EXPECT_FALSE(isMiniAppSemver(QString::fromUtf16(invalid)));
    // The prefix drops the build part from "+" on and keeps the pre-release part. A text without a
    // leading version, a blank one and nullopt give no value.
    EXPECT_EQ(miniAppSemverPrefix(u"1.4.2+17"_s), u"1.4.2"_s);
    EXPECT_EQ(miniAppSemverPrefix(u" 1.4.2-beta.3+17 "_s), u"1.4.2-beta.3"_s);
    EXPECT_FALSE(miniAppSemverPrefix(u"build 7"_s));
    EXPECT_FALSE(miniAppSemverPrefix(u"  "_s));
    EXPECT_FALSE(miniAppSemverPrefix(std::nullopt));
}
