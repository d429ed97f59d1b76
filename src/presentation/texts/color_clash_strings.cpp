/*
 * Turns Color Clash game state into display and screen-reader text in the chosen language.
 * colorClashTexts picks one table of UTF-16 patterns; the methods decode a pattern as it stands or
 * pass it with its values to clashFill, which replaces %1 to %9. Longer texts are built from
 * shorter ones: playerName, colorName and cardName supply the names placed in notices, previews
 * and card labels. The constructor stores the language, the local player's id and the seat names,
 * while the game state comes in as arguments.
 */
#include "presentation/texts/color_clash_strings.h"

#include "domain/colorclash/color_clash_enums.h"
#include "domain/colorclash/color_clash_lan_protocol.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "presentation/texts/color_clash_text_table.h"
#include "presentation/texts/transfer_strings.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace vantrel {

// There is no default label, so a compiler can warn when a new language has no case. English and a
// value outside the enumerators both reach the return after the switch.
const ColorClashTextTable &colorClashTexts(TransferLanguage language)
{
    switch (language) {
    case TransferLanguage::spanish:
        return colorClashTextsSpanish();
    case TransferLanguage::french:
        return colorClashTextsFrench();
    case TransferLanguage::japanese:
        return colorClashTextsJapanese();
    case TransferLanguage::korean:
        return colorClashTextsKorean();
    case TransferLanguage::russian:
        return colorClashTextsRussian();
    case TransferLanguage::chinese:
        return colorClashTextsChinese();
    case TransferLanguage::english:
        break;
    }
    return colorClashTextsEnglish();
}

