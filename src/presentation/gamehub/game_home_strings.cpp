/*
 * Supplies the hub's display texts in seven languages and decides whether a catalog package is
 * ready, coming soon or unavailable. A text method passes a list of seven literals to the member
 * inLanguage, which picks one by _language. The position in the list decides the language, so an
 * entry out of order shows the wrong language without any error. Texts that depend on a number go
 * through counted, which adds an English singular. The methods are const and build their result
 * from their arguments and the language, so they can be called in any order.
 */
#include "presentation/gamehub/game_home_strings.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// english, spanish, french, japanese, korean, russian, chinese
constexpr PerLanguage colorClashTitles = {
    u"Color Clash", u"Choque de color", u"Choc des couleurs", u"カラークラッシュ",
    u"컬러 클래시", u"Битва цветов",    u"色彩碰撞"};
// The Chinese entry is needed although packageTitle returns the catalog's title for Chinese before
// it gets here: drawingTelephoneTitle reads this table directly in any language.
constexpr PerLanguage drawingTelephoneTitles = {
    u"Drawing Telephone", u"Teléfono dibujado",  u"Téléphone dessiné", u"お絵かき伝言",
    u"그림 텔레폰",       u"Рисованный телефон", u"画画传话"};
constexpr PerLanguage werewolfTitles = {
    u"Social Deduction", u"Deducción social",    u"Déduction sociale", u"ソーシャル推理",
    u"소셜 추리",        u"Социальная дедукция", u"社交推理"};
// Adjacent literals without a comma join into one entry, so the Spanish text fills two source
// lines but one slot. A lost comma between two languages would glue them together and move the
// later ones up a slot. The game's title is written out inside these sentences, so a new wording
// in colorClashTitles has to be repeated here by hand.
constexpr PerLanguage colorClashUnavailable = {
    u"Color Clash room is not available yet. Ask the host to keep the game open.",
    u"La sala de Choque de color aún no está disponible. Pide al anfitrión que mantenga el "
    u"juego abierto.",
    u"La table Choc des couleurs n’est pas encore disponible. Demandez à l’hôte de garder le jeu "
    u"ouvert.",
    u"カラークラッシュのルームはまだ利用できません。ホストにゲームを開いたままにしてもらってくださ"
    u"い"
    u"。",
    u"컬러 클래시 방을 아직 사용할 수 없습니다. 호스트에게 게임을 계속 열어 달라고 요청하세요.",
    u"Комната Битва цветов пока недоступна. Попросите ведущего не закрывать игру.",
    u"色彩碰撞房间暂不可用。请让主持人保持游戏打开。"};

} // namespace

// Runs the checks from strongest to weakest and returns at the first that decides, so the order is
// part of the result. A package that is both revoked and not yet approved is unavailable, not
// coming soon. One that is neither revoked nor approved is coming soon even if it is also unsigned
// or not offered in the region. Only a package that passes the four checks is ready.
GamePackageAccessStatus gamePackageAccessStatus(const GameHomeSnapshot &snapshot,
                                                const GamePackageManifest &package)
{
    if (snapshot.isRevoked(package))
        return GamePackageAccessStatus::unavailable;
    // Tested before the signature and the region, so a package still waiting for approval is
    // announced as coming soon instead of being shown as unavailable.
    if (package.reviewStatus != GamePackageReviewStatus::approved)
        return GamePackageAccessStatus::comingSoon;
    // The region is the snapshot's, not one stored with the package, so the same manifest can be
    // ready under one snapshot and unavailable under another.
    if (!package.isSigned() || !package.isAvailableIn(snapshot.marketRegion))
        return GamePackageAccessStatus::unavailable;
    return GamePackageAccessStatus::ready;
}

// Gives the text as a QString, so callers can pass a temporary list of literals and go on with arg
// or + on the result.
QString GameHomeStrings::inLanguage(const PerLanguage &texts) const
{
    // The namespace must be spelled out: inside the class the plain name finds this one-argument
    // member and hides the free function, so the two-argument call would not compile.
    return vantrel::inLanguage(texts, _language);
}

