/*
 * Keeps the table wording as UTF-8 literals in eight languages and turns a language tag into one
 * of them. A tag is split into subtags, the language (and for Chinese also the script and region)
 * chooses a variant, and the variant picks a column from a row of texts. Columns and rows are read
 * by enum value, so their order must change together with HoldemTextVariant, HoldemTablePlace and
 * TexasHoldemNotice. Nothing is cached: a lookup works the variant out again from the stored tag.
 * A missing tag or a language without a column ends in English.
 */
#include "presentation/games/holdem/texas_holdem_strings.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// In the order of HoldemTextVariant.
using Texts = std::array<const char *, 8>;

// The enum value is the column index: simplifiedChinese has the value 6 and so reads the seventh
// text. The array does not check its bounds, and a row with too few texts still compiles, its last
// pointers being null and giving an empty label. A new variant therefore needs a longer Texts and
// one more entry in every row.
QString pick(const Texts &texts, HoldemTextVariant variant)
{
    return QString::fromUtf8(texts[std::size_t(variant)]);
}

// QString::number writes plain digits whatever the locale, without group separators, so 1500 after
// "Call" gives "Call", a line break and "1500". Zero and negative amounts are written as they
// come.
QString withAmount(const QString &word, qint64 amount)
{
    return word + QLatin1Char('\n') + QString::number(amount);
}

// Columns run English, Spanish, French, Japanese, Korean, Russian, Simplified Chinese, Traditional
// Chinese. The two Chinese columns are both filled even where the words agree, because pick() has
// no fallback from one column to another.
constexpr Texts foldTexts{"Fold", "Retirarse", "Se coucher", "フォールド",
                          "폴드", "Пас",       "弃牌",       "棄牌"};
constexpr Texts checkTexts{"Check", "Pasar", "Parole", "チェック", "체크", "Чек", "看牌", "看牌"};
constexpr Texts callTexts{"Call", "Igualar", "Suivre", "コール", "콜", "Уравнять", "跟注", "跟注"};
constexpr Texts raiseTexts{"Raise",  "Subir", "Relancer", "レイズ",
                           "레이즈", "Рейз",  "加注",     "加注"};
constexpr Texts allInTexts{"All in", "Todo",   "Tapis", "オールイン",
                           "올인",   "Олл-ин", "全下",  "全下"};
// The button's word alone: unlike the call and all-in texts, it reaches the caller without an
// amount, which the caller has to show itself if it wants one.
constexpr Texts raiseToTexts{"Raise to", "Subir a", "Relancer a", "レイズ先",
                             "레이즈",   "Рейз до", "加注到",     "加注到"};
constexpr Texts minTexts{"Min", "Min", "Min", "最小", "최소", "Мин", "最小", "最小"};
constexpr Texts halfPotTexts{"1/2", "1/2", "1/2", "半分", "하프", "1/2", "半池", "半池"};
constexpr Texts potTexts{"Pot", "Bote", "Pot", "ポット", "팟", "Банк", "底池", "底池"};
constexpr Texts maxTexts{"Max", "Max", "Max", "最大", "최대", "Макс", "最大", "最大"};
constexpr Texts nextHandTexts{"Next hand", "Siguiente", "Main suivante", "次の手",
                              "다음 판",   "Дальше",    "下一局",        "下一局"};
constexpr Texts requestTexts{"Request", "Pedir",  "Demander", "リクエスト",
                             "요청",    "Запрос", "请求",     "請求"};
// The viewer's tray, by the viewer's place at the table.
constexpr Texts trayTitleTexts[] = {
    {"You", "Tú", "Vous", "あなた", "나", "Вы", "你", "你"},
    {"You (on the button)", "Tú (en el botón)", "Vous (au bouton)", "あなた（ボタン）", "나 (버튼)",
     "Вы (на баттоне)", "你（庄位后手）", "你（莊位後手）"},
    {"You (small blind)", "Tú (ciega pequeña)", "Vous (petite blinde)",
     "あなた（スモールブラインド）", "나 (스몰 블라인드)", "Вы (малый блайнд)", "你（小盲位）",
     "你（小盲位）"},
    {"You (big blind)", "Tú (ciega grande)", "Vous (grosse blinde)", "あなた（ビッグブラインド）",
     "나 (빅 블라인드)", "Вы (большой блайнд)", "你（大盲位）", "你（大盲位）"},
};
constexpr Texts toCallTexts{"To call", "Por igualar", "À suivre", "コール額",
                            "콜 금액", "Уравнять",    "需跟注",   "需跟注"};
