// The hub's texts: one per language for every key, and the formatted lines
// at their boundaries.
#include "presentation/gamehub/game_home_strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace vantrel {
namespace {

// Each test builds a GameHomeStrings for a language, calls it and compares the result with an
// exact text, or with the English one. Packages reach it as small manifests, mostly from the
// helper here, which fills in an id and a fixed Chinese title that shows when a text was taken
// from the manifest. The widest test keeps its calls in a table of names and functions and runs
// them for each language other than English and Chinese. Labels that tell elapsed time are given
// both moments, so the clock's progress does not affect them.
GamePackageManifest packageWithId(const QString &id)
{
    GamePackageManifest package;
    package.id = id;
    package.title = u"目录标题"_s;
    return package;
}

// Fixes exact wording, spaces and punctuation included, so a changed translation fails here even
// when it reads well.
TEST(GameHomeStringsTest, EnglishAndChineseKeepTheirTextsAndTitlesFollowTheLanguage)
{
    const GameHomeStrings en(TransferLanguage::english);
    const GameHomeStrings zh(TransferLanguage::chinese);
    EXPECT_EQ(en.activeTitle(), u"In Play"_s);
    EXPECT_EQ(zh.activeTitle(), u"正在进行"_s);
    // The leading space is part of the text in both languages, and trimming it would fail the
    // comparison.
    EXPECT_EQ(en.playersLabel(), u" players"_s);
    EXPECT_EQ(zh.playersLabel(), u" 人数"_s);
    EXPECT_EQ(en.gameLobbyTitle(false), u"Vantrel Game Lobby"_s);
    EXPECT_EQ(zh.gameLobbyTitle(false), u"Vantrel 游戏大厅"_s);
    EXPECT_EQ(en.lanConnectedRooms(12), u"LAN connected · 12 tables found"_s);
    // English counts one in the singular.
    EXPECT_EQ(en.lanConnectedRooms(1), u"LAN connected · 1 table found"_s);
    // The access status is left at its default, since a count above zero decides the line by
    // itself.
    EXPECT_EQ(en.accessSubtitle({packageWithId(u"guandan"_s)}, 1), u"1 table in play"_s);
    EXPECT_EQ(en.accessSubtitle({packageWithId(u"guandan"_s)}, 2), u"2 tables in play"_s);
    EXPECT_EQ(zh.accessSubtitle({packageWithId(u"guandan"_s)}, 1), u"1 桌进行中"_s);
    // Chinese takes the title from the manifest, here the helper's, where English looks it up by
    // id.
    EXPECT_EQ(zh.packageTitle(packageWithId(u"texas_holdem"_s)), u"目录标题"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::french).colorClashTitle(), u"Choc des couleurs"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::korean).drawingTelephoneTitle(), u"그림 텔레폰"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::russian).werewolfTitle(), u"Социальная дедукция"_s);
    // Spanish puts the number after a colon, so the noun stays the same for any count.
    EXPECT_EQ(GameHomeStrings(TransferLanguage::spanish).lanConnectedRooms(3),
              u"LAN conectada · mesas: 3"_s);
    EXPECT_EQ(GameHomeStrings().language(), TransferLanguage::chinese) << "outside a scope";
}