// Picks the wording for a number. Only English has a separate singular; it is a finished text that
// already contains its 1, so no arg call follows. The other languages use the same text for any
// count, as does English for 0 or for 2 and more. With count 1, English gives "1 table in play"
// and Spanish "Mesas en juego: 1".
QString GameHomeStrings::counted(int count, const char16_t *englishOne,
                                 const PerLanguage &texts) const
{
    if (count == 1 && _language == TransferLanguage::english)
        return QString::fromUtf16(englishOne);
    // Each entry in texts needs a %1. Without it arg has nothing to replace, so Qt prints a
    // warning and the number is missing from the text.
    return inLanguage(texts).arg(count);
}

QString GameHomeStrings::catalogUnavailable() const
{
    return inLanguage({u"Game catalog unavailable", u"Catálogo de juegos no disponible",
                       u"Catalogue de jeux indisponible", u"ゲームカタログを利用できません",
                       u"게임 카탈로그를 사용할 수 없음", u"Каталог игр недоступен",
                       u"游戏目录暂不可用"});
}

QString GameHomeStrings::closeGameCenter() const
{
    return inLanguage({u"Close Game Center", u"Cerrar centro de juegos",
                       u"Fermer le centre de jeux", u"ゲームセンターを閉じる", u"게임 센터 닫기",
                       u"Закрыть игровой центр", u"关闭游戏中心"});
}

QString GameHomeStrings::refreshGameCenter() const
{
    return inLanguage({u"Refresh Game Center", u"Actualizar centro de juegos",
                       u"Actualiser le centre de jeux", u"ゲームセンターを更新",
                       u"게임 센터 새로 고침", u"Обновить игровой центр", u"刷新游戏中心"});
}

// The state without a number. lanConnectedRooms opens with the same words in the seven languages
// but holds its own copy, so a change of wording belongs in both.
QString GameHomeStrings::lanConnected() const
{
    return inLanguage({u"LAN connected", u"LAN conectada", u"LAN connecté", u"LAN接続済み",
                       u"LAN 연결됨", u"LAN подключена", u"局域网已连接"});
}

QString GameHomeStrings::activeTitle() const
{
    return inLanguage({u"In Play", u"En juego", u"Parties en cours", u"プレイ中", u"진행 중",
                       u"Идут игры", u"正在进行"});
}

QString GameHomeStrings::activeSubtitle() const
{
    return inLanguage({u"Tap a table to join or resume", u"Toca una mesa para unirte o reanudar",
                       u"Touchez une table pour rejoindre ou reprendre",
                       u"テーブルをタップして参加・再開", u"테이블을 눌러 참가하거나 재개하세요",
                       u"Нажмите на стол, чтобы войти или продолжить", u"点击牌桌直接加入或恢复"});
}

QString GameHomeStrings::noNearbyTables() const
{
    return inLanguage({u"No nearby tables yet", u"Aún no hay mesas cerca",
                       u"Aucune table à proximité", u"近くのテーブルはまだありません",
                       u"아직 근처에 테이블이 없습니다", u"Рядом пока нет столов",
                       u"附近还没有牌桌"});
}

QString GameHomeStrings::noNearbyTablesHint() const
{
    return inLanguage(
        {u"Pick a game and create a table. Friends on the LAN will see it here.",
         u"Elige un juego y crea una mesa. Tus amigos en la LAN la verán aquí.",
         u"Choisissez un jeu et créez une table. Vos amis sur le réseau local la verront ici.",
         u"ゲームを選んでテーブルを作成しましょう。LAN上の友達にはここに表示されます。",
         u"게임을 골라 테이블을 만드세요. LAN의 친구들이 여기에서 볼 수 있습니다.",
         u"Выберите игру и создайте стол. Друзья в локальной сети увидят его здесь.",
         u"选择一个游戏开新桌，局域网里的朋友会在这里看到它。"});
}