constexpr Texts canCheckTexts{"Can check", "Puedes pasar", "Parole", "チェック可",
                              "체크 가능", "Можно чек",    "可看牌", "可看牌"};
constexpr Texts currentBetTexts{"Current bet", "Apuesta actual", "Mise actuelle", "現在のベット",
                                "현재 베팅",   "Текущая ставка", "当前下注",      "當前下注"};
// These words are also what isDefaultTableName() compares against. After a change of wording here,
// a table that still carries the old default text counts as one named by a person and is no longer
// translated.
constexpr Texts defaultTableNameTexts{"Nearby Hold'em",   "Hold'em cercano", "Hold'em à côté",
                                      "近くのホールデム", "근처 홀덤",       "Холдем рядом",
                                      "附近德州扑克",     "附近德州撲克"};
constexpr Texts leaveTexts{"Leave", "Salir", "Quitter", "退出", "나가기", "Выйти", "离开", "離開"};
constexpr Texts joinedNearbyTableTexts{
    "Joined a nearby table", "En una mesa cercana", "À une table voisine", "近くのテーブルに参加中",
    "근처 테이블에 참가함",  "За столом рядом",     "已加入附近牌桌",      "已加入附近牌桌"};

// The status lines of a table's session, in the order of TexasHoldemNotice;
// "%1" is what the line is about.
constexpr Texts statusTexts[] = {
    {"Joining %1…", "Uniéndote a %1…", "Connexion à %1…", "%1 に参加中…", "%1 참가 중…",
     "Подключение к %1…", "正在加入 %1", "正在加入 %1"},
    {"Seated, waiting for the host to start", "Sentado, esperando al anfitrión",
     "Assis, en attente de l'hôte", "着席済み、ホストの開始待ち", "착석함, 호스트 시작 대기 중",
     "За столом, ждём хоста", "已入座，等待房主开始", "已入座，等待房主開始"},
    {"Action sent, waiting for the table", "Acción enviada, esperando a la mesa",
     "Action envoyée, en attente de la table", "操作を送信、確認待ち", "액션 전송됨, 확인 대기 중",
     "Ход отправлен, ждём стол", "操作已发送，等待确认", "操作已發送，等待確認"},
    {"Waiting for the last action to be confirmed", "Esperando la acción anterior",
     "En attente de l'action précédente", "前の操作の確認待ち", "이전 액션 확인 대기 중",
     "Ждём подтверждения хода", "等待上一手操作确认", "等待上一手操作確認"},
    {"No confirmation, sending the action again", "Sin confirmación, reenviando",
     "Pas de confirmation, nouvel envoi", "確認がないため再送中", "확인 없음, 다시 보내는 중",
     "Нет ответа, отправляем снова", "未收到确认，正在重试操作", "未收到確認，正在重試操作"},
    {"Action not confirmed, syncing the table", "Sin confirmación, sincronizando la mesa",
     "Non confirmée, synchronisation", "確認がないため同期中", "확인 없음, 테이블 동기화 중",
     "Нет ответа, синхронизируем стол", "操作确认超时，正在同步牌桌", "操作確認逾時，正在同步牌桌"},
    {"Action not confirmed, try again", "Acción sin confirmar, reinténtalo",
     "Action non confirmée, réessayez", "確認がありません。もう一度", "확인 없음, 다시 시도하세요",
     "Ход не подтверждён, повторите", "操作确认超时，请重试", "操作確認逾時，請重試"},
    {"The table did not take the action", "La mesa no aceptó la acción",
     "La table a refusé l'action", "テーブルが操作を拒否しました", "테이블이 액션을 거부함",
     "Стол не принял ход", "操作未被牌桌接受", "操作未被牌桌接受"},
    {"Next hand requested", "Siguiente mano pedida", "Main suivante demandée",
     "次の手をリクエスト済み", "다음 판 요청됨", "Раздача запрошена", "已请求下一手",
     "已請求下一手"},
    {"Table reopened", "Mesa reabierta", "Table rouverte", "テーブル再開", "테이블 다시 열림",
     "Стол открыт снова", "牌桌已重开", "牌桌已重開"},
    {"Table closed", "Mesa cerrada", "Table fermée", "テーブル終了", "테이블 닫힘", "Стол закрыт",
     "牌桌已关闭", "牌桌已關閉"},
    {"Table offline", "Mesa sin conexión", "Table hors ligne", "テーブルはオフライン",
     "테이블 오프라인", "Стол не в сети", "牌桌不在线", "牌桌不在線"},
    {"Left the table", "Saliste de la mesa", "Table quittée", "テーブルを離れました",
     "테이블을 떠남", "Вы покинули стол", "已离开牌桌", "已離開牌桌"},
    {"The host has gone: the table is over", "El anfitrión se fue: la mesa terminó",
     "L'hôte est parti : la table est finie", "ホストがいなくなり、テーブルは終了しました",
     "호스트가 떠나 테이블이 끝났습니다", "Хост пропал, стол закрыт", "房主已离开，牌桌已结束",
     "房主已離開，牌桌已結束"},
    {"No answer from the table, try again", "La mesa no respondió, reinténtalo",
     "La table n'a pas répondu, réessayez", "テーブルから応答がありません。もう一度",
     "테이블 응답 없음, 다시 시도하세요", "Стол не ответил, повторите", "加入超时，请重试",
     "加入逾時，請重試"},
    {"Wrong room password", "Contraseña incorrecta", "Mot de passe incorrect",
     "パスワードが違います", "방 비밀번호가 틀렸습니다", "Неверный пароль", "房间密码不正确",
     "房間密碼不正確"},
    {"The table is full", "La mesa está llena", "La table est complète", "テーブルは満席です",
     "테이블이 가득 찼습니다", "Стол заполнен", "牌桌已满", "牌桌已滿"},
    {"Could not join the table", "No se pudo entrar en la mesa", "Impossible de rejoindre la table",
     "テーブルに参加できません", "테이블에 참가할 수 없습니다", "Не удалось сесть за стол",
     "无法加入牌桌", "無法加入牌桌"},
    {"Looking for nearby tables", "Buscando mesas cercanas", "Recherche de tables voisines",
     "近くのテーブルを検索中", "근처 테이블 찾는 중", "Ищем столы рядом", "正在刷新附近牌桌",
     "正在重新整理附近牌桌"},
    {"No nearby tables", "No hay mesas cerca", "Aucune table à côté", "近くにテーブルはありません",
     "근처 테이블 없음", "Рядом нет столов", "暂无附近牌桌", "暫無附近牌桌"},
    {"Set a room password first", "Primero pon una contraseña",
     "Choisissez d'abord un mot de passe", "先にパスワードを設定してください",
     "먼저 방 비밀번호를 설정하세요", "Сначала задайте пароль", "请先设置房间密码",
     "請先設定房間密碼"},
    {"At least 2 players are needed", "Se necesitan al menos 2 jugadores",
     "Il faut au moins 2 joueurs", "2 人以上必要です", "최소 2명이 필요합니다",
     "Нужно минимум 2 игрока", "至少需要 2 位玩家", "至少需要 2 位玩家"},
    {"Someone keeps guessing this table's password; every further try waits longer",
     "Alguien intenta adivinar la contraseña; cada intento esperará más",
     "Quelqu'un devine le mot de passe ; chaque essai attendra plus longtemps",
     "誰かがパスワードを繰り返し推測しています。試行ごとに待ち時間が延びます",
     "누군가 비밀번호를 계속 추측하고 있어 시도마다 더 오래 기다립니다",
     "Кто-то подбирает пароль; каждая попытка будет ждать дольше",
     "有人在反复猜这张牌桌的密码，之后的每次尝试都要等待更久",
     "有人在反覆猜這張牌桌的密碼，之後的每次嘗試都要等待更久"},
    {"This device already has a seat at this table, in another running copy of Vantrel. Play "
     "from that copy, or close it and join again",
     "Este dispositivo ya tiene un asiento en esta mesa, en otra copia de Vantrel abierta. Juega "
     "desde esa copia, o ciérrala y vuelve a entrar",
     "Cet appareil a déjà une place à cette table, dans une autre copie de Vantrel ouverte. "
     "Jouez depuis cette copie, ou fermez-la et rejoignez à nouveau",
     "このデバイスは、起動中の別の Vantrel ですでにこのテーブルに着席しています。そちらで遊ぶか、"
     "そちらを閉じてからもう一度参加してください",
     "이 기기는 실행 중인 다른 Vantrel에서 이미 이 테이블에 앉아 있습니다. 그쪽에서 플레이하거나, "
     "그것을 닫고 다시 참가하세요",
     "Это устройство уже сидит за этим столом в другой запущенной копии Vantrel. Играйте из неё "
     "или закройте её и войдите снова",
     "这台设备已在另一个运行中的 Vantrel 里坐在这张牌桌上。请在那边继续，或关掉它后重新加入",
     "這台裝置已在另一個執行中的 Vantrel 裡坐在這張牌桌上。請在那邊繼續，或關掉它後重新加入"},
};
// Ties the number of rows to the last notice, so a missing row stops the build instead of reading
// past the array. It checks the count and not the order: two swapped rows still compile. It also
// relies on seatHeldElsewhere being the last enumerator; when a notice is added after it, name the
// new one here.
static_assert(std::size(statusTexts) == std::size_t(TexasHoldemNotice::seatHeldElsewhere) + 1);

