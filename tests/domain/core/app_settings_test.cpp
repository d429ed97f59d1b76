/*
 * Checks how application settings are read from JSON, copied and written. Missing or null keys
 * keep their defaults, so a document may be partial. The history limit, the enumeration texts and
 * the lists tolerate bad content, whereas texts and booleans of the wrong kind make the whole read
 * throw FormatError. Limits are clamped when read but not by copyWith, so a value set in code can
 * change after being written and read again.
 */
#include "domain/core/app_settings.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// Exceptions pass through, which the EXPECT_THROW checks rely on.
AppSettings read(const char *text)
{
    return AppSettings::fromJson(parseJson(std::string_view(text)));
}

} // namespace

TEST(AppSettings, EmptyDocumentReadsAsTheDefaults)
{
    const AppSettings settings = read("{}");
    EXPECT_EQ(settings, AppSettings{});
    EXPECT_TRUE(settings.lanDiscoveryEnabled);
    EXPECT_TRUE(settings.bluetoothDiscoveryEnabled);
    EXPECT_TRUE(settings.saveHistory);
    EXPECT_FALSE(settings.requirePinForUntrustedDevices);
    EXPECT_EQ(settings.historyLimit, 100);
    EXPECT_EQ(settings.batchReceivePolicy, BatchReceivePolicy::askOnce);
    EXPECT_EQ(settings.defaultFileTransferSecurityMode, FileTransferSecurityMode::secure);
    // An explicit null means the same as a missing key, for texts, booleans, numbers and lists
    // alike.
    EXPECT_EQ(
        read(
            R"({"roomServerUrl":null,"saveHistory":null,"trustedDevices":null,"historyLimit":null})"),
        AppSettings{});
}

TEST(AppSettings, HistoryLimitIsParsedAndClamped)
{
    // Results stay within 10 to 500, and 100 stands in for anything that isn't an integer or
    // integer text. That is why 120.0 gives 100 and not 120, and "1e2" gives 100 only through the
    // fallback. 18446744073709551615 exceeds the signed 64-bit range yet must clamp to 500 instead
    // of wrapping to a negative number and ending at 10.
    const std::pair<const char *, int> cases[] = {
        {"5", 10},
        {"900", 500},
        {R"("250")", 250},
        {"120.0", 100},
        {"120", 120},
        {R"("abc")", 100},
        {"null", 100},
        {"-3", 10},
        {R"(" 42 ")", 42},
        {"true", 100},
        {"18446744073709551615", 500},
        {R"("1e2")", 100},
        {"[200]", 100},
    };
    for (const auto &[value, expected] : cases) {
        // The value is pasted in as raw JSON, so rows that include quotes test a string and the
        // others a number, literal or list.
        const std::string text = std::string(R"({"historyLimit":)") + value + "}";
        EXPECT_EQ(AppSettings::fromJson(parseJson(text)).historyLimit, expected) << value;
    }
}

TEST(AppSettings, EnumerationTextsFallBack)
{
    // Names match by exact case, so "acceptall" is as unknown as "later" and gives the default.
    // This applies to texts only; a number in the same key throws.
    EXPECT_EQ(read(R"({"batchReceivePolicy":"acceptAll"})").batchReceivePolicy,
              BatchReceivePolicy::acceptAll);
    EXPECT_EQ(read(R"({"batchReceivePolicy":"acceptall"})").batchReceivePolicy,
              BatchReceivePolicy::askOnce);
    EXPECT_EQ(read(R"({"batchReceivePolicy":"later"})").batchReceivePolicy,
              BatchReceivePolicy::askOnce);
    EXPECT_EQ(read(R"({"batchReceivePolicy":"askEach"})").batchReceivePolicy,
              BatchReceivePolicy::askEach);
    EXPECT_EQ(
        read(R"({"defaultFileTransferSecurityMode":"fastLan"})").defaultFileTransferSecurityMode,
        FileTransferSecurityMode::fastLan);
    EXPECT_EQ(
        read(R"({"defaultFileTransferSecurityMode":"FASTLAN"})").defaultFileTransferSecurityMode,
        FileTransferSecurityMode::secure);
}

TEST(AppSettings, ListsAreReadLeniently)
{
    // Entries that aren't texts are skipped and the rest keep their order. A value that isn't a
    // list reads as an empty one.
    EXPECT_EQ(read(R"({"blockedDeviceIds":["a",5,"b",null,{}]})").blockedDeviceIds,
              (QStringList{u"a"_s, u"b"_s}));
    EXPECT_TRUE(read(R"({"blockedDeviceIds":{"a":1}})").blockedDeviceIds.isEmpty());
    EXPECT_TRUE(read(R"({"blockedDeviceIds":"a"})").blockedDeviceIds.isEmpty());

    // Only the "d1" entry survives: the others are no objects or have a missing or empty id, and
    // an entry can't be kept without one.
    const AppSettings settings =
        read(R"({"trustedDevices":["text",{"name":"no id"},{"id":""},{"id":"d1","port":80},7]})");
    ASSERT_EQ(settings.trustedDevices.size(), 1);
    EXPECT_EQ(settings.trustedDevices[0].id, u"d1"_s);
    EXPECT_EQ(settings.trustedDevices[0].port, 80);
    EXPECT_TRUE(read(R"({"trustedDevices":{"id":"d1"}})").trustedDevices.isEmpty());
    // A trusted entry with a value of the wrong kind fails the whole read.
    EXPECT_THROW(read(R"({"trustedDevices":[{"id":"d1","port":"80"}]})"), FormatError);
}