QString GameHomeStrings::openGuandanTable() const
{
    return inLanguage({u"Start a Guandan table", u"Abrir una mesa de Guandan",
                       u"Ouvrir une table de Guandan", u"グアンダンの卓を開く", u"관단 테이블 열기",
                       u"Открыть стол Гуаньдань", u"先开掼蛋桌"});
}

QString GameHomeStrings::inProgress() const
{
    return inLanguage(
        {u"In progress", u"En curso", u"En cours", u"進行中", u"진행 중", u"Идёт игра", u"进行中"});
}

QString GameHomeStrings::waitingToStart() const
{
    return inLanguage({u"Waiting to start", u"Por empezar", u"En attente", u"開始待ち",
                       u"시작 대기 중", u"Ждёт начала", u"等待开局"});
}

QString GameHomeStrings::join() const
{
    return inLanguage({u"Join", u"Unirse", u"Rejoindre", u"参加", u"참가", u"Войти", u"加入"});
}

// Also the answer of hostDeviceLabel for a host name that gives no hint of the device, so the
// wording has to stay general enough for any kind of device.
QString GameHomeStrings::lanDevice() const
{
    return inLanguage({u"LAN device", u"Dispositivo LAN", u"Appareil LAN", u"LANデバイス",
                       u"LAN 기기", u"Устройство LAN", u"局域网设备"});
}

QString GameHomeStrings::table() const
{
    return inLanguage({u"Table", u"Mesa", u"Table", u"テーブル", u"테이블", u"Стол", u"牌桌"});
}

QString GameHomeStrings::continueTable() const
{
    return inLanguage({u"Continue table", u"Continuar mesa", u"Reprendre la table",
                       u"テーブルを続ける", u"테이블 계속하기", u"Продолжить", u"继续牌桌"});
}

QString GameHomeStrings::reconnect() const
{
    return inLanguage(
        {u"Resume", u"Reanudar", u"Reprendre", u"再開", u"재개", u"Вернуться", u"恢复"});
}

// The leading space is part of the text, so a number can be put straight in front: "4" followed by
// this gives "4 players". There is no singular form, as the method does not know the number.
QString GameHomeStrings::playersLabel() const
{
    return inLanguage(
        {u" players", u" jugadores", u" joueurs", u" 人", u" 명", u" игроков", u" 人数"});
}

QString GameHomeStrings::discoverMoreRooms() const
{
    return inLanguage({u"Discover more rooms", u"Descubrir más salas", u"Découvrir d’autres tables",
                       u"ほかのルームを探す", u"더 많은 방 찾기", u"Найти другие комнаты",
                       u"发现更多房间"});
}

QString GameHomeStrings::libraryTitle() const
{
    return inLanguage({u"Game Library", u"Biblioteca de juegos", u"Ludothèque", u"ゲームライブラリ",
                       u"게임 라이브러리", u"Библиотека игр", u"游戏库"});
}

QString GameHomeStrings::librarySubtitle() const
{
    return inLanguage({u"Pick a game to enter its dedicated screen",
                       u"Elige un juego para abrir su pantalla",
                       u"Choisissez un jeu pour ouvrir son écran", u"ゲームを選んで専用画面へ",
                       u"게임을 선택해 전용 화면으로 이동",
                       u"Выберите игру, чтобы открыть её экран", u"选择游戏进入专属页面"});
}

QString GameHomeStrings::moreGames() const
{
    return inLanguage({u"More games", u"Más juegos", u"Plus de jeux", u"その他のゲーム",
                       u"더 많은 게임", u"Другие игры", u"更多游戏"});
}

// accessSubtitle and accessStatusLabel both return this text for a package that is coming soon, so
// a new wording changes the two together.
QString GameHomeStrings::comingSoon() const
{
    return inLanguage({u"Coming soon", u"Próximamente", u"Bientôt disponible", u"近日公開",
                       u"출시 예정", u"Скоро", u"敬请期待"});
}

