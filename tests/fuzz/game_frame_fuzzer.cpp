// libFuzzer harness for the room games' frame and snapshot readers: any bytes
// a peer can send (as a frame, a snapshot, a room descriptor, an intent, a
// Drawing Telephone game or drawing) must be read or refused without a crash,
// a hang, unbounded memory or undefined behaviour. The input is one JSON
// document; the bindings see it as a frame from their host.
// Built and run by cmake/VantrelFuzz.cmake and scripts/fuzz.
#include "application/colorclash/color_clash_lan_client_binding.h"
#include "application/colorclash/color_clash_lan_host_binding.h"
#include "application/colorclash/color_clash_session_controller.h"
#include "application/drawingtelephone/drawing_telephone_lan_client_binding.h"
#include "domain/colorclash/color_clash_lan_room.h"
#include "domain/drawingtelephone/drawing_telephone_game.h"
#include "domain/drawingtelephone/sketch_stroke.h"
#include "domain/gamehub/lan_game_protocol.h"
#include "fuzz_support.h"
#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace vantrel;
using fuzz::refusedOrRead;

namespace {

LanGameFrame fromHost(const Json &frame)
{
    LanGameFrame envelope;
    envelope.senderDeviceId = QStringLiteral("host");
    envelope.senderName = QStringLiteral("Host");
    envelope.senderPublicKey = QStringLiteral("key-host");
    envelope.frame = frame;
    return envelope;
}

// A client with a pending join to "host" for room "room" with token "tok"
// (the seed corpus uses these), so the join and table paths are reachable.
ColorClashLanClientBinding joiningClient()
{
    ColorClashLanClientBinding client;
    ColorClashLanRoomAnnouncement announcement;
    announcement.room.id = QStringLiteral("room");
    announcement.roomToken = QStringLiteral("tok");
    announcement.hostDeviceId = QStringLiteral("host");
    client.joinRequestFrameFor(announcement, QStringLiteral("me"));
    return client;
}

void colorClash(const Json &json)
{
    refusedOrRead([&] {
        const auto snapshot = ColorClashTableSnapshot::fromJson(json);
        const auto state = ColorClashSessionState::fromSnapshot(snapshot);
        state.playableLocalCards();
        state.snapshotFor(state.localPlayerId).toJson();
    });
    refusedOrRead([&] { ColorClashActionIntent::fromJson(json).toJson(); });
    refusedOrRead([&] { ColorClashLanRoom::fromJson(json).toJson(); });
    refusedOrRead([&] { ColorClashCard::fromJson(json).stableCode(); });

    // The same frame offered to a joining client, then to one at the table.
    ColorClashLanClientBinding client = joiningClient();
    refusedOrRead([&] { client.handleFrame(fromHost(json)); });
    refusedOrRead([&] { client.handleFrame(fromHost(json)); });
    refusedOrRead([&] { client.rooms(); });

    ColorClashSessionController engine(QStringLiteral("room"),
                                       ColorClashSessionController::documentedSeeds());
    ColorClashLanHostBinding host(engine, std::nullopt,
                                  LanSeatMap({{QStringLiteral("host"), QStringLiteral("player-1")},
                                              {QStringLiteral("me"), QStringLiteral("player-2")}}),
                                  QStringLiteral("tok"));
    LanGameFrame fromClient = fromHost(json);
    fromClient.senderDeviceId = QStringLiteral("me");
    refusedOrRead([&] { host.joinResponseFrameFor(fromClient); });
    refusedOrRead([&] { host.handleFrame(fromClient); });
}

void drawingTelephone(const Json &json, const QString &text)
{
    refusedOrRead([&] { DrawingTelephoneGame::fromJson(json).advanceIfReady(); });
    refusedOrRead([&] { DrawingTelephoneLanRoom::fromJson(json); });
    decodeDrawing(text);
    DrawingTelephoneLanClientBinding client;
    refusedOrRead([&] {
        DrawingTelephoneLanRoomAnnouncement announcement;
        announcement.room.id = QStringLiteral("room");
        announcement.roomToken = QStringLiteral("tok");
        announcement.hostDeviceId = QStringLiteral("host");
        client.joinRequestFrame(announcement, QStringLiteral("me"), QStringLiteral("Me"));
        client.handleFrame(fromHost(json));
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    Json json;
    try {
        json = parseJson(bytes);
    } catch (const std::exception &) {
        decodeDrawing(QString::fromUtf8(bytes));
        return 0;
    }
    colorClash(json);
    drawingTelephone(json, QString::fromUtf8(bytes));
    return 0;
}
