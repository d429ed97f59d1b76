/*
 * Converts the event model's enumerations to and from their wire names and to a readable text
 * form. One table per enumeration holds a value name and a wire name in each row, and the row
 * number is the enumerator's number. Writing therefore indexes the table, while reading scans it
 * for the wire name and casts the row number back. Rows must stay in the order of the enumerators
 * in the header, or both directions would silently give a neighbouring value.
 */
#include "domain/guandan/guandan_enums.h"

namespace vantrel {

using namespace Qt::StringLiterals;

namespace {

struct Names
{
    const char16_t *value;
    const char16_t *wire;
};

// The two columns can differ by more than underscores: cardReturn travels as "return", a C++
// keyword that cannot name an enumerator.
constexpr Names eventTypeNames[] = {
    {u"roomCreated", u"room_created"},
    {u"playerJoined", u"player_joined"},
    {u"playerLeft", u"player_left"},
    {u"seatChanged", u"seat_changed"},
    {u"teamsAssigned", u"teams_assigned"},
    {u"playerReady", u"player_ready"},
    {u"dealSeedCommit", u"deal_seed_commit"},
    {u"dealSeedReveal", u"deal_seed_reveal"},
    {u"roomSettingsChanged", u"room_settings_changed"},
    {u"handVisibility", u"hand_visibility"},
    {u"deal", u"deal"},
    {u"play", u"play"},
    {u"pass", u"pass"},
    {u"tribute", u"tribute"},
    {u"cardReturn", u"return"},
    {u"banter", u"banter"},
    {u"score", u"score"},
    {u"snapshot", u"snapshot"},
};
constexpr Names phaseNames[] = {
    {u"waiting", u"waiting"},   {u"ready", u"ready"},     {u"dealing", u"dealing"},
    {u"tribute", u"tribute"},   {u"playing", u"playing"}, {u"scoring", u"scoring"},
    {u"finished", u"finished"},
};
// Row numbers are not card numbers: "2" is row 0, "10" is row 8 and "BJ" is row 14.
constexpr Names rankNames[] = {
    {u"two", u"2"},  {u"three", u"3"},       {u"four", u"4"},      {u"five", u"5"},
    {u"six", u"6"},  {u"seven", u"7"},       {u"eight", u"8"},     {u"nine", u"9"},
    {u"ten", u"10"}, {u"jack", u"J"},        {u"queen", u"Q"},     {u"king", u"K"},
    {u"ace", u"A"},  {u"smallJoker", u"SJ"}, {u"bigJoker", u"BJ"},
};
constexpr Names suitNames[] = {
    {u"clubs", u"clubs"},   {u"diamonds", u"diamonds"}, {u"hearts", u"hearts"},
    {u"spades", u"spades"}, {u"joker", u"joker"},
};
constexpr Names seatNames[] = {
    {u"north", u"north"},
    {u"east", u"east"},
    {u"south", u"south"},
    {u"west", u"west"},
};
constexpr Names roleNames[] = {
    {u"player", u"player"},
    {u"spectator", u"spectator"},
    {u"tableDisplay", u"table_display"},
};

// The array's length is deduced from the table, so an added row is searched without changing a
// count here. Returns the row number, or nothing when no row matches.
template<size_t N> std::optional<int> indexOfWire(const Names (&names)[N], QStringView wire)
{
    for (size_t i = 0; i < N; ++i) {
        if (wire == QStringView(names[i].wire))
            return int(i);
    }
    return std::nullopt;
}

template<size_t N> QString text(const Names (&names)[N], const char16_t *type, int index)
{
    return QString::fromUtf16(type) + u'.' + QString::fromUtf16(names[index].value);
}

} // namespace

QString toWire(GuandanGameEventType type)
{
    // The index is not checked, here or in the other overloads, so the argument must be a declared
    // enumerator.
    return QString::fromUtf16(eventTypeNames[int(type)].wire);
}
QString toWire(GuandanGamePhase phase)
{
    return QString::fromUtf16(phaseNames[int(phase)].wire);
}
QString toWire(GuandanRank rank)
{
    return QString::fromUtf16(rankNames[int(rank)].wire);
}
QString toWire(GuandanSuit suit)
{
    return QString::fromUtf16(suitNames[int(suit)].wire);
}
QString toWire(GuandanSeat seat)
{
    return QString::fromUtf16(seatNames[int(seat)].wire);
}
QString toWire(GuandanParticipantRole role)
{
    return QString::fromUtf16(roleNames[int(role)].wire);
}

GuandanGameEventType guandanGameEventTypeFromWire(QStringView wire)
{
    return GuandanGameEventType(indexOfWire(eventTypeNames, wire).value_or(0));
}
GuandanGamePhase guandanGamePhaseFromWire(QStringView wire)
{
    return GuandanGamePhase(indexOfWire(phaseNames, wire).value_or(0));
}
GuandanRank guandanRankFromWire(QStringView wire)
{
    // Row 0 stands in for a failed lookup: "10" gives ten, while "1" or a lowercase "sj" gives
    // two.
    return GuandanRank(indexOfWire(rankNames, wire).value_or(0));
}
GuandanSuit guandanSuitFromWire(QStringView wire)
{
    return GuandanSuit(indexOfWire(suitNames, wire).value_or(0));
}
GuandanParticipantRole guandanParticipantRoleFromWire(QStringView wire)
{
    return GuandanParticipantRole(indexOfWire(roleNames, wire).value_or(0));
}
std::optional<GuandanSeat> guandanSeatFromWire(QStringView wire)
{
    const auto index = indexOfWire(seatNames, wire);
    // Keeps a failed lookup visible instead of turning it into north, so the caller picks its own
    // fallback.
    return index ? std::optional(GuandanSeat(*index)) : std::nullopt;
}

QString textForm(GuandanGameEventType type)
{
    return text(eventTypeNames, u"GuandanGameEventType", int(type));
}
QString textForm(GuandanGamePhase phase)
{
    return text(phaseNames, u"GuandanGamePhase", int(phase));
}
QString textForm(GuandanRank rank)
{
    return text(rankNames, u"GuandanRank", int(rank));
}
QString textForm(GuandanSuit suit)
{
    return text(suitNames, u"GuandanSuit", int(suit));
}
QString textForm(GuandanSeat seat)
{
    return text(seatNames, u"GuandanSeat", int(seat));
}
QString textForm(GuandanParticipantRole role)
{
    return text(roleNames, u"GuandanParticipantRole", int(role));
}

QString teamIdForSeat(GuandanSeat seat)
{
    // Opposite seats are partners, so neighbours in turn order are on different teams.
    return seat == GuandanSeat::north || seat == GuandanSeat::south ? u"team-a"_s : u"team-b"_s;
}

} // namespace vantrel
