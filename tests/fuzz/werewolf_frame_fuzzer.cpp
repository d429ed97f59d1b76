// libFuzzer harness for the Werewolf frame readers: any frame a peer sends must
// be taken, refused or dropped with a VantrelError, never a crash, a hang or
// undefined behaviour.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "application/werewolf/werewolf_lan_client_binding.h"
#include "application/werewolf/werewolf_lan_host_binding.h"
#include "game_frame_fuzzing.h"

#include <cstddef>
#include <cstdint>

using namespace vantrel;

namespace {

WerewolfLanFrame envelopeOf(const Json &frame, const char *sender)
{
    return fuzz::envelopeOf<WerewolfLanFrame>(frame, sender);
}

using fuzz::guarded;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> input = fuzz::parsed(data, size);
    if (!input)
        return 0;
    const Json &frame = *input;
    static const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e")};
    WerewolfSessionController engine(names,
                                     {WerewolfGameVariant::werewolf, 5, std::nullopt, true, true},
                                     [] { return quint64(7); });
    WerewolfLanHostBinding host(engine, std::nullopt, QStringLiteral("r"), QStringLiteral("t"));
    guarded([&] { host.joinResponseFrameFor(envelopeOf(frame, "x")); });
    guarded([&] { host.handleFrame(envelopeOf(frame, "x")); });

    WerewolfLanClientBinding client;
    guarded([&] { client.handleFrame(envelopeOf(frame, "h")); });
    guarded([&] { WerewolfTableSnapshot::fromJson(frame); });
    guarded([&] { WerewolfLanRoom::fromJson(frame); });
    guarded([&] { WerewolfActionIntent::fromJson(frame); });
    envelopeOf(frame, "x").toDiagnosticsJson({});
    return 0;
}