TEST(AppSettings, TextsAndBooleansOfTheWrongKindFail)
{
    // Booleans are not converted from "true", 0 or 1, in contrast to the history limit, which
    // accepts numeric text.
    for (const char *text :
         {R"({"roomServerUrl":1})", R"({"languageCode":[]})", R"({"saveHistory":"true"})",
          R"({"lanDiscoveryEnabled":1})", R"({"requirePinForUntrustedDevices":0})",
          R"({"batchReceivePolicy":2})", R"({"defaultFileTransferSecurityMode":{}})",
          R"({"receivePinHash":false})", R"({"guandanVoicePackId":3})",
          R"({"guandanReducedMotion":"yes"})", R"([])"}) {
        EXPECT_THROW(read(text), FormatError) << text;
    }
}

TEST(AppSettings, JsonHasTheSeventeenKeysInOrderAndRoundTrips)
{
    TrustedDevice trusted;
    trusted.id = u"d1"_s;
    trusted.firstTrustedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    trusted.lastSeenAt = trusted.firstTrustedAt;
    // C++ requires designated initializers to follow the order in which the fields are declared,
    // so these lines can't be rearranged freely. The limit of 250 lies inside the allowed range;
    // one outside it would be clamped on reading and spoil the round trip.
    AppSettings settings = AppSettings{}.copyWith({
        .batchReceivePolicy = BatchReceivePolicy::acceptTrusted,
        .blockedDeviceIds = QStringList{u"x"_s},
        .bluetoothDiscoveryEnabled = false,
        .defaultFileTransferSecurityMode = FileTransferSecurityMode::fastLan,
        .guandanReducedMotion = true,
        .guandanVoicePackId = u"pack"_s,
        .historyLimit = 250,
        .lanDiscoveryEnabled = false,
        .languageCode = u"zh-CN"_s,
        .receiveDirectoryPath = u"/srv/in"_s,
        .receivePinHash = u"hash"_s,
        .receivePinSalt = u"salt"_s,
        .requirePinForUntrustedDevices = true,
        .roomServerUrl = u"https://rooms.example"_s,
        .saveHistory = false,
        .trustedDevices = QList<TrustedDevice>{trusted},
    });
    settings.marketRegion = u"EU"_s;
    const Json json = settings.toJson();
    std::vector<std::string> keys;
    // Collected in the order the object yields them, so a moved key fails the comparison just as a
    // missing or extra one does.
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "roomServerUrl", "languageCode", "receiveDirectoryPath", "marketRegion",
                        "batchReceivePolicy", "receivePinHash", "receivePinSalt",
                        "requirePinForUntrustedDevices", "blockedDeviceIds", "trustedDevices",
                        "lanDiscoveryEnabled", "bluetoothDiscoveryEnabled",
                        "defaultFileTransferSecurityMode", "saveHistory", "historyLimit",
                        "guandanVoicePackId", "guandanReducedMotion"}));
    EXPECT_EQ(json["batchReceivePolicy"], "acceptTrusted");
    EXPECT_EQ(json["defaultFileTransferSecurityMode"], "fastLan");
    EXPECT_EQ(AppSettings::fromJson(json), settings);
}

TEST(AppSettings, CopyWithKeepsTheMarketRegionAndDoesNotClamp)
{
    AppSettings settings = read(R"({"marketRegion":"CN"})");
    // The region isn't named in the call and must be carried over. The limit of 5 stays 5 here,
    // though reading the same number from JSON gives 10, so callers that need the range enforced
    // have to use clampHistoryLimit.
    const AppSettings copy = settings.copyWith({.historyLimit = 5, .roomServerUrl = u"x"_s});
    EXPECT_EQ(copy.marketRegion, u"CN"_s);
    EXPECT_EQ(copy.historyLimit, 5);
    EXPECT_EQ(copy.roomServerUrl, u"x"_s);
    EXPECT_EQ(copy.languageCode, settings.languageCode);
    // Each value lies just outside or below the range and moves to the nearest end.
    EXPECT_EQ(AppSettings::clampHistoryLimit(5), 10);
    EXPECT_EQ(AppSettings::clampHistoryLimit(501), 500);
}