QString GameHomeStrings::createTable() const
{
    return inLanguage({u"Create table", u"Crear mesa", u"Créer une table", u"テーブルを作成",
                       u"테이블 만들기", u"Создать стол", u"创建新桌"});
}

QString GameHomeStrings::scanToJoin() const
{
    return inLanguage({u"Scan to join", u"Escanear para unirse", u"Scanner pour rejoindre",
                       u"スキャンして参加", u"스캔하여 참가", u"Сканировать и войти", u"扫码加入"});
}

QString GameHomeStrings::lobby() const
{
    return inLanguage({u"Lobby", u"Sala", u"Salon", u"ロビー", u"로비", u"Лобби", u"大厅"});
}

QString GameHomeStrings::scan() const
{
    return inLanguage({u"Scan", u"Escanear", u"Scanner", u"スキャン", u"스캔", u"Сканер", u"扫码"});
}

QString GameHomeStrings::mine() const
{
    return inLanguage({u"Mine", u"Perfil", u"Profil", u"マイページ", u"마이", u"Профиль", u"我的"});
}

// In Russian this is the same word as join, so the shown text cannot serve to tell the two actions
// apart.
QString GameHomeStrings::enter() const
{
    return inLanguage({u"Enter", u"Entrar", u"Entrer", u"入る", u"입장", u"Войти", u"进入"});
}

QString GameHomeStrings::gameNotAvailableYet() const
{
    return inLanguage({u"This game is not available yet.", u"Este juego aún no está disponible.",
                       u"Ce jeu n’est pas encore disponible.", u"このゲームはまだ利用できません。",
                       u"이 게임은 아직 이용할 수 없습니다.", u"Эта игра пока недоступна.",
                       u"这个游戏暂未开放。"});
}

QString GameHomeStrings::miniAppRuntimeNotAvailableYet() const
{
    return inLanguage({u"Mini apps cannot run in this version yet.",
                       u"Las miniapps aún no pueden ejecutarse en esta versión.",
                       u"Les mini-apps ne fonctionnent pas encore dans cette version.",
                       u"このバージョンではまだミニアプリを実行できません。",
                       u"이 버전에서는 아직 미니 앱을 실행할 수 없습니다.",
                       u"Мини-приложения пока не работают в этой версии.",
                       u"当前版本暂不能运行小程序。"});
}

QString GameHomeStrings::back() const
{
    return inLanguage({u"Back", u"Volver", u"Retour", u"戻る", u"뒤로", u"Назад", u"返回"});
}

// Reads the table that displayTitleForPackage also searches, so what this returns is recognised
// there as a standard title in whatever language it was produced.
QString GameHomeStrings::colorClashTitle() const
{
    return inLanguage(colorClashTitles);
}

QString GameHomeStrings::drawingTelephoneTitle() const
{
    return inLanguage(drawingTelephoneTitles);
}

// Names the game as a whole, hence "Social Deduction" and not "Werewolf", which is the name of
// just one variant in werewolfVariantTitle.
QString GameHomeStrings::werewolfTitle() const
{
    return inLanguage(werewolfTitles);
}

QString GameHomeStrings::colorClashRoomUnavailable() const
{
    return inLanguage(colorClashUnavailable);
}

QString GameHomeStrings::invitedTableClosed() const
{
    return inLanguage({u"This table has closed.", u"Esta mesa ya se cerró.",
                       u"Cette table est fermée.", u"このテーブルはすでに終了しました。",
                       u"이 테이블은 이미 닫혔습니다.", u"Этот стол уже закрыт.",
                       u"这张牌桌已经关闭。"});
}