// Lower-case language, script and region of a tag; retired codes that could
// name one of the variants are read under their current names.
struct Subtags
{
    // The first subtag as it stands, without a check that it looks like a language; empty for an
    // empty tag.
    QString language;
    // Four letters such as "hant", or empty when the tag names no script ahead of its region.
    QString script;
    // Two letters such as "tw" or three digits such as "419", or empty when the tag has none.
    QString region;
};

// Walks the parts from left to right and lets the first match win for script and region.
// "zh_Hant_TW" becomes language "zh", script "hant" and region "tw". Parts of another shape, such
// as a five-letter variant, are passed over, and a single character ends the walk.
Subtags subtagsOf(const QString &tag)
{
    // Keys and values are lower case because the lookup comes after the tag has been lowered. The
    // table is built once, on the first call.
    static const QHash<QString, QString> retiredRegions{
        {u"bu"_s, u"mm"_s}, {u"dd"_s, u"de"_s}, {u"fx"_s, u"fr"_s},
        {u"tp"_s, u"tl"_s}, {u"yd"_s, u"ye"_s}, {u"zr"_s, u"cd"_s},
    };
    // Lowering comes first: the letter test below accepts a to z and nothing else, and the callers
    // compare with lower-case literals.
    const QStringList parts = tag.toLower().split(QRegularExpression(u"[-_]"_s));
    Subtags tags;
    tags.language = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        // An empty part passes both this test and the digit test, since all_of is true for an
        // empty range. The size checks below are what keep it out of script and region.
        const bool letters =
            std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
        const bool digits =
            std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // A script counts only while no region has been found, which is the order tags are written
        // in: in "zh-TW-Hant" the last part is ignored and the region alone decides.
        if (part.size() == 4 && letters && tags.script.isEmpty() && tags.region.isEmpty())
            tags.script = part;
        else if (((part.size() == 2 && letters) || (part.size() == 3 && digits)) &&
                 tags.region.isEmpty())
            tags.region = retiredRegions.value(part, part);
        else if (part.size() <= 1)
            break; // extensions and private use follow
    }
    return tags;
}

} // namespace

