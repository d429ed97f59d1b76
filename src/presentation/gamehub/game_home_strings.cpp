#include "presentation/gamehub/game_home_strings.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

using PerLanguage = std::array<const char16_t *, 7>;

QString perLanguage(const PerLanguage &texts, TransferLanguage language)
{
    return QString::fromUtf16(texts[std::size_t(language)]);
}

// english, spanish, french, japanese, korean, russian, chinese
constexpr PerLanguage colorClashTitles = {
    u"Color Clash", u"Choque de color", u"Choc des couleurs", u"カラークラッシュ",
    u"컬러 클래시", u"Битва цветов",    u"色彩碰撞"};
constexpr PerLanguage drawingTelephoneTitles = {
    u"Drawing Telephone", u"Teléfono dibujado",  u"Téléphone dessiné", u"お絵かき伝言",
    u"그림 텔레폰",       u"Рисованный телефон", u"画画传话"};
constexpr PerLanguage werewolfTitles = {
    u"Social Deduction", u"Deducción social",    u"Déduction sociale", u"ソーシャル推理",
    u"소셜 추리",        u"Социальная дедукция", u"社交推理"};
constexpr PerLanguage colorClashUnavailable = {
    u"Color Clash room is not available yet. Ask the host to keep the game open.",
    u"La sala de Choque de color aún no está disponible. Pide al anfitrión que mantenga el "
    u"juego abierto.",
    u"La table Choc des couleurs n’est pas encore disponible. Demandez a l’hote de garder le jeu "
    u"ouvert.",
    u"カラークラッシュのルームはまだ利用できません。ホストにゲームを開いたままにしてもらってくださ"
    u"い"
    u"。",
    u"컬러 클래시 방을 아직 사용할 수 없습니다. 호스트에게 게임을 계속 열어 달라고 요청하세요.",
    u"Комната Битва цветов пока недоступна. Попросите ведущего не закрывать игру.",
    u"色彩碰撞房间暂不可用。请让主持人保持游戏打开。"};

} // namespace

GamePackageAccessStatus gamePackageAccessStatus(const GameHomeSnapshot &snapshot,
                                                const GamePackageManifest &package)
{
    if (snapshot.isRevoked(package))
        return GamePackageAccessStatus::unavailable;
    if (package.reviewStatus != GamePackageReviewStatus::approved)
        return GamePackageAccessStatus::comingSoon;
    if (!package.isSigned() || !package.isAvailableIn(snapshot.marketRegion))
        return GamePackageAccessStatus::unavailable;
    return GamePackageAccessStatus::ready;
}

QString GameHomeStrings::pick(const char16_t *english, const char16_t *chinese) const
{
    return QString::fromUtf16(isChinese() ? chinese : english);
}