// A key passes when its text is not blank and differs from the English, which is how a forgotten
// translation falling back to English shows up. The few names that are rightly the same are
// listed, and for those the text must match.
TEST(GameHomeStringsTest, EveryKeyIsTranslatedForTheFiveOtherLanguages)
{
    using Text = std::function<QString(const GameHomeStrings &)>;
    // Taken once and handed to each label as the present, so the intervals come out the same
    // however long the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    // Wraps an id and a status into the access record that the subtitle and status calls take.
    const auto status = [](const QString &id, GamePackageAccessStatus state) {
        return GamePackageAccess{packageWithId(id), state};
    };
    // Methods without arguments go in as member pointers, which std::function calls on the strings
    // object it is given. Those that need arguments are wrapped in lambdas with fixed values. A
    // new text is covered only once it has an entry here.
    const std::vector<std::pair<const char *, Text>> keys = {
        {"catalogUnavailable", &GameHomeStrings::catalogUnavailable},
        {"closeGameCenter", &GameHomeStrings::closeGameCenter},
        {"refreshGameCenter", &GameHomeStrings::refreshGameCenter},
        {"lanConnected", &GameHomeStrings::lanConnected},
        {"activeTitle", &GameHomeStrings::activeTitle},
        {"activeSubtitle", &GameHomeStrings::activeSubtitle},
        {"noNearbyTables", &GameHomeStrings::noNearbyTables},
        {"noNearbyTablesHint", &GameHomeStrings::noNearbyTablesHint},
        {"openGuandanTable", &GameHomeStrings::openGuandanTable},
        {"inProgress", &GameHomeStrings::inProgress},
        {"join", &GameHomeStrings::join},
        {"lanDevice", &GameHomeStrings::lanDevice},
        {"table", &GameHomeStrings::table},
        {"continueTable", &GameHomeStrings::continueTable},
        {"reconnect", &GameHomeStrings::reconnect},
        {"playersLabel", &GameHomeStrings::playersLabel},
        {"discoverMoreRooms", &GameHomeStrings::discoverMoreRooms},
        {"libraryTitle", &GameHomeStrings::libraryTitle},
        {"librarySubtitle", &GameHomeStrings::librarySubtitle},
        {"moreGames", &GameHomeStrings::moreGames},
        {"comingSoon", &GameHomeStrings::comingSoon},
        {"createTable", &GameHomeStrings::createTable},
        {"scanToJoin", &GameHomeStrings::scanToJoin},
        {"lobby", &GameHomeStrings::lobby},
        {"scan", &GameHomeStrings::scan},
        {"mine", &GameHomeStrings::mine},
        {"enter", &GameHomeStrings::enter},
        {"gameNotAvailableYet", &GameHomeStrings::gameNotAvailableYet},
        {"miniAppRuntimeNotAvailableYet", &GameHomeStrings::miniAppRuntimeNotAvailableYet},
        {"miniAppInstallFailed", &GameHomeStrings::miniAppInstallFailed},
        {"back", &GameHomeStrings::back},
        {"colorClashTitle", &GameHomeStrings::colorClashTitle},
        {"drawingTelephoneTitle", &GameHomeStrings::drawingTelephoneTitle},
        {"werewolfTitle", &GameHomeStrings::werewolfTitle},
        {"colorClashRoomUnavailable", &GameHomeStrings::colorClashRoomUnavailable},
        {"startGroupGame", &GameHomeStrings::startGroupGame},
        {"chooseVariant", &GameHomeStrings::chooseVariant},
        {"cancel", &GameHomeStrings::cancel},
        {"builtInGame", &GameHomeStrings::builtInGame},
        {"miniGamePackage", &GameHomeStrings::miniGamePackage},
        {"werewolf", [](auto &s) { return s.werewolfVariantTitle(WerewolfGameVariant::werewolf); }},
        {"mafia", [](auto &s) { return s.werewolfVariantTitle(WerewolfGameVariant::mafia); }},
        {"imposter", [](auto &s) { return s.werewolfVariantTitle(WerewolfGameVariant::imposter); }},
        {"werewolfHint",
         [](auto &s) { return s.werewolfVariantHint(WerewolfGameVariant::werewolf); }},
        {"mafiaHint", [](auto &s) { return s.werewolfVariantHint(WerewolfGameVariant::mafia); }},
        {"imposterHint",
         [](auto &s) { return s.werewolfVariantHint(WerewolfGameVariant::imposter); }},
        {"compactLobby", [](auto &s) { return s.gameLobbyTitle(true); }},
        {"lobbyTitle", [](auto &s) { return s.gameLobbyTitle(false); }},
        {"lanConnectedRooms", [](auto &s) { return s.lanConnectedRooms(4); }},
        {"hostLine", [](auto &s) { return s.hostLine(u"Lin"_s, u"iPhone"_s); }},
        {"updatedNow", [&](auto &s) { return s.updatedLabel(now, now); }},
        {"updatedMinutes", [&](auto &s) { return s.updatedLabel(now.addSecs(-300), now); }},
        {"updatedHours", [&](auto &s) { return s.updatedLabel(now.addSecs(-7200), now); }},
        {"updatedDays", [&](auto &s) { return s.updatedLabel(now.addDays(-3), now); }},
        {"tablesInPlay",
         [&](auto &s) {
             // The id belongs to none of the games named in these tests, so the general wording is
             // reached. The count of 2 picks the line about tables in play.
             return s.accessSubtitle(status(u"x"_s, GamePackageAccessStatus::ready), 2);
         }},
        {"lanTables",
         [&](auto &s) {
             // With no tables the same ready package gets its other subtitle.
             return s.accessSubtitle(status(u"x"_s, GamePackageAccessStatus::ready), 0);
         }},
        {"unavailableSubtitle",
         [&](auto &s) {
             // Also no tables, so here the status chooses the line.
             return s.accessSubtitle(status(u"x"_s, GamePackageAccessStatus::unavailable), 0);
         }},
        {"ready",
         [&](auto &s) {
             return s.accessStatusLabel(status(u"x"_s, GamePackageAccessStatus::ready));
         }},
        {"unavailableStatus",
         [&](auto &s) {
             return s.accessStatusLabel(status(u"x"_s, GamePackageAccessStatus::unavailable));
         }},
        {"liveActivities",
         [&](auto &s) {
             // For this id the label comes from the package and not from its status, so it needs
             // an entry apart from the plain ready one.
             return s.accessStatusLabel(
                 status(u"com.vantrel.games.lucky-draw"_s, GamePackageAccessStatus::ready));
         }},
        {"guandan", [](auto &s) { return s.packageTitle(packageWithId(u"guandan"_s)); }},
        {"texasHoldem", [](auto &s) { return s.packageTitle(packageWithId(u"texas_holdem"_s)); }},
        {"activitySuite",
         [](auto &s) {
             return s.packageTitle(packageWithId(u"com.vantrel.games.activity-suite"_s));
         }},
        {"luckyDraw",
         [](auto &s) { return s.packageTitle(packageWithId(u"com.vantrel.games.lucky-draw"_s)); }},
        {"venuePack", [](auto &s) { return s.packageTitle(packageWithId(u"venue_event_quiz"_s)); }},
    };
    // Names that these languages write as English does.
    const std::set<std::pair<std::string, TransferLanguage>> sameAsEnglish = {
        {"mafia", TransferLanguage::spanish},       {"mafia", TransferLanguage::french},
        {"guandan", TransferLanguage::spanish},     {"guandan", TransferLanguage::french},
        {"texasHoldem", TransferLanguage::spanish}, {"texasHoldem", TransferLanguage::french},
        {"table", TransferLanguage::french},
    };
    const GameHomeStrings english(TransferLanguage::english);
    for (TransferLanguage language : kTransferLanguages) {
        // English would equal itself under every key and fail the comparison below. Chinese is
        // left to the tests that spell out its texts.
        if (language == TransferLanguage::english || language == TransferLanguage::chinese)
            continue;
        const GameHomeStrings strings(language);
        for (const auto &[name, text] : keys) {
            const QString own = text(strings);
            // Trimmed first, so a text made of spaces counts as missing.
            EXPECT_FALSE(own.trimmed().isEmpty()) << name << " " << int(language);
            // The name is turned into a std::string for the lookup, so it is compared by content
            // and not by pointer.
            const bool allowed = sameAsEnglish.contains({name, language});
            // Works in both directions: "mafia" must equal the English in Spanish and must differ
            // in Russian. A listed name that later gets its own translation fails until it is
            // taken off the list.
            EXPECT_EQ(own == text(english), allowed) << name << " " << int(language);
        }
    }
}

