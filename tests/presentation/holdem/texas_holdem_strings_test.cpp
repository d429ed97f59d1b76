/*
 * Checks the texts of the Hold'em table: which language variant a locale tag selects, what the
 * accessors return in each, and how a status becomes a line. A tag goes through variantFor to a
 * variant, and a TexasHoldemStrings built from the tag answers in that language, with English
 * where the tag is absent or its language has no texts. For widgets the tag comes from the
 * widget's own locale, which Qt passes down from parent to child.
 */
#include "presentation/games/holdem/texas_holdem_strings.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;
using V = HoldemTextVariant;

TEST(HoldemTexts, VariantFollowsTheLocale)
{
    // Within Chinese, either a traditional script or one of the regions TW, HK and MO gives the
    // traditional variant, so zh-Hant-CN is traditional in spite of its region. Case and
    // underscores make no difference. In zh-x-hant the script name follows the private-use mark x
    // and does not count, which leaves the simplified default.
    const std::pair<const char *, V> cases[] = {
        {"en-US", V::english},
        {"zh", V::simplifiedChinese},
        {"zh-CN", V::simplifiedChinese},
        {"zh-Hans", V::simplifiedChinese},
        {"zh-SG", V::simplifiedChinese},
        {"zh-TW", V::traditionalChinese},
        {"zh-HK", V::traditionalChinese},
        {"zh-MO", V::traditionalChinese},
        {"zh-Hant", V::traditionalChinese},
        {"zh-Hant-CN", V::traditionalChinese},
        // The region alone suffices.
        {"zh-Hans-TW", V::traditionalChinese},
        {"es-MX", V::spanish},
        {"fr-CA", V::french},
        {"ja-JP", V::japanese},
        {"ko-KR", V::korean},
        {"ru-RU", V::russian},
        {"pt-BR", V::english},
        {"de-DE", V::english},
        {"zh_TW", V::traditionalChinese},
        {"ZH-hant", V::traditionalChinese},
        {"zh-x-hant", V::simplifiedChinese},
        {"iw", V::english},
    };
    for (const auto &[tag, variant] : cases)
        EXPECT_EQ(TexasHoldemStrings::variantFor(QString::fromLatin1(tag)), variant) << tag;
    // No locale at all is a valid input and reads as English.
    EXPECT_EQ(TexasHoldemStrings::variantFor(std::nullopt), V::english);
    EXPECT_FALSE(TexasHoldemStrings::isTraditionalChinese(std::nullopt));
    // A Chinese-speaking region outside Chinese is not read as a Chinese variant.
    EXPECT_EQ(TexasHoldemStrings::variantFor(u"en-HK"_s), V::english);
}

TEST(HoldemTexts, AccessorsPerVariant)
{
    const TexasHoldemStrings english(u"en-US"_s);
    // The word and the amount stand on two lines. Zero is still printed, and 1234567 gets no
    // grouping marks.
    EXPECT_EQ(english.callAmount(40), u"Call\n40"_s);
    EXPECT_EQ(english.callAmount(0), u"Call\n0"_s);
    EXPECT_EQ(english.allInAmount(1234567), u"All in\n1234567"_s);
    EXPECT_EQ(english.halfPot(), u"1/2"_s);

    const TexasHoldemStrings spanish(u"es-MX"_s);
    EXPECT_EQ(spanish.allInAmount(25), u"Todo\n25"_s);
    EXPECT_EQ(spanish.max(), u"Max"_s);
    EXPECT_EQ(spanish.min(), u"Min"_s);
    EXPECT_EQ(spanish.nextHand(), u"Siguiente"_s);

    const TexasHoldemStrings french(u"fr-CA"_s);
    EXPECT_EQ(french.pot(), u"Pot"_s);
    EXPECT_EQ(french.fold(), u"Se coucher"_s);
    EXPECT_EQ(french.raiseTo(), u"Relancer a"_s);

    const TexasHoldemStrings traditional(u"zh-TW"_s);
    EXPECT_EQ(traditional.fold(), u"棄牌"_s);
    EXPECT_EQ(traditional.request(), u"請求"_s);
    const TexasHoldemStrings simplified(u"zh-CN"_s);
    EXPECT_EQ(simplified.fold(), u"弃牌"_s);
    EXPECT_EQ(simplified.request(), u"请求"_s);

    EXPECT_EQ(TexasHoldemStrings(u"ja"_s).raise(), u"レイズ"_s);
    EXPECT_EQ(TexasHoldemStrings(u"ko"_s).check(), u"체크"_s);
    EXPECT_EQ(TexasHoldemStrings(u"ru"_s).callAmount(5), u"Уравнять\n5"_s);
    EXPECT_EQ(TexasHoldemStrings(std::nullopt).nextHand(), u"Next hand"_s);
}

