// libFuzzer harness for the Hold'em frame readers: snapshots, rooms, intents
// and the client binding's acceptance must refuse any peer frame with a
// VantrelError or false, never crash or hang.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "application/holdem/texas_holdem_lan_client_binding.h"
#include "application/holdem/texas_holdem_lan_host_binding.h"
#include "game_frame_fuzzing.h"

#include <cstddef>
#include <cstdint>

using namespace vantrel;

namespace {

TexasHoldemLanFrame envelopeOf(const Json &frame, const char *sender)
{
    return fuzz::envelopeOf<TexasHoldemLanFrame>(frame, sender);
}

using fuzz::guarded;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> input = fuzz::parsed(data, size);
    if (!input)
        return 0;
    const Json &frame = *input;
    TexasHoldemSessionController controller(
        {{QStringLiteral("p1"), QStringLiteral("player-1"), QStringLiteral("A"), 0},
         {QStringLiteral("p2"), QStringLiteral("player-2"), QStringLiteral("B"), 1}},
        {{QStringLiteral("player-1"), 100}, {QStringLiteral("player-2"), 100}}, 1, 2, 0);
    controller.startHand(1);
    TexasHoldemLanHostBinding host(controller, {}, QStringLiteral("t"));
    host.bindDeviceToPlayer(QStringLiteral("x"), QStringLiteral("player-1"));
    guarded([&] { host.handleFrame(envelopeOf(frame, "x")); });

    // A client seated at "h", so snapshot frames reach acceptance.
    TexasHoldemLanClientBinding client(QStringLiteral("f"));
    guarded([&] {
        client.handleFrame(envelopeOf(
            host.joinAcceptedFrame(QStringLiteral("x"), QStringLiteral("player-1")), "h"));
    });
    guarded([&] { client.handleFrame(envelopeOf(frame, "h")); });
    guarded([&] { TexasHoldemTableSnapshot::fromJson(frame); });
    guarded([&] { TexasHoldemLanRoom::fromJson(frame); });
    guarded([&] { TexasHoldemActionIntent::fromJson(frame); });
    return 0;
}