// The tag is copied out when the catalogue is made, so a catalogue made before the widget's locale
// changes keeps the old language; ask again after such a change. Without a widget there is no tag,
// which reads as English.
TexasHoldemStrings TexasHoldemStrings::of(const QWidget *widget)
{
    if (!widget)
        return TexasHoldemStrings(std::nullopt);
    return TexasHoldemStrings(widget->locale().bcp47Name());
}

// A region can decide without the script and even against it: "zh-Hans-TW" is Traditional here
// because of "tw". The language is not looked at, so "en-HK" is true as well; variantFor() asks
// only after it has seen "zh".
bool TexasHoldemStrings::isTraditionalChinese(const std::optional<QString> &languageTag)
{
    if (!languageTag)
        return false;
    const Subtags tags = subtagsOf(*languageTag);
    return tags.script == u"hant" || tags.region == u"tw" || tags.region == u"hk" ||
           tags.region == u"mo";
}

// Outside Chinese the language alone decides, so "es-419" and "es-ES" share the Spanish texts.
// Bare "zh" and "zh-CN" name neither the Traditional script nor one of its regions and so become
// Simplified.
HoldemTextVariant TexasHoldemStrings::variantFor(const std::optional<QString> &languageTag)
{
    if (!languageTag)
        return HoldemTextVariant::english;
    const QString language = subtagsOf(*languageTag).language;
    if (language == u"zh")
        return isTraditionalChinese(languageTag) ? HoldemTextVariant::traditionalChinese
                                                 : HoldemTextVariant::simplifiedChinese;
    if (language == u"es")
        return HoldemTextVariant::spanish;
    if (language == u"ja")
        return HoldemTextVariant::japanese;
    if (language == u"ko")
        return HoldemTextVariant::korean;
    if (language == u"fr")
        return HoldemTextVariant::french;
    if (language == u"ru")
        return HoldemTextVariant::russian;
    return HoldemTextVariant::english;
}

