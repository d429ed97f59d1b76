// The base of the 18 Guandan event types: everything that happens at a table
// is one immutable event, shared by pointer between the log, the published
// states and the frames that carry it.
#pragma once

#include "domain/guandan/guandan_enums.h"
#include "platform/json_fwd.h"

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <memory>
#include <optional>

namespace vantrel {

class GuandanGameEvent;
using GuandanEventPtr = std::shared_ptr<const GuandanGameEvent>;

// Whom an event is cut for: the viewer's participant, the player whose own
// hand it may see, and the players who showed their hands to it.
struct GuandanEventViewer
{
    std::optional<QString> participantId;
    std::optional<QString> playerId;
    QStringList visiblePlayerIds;
};

class GuandanGameEvent : public std::enable_shared_from_this<GuandanGameEvent>
{
public:
    QString eventId;
    QString roomId;
    // The participant on whose behalf the event was made.
    QString senderId;
    // Place in the log as numbered by its producer; never unique across devices.
    qint64 sequence = 0;
    QDateTime createdAt;

    virtual ~GuandanGameEvent() = default;
    virtual GuandanGameEventType type() const = 0;

    // The six base keys, then the type's own keys in their documented order.
    Json toJson() const;
    // The form of the event the viewer may see: deal and snapshot events lose
    // the hands it may not see; every other event is itself.
    virtual GuandanEventPtr publicFor(const GuandanEventViewer &viewer) const;

    template<typename Event> const Event *as() const
    {
        return type() == Event::eventType ? static_cast<const Event *>(this) : nullptr;
    }

    // Reads any event by its "type" (missing or unknown: room_created).
    // Throws FormatError for a present value of the wrong JSON type and for
    // counts and sizes out of range.
    static GuandanEventPtr fromJson(const Json &json);

protected:
    GuandanGameEvent() = default;
    GuandanGameEvent(const GuandanGameEvent &) = default;
    GuandanGameEvent &operator=(const GuandanGameEvent &) = default;

    void readBase(const Json &json);
    virtual void writeOwnKeys(Json &json) const = 0;
};

// 16 lowercase hex digits from the secure random source: the id of an event
// read without one.
QString guandanEventId();

} // namespace vantrel

Q_DECLARE_METATYPE(vantrel::GuandanEventPtr)
