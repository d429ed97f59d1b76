/*
 * Creates cards of the three forms, gives each a text code and converts single cards and lists to
 * and from JSON. The reader picks the form from the keys present and then goes through the
 * matching factory, so fields belonging to another form are dropped.
 */
#include "domain/colorclash/color_clash_card.h"

#include "platform/json.h"

namespace vantrel {

using namespace colorclash;

ColorClashCard ColorClashCard::number(int id, ColorClashColor color, ColorClashRank rank)
{
    return {id, color, rank, std::nullopt, std::nullopt};
}

ColorClashCard ColorClashCard::actionCard(int id, ColorClashColor color, ColorClashAction action)
{
    return {id, color, std::nullopt, action, std::nullopt};
}

ColorClashCard ColorClashCard::wildCard(int id, ColorClashWild wild)
{
    return {id, std::nullopt, std::nullopt, std::nullopt, wild};
}

// Uses the rank's digit where the JSON uses its word: a red five with id 9 is "red-5-9" here but
// has "five" as its rank in toJson. The id at the end keeps two cards with the same face apart.
QString ColorClashCard::stableCode() const
{
    const QString number = QString::number(id);
    if (wild)
        return toWire(*wild) + u'-' + number;
    const QString colour = color ? toWire(*color) : QString();
    const QString face = rank ? rankLabel(*rank) : action ? toWire(*action) : QString();
    return colour + u'-' + face + u'-' + number;
}

Json ColorClashCard::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    if (color)
        json["color"] = toWire(*color);
    if (rank)
        json["rank"] = toWire(*rank);
    if (action)
        json["action"] = toWire(*action);
    if (wild)
        json["wild"] = toWire(*wild);
    return json;
}

ColorClashCard ColorClashCard::fromJson(const Json &json)
{
    const qint64 id = gamejson::intField(json, "id");
    // An id that does not fit an int is refused, since narrowing it could turn it into the id of
    // another card, and cards are compared by id alone.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        throw ArgumentError(QStringLiteral("Expected integer field id."));
    const auto color = gamejson::optionalStringField(json, "color");
    const auto rank = gamejson::optionalStringField(json, "rank");
    const auto action = gamejson::optionalStringField(json, "action");
    const auto wild = gamejson::optionalStringField(json, "wild");
    // Tested before the colour is resolved, because a wild card carries none.
    if (wild)
        return wildCard(int(id), gamejson::enumByName(wildNames(), wild, "wild"));
    const ColorClashColor colour = gamejson::enumByName(colorNames(), color, "color");
    // With both a rank and an action present the rank decides, and the action's text is never
    // looked up.
    if (rank)
        return number(int(id), colour, gamejson::enumByName(rankNames(), rank, "rank"));
    if (action)
        return actionCard(int(id), colour, gamejson::enumByName(actionNames(), action, "action"));
    throw ArgumentError(
        QStringLiteral("Color Clash card json must include rank, action, or wild."));
}

QList<ColorClashCard> ColorClashCard::listFromJson(const Json &list, std::string_view key)
{
    QList<ColorClashCard> cards;
    cards.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        // One entry that is not an object fails the whole list, and the message names the list's
        // key. An empty list gives an empty result.
        if (!element.is_object()) {
            throw ArgumentError(QStringLiteral("Expected object entries in ") +
                                gamejson::keyText(key) + u'.');
        }
        cards.append(fromJson(element));
    }
    return cards;
}

Json ColorClashCard::listToJson(const QList<ColorClashCard> &cards)
{
    Json list = Json::array();
    for (const ColorClashCard &card : cards)
        list.push_back(card.toJson());
    return list;
}

} // namespace vantrel