QString TexasHoldemStrings::fold() const
{
    return pick(foldTexts, variant());
}

QString TexasHoldemStrings::check() const
{
    return pick(checkTexts, variant());
}

QString TexasHoldemStrings::callAmount(qint64 amount) const
{
    return withAmount(pick(callTexts, variant()), amount);
}

QString TexasHoldemStrings::raise() const
{
    return pick(raiseTexts, variant());
}

QString TexasHoldemStrings::allInAmount(qint64 amount) const
{
    return withAmount(pick(allInTexts, variant()), amount);
}

QString TexasHoldemStrings::raiseTo() const
{
    return pick(raiseToTexts, variant());
}

QString TexasHoldemStrings::min() const
{
    return pick(minTexts, variant());
}

QString TexasHoldemStrings::halfPot() const
{
    return pick(halfPotTexts, variant());
}

QString TexasHoldemStrings::pot() const
{
    return pick(potTexts, variant());
}

QString TexasHoldemStrings::max() const
{
    return pick(maxTexts, variant());
}

QString TexasHoldemStrings::nextHand() const
{
    return pick(nextHandTexts, variant());
}

QString TexasHoldemStrings::request() const
{
    return pick(requestTexts, variant());
}

// The place chooses the row first and the language the column after it. HoldemTablePlace::none is
// 0 and gives the plain "You" row; a new place needs a row at the same position, as nothing checks
// the index.
QString TexasHoldemStrings::trayTitle(HoldemTablePlace place) const
{
    return pick(trayTitleTexts[std::size_t(place)], variant());
}

QString TexasHoldemStrings::toCall() const
{
    return pick(toCallTexts, variant());
}

QString TexasHoldemStrings::canCheck() const
{
    return pick(canCheckTexts, variant());
}

QString TexasHoldemStrings::currentBet() const
{
    return pick(currentBetTexts, variant());
}

QString TexasHoldemStrings::defaultTableName() const
{
    return pick(defaultTableNameTexts, variant());
}

// Tries the default name in all eight languages, because the name may come from a device with
// another locale. The comparison is exact: "Nearby Hold'em" matches, while "nearby hold'em" or a
// trailing space makes it a name of its own.
bool TexasHoldemStrings::isDefaultTableName(const QString &name)
{
    return std::any_of(defaultTableNameTexts.begin(), defaultTableNameTexts.end(),
                       [&name](const char *text) { return name == QString::fromUtf8(text); });
}

QString TexasHoldemStrings::leave() const
{
    return pick(leaveTexts, variant());
}

QString TexasHoldemStrings::joinedNearbyTable() const
{
    return pick(joinedNearbyTableTexts, variant());
}

// The notice picks the row without a bounds check; the static_assert beside the rows covers the
// enumerators.
QString TexasHoldemStrings::status(const TexasHoldemStatus &status) const
{
    const QString text = pick(statusTexts[std::size_t(status.notice)], variant());
    // Only the joining row has a "%1", and QString::arg() prints a warning when there is no marker
    // to replace, so the subject of other notices is left out. With the subject "Anna" the first
    // row reads "Joining Anna…".
    return text.contains(u"%1"_s) ? text.arg(status.subject) : text;
}

} // namespace vantrel
