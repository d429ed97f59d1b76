#include "domain/werewolf/werewolf_enums.h"

#include "domain/gamehub/game_json_fields.h"
#include "platform/errors.h"

namespace vantrel {

namespace {

constexpr const char16_t *roleNames[] = {u"villager", u"werewolf", u"seer", u"doctor"};
constexpr const char16_t *phaseNames[] = {u"night", u"dayDiscussion", u"voting", u"resolved"};
constexpr const char16_t *winNames[] = {u"village", u"wolves"};
constexpr const char16_t *variantNames[] = {u"werewolf", u"mafia", u"imposter"};

} // namespace

QString toName(WerewolfRole role)
{
    return QString::fromUtf16(roleNames[int(role)]);
}
QString toName(WerewolfPhase phase)
{
    return QString::fromUtf16(phaseNames[int(phase)]);
}
QString toName(WerewolfWinCondition condition)
{
    return QString::fromUtf16(winNames[int(condition)]);
}
QString wireName(WerewolfGameVariant variant)
{
    return QString::fromUtf16(variantNames[int(variant)]);
}

WerewolfRole werewolfRoleFromName(const QString &name, std::string_view field)
{
    return game_json::enumByName<WerewolfRole>(roleNames, name, field);
}

WerewolfPhase werewolfPhaseFromName(const QString &name, std::string_view field)
{
    return game_json::enumByName<WerewolfPhase>(phaseNames, name, field);
}

WerewolfWinCondition werewolfWinConditionFromName(const QString &name, std::string_view field)
{
    return game_json::enumByName<WerewolfWinCondition>(winNames, name, field);
}

WerewolfGameVariant werewolfVariantFromWireName(const QString &name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == QStringView(variantNames[i]))
            return WerewolfGameVariant(i);
    }
    throw FormatError(QStringLiteral("Unknown Werewolf variant: ") + name + u'.');
}

} // namespace vantrel