QString GameHomeStrings::invitedTableNotOpen() const
{
    return inLanguage(
        {u"This table is not open: its host has closed it or has not started it yet.",
         u"Esta mesa no está abierta: su anfitrión la cerró o aún no la ha empezado.",
         u"Cette table n’est pas ouverte : son hôte l’a fermée ou ne l’a pas encore lancée.",
         u"このテーブルは開いていません。ホストが終了したか、まだ始めていません。",
         u"이 테이블은 열려 있지 않습니다. 호스트가 닫았거나 아직 시작하지 않았습니다.",
         u"Этот стол не открыт: ведущий закрыл его или ещё не начал.",
         u"这张牌桌没有开着：房主已关闭它，或还没有开始。"});
}

QString GameHomeStrings::invitedHostSilent() const
{
    return inLanguage(
        {u"This table's host does not answer: it has left the table or its device is offline.",
         u"El anfitrión de esta mesa no responde: dejó la mesa o su dispositivo está sin conexión.",
         u"L’hôte de cette table ne répond pas : il a quitté la table ou son appareil est hors "
         u"ligne.",
         u"このテーブルのホストが応答しません。テーブルを離れたか、デバイスがオフラインです。",
         u"이 테이블의 호스트가 응답하지 않습니다. 테이블을 떠났거나 기기가 오프라인입니다.",
         u"Ведущий этого стола не отвечает: он покинул стол или его устройство не в сети.",
         u"这张牌桌的房主没有回应：他已离开牌桌，或设备已离线。"});
}

QString GameHomeStrings::startGroupGame() const
{
    return inLanguage({u"Start a game", u"Iniciar un juego", u"Lancer une partie",
                       u"ゲームを始める", u"게임 시작", u"Начать игру", u"发起游戏"});
}

QString GameHomeStrings::chooseVariant() const
{
    return inLanguage({u"Choose a variant", u"Elige una modalidad", u"Choisir une variante",
                       u"遊び方を選ぶ", u"플레이 방식 선택", u"Выберите вариант", u"选择玩法"});
}

QString GameHomeStrings::cancel() const
{
    return inLanguage(
        {u"Cancel", u"Cancelar", u"Annuler", u"キャンセル", u"취소", u"Отмена", u"取消"});
}

QString GameHomeStrings::builtInGame() const
{
    return inLanguage({u"Built-in game", u"Juego integrado", u"Jeu intégré", u"内蔵ゲーム",
                       u"기본 제공 게임", u"Встроенная игра", u"内置游戏"});
}

QString GameHomeStrings::miniAppInstallFailed() const
{
    return inLanguage(
        {u"The mini app could not be installed. Try again later.",
         u"No se pudo instalar la miniapp. Inténtalo de nuevo más tarde.",
         u"La mini-app n’a pas pu être installée. Réessayez plus tard.",
         u"ミニアプリをインストールできませんでした。しばらくしてから再度お試しください。",
         u"미니 앱을 설치하지 못했습니다. 잠시 후 다시 시도하세요.",
         u"Не удалось установить мини-приложение. Попробуйте позже.",
         u"小程序安装失败，请稍后重试。"});
}

QString GameHomeStrings::miniGamePackage() const
{
    return inLanguage({u"VRMA mini game package", u"Paquete de minijuego VRMA",
                       u"Paquet de mini-jeu VRMA", u"VRMA ミニゲームパッケージ",
                       u"VRMA 미니게임 패키지", u"Пакет мини-игры VRMA", u"VRMA 小游戏包"});
}

// Werewolf is both a listed case and the fallback: its case leaves the switch and reaches the last
// return, as would a value that matches no case. The switch has no default, so compilers that
// check enum switches can warn when a variant is added but not handled here.
QString GameHomeStrings::werewolfVariantTitle(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        break;
    case WerewolfGameVariant::mafia:
        return inLanguage(
            {u"Mafia", u"Mafia", u"Mafia", u"マフィア", u"마피아", u"Мафия", u"黑手党"});
    case WerewolfGameVariant::imposter:
        return inLanguage({u"Imposter", u"Impostor", u"Imposteur", u"インポスター", u"임포스터",
                           u"Самозванец", u"卧底"});
    }
    return inLanguage(
        {u"Werewolf", u"Hombre lobo", u"Loup-garou", u"人狼", u"늑대인간", u"Оборотни", u"狼人杀"});
}

