// Every word of the Color Clash screens in one interface language: plain
// labels, and texts composed from player names, numbers, cards and the state
// of the table. A catalogue holds only its language; make one whenever a view
// needs texts.
#pragma once

#include "domain/colorclash/color_clash_lan_room_announcement.h"
#include "domain/colorclash/color_clash_session_state.h"
#include "presentation/games/colorclash/color_clash_screen_rules.h"
#include "presentation/texts/transfer_language.h"

#include <QHash>
#include <QString>
#include <optional>

namespace vantrel {

struct ColorClashTextTable;

class ColorClashStrings
{
public:
    // `localPlayerId` is this device's seat, named by the word for "you";
    // `seatNames` names seats whose engine name means nothing on this device
    // (the host's own seat seen from a joined device).
    explicit ColorClashStrings(TransferLanguage language,
                               QString localPlayerId = QStringLiteral("player-1"),
                               QHash<QString, QString> seatNames = {});

    TransferLanguage language() const { return _language; }

    // Plain texts.
#define VANTREL_COLOR_CLASH_PLAIN(name) QString name() const;
    VANTREL_COLOR_CLASH_PLAIN(title)
    VANTREL_COLOR_CLASH_PLAIN(subtitle)
    VANTREL_COLOR_CLASH_PLAIN(homeSubtitle)
    VANTREL_COLOR_CLASH_PLAIN(createLanRoom)
    VANTREL_COLOR_CLASH_PLAIN(createLanRoomSubtitle)
    VANTREL_COLOR_CLASH_PLAIN(practiceWithBots)
    VANTREL_COLOR_CLASH_PLAIN(practiceWithBotsSubtitle)
    VANTREL_COLOR_CLASH_PLAIN(howToPlay)
    VANTREL_COLOR_CLASH_PLAIN(settings)
    VANTREL_COLOR_CLASH_PLAIN(leaveRoom)
    VANTREL_COLOR_CLASH_PLAIN(on)
    VANTREL_COLOR_CLASH_PLAIN(off)
    VANTREL_COLOR_CLASH_PLAIN(bots)
    VANTREL_COLOR_CLASH_PLAIN(cardsEach)
    VANTREL_COLOR_CLASH_PLAIN(matchTarget)
    VANTREL_COLOR_CLASH_PLAIN(drawPenalties)
    VANTREL_COLOR_CLASH_PLAIN(drawPenaltiesHint)
    VANTREL_COLOR_CLASH_PLAIN(cancel)
    VANTREL_COLOR_CLASH_PLAIN(applyNewRound)
    VANTREL_COLOR_CLASH_PLAIN(rulesGoalTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesGoalBody)
    VANTREL_COLOR_CLASH_PLAIN(rulesMatchTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesMatchBody)
    VANTREL_COLOR_CLASH_PLAIN(rulesActionsTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesActionsBody)
    VANTREL_COLOR_CLASH_PLAIN(rulesTurnTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesTurnBody)
    VANTREL_COLOR_CLASH_PLAIN(rulesScoringTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesScoringBody)
    VANTREL_COLOR_CLASH_PLAIN(rulesLanTitle)
    VANTREL_COLOR_CLASH_PLAIN(rulesLanBody)
    VANTREL_COLOR_CLASH_PLAIN(retry)
    VANTREL_COLOR_CLASH_PLAIN(activeColor)
    VANTREL_COLOR_CLASH_PLAIN(choosePrism)
    VANTREL_COLOR_CLASH_PLAIN(drawPile)
    VANTREL_COLOR_CLASH_PLAIN(discard)
    VANTREL_COLOR_CLASH_PLAIN(turn)
    VANTREL_COLOR_CLASH_PLAIN(clockwise)
    VANTREL_COLOR_CLASH_PLAIN(counterClockwise)
    VANTREL_COLOR_CLASH_PLAIN(moveHistory)
    VANTREL_COLOR_CLASH_PLAIN(matchLeader)
    VANTREL_COLOR_CLASH_PLAIN(quickReactions)
    VANTREL_COLOR_CLASH_PLAIN(draw)
    VANTREL_COLOR_CLASH_PLAIN(pass)
    VANTREL_COLOR_CLASH_PLAIN(rematch)
    VANTREL_COLOR_CLASH_PLAIN(newMatch)
    VANTREL_COLOR_CLASH_PLAIN(yourHand)
    VANTREL_COLOR_CLASH_PLAIN(noPlayableCards)
    VANTREL_COLOR_CLASH_PLAIN(optionalActionTitle)
    VANTREL_COLOR_CLASH_PLAIN(drawAnywayPrompt)
    VANTREL_COLOR_CLASH_PLAIN(passAnywayPrompt)
    VANTREL_COLOR_CLASH_PLAIN(drawAnyway)
    VANTREL_COLOR_CLASH_PLAIN(drawAnywayHint)
    VANTREL_COLOR_CLASH_PLAIN(passAnyway)
    VANTREL_COLOR_CLASH_PLAIN(passAnywayHint)
    VANTREL_COLOR_CLASH_PLAIN(keepPlaying)
    VANTREL_COLOR_CLASH_PLAIN(keepPlayingHint)
    VANTREL_COLOR_CLASH_PLAIN(closeRoomTitle)
    VANTREL_COLOR_CLASH_PLAIN(closeRoomBody)
    VANTREL_COLOR_CLASH_PLAIN(closeRoom)
    VANTREL_COLOR_CLASH_PLAIN(matchComplete)
    VANTREL_COLOR_CLASH_PLAIN(winner)
    VANTREL_COLOR_CLASH_PLAIN(finalCard)
    VANTREL_COLOR_CLASH_PLAIN(emptiedHand)
#undef VANTREL_COLOR_CLASH_PLAIN

