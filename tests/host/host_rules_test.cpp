// The host's pure rules: what the Windows file does with its command line,
// monitor DPI, theme value and version resource, checked on any platform.
#include "host_rules.h"

#include <gtest/gtest.h>

using namespace vantrel::host;

TEST(HostRules, ArgumentsAfterTheProgramBecomeUtf8AndBrokenOnesEmpty)
{
    // The program's own path heads the list and yields no result, so six entries make five
    // arguments.
    const std::u16string program = u"C:\\Program Files\\Vantrel\\vantrel.exe";
    const std::u16string fileName = u"C:\\Users\\Zoë\\照片.png";
    std::u16string unpaired = u"ab";
    // The text becomes a, 0xD83D, b: a letter follows the high surrogate, so the pair is not
    // completed.
    unpaired.insert(unpaired.begin() + 1, char16_t(0xD83D)); // high surrogate, no low one
    std::u16string loneLow = u"x";
    loneLow.push_back(char16_t(0xDE00));
    const std::u16string emoji = u"\U0001F600";

    // A broken argument empties its own place instead of being dropped, so those after it keep
    // their positions: emoji, sixth in the list, is still arguments[4].
    const auto arguments = utf8EntryArguments({program, fileName, unpaired, u"", loneLow, emoji});
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[0], "C:\\Users\\Zo\xC3\xAB\\\xE7\x85\xA7\xE7\x89\x87.png");
    EXPECT_EQ(arguments[1], "");
    EXPECT_EQ(arguments[2], "");
    EXPECT_EQ(arguments[3], "");
    EXPECT_EQ(arguments[4], "\xF0\x9F\x98\x80");
    EXPECT_TRUE(utf8EntryArguments({}).empty());
    EXPECT_TRUE(utf8EntryArguments({program}).empty());
}

TEST(HostRules, ByteArgumentsThatAreNotUtf8BecomeEmpty)
{
    EXPECT_EQ(validUtf8OrEmpty("caf\xC3\xA9.txt"), "caf\xC3\xA9.txt");
    // 0xE9 opens a three-byte sequence but a dot follows, and one bad byte empties the whole text.
    EXPECT_EQ(validUtf8OrEmpty("caf\xE9.txt"), "");
    EXPECT_EQ(validUtf8OrEmpty("\xED\xA0\x80"), ""); // an encoded surrogate
    EXPECT_EQ(validUtf8OrEmpty(""), "");
}

TEST(HostRules, TheWindowFrameScalesWithTheMonitorAndTruncates)
{
    struct Case
    {
        int dpi;
        QRect expected;
    };
    const Case cases[] = {
        {96, QRect(10, 10, 1280, 720)},
        {144, QRect(15, 15, 1920, 1080)},
        {120, QRect(12, 12, 1600, 900)}, // 12.5 truncated toward zero
        {168, QRect(17, 17, 2240, 1260)},
    };
    // Origin and size are both multiplied by dpi / 96: at 168 the factor is 1.75, so 10 becomes
    // 17.5 and then 17, while 1280 becomes 2240.
    for (const Case &c : cases)
        EXPECT_EQ(scaledWindowFrame(windowOrigin, windowSize, c.dpi), c.expected) << c.dpi;
}

TEST(HostRules, TheThemeValueChoosesTheTitleBar)
{
    EXPECT_EQ(darkTitleBarFor(0u), std::optional<bool>(true));
    EXPECT_EQ(darkTitleBarFor(1u), std::optional<bool>(false));
    // Only 0 gives the dark bar here: 7 counts as light just like 1, and a missing value gives no
    // choice at all.
    EXPECT_EQ(darkTitleBarFor(7u), std::optional<bool>(false));
    EXPECT_EQ(darkTitleBarFor(std::nullopt), std::nullopt);
}

TEST(HostRules, TheNumericVersionCarriesTheBuildNumberModulo65536)
{
    // 202606180047 is 3091524 times 65536 plus 63183, and that remainder fits a 16-bit version
    // field.
    EXPECT_EQ(numericBuildField(202606180047ull), 63183);
    EXPECT_EQ(numericFileVersion(QStringLiteral("1.0.8"), 202606180047ull),
              QStringLiteral("1.0.8.63183"));
    EXPECT_EQ(numericBuildField(65536), 0);
}
