// The Werewolf enumerations. Values travel by their names; the order matters
// (the client compares phases by it).
#pragma once

#include <QString>
#include <string_view>

namespace vantrel {

enum class WerewolfRole
{
    villager,
    werewolf,
    seer,
    doctor
};
enum class WerewolfTeam
{
    village,
    wolves
};
// The order of one round; resolved is final.
enum class WerewolfPhase
{
    night,
    dayDiscussion,
    voting,
    resolved
};
enum class WerewolfWinCondition
{
    village,
    wolves
};
// Label sets: every rule is the same, only the words differ.
enum class WerewolfGameVariant
{
    werewolf,
    mafia,
    imposter
};

// The outcome of the session engine's latest operation.
enum class WerewolfNotice
{
    none,
    gameStarted,
    nightResolved,
    voteResolved,
    invalidAction
};

inline WerewolfTeam teamOf(WerewolfRole role)
{
    return role == WerewolfRole::werewolf ? WerewolfTeam::wolves : WerewolfTeam::village;
}

QString toName(WerewolfRole role);
QString toName(WerewolfPhase phase);
QString toName(WerewolfWinCondition condition);
// "werewolf", "mafia", "imposter".
QString wireName(WerewolfGameVariant variant);

// Exact names; any other text is a FormatError "Unknown <field> value: <text>.".
WerewolfRole werewolfRoleFromName(const QString &name, std::string_view field);
WerewolfPhase werewolfPhaseFromName(const QString &name, std::string_view field);
WerewolfWinCondition werewolfWinConditionFromName(const QString &name, std::string_view field);
// "Unknown Werewolf variant: <name>." for any text but a wire name.
WerewolfGameVariant werewolfVariantFromWireName(const QString &name);

} // namespace vantrel