// Units are cut down, not rounded: 59 * 60 + 59 = 3599 seconds is still 59 minutes, and one second
// more makes an hour. In the same way 23 hours 59 minutes stays at 23 hours.
TEST(GameHomeStringsTest, UpdatedLabelCountsWholeUnits)
{
    const QDateTime now = QDateTime::currentDateTime();
    const GameHomeStrings en(TransferLanguage::english);
    const GameHomeStrings zh(TransferLanguage::chinese);
    struct Case
    {
        // A negative value is a moment after now, as when another device's clock runs ahead.
        qint64 secondsAgo;
        QString english;
        QString chinese;
    };
    // The cases stand at the edges between units. The one 300 seconds in the future must read as
    // just now and not as a negative count, and the last two tell the English singular "day" from
    // the plural.
    const Case cases[] = {
        {-300, u"Updated just now"_s, u"刚刚更新"_s},
        {59, u"Updated just now"_s, u"刚刚更新"_s},
        {59 * 60 + 59, u"Updated 59 min ago"_s, u"59 分钟前"_s},
        {3600, u"Updated 1 hr ago"_s, u"1 小时前"_s},
        {23 * 3600 + 59 * 60, u"Updated 23 hr ago"_s, u"23 小时前"_s},
        {86400, u"Updated 1 day ago"_s, u"1 天前"_s},
        {2 * 86400, u"Updated 2 days ago"_s, u"2 天前"_s},
    };
    for (const Case &c : cases) {
        // Negating the offset turns -300 into 300 seconds after now, which gives the future case.
        EXPECT_EQ(en.updatedLabel(now.addSecs(-c.secondsAgo), now), c.english);
        EXPECT_EQ(zh.updatedLabel(now.addSecs(-c.secondsAgo), now), c.chinese);
    }
}

