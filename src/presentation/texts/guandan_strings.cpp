/*
 * Chooses the words of a Guandan table notice in the language given at construction. Each text is
 * a PerLanguage array indexed by the TransferLanguage value, so the order of its seven entries is
 * what ties a sentence to its language. notice() maps a code to one of these arrays and hands a
 * refused join on to joinRefused(), which maps the reason string instead. What neither of them
 * recognises ends in the general cannotJoin text, so the person is still told something.
 */
#include "presentation/texts/guandan_strings.h"

#include "application/guandan/guandan_lan_frames.h"

#include <array>

using namespace Qt::StringLiterals;

namespace vantrel {

namespace {

// english, spanish, french, japanese, korean, russian, chinese

constexpr PerLanguage duplicateIdentity = {
    u"This device's identity is already at the table. Rebuild the device identity, then join "
    u"again.",
    u"La identidad de este dispositivo ya está en la mesa. Recrea la identidad del dispositivo y "
    u"vuelve a unirte.",
    u"L’identité de cet appareil est déjà à la table. Recréez l’identité de l’appareil, puis "
    u"rejoignez-la.",
    u"この端末のIDはすでに卓にいます。端末IDを作り直してから参加し直してください。",
    u"이 기기의 ID가 이미 테이블에 있습니다. 기기 ID를 다시 만든 뒤 다시 참가하세요.",
    u"Это устройство уже за столом. Создайте удостоверение устройства заново и войдите снова.",
    u"这台设备身份已在牌桌中，请重新生成设备身份后再加入"};
// The advice here uses the same verb as rebuildIdentityAction in each language, so that the person
// can find the action the sentence speaks of. Change the two together.
constexpr PerLanguage invalidIdentity = {
    u"The device identity could not be verified. Rebuild the identity, then join again.",
    u"No se pudo verificar la identidad del dispositivo. Recréala y vuelve a unirte.",
    u"L’identité de l’appareil n’a pas pu être vérifiée. Recréez-la, puis rejoignez la table.",
    u"端末IDを確認できませんでした。IDを作り直してから参加し直してください。",
    u"기기 ID를 확인하지 못했습니다. ID를 다시 만든 뒤 다시 참가하세요.",
    u"Не удалось проверить удостоверение устройства. Создайте его заново и войдите снова.",
    u"设备身份校验失败，请重建身份后再加入"};
// Reached through the reason string of a refused join, not through a notice code of its own; the
// same holds for roomLocked and strangersNotAllowed.
constexpr PerLanguage passwordIncorrect = {u"The room password is incorrect.",
                                           u"La contraseña de la sala no es correcta.",
                                           u"Le mot de passe de la table est incorrect.",
                                           u"ルームのパスワードが違います。",
                                           u"방 비밀번호가 올바르지 않습니다.",
                                           u"Неверный пароль стола.",
                                           u"房间密码不正确"};
constexpr PerLanguage roomLocked = {u"This table is locked.",
                                    u"Esta mesa está cerrada.",
                                    u"Cette table est verrouillée.",
                                    u"この卓はロックされています。",
                                    u"이 테이블은 잠겨 있습니다.",
                                    u"Этот стол закрыт.",
                                    u"这张牌桌已锁房"};
constexpr PerLanguage strangersNotAllowed = {
    u"This table only admits people its host knows.",
    u"Esta mesa solo admite a personas que el anfitrión conoce.",
    u"Cette table n’accepte que les personnes que l’hôte connaît.",
    u"この卓にはホストの知り合いしか参加できません。",
    u"이 테이블에는 호스트가 아는 사람만 참가할 수 있습니다.",
    u"За этот стол пускают только знакомых хозяина.",
    u"这张牌桌只允许熟人进入"};
// The general answer, used for a reason joinRefused() does not know, for hostUnreachable and for a
// code outside the enumerators. It must therefore stay free of any particular cause.
constexpr PerLanguage cannotJoin = {u"You can't join this table right now.",
                                    u"Ahora no puedes unirte a esta mesa.",
                                    u"Impossible de rejoindre cette table pour le moment.",
                                    u"今はこの卓に参加できません。",
                                    u"지금은 이 테이블에 참가할 수 없습니다.",
                                    u"Сейчас нельзя сесть за этот стол.",
                                    u"暂时不能加入这张牌桌"};
// Ends with the same message as cannotJoin but names the silent host first, so that no answer can
// be told apart from a refusal.
constexpr PerLanguage joinUnanswered = {
    u"The host did not answer. You can't join this table right now.",
    u"El anfitrión no respondió. Ahora no puedes unirte a esta mesa.",
    u"L’hôte n’a pas répondu. Impossible de rejoindre cette table pour le moment.",
    u"ホストから応答がありません。今はこの卓に参加できません。",
    u"호스트가 응답하지 않았습니다. 지금은 이 테이블에 참가할 수 없습니다.",
    u"Хозяин стола не ответил. Сейчас нельзя сесть за этот стол.",
    u"房主没有回应，暂时不能加入这张牌桌"};
constexpr PerLanguage tableClosed = {u"The host has left and the table is closed.",
                                     u"El anfitrión se fue y la mesa está cerrada.",
                                     u"L’hôte est parti, la table est fermée.",
                                     u"ホストが退出したため、卓は閉じられました。",
                                     u"호스트가 나가서 테이블이 닫혔습니다.",
                                     u"Хозяин ушёл, стол закрыт.",
                                     u"房主已离开，牌桌已关闭"};
// The second sentence says the table has already been taken from the host again, so this notice
// fits only once that has happened.
constexpr PerLanguage actionLost = {
    u"Your move did not reach the host. The table was taken again from the host.",
    u"Tu jugada no llegó al anfitrión. La mesa se tomó de nuevo del anfitrión.",
    u"Votre coup n’est pas parvenu à l’hôte. La table a été reprise depuis l’hôte.",
    u"操作がホストに届きませんでした。卓をホストから取り直しました。",
    u"동작이 호스트에게 전달되지 않았습니다. 테이블을 호스트에서 다시 받았습니다.",
    u"Ваш ход не дошёл до хозяина. Стол заново получен от хозяина.",
    u"这步操作没有送到房主，已重新同步牌桌"};
// The French entry is two adjacent literals that the compiler joins. A comma lost between two
// languages would join them in the same way and shift the later ones, and std::array accepts the
// shorter list, leaving a null pointer in the last place, which is Chinese.
constexpr PerLanguage passwordGuessed = {
    u"Someone keeps guessing this table's password. Every further try now waits longer.",
    u"Alguien intenta adivinar la contraseña de esta mesa. Cada nuevo intento esperará más.",
    u"Quelqu’un essaie de deviner le mot de passe de cette table. Chaque nouvel essai attendra "
    u"plus longtemps.",
    u"誰かがこの卓のパスワードを繰り返し推測しています。以降の試行は待ち時間が長くなります。",
    u"누군가 이 테이블의 비밀번호를 계속 추측하고 있습니다. 이후 시도는 더 오래 기다려야 합니다.",
    u"Кто-то подбирает пароль этого стола. Каждая следующая попытка ждёт дольше.",
    u"有人在反复猜这张牌桌的密码，之后的每次尝试都要等待更久"};
// Says that a new join is under way, so it belongs to a rebuild that is followed by the join, not
// to the rebuild alone.
constexpr PerLanguage identityRebuilt = {
    u"The device identity was rebuilt. Joining the table again.",
    u"Se recreó la identidad del dispositivo. Uniéndose de nuevo a la mesa.",
    u"L’identité de l’appareil a été recréée. Nouvelle tentative de rejoindre la table.",
    u"端末IDを作り直しました。卓に参加し直しています。",
    u"기기 ID를 다시 만들었습니다. 테이블에 다시 참가하는 중입니다.",
    u"Удостоверение устройства создано заново. Снова садимся за стол.",
    u"设备身份已重建，正在重新加入牌桌"};
constexpr PerLanguage identityRebuildFailed = {
    u"The device identity could not be rebuilt. Try again later.",
    u"No se pudo recrear la identidad del dispositivo. Inténtalo más tarde.",
    u"L’identité de l’appareil n’a pas pu être recréée. Réessayez plus tard.",
    u"端末IDを作り直せませんでした。しばらくしてからもう一度お試しください。",
    u"기기 ID를 다시 만들지 못했습니다. 나중에 다시 시도하세요.",
    u"Не удалось создать удостоверение устройства заново. Попробуйте позже.",
    u"重建设备身份失败，请稍后再试"};
// Laid out three to a row, but the order is the usual one, read along the rows: English, Spanish,
// French, then Japanese, Korean, Russian, then Chinese.
constexpr PerLanguage rebuildIdentityAction = {
    u"Rebuild identity", u"Recrear identidad", u"Recréer l’identité",
    u"IDを作り直す",     u"ID 다시 만들기",    u"Создать заново",
    u"重建身份"};

} // namespace

// Compares the reason exactly, upper and lower case included, with the constants of
// guandan_lan_frames.h. A constant changed there changes what is recognised here without any edit
// to this method.
QString GuandanStrings::joinRefused(const QString &reason) const
{
    const auto text = [&](const PerLanguage &texts) { return inLanguage(texts, _language); };
    if (reason == QLatin1String(guandan_lan::duplicateDeviceIdentity))
        return text(duplicateIdentity);
    if (reason == QLatin1String(guandan_lan::invalidDeviceIdentity))
        return text(invalidIdentity);
    if (reason == QLatin1String(guandan_lan::passwordIncorrect))
        return text(passwordIncorrect);
    if (reason == QLatin1String(guandan_lan::roomLocked))
        return text(roomLocked);
    if (reason == QLatin1String(guandan_lan::strangersNotAllowed))
        return text(strangersNotAllowed);
    // A reason that matches none of the constants is not shown to the person; it gets the general
    // text.
    return text(cannotJoin);
}

// Reads notice.reason for joinRefused alone; the other codes decide the text by themselves. For
// example, joinRefused with the passwordIncorrect reason and French, which is index 2, gives "Le
// mot de passe de la table est incorrect."
QString GuandanStrings::notice(const GuandanTableNotice &notice) const
{
    const auto text = [&](const PerLanguage &texts) { return inLanguage(texts, _language); };
    using Code = GuandanTableNotice::Code;
    switch (notice.code) {
    case Code::joinRefused:
        return joinRefused(notice.reason);
    case Code::joinUnanswered:
        return text(joinUnanswered);
    // Shares the general text: a host that can't be reached has no wording of its own here.
    case Code::hostUnreachable:
        return text(cannotJoin);
    case Code::tableClosed:
        return text(tableClosed);
    case Code::actionLost:
        return text(actionLost);
    case Code::passwordGuessed:
        return text(passwordGuessed);
    case Code::identityRebuilt:
        return text(identityRebuilt);
    case Code::identityRebuildFailed:
        return text(identityRebuildFailed);
    }
    // Reached only by a value outside the cases above; it also gives the function a result on
    // every path.
    return text(cannotJoin);
}

QString GuandanStrings::rebuildIdentity() const
{
    return inLanguage(rebuildIdentityAction, _language);
}

} // namespace vantrel
