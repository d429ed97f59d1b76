// The event model's enumerations with their wire names. JSON always carries
// the wire name; an unknown wire name reads as the first value (seats and
// roles have their own fallbacks in the records that read them).
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace vantrel {

enum class GuandanGameEventType
{
    roomCreated,
    playerJoined,
    playerLeft,
    seatChanged,
    teamsAssigned,
    playerReady,
    dealSeedCommit,
    dealSeedReveal,
    roomSettingsChanged,
    handVisibility,
    deal,
    play,
    pass,
    tribute,
    cardReturn,
    banter,
    score,
    snapshot
};

enum class GuandanGamePhase
{
    waiting,
    ready,
    dealing,
    tribute,
    playing,
    scoring,
    finished
};

enum class GuandanRank
{
    two,
    three,
    four,
    five,
    six,
    seven,
    eight,
    nine,
    ten,
    jack,
    queen,
    king,
    ace,
    smallJoker,
    bigJoker
};

enum class GuandanSuit
{
    clubs,
    diamonds,
    hearts,
    spades,
    joker
};

enum class GuandanSeat
{
    north,
    east,
    south,
    west
};
inline constexpr std::array<GuandanSeat, 4> guandanSeats = {GuandanSeat::north, GuandanSeat::east,
                                                            GuandanSeat::south, GuandanSeat::west};

enum class GuandanParticipantRole
{
    player,
    spectator,
    tableDisplay
};

QString toWire(GuandanGameEventType type);
QString toWire(GuandanGamePhase phase);
QString toWire(GuandanRank rank);
QString toWire(GuandanSuit suit);
QString toWire(GuandanSeat seat);
QString toWire(GuandanParticipantRole role);

// Exact matches (case and blanks count); anything else is the first value.
GuandanGameEventType guandanGameEventTypeFromWire(QStringView wire);
GuandanGamePhase guandanGamePhaseFromWire(QStringView wire);
GuandanRank guandanRankFromWire(QStringView wire);
GuandanSuit guandanSuitFromWire(QStringView wire);
GuandanParticipantRole guandanParticipantRoleFromWire(QStringView wire);
// Nothing for anything but the four seat names.
std::optional<GuandanSeat> guandanSeatFromWire(QStringView wire);

// "GuandanSeat.north": the type name, a dot and the value name.
QString textForm(GuandanGameEventType type);
QString textForm(GuandanGamePhase phase);
QString textForm(GuandanRank rank);
QString textForm(GuandanSuit suit);
QString textForm(GuandanSeat seat);
QString textForm(GuandanParticipantRole role);

// North 0, east 1, south 2, west 3, no seat 4: the one key that orders turns,
// placement ties and tribute payers.
constexpr int seatOrder(std::optional<GuandanSeat> seat)
{
    return seat ? int(*seat) : 4;
}
// "team-a" for north and south, "team-b" for east and west.
QString teamIdForSeat(GuandanSeat seat);

} // namespace vantrel