    // Header and settings.
    QString hostingRoom(const QString &roomTitle) const;
    QString joinedRoom(const ColorClashLanRoomAnnouncement &room) const;
    // The game's own title for a Color Clash room of the default title, else
    // the room's title unchanged.
    QString roomDisplayTitle(const ColorClashLanRoom &room) const;
    QString settingsSummary(const ColorClashRoomSettings &settings) const;
    QString targetScore(int score) const;

    // LAN status.
    QString lanStatus(const std::optional<ColorClashLanRoomAnnouncement> &joinTarget,
                      const std::optional<QString> &rejectionReason,
                      ColorClashLanClientStatus status) const;
    QString joinRejectedStatus(const std::optional<QString> &reason) const;
    // This device's seat is played by the host's robot while it is away.
    QString selfAway() const;

    // Cards, colours and piles.
    QString colorName(ColorClashColor color) const;
    QString actionName(ColorClashAction action) const;
    QString wildName(ColorClashWild wild) const;
    QString cardName(const ColorClashCard &card) const;
    QString activeColorAccessibilityLabel(ColorClashColor color) const;
    QString prismColorAccessibilityLabel(ColorClashColor color, bool chosen) const;
    QString drawPileAccessibilityLabel(int count) const;
    QString discardTopAccessibilityLabel(const ColorClashCard &card) const;

    // Turn, notices, names.
    // A label and its value joined as the language joins them ("Turn: Mia").
    QString labelled(const QString &label, const QString &value) const;
    QString notice(const ColorClashSessionState &state) const;
    QString playerName(const ColorClashPlayer &player) const;
    // The host's robot, named as moving for the seat's person.
    QString robotFor(const ColorClashPlayer &player) const;

    // Move history.
    QString movePlayed(const QString &player, const QString &card) const;
    QString movePlayedSkip(const QString &player, const QString &card,
                           const QString &skipped) const;
    QString movePlayedDrawPenalty(const QString &player, const QString &card,
                                  const QString &penalised, int count) const;
    QString movePlayedReverse(const QString &player, const QString &card,
                              const QString &direction) const;
    QString moveDrew(const QString &player) const;
    QString movePassed(const QString &player) const;
    QString moveWon(const QString &player) const;

    // Badges, scores, reactions.
    QString playerStatusAccessibilityLabel(int cardsHeld, bool currentTurn, bool lastCard,
                                           bool matchLeader, bool local,
                                           const ColorClashPlayer &player, int score,
                                           int target) const;
    QString cardsLeftCount(int count) const;
    QString totalScore(int score) const;
    QString lastCardWarningFor(const ColorClashPlayer &player) const;
    QString scoreProgress(const ColorClashPlayer &player, int score, int target) const;
    QString reactionLabel(const QString &reactionId) const;
    // A seat whose device is away, and what that means.
    QString awayPlayerName(const ColorClashPlayer &player) const;
    QString awayHint() const;

    // Action bar, hand, previews.
    QString actionButtonAccessibilityLabel(const QString &label, const QString &currentPlayer,
                                           bool enabled, bool waitingForHost,
                                           bool hasPlayableCard) const;
    QString restartLabel(const ColorClashSessionState &state) const;
    QString restartShortLabel(const ColorClashSessionState &state) const;
    QString restartActionHint(const ColorClashSessionState &state) const;
    QString rematchButtonAccessibilityLabel(const ColorClashSessionState &state) const;
    QString handAccessibilityLabel(int count, bool waitingForHost) const;
    QString cardAccessibilityLabel(const ColorClashCard &card, bool localTurn,
                                   const std::optional<QString> &preview, bool playable,
                                   bool waitingForHost) const;
    QString previewSetActiveColor(ColorClashColor color) const;
    QString previewSetColorPenaltyOff(ColorClashColor color) const;
    QString previewChooseColor(ColorClashColor color) const;
    QString previewChooseColorPenaltyOff(ColorClashColor color) const;
    QString previewChooseColorDrawPenalty(ColorClashColor color, const ColorClashPlayer &player,
                                          int count) const;
    QString previewDrawPenalty(const ColorClashPlayer &player, int count) const;
    QString previewSkip(const ColorClashPlayer &player) const;
    QString previewReverse(const QString &direction) const;
    QString playableCardsCount(int count) const;

    // Round result.
    QString roundComplete(int round) const;
    QString roundWinHeadline(const ColorClashPlayer &player, bool local) const;
    QString matchWinHeadline(const ColorClashPlayer &player, bool local) const;
    QString pointsCaptured(int points) const;
    QString roundResultAccessibilityLabel(const ColorClashSessionState &state) const;
    // Trimmed and ended with a full stop unless it already ends a sentence.
    static QString resultSentence(const QString &text);

private:
    const ColorClashTextTable &texts() const;

    TransferLanguage _language;
    QString _localPlayerId;
    QHash<QString, QString> _seatNames;
};

} // namespace vantrel
