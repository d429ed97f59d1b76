// What the Guandan table draws: one immutable snapshot per build of the
// session screen, with ready-made Chinese texts beside the raw values. The
// table compares a few of those texts with fixed ones (phase and action
// labels, "还贡" in the notice, "打 " level labels, "empty-" seat ids), so the
// session screen must produce them exactly as the constants below spell them.
// Every derived value is a getter computed anew from the fields.
#pragma once

#include "domain/guandan/guandan_card.h"
#include "domain/guandan/guandan_enums.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

namespace guandan_labels {
// Phase labels.
inline const QString waiting = QStringLiteral("等待入座");
inline const QString ready = QStringLiteral("准备完成");
inline const QString dealing = QStringLiteral("发牌中");
inline const QString tribute = QStringLiteral("进贡");
inline const QString playing = QStringLiteral("对局中");
inline const QString scoring = QStringLiteral("结算");
inline const QString finished = QStringLiteral("已结束");
// Action labels.
inline const QString play = QStringLiteral("出牌");
inline const QString wait = QStringLiteral("等待");
inline const QString payTribute = QStringLiteral("进贡");
inline const QString returnCard = QStringLiteral("还贡");
// The prefix of seat placeholders the table makes itself.
inline const QString emptySeatPrefix = QStringLiteral("empty-");
} // namespace guandan_labels

struct GuandanPlayerHud
{
    QString id;
    QString name;
    QString seatLabel;
    QString teamLabel;
    int cardsLeft = 0;
    std::optional<GuandanSeat> seat;
    QString actionLabel;
    QList<GuandanCard> cards;
    bool isReady = false;
    bool isCurrentTurn = false;
    bool isLocal = false;
    bool isDelegated = false;
    bool isRobot = false;
    std::optional<QString> avatarPath;
    std::optional<int> place;
    QString placeLabel;

    bool isPlaceholder() const { return id.startsWith(guandan_labels::emptySeatPrefix); }
    friend bool operator==(const GuandanPlayerHud &, const GuandanPlayerHud &) = default;
};

struct GuandanLobbyRoom
{
    QString id;
    QString title;
    QString hostName;
    QString levelLabel;
    QString statusLabel;
    int playerCount = 0;
    int capacity = 4;
    bool allowHints = false;
    bool allowCardCounting = false;
    bool allowStrangers = true;
    bool requiresPassword = false;
    int robotCount = 0;
    std::optional<QString> joinChallengeNonce;

    friend bool operator==(const GuandanLobbyRoom &, const GuandanLobbyRoom &) = default;
};

struct GuandanTeamLevelHud
{
    QString teamLabel;
    // The rank's wire name without "打" (2, 10, A).
    QString levelLabel;
    bool isLocalTeam = false;

    friend bool operator==(const GuandanTeamLevelHud &, const GuandanTeamLevelHud &) = default;
};

struct GuandanPlayedRankCount
{
    GuandanRank rank = GuandanRank::two;
    int count = 1;

    friend bool operator==(const GuandanPlayedRankCount &,
                           const GuandanPlayedRankCount &) = default;
};

struct GuandanRoundReplayCue
{
    int roundNumber = 0;
    int step = 0;
    int stepCount = 0;
    QString title;
    QString subtitle;
    QList<GuandanCard> cards;
    bool isPlaying = false;

    friend bool operator==(const GuandanRoundReplayCue &, const GuandanRoundReplayCue &) = default;
};

struct GuandanTableRoundPlacement
{
    QString playerId;
    QString displayName;
    QString placeLabel;
    QString teamLabel;
    int place = 0;
    bool isLocal = false;
    bool isWinningTeam = false;
    std::optional<QString> avatarPath;

    friend bool operator==(const GuandanTableRoundPlacement &,
                           const GuandanTableRoundPlacement &) = default;
};

enum class GuandanRoundResultTone
{
    victory,
    defeat,
    neutral
};

struct GuandanTableRoundSettlement
{
    int roundNumber = 0;
    QString headline;
    QString winnerLabel;
    QString levelLabel;
    QString nextLevelLabel;
    int upgradeSteps = 0;
    QList<GuandanTableRoundPlacement> placements;
    QList<GuandanTeamLevelHud> teamLevels;
    GuandanRoundResultTone tone = GuandanRoundResultTone::neutral;
    bool isFinalRound = false;

    // "升 3 级", or "未升级" without a positive step count.
    QString upgradeLabel() const;
    friend bool operator==(const GuandanTableRoundSettlement &,
                           const GuandanTableRoundSettlement &) = default;
};

enum class GuandanGameSurface
{
    lobby,
    phonePlayer,
    tabletTable
};

struct GuandanGameSnapshot
{
    QString title;
    QString roomId;
    QString phaseLabel;
    QString levelLabel;
    QList<GuandanPlayerHud> players;
    QString localPlayerId;
    QList<GuandanCard> hand;
    QList<GuandanCard> lastTrickCards;
    QList<GuandanLobbyRoom> nearbyRooms;
    QString hostName;
    bool tableDisplayConnected = false;
    int remainingSeconds = 20;
    QSet<QString> selectedCardIds;
    QString notice;
    QString primaryActionLabel = guandan_labels::play;
    bool allowHints = false;
    bool allowCardCounting = false;
    QList<GuandanTeamLevelHud> teamLevels;
    QList<GuandanPlayedRankCount> playedRankCounts;
    std::optional<GuandanTableRoundSettlement> settlement;
    std::optional<GuandanRoundReplayCue> replayCue;
    // The viewer watches the table: it holds no seat of its own.
    bool watching = false;

    // The only way the table derives a snapshot: every field kept but the count.
    GuandanGameSnapshot copyWith(int remainingSeconds) const;

    std::optional<GuandanPlayerHud> currentTurnPlayer() const;
    // The local player, or a fixed placeholder ("me", "我") when it is not listed.
    GuandanPlayerHud me() const;
    bool isLocalTurn() const { return me().isCurrentTurn; }
    bool meIsReady() const { return me().isReady; }
    GuandanRank levelRank() const;
    QString effectivePrimaryActionLabel() const;
    bool isTributeAction() const;
    bool shouldShowLocalActions() const;
    QList<GuandanTeamLevelHud> effectiveTeamLevels() const;
    QString lastTrickActionLabel() const;
    int seatedPlayerCount() const;
    int missingPlayerCount() const { return 4 - seatedPlayerCount(); }
    int readyPlayerCount() const;
    // Before the deal: the big ready button shows and the landscape table
    // counts the game as not started.
    bool isBeforeDeal() const;

    friend bool operator==(const GuandanGameSnapshot &, const GuandanGameSnapshot &) = default;
};

// The rank a level label names: "打 10", "打10" and "10" give ten; anything
// else gives two. Exact, case-sensitive wire names.
GuandanRank guandanLevelRankFromLabel(const QString &label);

} // namespace vantrel
