// The hub's texts: the two-text rule, the per-language titles, and the
// formatted lines at their boundaries.
#include "presentation/gamehub/game_home_strings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

TEST(GameHomeStringsTest, EnglishForEveryLanguageButChineseSaveTheGameTitles)
{
    for (TransferLanguage language : kTransferLanguages) {
        const GameHomeStrings strings(language);
        const bool zh = language == TransferLanguage::chinese;
        EXPECT_EQ(strings.activeTitle(), zh ? u"正在进行"_s : u"In Play"_s);
        EXPECT_EQ(strings.playersLabel(), zh ? u" 人数"_s : u" players"_s);
        EXPECT_EQ(strings.gameLobbyTitle(false),
                  zh ? u"Vantrel 游戏大厅"_s : u"Vantrel Game Lobby"_s);
    }
    EXPECT_EQ(GameHomeStrings(TransferLanguage::french).colorClashTitle(), u"Choc des couleurs"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::korean).drawingTelephoneTitle(), u"그림 텔레폰"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::russian).werewolfTitle(), u"Социальная дедукция"_s);
    EXPECT_EQ(GameHomeStrings().language(), TransferLanguage::chinese) << "outside a scope";
}

TEST(GameHomeStringsTest, UpdatedLabelCountsWholeUnits)
{
    const QDateTime now = QDateTime::currentDateTime();
    const GameHomeStrings en(TransferLanguage::english);
    const GameHomeStrings zh(TransferLanguage::chinese);
    struct Case
    {
        qint64 secondsAgo;
        QString english;
        QString chinese;
    };
    const Case cases[] = {
        {-300, u"Updated just now"_s, u"刚刚更新"_s},
        {59, u"Updated just now"_s, u"刚刚更新"_s},
        {59 * 60 + 59, u"Updated 59 min ago"_s, u"59 分钟前"_s},
        {3600, u"Updated 1 hr ago"_s, u"1 小时前"_s},
        {23 * 3600 + 59 * 60, u"Updated 23 hr ago"_s, u"23 小时前"_s},
        {86400, u"Updated 1 days ago"_s, u"1 天前"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(en.updatedLabel(now.addSecs(-c.secondsAgo), now), c.english);
        EXPECT_EQ(zh.updatedLabel(now.addSecs(-c.secondsAgo), now), c.chinese);
    }
}

TEST(GameHomeStringsTest, HostsTitlesAndPackageLines)
{
    const GameHomeStrings en(TransferLanguage::english);
    EXPECT_EQ(en.hostDeviceLabel(u"Mei's IPAD"_s), u"iPad Pro"_s);
    EXPECT_EQ(en.hostDeviceLabel(u"pc-mac-mini"_s), u"Windows PC"_s);
    EXPECT_EQ(en.hostDeviceLabel(u"studio"_s), u"LAN device"_s);
    EXPECT_EQ(en.hostLine(u"Lin"_s, u"iPhone"_s), u"Host: Lin  |  iPhone"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::chinese).lanConnectedRooms(3),
              u"局域网已连接 · 发现 3 桌"_s);

    const GameHomeStrings ja(TransferLanguage::japanese);
    EXPECT_EQ(ja.displayTitleForPackage(u"color_clash"_s, u"  Битва цветов "_s),
              u"カラークラッシュ"_s);
    EXPECT_EQ(ja.displayTitleForPackage(u"color_clash"_s, u"Evening"_s), u"Evening"_s);
    EXPECT_EQ(ja.displayTitleForPackage(u"werewolf"_s, u"Color Clash"_s), u"Color Clash"_s);

    GamePackageManifest guandan;
    guandan.id = u"guandan"_s;
    guandan.title = u"掼蛋（局域网）"_s;
    EXPECT_EQ(GameHomeStrings(TransferLanguage::chinese).packageTitle(guandan), guandan.title);
    EXPECT_EQ(en.packageTitle(guandan), u"Guandan"_s);
    EXPECT_EQ(en.accessSubtitle({guandan, GamePackageAccessStatus::comingSoon}, 2),
              u"2 tables in play"_s);
    EXPECT_EQ(en.accessSubtitle({guandan, GamePackageAccessStatus::comingSoon}, 0),
              u"Coming soon"_s);
    GamePackageManifest suite;
    suite.id = u"com.vantrel.games.activity-suite"_s;
    EXPECT_EQ(en.accessStatusLabel({suite, GamePackageAccessStatus::unavailable}),
              u"Live activities"_s);
}

} // namespace
} // namespace vantrel