// A table's status lines in the table's words, every notice in every
// language the catalogue has; a room's name in one stays as it is.
TEST(HoldemTexts, StatusLinesInTheTablesWords)
{
    using N = TexasHoldemNotice;
    // The second member of a status is the detail that some notices put into their text, here a
    // room's name; the others leave it empty.
    const struct
    {
        const char *locale;
        TexasHoldemStatus status;
        QString shown;
    } cases[] = {
        {"en-US", {N::actionSent, {}}, u"Action sent, waiting for the table"_s},
        {"en-US", {N::tableOffline, {}}, u"Table offline"_s},
        {"zh-TW", {N::nextHandRequested, {}}, u"已請求下一手"_s},
        {"zh-CN", {N::hostGone, {}}, u"房主已离开，牌桌已结束"_s},
        {"es", {N::tableClosed, {}}, u"Mesa cerrada"_s},
        {"en-US", {N::joining, u"周五夜局"_s}, u"Joining 周五夜局…"_s},
        {"zh-CN", {N::joining, u"周五夜局"_s}, u"正在加入 周五夜局"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TexasHoldemStrings(QString::fromLatin1(c.locale)).status(c.status), c.shown);
    }
    // Walks the notices by number, from 0 through seatHeldElsewhere. A notice added after that one
    // is covered only if this bound moves with it.
    for (int notice = 0; notice <= int(N::seatHeldElsewhere); ++notice) {
        for (const char *locale : {"en", "es", "fr", "ja", "ko", "ru", "zh-CN", "zh-TW"}) {
            const QString text =
                TexasHoldemStrings(QString::fromLatin1(locale)).status({N(notice), u"T"_s});
            // Each notice is given the detail T, so a %1 still in the text means that a
            // translation's placeholder was not filled. An empty text means that the language
            // lacks the notice.
            EXPECT_FALSE(text.isEmpty() || text.contains(u"%1"_s)) << locale << notice;
        }
    }
    EXPECT_EQ(TexasHoldemStrings(u"en"_s).joinedNearbyTable(), u"Joined a nearby table"_s);
    EXPECT_EQ(TexasHoldemStrings(u"zh"_s).leave(), u"离开"_s);
}

TEST(HoldemTexts, WidgetInheritsTheLocaleOfItsParent)
{
    // The panel sets no locale itself, so it takes over each change made to its parent. The second
    // check on the same panel shows that the texts follow the locale at the time of the call. The
    // parent is declared first so that the panel is destroyed before it.
    QWidget scope;
    scope.setLocale(QLocale(u"ko-KR"_s));
    QWidget panel(&scope);
    EXPECT_EQ(TexasHoldemStrings::of(&panel).fold(), u"폴드"_s);
    scope.setLocale(QLocale(u"en-US"_s));
    EXPECT_EQ(TexasHoldemStrings::of(&panel).fold(), u"Fold"_s);
    // A null widget is allowed and gives English.
    EXPECT_EQ(TexasHoldemStrings::of(nullptr).fold(), u"Fold"_s);
}