// Built like werewolfVariantTitle, with the werewolf text after the switch. A new variant needs a
// case in both methods, otherwise it would appear under the name and description of Werewolf.
QString GameHomeStrings::werewolfVariantHint(WerewolfGameVariant variant) const
{
    switch (variant) {
    case WerewolfGameVariant::werewolf:
        break;
    case WerewolfGameVariant::mafia:
        return inLanguage({u"Mafia-themed labels with the same fast local rules.",
                           u"Roles de mafia con las mismas reglas locales rápidas.",
                           u"Rôles façon mafia, mêmes règles locales rapides.",
                           u"マフィア風の役職で、同じ手軽なローカルルール。",
                           u"마피아 테마 역할, 빠른 로컬 규칙은 그대로.",
                           u"Роли в стиле мафии, те же быстрые правила.",
                           u"黑手党主题身份，沿用快速本地规则。"});
    case WerewolfGameVariant::imposter:
        return inLanguage({u"Space-social deduction flavor for casual imposter rounds.",
                           u"Deducción social espacial para rondas de impostor informales.",
                           u"Déduction sociale spatiale pour des parties d’imposteur détendues.",
                           u"宇宙が舞台の、気軽なインポスター推理。",
                           u"가볍게 즐기는 우주 테마 임포스터 추리.",
                           u"Космическая дедукция для лёгких раундов с самозванцем.",
                           u"太空卧底风格，适合轻量社交推理局。"});
    }
    return inLanguage({u"Classic village roles with wolves, seer, and doctor.",
                       u"Roles clásicos del pueblo: lobos, vidente y médico.",
                       u"Rôles classiques du village : loups, voyante et médecin.",
                       u"人狼・占い師・医者が登場する定番の村の役職。",
                       u"늑대, 예언자, 의사가 있는 클래식 마을 역할.",
                       u"Классические роли деревни: волки, провидец и доктор.",
                       u"经典村庄阵营：狼人、预言家和守卫。"});
}

QString GameHomeStrings::gameLobbyTitle(bool compact) const
{
    if (compact)
        return inLanguage({u"Game Lobby", u"Sala de juegos", u"Salon de jeux", u"ゲームロビー",
                           u"게임 로비", u"Игровое лобби", u"游戏大厅"});
    return inLanguage({u"Vantrel Game Lobby", u"Sala de juegos Vantrel", u"Salon de jeux Vantrel",
                       u"Vantrel ゲームロビー", u"Vantrel 게임 로비", u"Игровое лобби Vantrel",
                       u"Vantrel 游戏大厅"});
}

// A count of 0 takes the general form and reads "0 tables found"; a caller that wants no number
// can use lanConnected.
QString GameHomeStrings::lanConnectedRooms(int count) const
{
    // The languages with plural forms put the count after a colon.
    return counted(count, u"LAN connected · 1 table found",
                   {u"LAN connected · %1 tables found", u"LAN conectada · mesas: %1",
                    u"LAN connecté · tables : %1", u"LAN接続済み · %1卓",
                    u"LAN 연결됨 · 테이블 %1개", u"LAN подключена · столов: %1",
                    u"局域网已连接 · 发现 %1 桌"});
}

// The spacing after the colon belongs to the translated prefix, since Japanese and Chinese use a
// full-width colon with no space. The parts are joined with + and not with arg, so a host name
// that happens to contain "%1" is shown unchanged. A host called "den" with the label "iPhone"
// gives "Host: den  |  iPhone".
QString GameHomeStrings::hostLine(const QString &hostName, const QString &deviceLabel) const
{
    return inLanguage({u"Host: ", u"Anfitrión: ", u"Hôte : ", u"ホスト：", u"호스트: ",
                       u"Ведущий: ", u"主持："}) +
           hostName + u"  |  "_s + deviceLabel;
}

