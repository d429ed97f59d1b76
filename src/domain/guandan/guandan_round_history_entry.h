// One public action of a round (a play, pass, tribute or return), in log order.
#pragma once

#include "domain/guandan/guandan_card.h"

#include <QDateTime>
#include <optional>

namespace vantrel {

struct GuandanRoundHistoryEntry
{
    QString eventId;
    GuandanGameEventType eventType = GuandanGameEventType::roomCreated;
    qint64 sequence = 0;
    QDateTime createdAt;
    std::optional<QString> playerId;
    std::optional<QString> fromPlayerId;
    std::optional<QString> toPlayerId;
    QList<GuandanCard> cards;
    std::optional<QString> pattern;
    std::optional<GuandanRank> primaryRank;
    std::optional<QString> reason;
    std::optional<QString> nextPlayerId;

    static GuandanRoundHistoryEntry fromJson(const Json &json);
    Json toJson() const;

    friend bool operator==(const GuandanRoundHistoryEntry &,
                           const GuandanRoundHistoryEntry &) = default;
};

} // namespace vantrel
