// libFuzzer harness for the Guandan event readers: any bytes must be read or
// refused with a FormatError, never crash, hang or overflow; whatever reads
// must write, read back to the same JSON and cut for any viewer.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "domain/guandan/guandan_game_events.h"
#include "domain/guandan/guandan_offline_room.h"
#include "platform/errors.h"
#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vantrel;
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const FormatError &) {
        return 0;
    }
    try {
        GuandanOfflineRoom::fromJson(json).toJson();
    } catch (const FormatError &) {
    }
    GuandanEventPtr event;
    try {
        event = GuandanGameEvent::fromJson(json);
    } catch (const FormatError &) {
        return 0;
    }
    const Json written = event->toJson();
    // What this device writes it must read back unchanged.
    if (GuandanGameEvent::fromJson(written)->toJson() != written)
        std::abort();
    GuandanEventViewer viewer;
    viewer.participantId = event->senderId;
    viewer.playerId = event->senderId;
    viewer.visiblePlayerIds = {event->roomId};
    event->publicFor(viewer)->toJson();
    event->publicFor({})->toJson();
    return 0;
}