// Turns an age into the largest whole unit, rounding down. The limits are tested in rising order,
// each relying on the earlier returns: 59 seconds is "just now", 60 is 1 min, 3599 is 59 min, 3600
// is 1 hr, 86399 is 23 hr and 86400 is 1 day.
QString GameHomeStrings::updatedLabel(const QDateTime &at, const QDateTime &now) const
{
    // Negative when at lies after now, for instance when two clocks disagree. Such a value is
    // below 60, so it reads as "just now" and no negative age is ever shown.
    const qint64 seconds = at.secsTo(now);
    if (seconds < 60)
        return inLanguage({u"Updated just now", u"Actualizado ahora", u"Mis à jour à l’instant",
                           u"たった今更新", u"방금 업데이트됨", u"Только что", u"刚刚更新"});
    if (seconds < 3600)
        return inLanguage({u"Updated %1 min ago", u"Actualizado hace %1 min",
                           u"Mis à jour il y a %1 min", u"%1分前に更新", u"%1분 전 업데이트",
                           u"%1 мин назад", u"%1 分钟前"})
            .arg(seconds / 60);
    if (seconds < 86400)
        return inLanguage({u"Updated %1 hr ago", u"Actualizado hace %1 h",
                           u"Mis à jour il y a %1 h", u"%1時間前に更新", u"%1시간 전 업데이트",
                           u"%1 ч назад", u"%1 小时前"})
            .arg(seconds / 3600);
    // Days go through counted because English needs "1 day ago" beside "2 days ago". The shortened
    // min and hr above read the same for one and for many, so they use arg directly.
    return counted(int(seconds / 86400), u"Updated 1 day ago",
                   {u"Updated %1 days ago", u"Actualizado hace %1 d", u"Mis à jour il y a %1 j",
                    u"%1日前に更新", u"%1일 전 업데이트", u"%1 дн. назад", u"%1 天前"});
}

// Running tables win over the access status: a package with 2 tables reads "2 tables in play" even
// when its status is coming soon or unavailable. The status is used only when tablesInPlay is 0 or
// less.
QString GameHomeStrings::accessSubtitle(const GamePackageAccess &access, int tablesInPlay) const
{
    if (tablesInPlay >= 1)
        return counted(tablesInPlay, u"1 table in play",
                       {u"%1 tables in play", u"Mesas en juego: %1", u"Tables en cours : %1",
                        u"%1卓プレイ中", u"%1개 테이블 진행 중", u"Столов в игре: %1",
                        u"%1 桌进行中"});
    switch (access.status) {
    case GamePackageAccessStatus::ready:
        return inLanguage({u"LAN tables", u"Mesas LAN", u"Tables LAN", u"LANテーブル",
                           u"LAN 테이블", u"Столы LAN", u"局域网牌桌"});
    case GamePackageAccessStatus::comingSoon:
        return comingSoon();
    case GamePackageAccessStatus::unavailable:
        break;
    }
    return inLanguage({u"Unavailable", u"No disponible", u"Indisponible", u"利用不可", u"이용 불가",
                       u"Недоступно", u"暂不可用"});
}

// Differs from accessSubtitle in ignoring running tables. The text for unavailable is also kept
// separately, as its Chinese wording is not the same as the one there.
QString GameHomeStrings::accessStatusLabel(const GamePackageAccess &access) const
{
    // Outside Chinese, these two packages read "Live activities" whatever their status is, so this
    // label does not tell whether they can be opened; access.status does. In Chinese they go on to
    // the switch like the other packages.
    if (!isChinese() && (access.package.id == u"com.vantrel.games.activity-suite"_s ||
                         access.package.id == u"com.vantrel.games.lucky-draw"_s))
        return inLanguage({u"Live activities", u"Actividades en vivo", u"Activités en direct",
                           u"ライブ企画", u"라이브 활동", u"Интерактив", u""});
    switch (access.status) {
    case GamePackageAccessStatus::ready:
        return inLanguage({u"Ready", u"Disponible", u"Disponible", u"プレイ可能", u"플레이 가능",
                           u"Доступно", u"可玩"});
    case GamePackageAccessStatus::comingSoon:
        return comingSoon();
    case GamePackageAccessStatus::unavailable:
        break;
    }
    return inLanguage({u"Unavailable", u"No disponible", u"Indisponible", u"利用不可", u"이용 불가",
                       u"Недоступно", u"不可用"});
}