namespace {

// Fills %1..%9 in one pass, so an inserted name holding "%2" stays as it is.
QString clashFill(const char16_t *pattern, std::initializer_list<QString> values)
{
    // Placeholders may come in any order and may repeat, which lets each language arrange its own
    // sentence: the pattern "%2: %1" with the values Ann and 7 gives "7: Ann". A null pattern
    // decodes to an empty string, and the result is then empty too.
    const QString text = QString::fromUtf16(pattern);
    QString out;
    out.reserve(text.size() + 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Just one digit is read, so %10 is %1 followed by a 0. A % at the very end, or before
        // anything but 1 to 9, is copied as it stands. The length test comes first so that text[i
        // + 1] is not read past the end.
        if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            // The digit 1 maps to index 0. A number beyond the given values, such as %3 with two
            // values, fails the test below and stays in the text as written.
            const qsizetype index = text[i + 1].unicode() - u'1';
            if (index < qsizetype(values.size())) {
                out += *(values.begin() + index);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString clashNumber(int value)
{
    return QString::number(value);
}

} // namespace

ColorClashStrings::ColorClashStrings(TransferLanguage language, QString localPlayerId,
                                     QHash<QString, QString> seatNames)
    : _language(language), _localPlayerId(std::move(localPlayerId)),
      _seatNames(std::move(seatNames))
{
}

const ColorClashTextTable &ColorClashStrings::texts() const
{
    return colorClashTexts(_language);
}

// The one name is both the method and the table field it reads, so each method listed below needs
// a field of the same spelling. These texts bypass clashFill, so a %1 in one of them would be
// shown literally.
#define VANTREL_COLOR_CLASH_PLAIN_IMPL(name)                                                       \
    QString ColorClashStrings::name() const                                                        \
    {                                                                                              \
        return QString::fromUtf16(texts().name);                                                   \
    }
VANTREL_COLOR_CLASH_PLAIN_IMPL(title)
VANTREL_COLOR_CLASH_PLAIN_IMPL(subtitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(homeSubtitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(createLanRoom)
VANTREL_COLOR_CLASH_PLAIN_IMPL(createLanRoomSubtitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(practiceWithBots)
VANTREL_COLOR_CLASH_PLAIN_IMPL(practiceWithBotsSubtitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(howToPlay)
VANTREL_COLOR_CLASH_PLAIN_IMPL(settings)
VANTREL_COLOR_CLASH_PLAIN_IMPL(leaveRoom)
VANTREL_COLOR_CLASH_PLAIN_IMPL(on)
VANTREL_COLOR_CLASH_PLAIN_IMPL(off)
VANTREL_COLOR_CLASH_PLAIN_IMPL(bots)
VANTREL_COLOR_CLASH_PLAIN_IMPL(cardsEach)
VANTREL_COLOR_CLASH_PLAIN_IMPL(matchTarget)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawPenalties)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawPenaltiesHint)
VANTREL_COLOR_CLASH_PLAIN_IMPL(cancel)
VANTREL_COLOR_CLASH_PLAIN_IMPL(applyNewRound)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesGoalTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesGoalBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesMatchTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesMatchBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesActionsTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesActionsBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesTurnTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesTurnBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesScoringTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesScoringBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesLanTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rulesLanBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(retry)
VANTREL_COLOR_CLASH_PLAIN_IMPL(activeColor)
VANTREL_COLOR_CLASH_PLAIN_IMPL(choosePrism)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawPile)
VANTREL_COLOR_CLASH_PLAIN_IMPL(discard)
VANTREL_COLOR_CLASH_PLAIN_IMPL(turn)
VANTREL_COLOR_CLASH_PLAIN_IMPL(clockwise)
VANTREL_COLOR_CLASH_PLAIN_IMPL(counterClockwise)
VANTREL_COLOR_CLASH_PLAIN_IMPL(moveHistory)
VANTREL_COLOR_CLASH_PLAIN_IMPL(matchLeader)
VANTREL_COLOR_CLASH_PLAIN_IMPL(quickReactions)
VANTREL_COLOR_CLASH_PLAIN_IMPL(draw)
VANTREL_COLOR_CLASH_PLAIN_IMPL(pass)
VANTREL_COLOR_CLASH_PLAIN_IMPL(rematch)
VANTREL_COLOR_CLASH_PLAIN_IMPL(newMatch)
VANTREL_COLOR_CLASH_PLAIN_IMPL(yourHand)
VANTREL_COLOR_CLASH_PLAIN_IMPL(noPlayableCards)
VANTREL_COLOR_CLASH_PLAIN_IMPL(optionalActionTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawAnywayPrompt)
VANTREL_COLOR_CLASH_PLAIN_IMPL(passAnywayPrompt)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawAnyway)
VANTREL_COLOR_CLASH_PLAIN_IMPL(drawAnywayHint)
VANTREL_COLOR_CLASH_PLAIN_IMPL(passAnyway)
VANTREL_COLOR_CLASH_PLAIN_IMPL(passAnywayHint)
VANTREL_COLOR_CLASH_PLAIN_IMPL(keepPlaying)
VANTREL_COLOR_CLASH_PLAIN_IMPL(keepPlayingHint)
VANTREL_COLOR_CLASH_PLAIN_IMPL(closeRoomTitle)
VANTREL_COLOR_CLASH_PLAIN_IMPL(closeRoomBody)
VANTREL_COLOR_CLASH_PLAIN_IMPL(closeRoom)
VANTREL_COLOR_CLASH_PLAIN_IMPL(matchComplete)
VANTREL_COLOR_CLASH_PLAIN_IMPL(winner)
VANTREL_COLOR_CLASH_PLAIN_IMPL(finalCard)
VANTREL_COLOR_CLASH_PLAIN_IMPL(emptiedHand)
#undef VANTREL_COLOR_CLASH_PLAIN_IMPL

QString ColorClashStrings::hostingRoom(const QString &roomTitle) const
{
    return clashFill(texts().hostingRoom, {roomTitle});
}

QString ColorClashStrings::joinedRoom(const ColorClashLanRoomAnnouncement &room) const
{
    return clashFill(texts().joinedRoom, {roomDisplayTitle(room.room), room.hostName});
}

// The stock title is replaced by the translated one, but only for a room with this game's package
// id. "Color Clash" with spaces around it still counts, case matters, and a title such as "Ann's
// table" is returned exactly as received, untrimmed.
QString ColorClashStrings::roomDisplayTitle(const ColorClashLanRoom &room) const
{
    if (room.packageId == ColorClashLanProtocol::packageId &&
        room.title.trimmed() == u"Color Clash"_s)
        return title();
    return room.title;
}

// The order of the values is the contract with the tables: %1 bots, %2 cards each, %3 target
// score, %4 the word for on or off. Moving a value here would mean renumbering the pattern in each
// language, and that holds for the other clashFill calls too.
QString ColorClashStrings::settingsSummary(const ColorClashRoomSettings &settings) const
{
    return clashFill(texts().settingsSummary,
                     {clashNumber(settings.botCount), clashNumber(settings.cardsPerPlayer),
                      clashNumber(settings.matchTargetScore),
                      settings.enableDrawPenalties ? on() : off()});
}

QString ColorClashStrings::targetScore(int score) const
{
    return clashFill(texts().targetScore, {clashNumber(score)});
}

// joinTarget names the room in the joining and joined texts, with the game's title standing in
// when there is none. rejectionReason matters only for joinRejected; the other statuses have fixed
// texts.
QString ColorClashStrings::lanStatus(const std::optional<ColorClashLanRoomAnnouncement> &joinTarget,
                                     const std::optional<QString> &rejectionReason,
                                     ColorClashLanClientStatus status) const
{
    const ColorClashTextTable &t = texts();
    const QString room = joinTarget ? roomDisplayTitle(joinTarget->room) : title();
    using S = ColorClashLanClientStatus;
    switch (status) {
    case S::joining:
        return clashFill(t.lanJoining, {room});
    case S::joined:
        return clashFill(t.lanJoined, {room});
    case S::joinRejected:
        return joinRejectedStatus(rejectionReason);
    case S::roomClosed:
        return QString::fromUtf16(t.lanRoomClosed);
    case S::hostUnavailable:
        return QString::fromUtf16(t.lanHostUnavailable);
    case S::hostGone:
        return QString::fromUtf16(t.lanHostGone);
    case S::actionPending:
        return QString::fromUtf16(t.lanActionPending);
    case S::actionDuplicate:
        return QString::fromUtf16(t.lanActionDuplicate);
    case S::actionRetrying:
        return QString::fromUtf16(t.lanActionRetrying);
    case S::actionRecovering:
        return QString::fromUtf16(t.lanActionRecovering);
    case S::actionTimedOut:
        return QString::fromUtf16(t.lanActionTimedOut);
    case S::actionRejected:
        return QString::fromUtf16(t.lanActionRejected);
    case S::rematchPending:
        return QString::fromUtf16(t.lanRematchPending);
    case S::rematchTimedOut:
        return QString::fromUtf16(t.lanRematchTimedOut);
    }
    return QString();
}

QString ColorClashStrings::selfAway() const
{
    return QString::fromUtf16(texts().lanSelfAway);
}

QString ColorClashStrings::awayPlayerName(const ColorClashPlayer &player) const
{
    return clashFill(texts().playerAway, {playerName(player)});
}

QString ColorClashStrings::awayHint() const
{
    return QString::fromUtf16(texts().playerAwayHint);
}

// Maps a reason code to a text. An empty optional equals no string, so a missing reason falls
// through the comparisons to the general could-not-join text, and so does a code not listed here.
QString ColorClashStrings::joinRejectedStatus(const std::optional<QString> &reason) const
{
    const ColorClashTextTable &t = texts();
    if (reason == u"table_full"_s)
        return QString::fromUtf16(t.lanTableFull);
    if (reason == u"invalid_room"_s)
        return QString::fromUtf16(t.lanInvalidRoom);
    if (reason == u"invite_required"_s)
        return QString::fromUtf16(t.lanInviteRequired);
    if (reason && *reason == QStringView(LanRejectionReason::duplicateDeviceIdentity))
        return QString::fromUtf16(t.lanSeatHeldElsewhere);
    return QString::fromUtf16(t.lanCouldNotJoin);
}

QString ColorClashStrings::colorName(ColorClashColor color) const
{
    const ColorClashTextTable &t = texts();
    switch (color) {
    case ColorClashColor::red:
        return QString::fromUtf16(t.red);
    case ColorClashColor::blue:
        return QString::fromUtf16(t.blue);
    case ColorClashColor::green:
        return QString::fromUtf16(t.green);
    case ColorClashColor::yellow:
        return QString::fromUtf16(t.yellow);
    }
    return QString();
}

QString ColorClashStrings::actionName(ColorClashAction action) const
{
    const ColorClashTextTable &t = texts();
    switch (action) {
    case ColorClashAction::skip:
        return QString::fromUtf16(t.skip);
    case ColorClashAction::reverse:
        return QString::fromUtf16(t.reverse);
    case ColorClashAction::drawTwo:
        return QString::fromUtf16(t.drawTwo);
    }
    return QString();
}

// Anything other than prism is named as the draw-four card, so a third wild kind would need its
// own branch here.
QString ColorClashStrings::wildName(ColorClashWild wild) const
{
    return QString::fromUtf16(wild == ColorClashWild::prism ? texts().prism
                                                            : texts().prismDrawFour);
}

// The order of the tests decides what a card is called: wild wins over action, and action over
// rank. A wild card is named without its colour even if one is set. Otherwise the colour comes
// first: with "Red" from colorName and "7" from rankLabel the name is "Red 7".
QString ColorClashStrings::cardName(const ColorClashCard &card) const
{
    if (card.wild)
        return wildName(*card.wild);
    const QString color = card.color ? colorName(*card.color) : QString();
    if (card.action)
        return color + u' ' + actionName(*card.action);
    return color + u' ' + (card.rank ? colorclash::rankLabel(*card.rank) : QString());
}

QString ColorClashStrings::activeColorAccessibilityLabel(ColorClashColor color) const
{
    return clashFill(texts().activeColorAccessibilityLabel, {colorName(color)});
}

QString ColorClashStrings::prismColorAccessibilityLabel(ColorClashColor color, bool chosen) const
{
    return clashFill(chosen ? texts().prismColorSelected : texts().prismColorChoose,
                     {colorName(color)});
}

// Just the count 1 takes the singular pattern, so 0 uses the plural one; cardsLeftCount,
// handAccessibilityLabel and playableCardsCount split the same way.
QString ColorClashStrings::drawPileAccessibilityLabel(int count) const
{
    return clashFill(count == 1 ? texts().drawPileOne : texts().drawPileMany, {clashNumber(count)});
}

QString ColorClashStrings::discardTopAccessibilityLabel(const ColorClashCard &card) const
{
    return clashFill(texts().discardTopAccessibilityLabel, {cardName(card)});
}

QString ColorClashStrings::labelled(const QString &label, const QString &value) const
{
    return TransferStrings(_language).labelled(label, value);
}

// The actor's name is worked out before the switch but used only by botPlayed, botDrew and
// roundWon; without a last actor it stays empty. The notice none still gives a text, which tells
// the local player to move or to wait, as isLocalTurn says.
QString ColorClashStrings::notice(const ColorClashSessionState &state) const
{
    const ColorClashTextTable &t = texts();
    QString name;
    if (state.lastActorPlayerId) {
        const ColorClashPlayer *actor = state.playerById(*state.lastActorPlayerId);
        // A snapshot naming no seat of the table still names someone.
        name = actor ? playerName(*actor) : *state.lastActorPlayerId;
        // A robot's move for a person says so.
        const bool forPerson = !state.actionLog.isEmpty() && state.actionLog.last()->byRobot &&
                               state.actionLog.last()->playerId == *state.lastActorPlayerId;
        // actor is tested again because robotFor needs the player itself, while an unknown id
        // leaves only its raw text. The log test above also requires the last entry to belong to
        // this same player, so an earlier robot move, or one for another seat, does not change the
        // name.
        if (actor && forPerson)
            name = robotFor(*actor);
    }
    switch (state.notice) {
    case ColorClashNotice::none:
        return QString::fromUtf16(state.isLocalTurn() ? t.noticeYourMove : t.noticeWaiting);
    case ColorClashNotice::invalidPlay:
        return QString::fromUtf16(t.noticeInvalidPlay);
    case ColorClashNotice::notYourTurn:
        return QString::fromUtf16(t.noticeNotYourTurn);
    case ColorClashNotice::cardNotInHand:
        return QString::fromUtf16(t.noticeCardNotInHand);
    case ColorClashNotice::choseColor:
        return QString::fromUtf16(t.noticeChoseColor);
    case ColorClashNotice::drewCard:
        return QString::fromUtf16(t.noticeDrewCard);
    case ColorClashNotice::passed:
        return QString::fromUtf16(t.noticePassed);
    case ColorClashNotice::botPlayed:
        return clashFill(t.noticeBotPlayed, {name});
    case ColorClashNotice::botDrew:
        return clashFill(t.noticeBotDrew, {name});
    case ColorClashNotice::roundWon:
        return clashFill(t.noticeRoundWon, {name});
    }
    return QString();
}

// The sources are tried in a fixed order: the word for you, the seat name given to the
// constructor, the translated robot name, and last the name stored in the player. The local player
// is therefore "you" even when a seat name exists for that id, and a seat name hides the robot
// name of a seat such as player-2.
QString ColorClashStrings::playerName(const ColorClashPlayer &player) const
{
    if (player.id == _localPlayerId)
        return QString::fromUtf16(texts().you);
    if (const auto named = _seatNames.constFind(player.id); named != _seatNames.cend())
        return *named;
    // Parallel to robotNames in the table: player-3 is index 1 in both. A null entry there is
    // passed over, and player.name is used instead.
    static const QString robots[] = {u"player-2"_s, u"player-3"_s, u"player-4"_s};
    for (int i = 0; i < 3; ++i) {
        if (player.id == robots[i] && texts().robotNames[i])
            return QString::fromUtf16(texts().robotNames[i]);
    }
    return player.name;
}

QString ColorClashStrings::robotFor(const ColorClashPlayer &player) const
{
    if (player.id == _localPlayerId)
        return QString::fromUtf16(texts().robotForYou);
    return clashFill(texts().robotForPlayer, {playerName(player)});
}

QString ColorClashStrings::movePlayed(const QString &player, const QString &card) const
{
    return clashFill(texts().movePlayed, {player, card});
}

QString ColorClashStrings::movePlayedSkip(const QString &player, const QString &card,
                                          const QString &skipped) const
{
    return clashFill(texts().movePlayedSkip, {player, card, skipped});
}

QString ColorClashStrings::movePlayedDrawPenalty(const QString &player, const QString &card,
                                                 const QString &penalised, int count) const
{
    return clashFill(texts().movePlayedDrawPenalty, {player, card, penalised, clashNumber(count)});
}

QString ColorClashStrings::movePlayedReverse(const QString &player, const QString &card,
                                             const QString &direction) const
{
    return clashFill(texts().movePlayedReverse, {player, card, direction});
}

QString ColorClashStrings::moveDrew(const QString &player) const
{
    return clashFill(texts().moveDrew, {player});
}

QString ColorClashStrings::movePassed(const QString &player) const
{
    return clashFill(texts().movePassed, {player});
}

QString ColorClashStrings::moveWon(const QString &player) const
{
    return clashFill(texts().moveWon, {player});
}

// Joins short statements with ". ": name, role, turn, cards left, total and target are always
// there, the leader and last-card parts only when their flags are set, so there are six to eight.
// local chooses the role, but playerName compares the id with _localPlayerId, so the flag has to
// match the player or the first two parts disagree.
QString ColorClashStrings::playerStatusAccessibilityLabel(int cardsHeld, bool currentTurn,
                                                          bool lastCard, bool matchLeader,
                                                          bool local,
                                                          const ColorClashPlayer &player, int score,
                                                          int target) const
{
    const ColorClashTextTable &t = texts();
    QStringList parts{playerName(player),
                      QString::fromUtf16(local          ? t.roleYou
                                         : player.isBot ? t.roleBot
                                                        : t.rolePlayer),
                      QString::fromUtf16(currentTurn ? t.currentTurn : t.waitingTurn),
                      cardsLeftCount(cardsHeld),
                      totalScore(score),
                      targetScore(target)};
    // this-> is needed below because the bool parameter hides the method of the same name.
    if (matchLeader)
        parts.append(this->matchLeader());
    if (lastCard)
        parts.append(lastCardWarningFor(player));
    return parts.join(u". "_s);
}

QString ColorClashStrings::cardsLeftCount(int count) const
{
    return clashFill(count == 1 ? texts().cardsLeftOne : texts().cardsLeftMany,
                     {clashNumber(count)});
}

QString ColorClashStrings::totalScore(int score) const
{
    return clashFill(texts().totalScore, {clashNumber(score)});
}

QString ColorClashStrings::lastCardWarningFor(const ColorClashPlayer &player) const
{
    return clashFill(texts().lastCardWarningFor, {playerName(player)});
}

QString ColorClashStrings::scoreProgress(const ColorClashPlayer &player, int score,
                                         int target) const
{
    return clashFill(texts().scoreProgress,
                     {playerName(player), clashNumber(score), clashNumber(target)});
}

// An id that is not one of the three is returned as it is, so a reaction without a text still
// shows something.
QString ColorClashStrings::reactionLabel(const QString &reactionId) const
{
    if (reactionId == ColorClashReactionIds::nice)
        return QString::fromUtf16(texts().reactionNice);
    if (reactionId == ColorClashReactionIds::oops)
        return QString::fromUtf16(texts().reactionOops);
    if (reactionId == ColorClashReactionIds::lastCard)
        return QString::fromUtf16(texts().reactionLastCard);
    return reactionId;
}

// The first match wins: waiting for the host outranks everything else, then an enabled action with
// a playable card in hand gets the confirm text, then plain enabled. currentPlayer is used only in
// the unavailable text, as %2.
QString ColorClashStrings::actionButtonAccessibilityLabel(const QString &label,
                                                          const QString &currentPlayer,
                                                          bool enabled, bool waitingForHost,
                                                          bool hasPlayableCard) const
{
    const ColorClashTextTable &t = texts();
    if (waitingForHost)
        return clashFill(t.actionWaitingHost, {label});
    if (enabled && hasPlayableCard)
        return clashFill(t.actionAvailableConfirm, {label});
    if (enabled)
        return clashFill(t.actionAvailable, {label});
    return clashFill(t.actionUnavailable, {label, currentPlayer});
}

// A set matchWinnerPlayerId means the match is decided, so the label offers a new match and
// otherwise a rematch. The short label and the hint below make the same test, and the three have
// to agree.
QString ColorClashStrings::restartLabel(const ColorClashSessionState &state) const
{
    return state.matchWinnerPlayerId ? newMatch() : rematch();
}

QString ColorClashStrings::restartShortLabel(const ColorClashSessionState &state) const
{
    return QString::fromUtf16(state.matchWinnerPlayerId ? texts().restartShortNew
                                                        : texts().restartShortNext);
}

QString ColorClashStrings::restartActionHint(const ColorClashSessionState &state) const
{
    return QString::fromUtf16(state.matchWinnerPlayerId ? texts().restartHintNew
                                                        : texts().restartHintNext);
}

// Availability follows the phase alone, while the label placed inside follows the match winner: in
// roundOver without one, the available text is filled with rematch().
QString
ColorClashStrings::rematchButtonAccessibilityLabel(const ColorClashSessionState &state) const
{
    return clashFill(state.phase == ColorClashPhase::roundOver ? texts().rematchAvailable
                                                               : texts().rematchUnavailable,
                     {restartLabel(state)});
}

QString ColorClashStrings::handAccessibilityLabel(int count, bool waitingForHost) const
{
    const ColorClashTextTable &t = texts();
    if (waitingForHost)
        return clashFill(count == 1 ? t.handOneWaiting : t.handManyWaiting, {clashNumber(count)});
    return clashFill(count == 1 ? t.handOne : t.handMany, {clashNumber(count)});
}

// waitingForHost outranks playable, and playable outranks localTurn, so a card passed as playable
// is described that way without a look at the turn. cardNoMatch is left for the local player's
// turn with a card that does not fit, and cardWaitTurn for the rest.
QString ColorClashStrings::cardAccessibilityLabel(const ColorClashCard &card, bool localTurn,
                                                  const std::optional<QString> &preview,
                                                  bool playable, bool waitingForHost) const
{
    const ColorClashTextTable &t = texts();
    // The clause brings its own ". ", so a pattern can place %2 directly before other text: the
    // preview "Skips Ann" becomes "Skips Ann. ", and without a preview no stray punctuation is
    // left.
    const QString clause = preview ? *preview + u". "_s : QString();
    const char16_t *pattern = waitingForHost ? t.cardWaitingHost
                              : playable     ? t.cardPlayable
                              : localTurn    ? t.cardNoMatch
                                             : t.cardWaitTurn;
    return clashFill(pattern, {cardName(card), clause});
}

QString ColorClashStrings::previewSetActiveColor(ColorClashColor color) const
{
    return clashFill(texts().previewSetActiveColor, {colorName(color)});
}

QString ColorClashStrings::previewSetColorPenaltyOff(ColorClashColor color) const
{
    return clashFill(texts().previewSetColorPenaltyOff, {colorName(color)});
}

QString ColorClashStrings::previewChooseColor(ColorClashColor color) const
{
    return clashFill(texts().previewChooseColor, {colorName(color)});
}

QString ColorClashStrings::previewChooseColorPenaltyOff(ColorClashColor color) const
{
    return clashFill(texts().previewChooseColorPenaltyOff, {colorName(color)});
}

QString ColorClashStrings::previewChooseColorDrawPenalty(ColorClashColor color,
                                                         const ColorClashPlayer &player,
                                                         int count) const
{
    return clashFill(texts().previewChooseColorDrawPenalty,
                     {colorName(color), playerName(player), clashNumber(count)});
}

QString ColorClashStrings::previewDrawPenalty(const ColorClashPlayer &player, int count) const
{
    return clashFill(texts().previewDrawPenalty, {playerName(player), clashNumber(count)});
}

QString ColorClashStrings::previewSkip(const ColorClashPlayer &player) const
{
    return clashFill(texts().previewSkip, {playerName(player)});
}

QString ColorClashStrings::previewReverse(const QString &direction) const
{
    return clashFill(texts().previewReverse, {direction});
}

QString ColorClashStrings::playableCardsCount(int count) const
{
    return clashFill(count == 1 ? texts().playableOne : texts().playableMany, {clashNumber(count)});
}

QString ColorClashStrings::roundComplete(int round) const
{
    return clashFill(texts().roundComplete, {clashNumber(round)});
}

// local is the caller's decision and is not checked against _localPlayerId. If it is false for the
// local player, playerName still puts the word for you into the text meant for others.
// matchWinHeadline works the same way.
QString ColorClashStrings::roundWinHeadline(const ColorClashPlayer &player, bool local) const
{
    return local ? QString::fromUtf16(texts().roundWinYou)
                 : clashFill(texts().roundWinOther, {playerName(player)});
}

QString ColorClashStrings::matchWinHeadline(const ColorClashPlayer &player, bool local) const
{
    return local ? QString::fromUtf16(texts().matchWinYou)
                 : clashFill(texts().matchWinOther, {playerName(player)});
}

QString ColorClashStrings::pointsCaptured(int points) const
{
    return clashFill(texts().pointsCaptured, {clashNumber(points)});
}

// Makes a part end like a sentence so that parts can be read in a row. "Round 2 complete" gets a
// full stop, while a text already ending in one of the ASCII or full-width marks is only trimmed.
// Blank input comes back empty, and that test has to come first because back() needs a character.
QString ColorClashStrings::resultSentence(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    static const QString enders = u".!?。！？"_s;
    if (enders.contains(trimmed.back()))
        return trimmed;
    return trimmed + u'.';
}

// Composes the result in a fixed order: what ended, who won, the points captured, then the round
// winner's total, the final card and the target score where they apply. Each part goes through
// resultSentence before the parts are joined with spaces.
QString ColorClashStrings::roundResultAccessibilityLabel(const ColorClashSessionState &state) const
{
    const ColorClashPlayer *roundWinner =
        state.winnerPlayerId ? state.playerById(*state.winnerPlayerId) : nullptr;
    const ColorClashPlayer *matchWinner = state.matchWinner();
    QStringList parts;
    parts.append(state.matchWinnerPlayerId ? matchComplete() : roundComplete(state.roundNumber));
    // The match winner takes precedence over the round winner, so only one headline is used, and
    // the plain winner text stands in when neither player is found. The local wording is chosen by
    // state.localPlayerId, while playerName uses _localPlayerId, so both have to name the same
    // player.
    if (matchWinner)
        parts.append(matchWinHeadline(*matchWinner, matchWinner->id == state.localPlayerId));
    else if (roundWinner)
        parts.append(roundWinHeadline(*roundWinner, roundWinner->id == state.localPlayerId));
    else
        parts.append(winner());
    parts.append(pointsCaptured(state.roundScore));
    // The total belongs to the round winner even when the headline above is the match winner's.
    // Without a round winner there is no id to give scoreFor, and the part is left out.
    if (roundWinner)
        parts.append(totalScore(state.scoreFor(roundWinner->id)));
    if (state.lastCard)
        parts.append(labelled(finalCard(), cardName(*state.lastCard)));
    if (state.matchWinnerPlayerId)
        parts.append(targetScore(state.settings.matchTargetScore));
    QStringList sentences;
    for (const QString &part : parts)
        sentences.append(resultSentence(part));
    return sentences.join(u' ');
}

} // namespace vantrel