// clang-format off
QString GameHomeStrings::catalogUnavailable() const { return pick(u"Game catalog unavailable", u"游戏目录暂不可用"); }
QString GameHomeStrings::closeGameCenter() const { return pick(u"Close Game Center", u"关闭游戏中心"); }
QString GameHomeStrings::refreshGameCenter() const { return pick(u"Refresh Game Center", u"刷新游戏中心"); }
QString GameHomeStrings::lanConnected() const { return pick(u"LAN connected", u"局域网已连接"); }
QString GameHomeStrings::activeTitle() const { return pick(u"In Play", u"正在进行"); }
QString GameHomeStrings::activeSubtitle() const { return pick(u"Tap a table to join or resume", u"点击牌桌直接加入或恢复"); }
QString GameHomeStrings::noNearbyTables() const { return pick(u"No nearby tables yet", u"附近还没有牌桌"); }
QString GameHomeStrings::noNearbyTablesHint() const { return pick(u"Pick a game and create a table. Friends on the LAN will see it here.", u"选择一个游戏开新桌，局域网里的朋友会在这里看到它。"); }
QString GameHomeStrings::openGuandanTable() const { return pick(u"Start a Guandan table", u"先开掼蛋桌"); }
QString GameHomeStrings::inProgress() const { return pick(u"In progress", u"进行中"); }
QString GameHomeStrings::join() const { return pick(u"Join", u"加入"); }
QString GameHomeStrings::lanDevice() const { return pick(u"LAN device", u"局域网设备"); }
QString GameHomeStrings::table() const { return pick(u"Table", u"牌桌"); }
QString GameHomeStrings::continueTable() const { return pick(u"Continue table", u"继续牌桌"); }
QString GameHomeStrings::reconnect() const { return pick(u"Resume", u"恢复"); }
QString GameHomeStrings::playersLabel() const { return pick(u" players", u" 人数"); }
QString GameHomeStrings::discoverMoreRooms() const { return pick(u"Discover more rooms", u"发现更多房间"); }
QString GameHomeStrings::libraryTitle() const { return pick(u"Game Library", u"游戏库"); }
QString GameHomeStrings::librarySubtitle() const { return pick(u"Pick a game to enter its dedicated screen", u"选择游戏进入专属页面"); }
QString GameHomeStrings::moreGames() const { return pick(u"More games", u"更多游戏"); }
QString GameHomeStrings::comingSoon() const { return pick(u"Coming soon", u"敬请期待"); }
QString GameHomeStrings::createTable() const { return pick(u"Create table", u"创建新桌"); }
QString GameHomeStrings::scanToJoin() const { return pick(u"Scan to join", u"扫码加入"); }
QString GameHomeStrings::lobby() const { return pick(u"Lobby", u"大厅"); }
QString GameHomeStrings::scan() const { return pick(u"Scan", u"扫码"); }
QString GameHomeStrings::mine() const { return pick(u"Mine", u"我的"); }
QString GameHomeStrings::enter() const { return pick(u"Enter", u"进入"); }
QString GameHomeStrings::gameNotAvailableYet() const { return pick(u"This game is not available yet.", u"这个游戏暂未开放。"); }
QString GameHomeStrings::miniAppRuntimeNotAvailableYet() const { return pick(u"Mini apps cannot run in this version yet.", u"当前版本暂不能运行小程序。"); }
QString GameHomeStrings::back() const { return pick(u"Back", u"返回"); }
// clang-format on

QString GameHomeStrings::colorClashTitle() const
{
    return perLanguage(colorClashTitles, _language);
}

QString GameHomeStrings::drawingTelephoneTitle() const
{
    return perLanguage(drawingTelephoneTitles, _language);
}

QString GameHomeStrings::werewolfTitle() const
{
    return perLanguage(werewolfTitles, _language);
}

QString GameHomeStrings::colorClashRoomUnavailable() const
{
    return perLanguage(colorClashUnavailable, _language);
}

QString GameHomeStrings::werewolfVariantTitle(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        break;
    case WerewolfGameVariant::mafia:
        return pick(u"Mafia", u"黑手党");
    case WerewolfGameVariant::imposter:
        return pick(u"Imposter", u"卧底");
    }
    return pick(u"Werewolf", u"狼人杀");
}

QString GameHomeStrings::werewolfVariantHint(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        break;
    case WerewolfGameVariant::mafia:
        return pick(u"Mafia-themed labels with the same fast local rules.",
                    u"黑手党主题身份，沿用快速本地规则。");
    case WerewolfGameVariant::imposter:
        return pick(u"Space-social deduction flavor for casual imposter rounds.",
                    u"太空卧底风格，适合轻量社交推理局。");
    }
    return pick(u"Classic village roles with wolves, seer, and doctor.",
                u"经典村庄阵营：狼人、预言家和守卫。");
}

QString GameHomeStrings::gameLobbyTitle(bool compact) const
{
    if (compact)
        return pick(u"Game Lobby", u"游戏大厅");
    return pick(u"Vantrel Game Lobby", u"Vantrel 游戏大厅");
}

QString GameHomeStrings::lanConnectedRooms(int count) const
{
    const QString n = QString::number(count);
    if (isChinese())
        return u"局域网已连接 · 发现 "_s + n + u" 桌"_s;
    return u"LAN connected · "_s + n + u" tables found"_s;
}

