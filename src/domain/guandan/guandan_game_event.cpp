/*
 * Writes and reads the part that the event types share, and picks the concrete class for incoming
 * JSON. Writing puts down the base keys and then calls the type's virtual writeOwnKeys. Reading
 * goes the other way: the "type" text selects a class, a mutable object is filled with base and
 * own keys, and it is handed out as a pointer to const.
 */
#include "domain/guandan/guandan_game_event.h"

#include "domain/guandan/guandan_game_events.h"
#include "domain/guandan/guandan_json_reading.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "platform/secure_random.h"

namespace vantrel {

using namespace guandan_json;

QString guandanEventId()
{
    return randomHex(8);
}

Json GuandanGameEvent::toJson() const
{
    // Own keys go into the same object after the base keys, so an event type must not reuse a base
    // key's name, or it would overwrite that value.
    Json json = Json::object();
    json["eventId"] = eventId;
    json["roomId"] = roomId;
    json["senderId"] = senderId;
    json["sequence"] = sequence;
    json["createdAt"] = writeTime(createdAt);
    json["type"] = toWire(type());
    writeOwnKeys(json);
    return json;
}

GuandanEventPtr GuandanGameEvent::publicFor(const GuandanEventViewer &) const
{
    // Needs an event already owned by a shared pointer; on one built on the stack shared_from_this
    // throws.
    return shared_from_this();
}

void GuandanGameEvent::readBase(const Json &json)
{
    const auto id = readOptionalString(json, "eventId");
    // An event without an id gets a new random one on each read, so reading the same text twice
    // gives two different ids.
    eventId = id ? *id : guandanEventId();
    roomId = readStringOr(json, "roomId");
    senderId = readStringOr(json, "senderId");
    sequence = readLenientInt(json, "sequence");
    if (sequence < 0 || sequence > guandan_limits::sequence)
        outOfRange("sequence");
    createdAt = readTime(json, "createdAt");
}

namespace {

// The base class declares no readOwnKeys, so the concrete type must be known here. The base reader
// is protected and comes in as a member pointer, formed inside fromJson where access is allowed.
template<typename Event>
GuandanEventPtr readEvent(const Json &json, void (GuandanGameEvent::*readBase)(const Json &))
{
    auto event = std::make_shared<Event>();
    ((*event).*readBase)(json);
    event->readOwnKeys(json);
    return event;
}

} // namespace

GuandanEventPtr GuandanGameEvent::fromJson(const Json &json)
{
    requireObject(json, "Guandan event");
    using Type = GuandanGameEventType;
    const auto base = &GuandanGameEvent::readBase;
    // There is no default case, which lets compilers warn when a new enumerator has no branch.
    switch (guandanGameEventTypeFromWire(readStringOr(json, "type"))) {
    case Type::roomCreated:
        return readEvent<GuandanRoomCreatedEvent>(json, base);
    case Type::playerJoined:
        return readEvent<GuandanPlayerJoinedEvent>(json, base);
    case Type::playerLeft:
        return readEvent<GuandanPlayerLeftEvent>(json, base);
    case Type::seatChanged:
        return readEvent<GuandanSeatChangedEvent>(json, base);
    case Type::teamsAssigned:
        return readEvent<GuandanTeamsAssignedEvent>(json, base);
    case Type::playerReady:
        return readEvent<GuandanPlayerReadyEvent>(json, base);
    case Type::dealSeedCommit:
        return readEvent<GuandanDealSeedCommitEvent>(json, base);
    case Type::dealSeedReveal:
        return readEvent<GuandanDealSeedRevealEvent>(json, base);
    case Type::roomSettingsChanged:
        return readEvent<GuandanRoomSettingsChangedEvent>(json, base);
    case Type::handVisibility:
        return readEvent<GuandanHandVisibilityEvent>(json, base);
    case Type::deal:
        return readEvent<GuandanDealEvent>(json, base);
    case Type::play:
        return readEvent<GuandanPlayEvent>(json, base);
    case Type::pass:
        return readEvent<GuandanPassEvent>(json, base);
    case Type::tribute:
        return readEvent<GuandanTributeEvent>(json, base);
    case Type::cardReturn:
        return readEvent<GuandanReturnEvent>(json, base);
    case Type::banter:
        return readEvent<GuandanBanterEvent>(json, base);
    case Type::score:
        return readEvent<GuandanScoreEvent>(json, base);
    case Type::snapshot:
        return readEvent<GuandanSnapshotEvent>(json, base);
    }
    // The lookup yields only table values, so each one has a case above; this return covers the
    // path the language still allows.
    return readEvent<GuandanRoomCreatedEvent>(json, base);
}

} // namespace vantrel
