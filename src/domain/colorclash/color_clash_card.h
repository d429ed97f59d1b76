// One physical Color Clash card. Number cards have a colour and a rank, action
// cards a colour and an action, wild ("Prism") cards only their wild kind.
// Two cards are equal when their ids are; negative ids mark the placeholders
// that stand for cards a viewer may not see.
#pragma once

#include "domain/colorclash/color_clash_enums.h"
#include "platform/json_fwd.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace vantrel {

struct ColorClashCard
{
    int id = 0;
    std::optional<ColorClashColor> color;
    std::optional<ColorClashRank> rank;
    std::optional<ColorClashAction> action;
    std::optional<ColorClashWild> wild;

    static ColorClashCard number(int id, ColorClashColor color, ColorClashRank rank);
    static ColorClashCard actionCard(int id, ColorClashColor color, ColorClashAction action);
    static ColorClashCard wildCard(int id, ColorClashWild wild);

    bool isWild() const { return wild.has_value(); }
    bool isNumber() const { return rank.has_value(); }

    // "red-5-9", "blue-skip-44", "prism-100": unique per card, a stable key.
    QString stableCode() const;

    // "id", then "color", "rank", "action", "wild" where present.
    Json toJson() const;
    // ArgumentError with the reader's texts; a wild value wins over a colour,
    // a rank over an action.
    static ColorClashCard fromJson(const Json &json);
    static QList<ColorClashCard> listFromJson(const Json &list, std::string_view key);
    static Json listToJson(const QList<ColorClashCard> &cards);

    bool operator==(const ColorClashCard &other) const { return id == other.id; }
};

inline size_t qHash(const ColorClashCard &card, size_t seed = 0)
{
    return ::qHash(card.id, seed);
}

} // namespace vantrel
