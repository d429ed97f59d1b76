/*
 * Checks how a LAN room entry is read from JSON and written back. Absent, blank or mistyped
 * descriptive fields mostly fall back to defaults, while a wrong field inside a settings object, a
 * host device id of the wrong type or a count that cannot be real makes the read fail.
 */
#include "domain/drawingtelephone/drawing_telephone_lan_room.h"
#include "platform/errors.h"
#include "platform/json.h"
#include "support/json_text.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(DrawingTelephoneLanRoom, ReaderIsLenientExceptForSettingsAndImpossibleCounts)
{
    const auto read = [](const char *text) {
        return DrawingTelephoneLanRoom::fromJson(parseJson(std::string_view(text)));
    };
    // Text is trimmed, a blank title gives way to the default, 3.9 is cut to 3, and a capacity
    // that is no number becomes 8.
    const DrawingTelephoneLanRoom room =
        read(R"({"id":" r1 ","title":"   ","playerCount":3.9,"capacity":"eight","settings":null})");
    EXPECT_EQ(room.id, u"r1"_s);
    EXPECT_EQ(room.title, u"Drawing Telephone"_s);
    EXPECT_EQ(room.hostName, u"Vantrel"_s);
    EXPECT_EQ(room.playerCount, 3);
    EXPECT_EQ(room.capacity, 8);
    EXPECT_EQ(room.settings, DrawingTelephoneSettings());
    EXPECT_EQ(room.statusLabel, u"Lobby"_s);
    EXPECT_EQ(read(R"({"settings":[]})").settings, DrawingTelephoneSettings());
    // Settings that are null or a list become defaults, but a settings object is read strictly.
    EXPECT_THROW(read(R"({"settings":{"maxGuessLength":"x"}})"), ArgumentError);
    EXPECT_THROW(read(R"({"hostDeviceId":5})"), FormatError);
    EXPECT_THROW(read(R"({"playerCount":1e300})"), FormatError);
    EXPECT_THROW(read(R"({"capacity":-1})"), FormatError);

    DrawingTelephoneLanRoom written;
    written.id = u"r"_s;
    written.hostDeviceId = u"h"_s;
    EXPECT_EQ(
        compactJson(written.toJson()),
        R"({"id":"r","packageId":"drawing_telephone","title":"Drawing Telephone","hostName":"Vantrel",)"
        R"("playerCount":0,"capacity":8,"settings":{"maxPromptLength":180,"maxGuessLength":160,)"
        R"("maxDrawingPayloadLength":250000,"trimText":true},"hostDeviceId":"h","statusLabel":"Lobby"})");
    EXPECT_EQ(DrawingTelephoneLanRoom::fromJson(test::overTheWire(written.toJson())), written);
}
