/*
 * Checks how version and build number are joined into one text, then the text loaded for the
 * running program.
 */
#include "app/app_version.h"

#include "support/await.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(AppVersion, TheBuildNumberFollowsInParenthesesWhenThereIsOne)
{
    const std::optional<QString> none;
    // Blank builds drop the parentheses, while a blank version gives no text even with a build.
    const std::tuple<QString, QString, std::optional<QString>> cases[] = {
        {u"1.0.8"_s, u"202606180047"_s, u"1.0.8 (202606180047)"_s},
        {u" 1.0.8 "_s, u"  "_s, u"1.0.8"_s},
        {u"1.0.8"_s, u""_s, u"1.0.8"_s},
        {u"  "_s, u"7"_s, none},
    };
    for (const auto &[version, build, expected] : cases)
        EXPECT_EQ(formatAppVersion(version, build), expected) << version.toStdString();
    EXPECT_EQ(test::await(loadAppVersion()), u"1.0.8 (202606180047)"_s);
}
