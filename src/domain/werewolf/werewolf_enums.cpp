/*
 * Translates enumerations to names and back through one table for each, so both directions agree.
 * toName and wireName hand their table to nameOf, the lookups of role, phase and win condition
 * hand theirs to byName, and these two pass it on to the shared gamejson helpers. The variant
 * lookup searches its table itself and throws its own error.
 */
#include "domain/werewolf/werewolf_enums.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"

namespace vantrel {

namespace {

using gamejson::EnumName;

// Each row pairs a value with its name, so row order does not matter here; a new role needs a row
// to travel by name.
constexpr EnumName<WerewolfRole> roleNames[] = {{WerewolfRole::villager, u"villager"},
                                                {WerewolfRole::werewolf, u"werewolf"},
                                                {WerewolfRole::seer, u"seer"},
                                                {WerewolfRole::doctor, u"doctor"}};
constexpr EnumName<WerewolfPhase> phaseNames[] = {{WerewolfPhase::night, u"night"},
                                                  {WerewolfPhase::dayDiscussion, u"dayDiscussion"},
                                                  {WerewolfPhase::voting, u"voting"},
                                                  {WerewolfPhase::resolved, u"resolved"}};
constexpr EnumName<WerewolfWinCondition> winNames[] = {{WerewolfWinCondition::village, u"village"},
                                                       {WerewolfWinCondition::wolves, u"wolves"}};
constexpr EnumName<WerewolfGameVariant> variantNames[] = {
    {WerewolfGameVariant::werewolf, u"werewolf"},
    {WerewolfGameVariant::mafia, u"mafia"},
    {WerewolfGameVariant::imposter, u"imposter"}};

// E and N are deduced from the table, so one template serves tables of different length, four
// roles as well as two win conditions.
template<typename E, std::size_t N>
E byName(const EnumName<E> (&names)[N], const QString &name, std::string_view field)
{
    return gamejson::enumByName(std::span<const EnumName<E>>(names), std::optional(name), field);
}

template<typename E, std::size_t N> QString nameOf(const EnumName<E> (&names)[N], E value)
{
    return gamejson::enumName(std::span<const EnumName<E>>(names), value);
}

} // namespace

QString toName(WerewolfRole role)
{
    return nameOf(roleNames, role);
}
QString toName(WerewolfPhase phase)
{
    return nameOf(phaseNames, phase);
}
QString toName(WerewolfWinCondition condition)
{
    return nameOf(winNames, condition);
}
QString wireName(WerewolfGameVariant variant)
{
    return nameOf(variantNames, variant);
}

WerewolfRole werewolfRoleFromName(const QString &name, std::string_view field)
{
    return byName(roleNames, name, field);
}

WerewolfPhase werewolfPhaseFromName(const QString &name, std::string_view field)
{
    return byName(phaseNames, name, field);
}

WerewolfWinCondition werewolfWinConditionFromName(const QString &name, std::string_view field)
{
    return byName(winNames, name, field);
}

WerewolfGameVariant werewolfVariantFromWireName(const QString &name)
{
    for (const auto &entry : variantNames) {
        if (name == QStringView(entry.name))
            return entry.value;
    }
    // An ArgumentError here, where the other three lookups give a FormatError, so callers have to
    // expect both kinds.
    throw ArgumentError(QStringLiteral("Unknown Werewolf variant: ") + name + u'.');
}

} // namespace vantrel