QString GameHomeStrings::hostLine(const QString &hostName, const QString &deviceLabel) const
{
    return (isChinese() ? u"主持："_s : u"Host: "_s) + hostName + u"  |  "_s + deviceLabel;
}

QString GameHomeStrings::updatedLabel(const QDateTime &at, const QDateTime &now) const
{
    const qint64 seconds = at.secsTo(now);
    if (seconds < 60)
        return pick(u"Updated just now", u"刚刚更新");
    const auto line = [&](qint64 count, const char16_t *english,
                          const char16_t *chinese) -> QString {
        const QString n = QString::number(count);
        if (isChinese())
            return n + QString::fromUtf16(chinese);
        return u"Updated "_s + n + QString::fromUtf16(english);
    };
    if (seconds < 3600)
        return line(seconds / 60, u" min ago", u" 分钟前");
    if (seconds < 86400)
        return line(seconds / 3600, u" hr ago", u" 小时前");
    return line(seconds / 86400, u" days ago", u" 天前");
}

QString GameHomeStrings::accessSubtitle(const GamePackageAccess &access, int tablesInPlay) const
{
    if (tablesInPlay >= 1) {
        const QString n = QString::number(tablesInPlay);
        return n + (isChinese() ? u" 桌进行中"_s : u" tables in play"_s);
    }
    switch (access.status) {
    case GamePackageAccessStatus::ready:
        return pick(u"LAN tables", u"局域网牌桌");
    case GamePackageAccessStatus::comingSoon:
        return pick(u"Coming soon", u"敬请期待");
    case GamePackageAccessStatus::unavailable:
        break;
    }
    return pick(u"Unavailable", u"暂不可用");
}

QString GameHomeStrings::accessStatusLabel(const GamePackageAccess &access) const
{
    if (!isChinese() && (access.package.id == u"com.vantrel.games.activity-suite"_s ||
                         access.package.id == u"com.vantrel.games.lucky-draw"_s))
        return u"Live activities"_s;
    switch (access.status) {
    case GamePackageAccessStatus::ready:
        return pick(u"Ready", u"可玩");
    case GamePackageAccessStatus::comingSoon:
        return pick(u"Coming soon", u"敬请期待");
    case GamePackageAccessStatus::unavailable:
        break;
    }
    return pick(u"Unavailable", u"不可用");
}

QString GameHomeStrings::packageTitle(const GamePackageManifest &package) const
{
    if (isChinese())
        return package.title;
    const QString &id = package.id;
    if (id == u"guandan"_s)
        return u"Guandan"_s;
    if (id == u"texas_holdem"_s)
        return u"Texas Hold'em"_s;
    if (id == u"color_clash"_s)
        return colorClashTitle();
    if (id == u"drawing_telephone"_s)
        return drawingTelephoneTitle();
    if (id == u"werewolf"_s)
        return werewolfTitle();
    if (id == u"com.vantrel.games.activity-suite"_s)
        return u"Activity Suite"_s;
    if (id == u"com.vantrel.games.lucky-draw"_s)
        return u"Lucky Draw"_s;
    if (id == u"venue_event_quiz"_s)
        return u"Venue event pack"_s;
    return package.title;
}

QString GameHomeStrings::displayTitleForPackage(const QString &gameId, const QString &title) const
{
    if (gameId != u"color_clash"_s)
        return title;
    const QString trimmed = title.trimmed();
    for (const char16_t *known : colorClashTitles) {
        if (trimmed == QStringView(known))
            return colorClashTitle();
    }
    return title;
}

QString GameHomeStrings::hostDeviceLabel(const QString &hostName) const
{
    const QString name = hostName.toLower();
    if (name.contains(u"ipad"_s))
        return u"iPad Pro"_s;
    if (name.contains(u"iphone"_s))
        return u"iPhone"_s;
    if (name.contains(u"windows"_s) || name.contains(u"pc"_s))
        return u"Windows PC"_s;
    if (name.contains(u"mac"_s))
        return u"MacBook Pro"_s;
    return lanDevice();
}

} // namespace vantrel