// Looks the title up by exact, case-sensitive package id. An id without a branch keeps the
// catalog's title in every language, so a game added to the catalog still shows a name before it
// gets translations here.
QString GameHomeStrings::packageTitle(const GamePackageManifest &package) const
{
    // Chinese shows the catalog's own title, so the tables leave it empty.
    if (isChinese())
        return package.title;
    const QString &id = package.id;
    if (id == u"guandan"_s)
        return inLanguage(
            {u"Guandan", u"Guandan", u"Guandan", u"グアンダン", u"관단", u"Гуаньдань", u""});
    if (id == u"texas_holdem"_s)
        return inLanguage({u"Texas Hold'em", u"Texas Hold'em", u"Texas Hold'em",
                           u"テキサスホールデム", u"텍사스 홀덤", u"Техасский холдем", u""});
    if (id == u"color_clash"_s)
        return colorClashTitle();
    if (id == u"drawing_telephone"_s)
        return drawingTelephoneTitle();
    if (id == u"werewolf"_s)
        return werewolfTitle();
    if (id == u"com.vantrel.games.activity-suite"_s)
        return inLanguage({u"Activity Suite", u"Actividades", u"Pack d’activités",
                           u"アクティビティ集", u"액티비티 모음", u"Набор активностей", u""});
    if (id == u"com.vantrel.games.lucky-draw"_s)
        return inLanguage({u"Lucky Draw", u"Sorteo", u"Tirage au sort", u"抽選会", u"행운 추첨",
                           u"Розыгрыш", u""});
    if (id == u"venue_event_quiz"_s)
        return inLanguage({u"Venue event pack", u"Eventos del local", u"Pack d’événements du lieu",
                           u"会場イベントパック", u"현장 이벤트 팩", u"События площадки", u""});
    return package.title;
}

// Translates a Color Clash title only when it is one of the standard titles, in any of the seven
// languages; a title somebody typed stays as it is. For a Korean user "Choque de color" becomes
// "컬러 클래시", while "Friday Color Clash" is kept. Titles of other games are returned untouched.
QString GameHomeStrings::displayTitleForPackage(const QString &gameId, const QString &title) const
{
    if (gameId != u"color_clash"_s)
        return title;
    // Trimmed for the comparison only. A title that matches no standard one is returned with its
    // original spaces.
    const QString trimmed = title.trimmed();
    // The match is exact, including case. If an entry of the table is reworded, titles that still
    // carry the old wording no longer match and are shown untranslated.
    for (const char16_t *known : colorClashTitles) {
        if (trimmed == QStringView(known))
            return colorClashTitle();
    }
    return title;
}

// Guesses a device label from words in the host name, ignoring case; nothing here asks the device
// itself, so the result suits display and not decisions. The first match wins: "ipad-mac" gives
// "iPad Pro". Product names are the same in every language, and only the fallback is translated.
QString GameHomeStrings::hostDeviceLabel(const QString &hostName) const
{
    const QString name = hostName.toLower();
    if (name.contains(u"ipad"_s))
        return u"iPad Pro"_s;
    if (name.contains(u"iphone"_s))
        return u"iPhone"_s;
    // "pc" matches anywhere in the name, even inside a longer word. As this test comes before the
    // one for "mac", a name containing both is labelled "Windows PC".
    if (name.contains(u"windows"_s) || name.contains(u"pc"_s))
        return u"Windows PC"_s;
    if (name.contains(u"mac"_s))
        return u"MacBook Pro"_s;
    return lanDevice();
}

} // namespace vantrel