TEST(GameHomeStringsTest, HostsTitlesAndPackageLines)
{
    const GameHomeStrings en(TransferLanguage::english);
    // The device is recognised inside a longer name and without regard to case.
    EXPECT_EQ(en.hostDeviceLabel(u"Mei's IPAD"_s), u"iPad Pro"_s);
    // The name holds both "pc" and "mac", and "pc" has to win, so the order in which the two are
    // tried matters.
    EXPECT_EQ(en.hostDeviceLabel(u"pc-mac-mini"_s), u"Windows PC"_s);
    // A name with no known word in it falls back to the general label.
    EXPECT_EQ(en.hostDeviceLabel(u"studio"_s), u"LAN device"_s);
    EXPECT_EQ(en.hostLine(u"Lin"_s, u"iPhone"_s), u"Host: Lin  |  iPhone"_s);
    EXPECT_EQ(GameHomeStrings(TransferLanguage::chinese).lanConnectedRooms(3),
              u"局域网已连接 · 发现 3 桌"_s);

    // A title that is one of the game's own names in some language, here Russian with spaces
    // around it, is shown under the Japanese name. A title the players chose is kept as it is.
    const GameHomeStrings ja(TransferLanguage::japanese);
    EXPECT_EQ(ja.displayTitleForPackage(u"color_clash"_s, u"  Битва цветов "_s),
              u"カラークラッシュ"_s);
    EXPECT_EQ(ja.displayTitleForPackage(u"color_clash"_s, u"Evening"_s), u"Evening"_s);
    // The match is against the package's own names, so another game's name counts as a chosen
    // title and stays.
    EXPECT_EQ(ja.displayTitleForPackage(u"werewolf"_s, u"Color Clash"_s), u"Color Clash"_s);

    // The Chinese title carries an addition in brackets. The Chinese hub shows it unchanged, while
    // English ignores it and goes by the id.
    GamePackageManifest guandan;
    guandan.id = u"guandan"_s;
    guandan.title = u"掼蛋（局域网）"_s;
    EXPECT_EQ(GameHomeStrings(TransferLanguage::chinese).packageTitle(guandan), guandan.title);
    EXPECT_EQ(en.packageTitle(guandan), u"Guandan"_s);
    // Tables in play outrank the status: with 2 the line counts them, and with 0 it falls back to
    // "Coming soon".
    EXPECT_EQ(en.accessSubtitle({guandan, GamePackageAccessStatus::comingSoon}, 2),
              u"2 tables in play"_s);
    EXPECT_EQ(en.accessSubtitle({guandan, GamePackageAccessStatus::comingSoon}, 0),
              u"Coming soon"_s);
    GamePackageManifest suite;
    suite.id = u"com.vantrel.games.activity-suite"_s;
    // The suite keeps this label even when unavailable, because its id is considered before the
    // status.
    EXPECT_EQ(en.accessStatusLabel({suite, GamePackageAccessStatus::unavailable}),
              u"Live activities"_s);
}

} // namespace
} // namespace vantrel
