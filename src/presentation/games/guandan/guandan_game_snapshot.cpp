/*
 * Works out the table's texts and decisions from the plain snapshot fields, mostly by exact text
 * comparison, so a label spelled differently takes another branch without warning.
 * effectivePrimaryActionLabel() settles the action first; isTributeAction() and
 * shouldShowLocalActions() build on its answer. Lookups walk the player list in order and the
 * first match wins.
 */
#include "presentation/games/guandan/guandan_game_snapshot.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace vantrel {

QString GuandanTableRoundSettlement::upgradeLabel() const
{
    if (upgradeSteps > 0)
        return u"升 "_s + QString::number(upgradeSteps) + u" 级"_s;
    return u"未升级"_s;
}

// The text is trimmed before the prefix goes, because the pattern is anchored at the start: " 打 10
// " becomes "打 10", then "10".
GuandanRank guandanLevelRankFromLabel(const QString &label)
{
    static const QRegularExpression leading(u"^打\\s*"_s);
    QString rest = label.trimmed();
    rest.remove(leading);
    // Stepping through the enum as integers needs the ranks from two to bigJoker to stay
    // consecutive.
    for (int i = int(GuandanRank::two); i <= int(GuandanRank::bigJoker); ++i) {
        if (toWire(GuandanRank(i)) == rest)
            return GuandanRank(i);
    }
    return GuandanRank::two;
}

GuandanGameSnapshot GuandanGameSnapshot::copyWith(int seconds) const
{
    GuandanGameSnapshot copy = *this;
    copy.remainingSeconds = seconds;
    return copy;
}

std::optional<GuandanPlayerHud> GuandanGameSnapshot::currentTurnPlayer() const
{
    for (const GuandanPlayerHud &player : players) {
        if (player.isCurrentTurn)
            return player;
    }
    return std::nullopt;
}

// The placeholder keeps the default flags, so a viewer who is not listed is neither on turn nor
// ready.
GuandanPlayerHud GuandanGameSnapshot::me() const
{
    for (const GuandanPlayerHud &player : players) {
        if (player.id == localPlayerId)
            return player;
    }
    GuandanPlayerHud placeholder;
    placeholder.id = u"me"_s;
    placeholder.name = u"我"_s;
    placeholder.seatLabel = u"我"_s;
    placeholder.teamLabel = u"本队"_s;
    placeholder.isLocal = true;
    return placeholder;
}

GuandanRank GuandanGameSnapshot::levelRank() const
{
    return guandanLevelRankFromLabel(levelLabel);
}

QString GuandanGameSnapshot::effectivePrimaryActionLabel() const
{
    // A specific label from the session screen wins; only the default "出牌" is refined. The notice
    // is tested before the phase, so phase "进贡" with "还贡" in the notice gives "还贡".
    if (primaryActionLabel != guandan_labels::play)
        return primaryActionLabel;
    if (notice.contains(guandan_labels::returnCard))
        return guandan_labels::returnCard;
    if (phaseLabel == guandan_labels::tribute)
        return guandan_labels::payTribute;
    return guandan_labels::play;
}

bool GuandanGameSnapshot::isTributeAction() const
{
    const QString action = effectivePrimaryActionLabel();
    return action == guandan_labels::payTribute || action == guandan_labels::returnCard;
}

bool GuandanGameSnapshot::shouldShowLocalActions() const
{
    // Waiting hides the actions even on the local turn, while a tribute action shows them without
    // it.
    if (effectivePrimaryActionLabel() == guandan_labels::wait)
        return false;
    return me().isCurrentTurn || isTributeAction();
}

QList<GuandanTeamLevelHud> GuandanGameSnapshot::effectiveTeamLevels() const
{
    if (!teamLevels.isEmpty())
        return teamLevels.mid(0, 2);
    const QString rank = toWire(levelRank());
    return {{u"我方"_s, rank, true}, {u"对方"_s, rank, false}};
}

QString GuandanGameSnapshot::lastTrickActionLabel() const
{
    QSet<QString> trick;
    for (const GuandanCard &card : lastTrickCards)
        trick.insert(card.id());
    if (trick.isEmpty())
        return {};
    for (const GuandanPlayerHud &player : players) {
        QSet<QString> shown;
        for (const GuandanCard &card : player.cards)
            shown.insert(card.id());
        // Equal size plus containment means equal id sets, so card order does not matter. A match
        // with an empty action label is passed over and the search goes on.
        if (shown.size() == trick.size() && shown.contains(trick) && !player.actionLabel.isEmpty())
            return player.actionLabel;
    }
    return {};
}

int GuandanGameSnapshot::seatedPlayerCount() const
{
    // The cap at four keeps missingPlayerCount() from going negative.
    return std::min<int>(players.size(), 4);
}

int GuandanGameSnapshot::readyPlayerCount() const
{
    return int(std::count_if(players.begin(), players.end(),
                             [](const GuandanPlayerHud &p) { return p.isReady; }));
}

bool GuandanGameSnapshot::isBeforeDeal() const
{
    return phaseLabel == guandan_labels::waiting || phaseLabel == guandan_labels::ready;
}

} // namespace vantrel
