// Small helpers the game engine tests share: the sentence of an expected
// failure, seat names, and Hold'em players with their stacks.
#pragma once

#include "domain/holdem/texas_holdem_hand_state.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vantrel::test {

// The text of the `E` that `f` raises, or "(no error)".
template<typename E, typename F> QString errorText(F &&f)
{
    try {
        f();
    } catch (const E &error) {
        return error.text();
    }
    return QStringLiteral("(no error)");
}

// "Player 1" ... "Player n".
inline QStringList playerNames(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("Player %1").arg(i + 1));
    return out;
}

// Players "p0" ... in seat order, seat indexes 0 ...
inline std::vector<TexasHoldemPlayer> holdemPlayers(int n)
{
    std::vector<TexasHoldemPlayer> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), i});
    return out;
}

// Stacks by player id: `prefix` followed by the index counted from `first`.
inline QHash<QString, qint64> holdemStacks(const std::vector<qint64> &amounts,
                                           const QString &prefix = QStringLiteral("p"),
                                           int first = 0)
{
    QHash<QString, qint64> out;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        out.insert(prefix + QString::number(int(i) + first), amounts[i]);
    return out;
}

} // namespace vantrel::test
