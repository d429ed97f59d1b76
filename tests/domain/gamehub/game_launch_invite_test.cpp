/*
 * Checks how a game invitation is read from message content, given defaults, aged and written
 * back. Reading is handed the current time as an argument, so default times can be compared
 * exactly. A text or number field of the wrong JSON type refuses the whole content, while
 * unreadable times and blank room titles only fall back. The last test sends a filled invitation
 * through toContent() and tryParseContent() and expects an equal one.
 */
#include "domain/gamehub/game_launch_invite.h"
#include "platform/json.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

namespace {

// A fixed instant in UTC, so that results depend on neither the clock nor the time zone of the
// machine.
const QDateTime kNow = QDateTime::fromString(u"2025-03-01T10:00:00.000Z"_s, Qt::ISODateWithMs);

} // namespace

TEST(GameLaunchInvite, ContentWithOnlyPackageAndRoomTakesEveryDefault)
{
    const auto invite =
        GameLaunchInvite::tryParseContent(uR"({"packageId":"werewolf","roomId":"r1"})"_s, kNow);
    ASSERT_TRUE(invite);
    // The content carries no id, so one is made: the prefix and 16 lower-case hex digits. It can
    // only be matched by its form.
    EXPECT_TRUE(QRegularExpression(u"^game-invite-[0-9a-f]{16}$"_s).match(invite->id).hasMatch());
    EXPECT_EQ(invite->title, u"Game"_s);
    EXPECT_EQ(invite->hostName, u"Vantrel"_s);
    EXPECT_TRUE(invite->hostDeviceId.isEmpty());
    EXPECT_TRUE(invite->groupId.isEmpty());
    EXPECT_EQ(invite->runtime, GameLaunchInviteRuntime::nativeBuiltIn);
    EXPECT_EQ(invite->packageFormat, GamePackageFormat::bundled);
    EXPECT_EQ(invite->createdAt, kNow);
    // The default lifetime is 1800 seconds counted from the time passed in, here 10:30 UTC.
    EXPECT_EQ(invite->expiresAt, kNow.addSecs(1800));
    EXPECT_FALSE(invite->roomTitle);
}

TEST(GameLaunchInvite, ContentThatIsNoReadableObjectIsNoInvitation)
{
    // The first six are valid objects with one known key of the wrong type, 4.5 for an integer
    // among them. The rest are an array, plain text, nothing at all, and an object missing its
    // closing brace.
    const char16_t *cases[] = {
        uR"({"title":7})",
        uR"({"maxPlayers":"4"})",
        uR"({"maxPlayers":4.5})",
        uR"({"runtime":1})",
        uR"({"packageFormat":[]})",
        uR"({"hostName":{}})",
        uR"(["packageId"])",
        u"plain words",
        u"",
        uR"({"roomId":"r1")",
    };
    for (const char16_t *content : cases)
        EXPECT_FALSE(GameLaunchInvite::tryParseContent(QString::fromUtf16(content), kNow))
            << QString::fromUtf16(content).toStdString();
}

TEST(GameLaunchInvite, UnreadableTimesAndBlankTextsFallBackQuietly)
{
    // The two literals are joined before the suffix applies, so this is one JSON object. It names
    // neither package nor room and is still accepted.
    const auto invite = GameLaunchInvite::tryParseContent(
        uR"({"expiresAt":"tomorrow","createdAt":12,"roomTitle":"   ","title":"Color Clash",)"
        uR"("runtime":"VRMA","packageFormat":"vrma","maxPlayers":6})"_s,
        kNow);
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->expiresAt, kNow.addSecs(1800));
    EXPECT_EQ(invite->createdAt, kNow);
    EXPECT_FALSE(invite->roomTitle);
    EXPECT_EQ(invite->displayTitle(), u"Color Clash"_s);
    // Only exactly "vrma" is the mini-app runtime.
    EXPECT_EQ(invite->runtime, GameLaunchInviteRuntime::nativeBuiltIn);
    // The format is matched apart from the runtime: "vrma" is read here although "VRMA" one key
    // earlier was not.
    EXPECT_EQ(invite->packageFormat, GamePackageFormat::vrma);
    EXPECT_EQ(invite->maxPlayers, 6);
}

TEST(GameLaunchInvite, ExpiresFromItsExpiryInstantOn)
{
    GameLaunchInvite invite;
    invite.expiresAt = kNow;
    EXPECT_TRUE(invite.isExpired(kNow));
    // The expiry instant itself already counts as expired, so the last valid moment is one
    // millisecond before it.
    EXPECT_FALSE(invite.isExpired(kNow.addMSecs(-1)));
}

TEST(GameLaunchInvite, ContentRoundTripsWithTimesInUtc)
{
    GameLaunchInvite invite;
    invite.id = GameLaunchInvite::newId();
    invite.runtime = GameLaunchInviteRuntime::vrma;
    invite.packageId = u"demo"_s;
    invite.packageFormat = GamePackageFormat::vrma;
    invite.title = u"Demo"_s;
    invite.roomId = u"vrma-demo-0011223344556677"_s;
    invite.roomTitle = u" Friends · Demo "_s;
    invite.hostDeviceId = u"abc"_s;
    invite.hostName = u"Mia"_s;
    invite.groupId = u"group-1"_s;
    // Local time on purpose: the content must hold UTC whatever the zone of the machine. QDateTime
    // compares instants, so the copy read back as UTC still equals this one.
    invite.createdAt = QDateTime(QDate(2025, 3, 1), QTime(11, 0), Qt::LocalTime);
    invite.expiresAt = invite.createdAt.addSecs(1800);
    const QString content = invite.toContent();
    EXPECT_TRUE(content.contains(u"Z\""_s));
    const auto read = GameLaunchInvite::tryParseContent(content, kNow);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, invite);
    // The room title wins over the title "Demo" and is trimmed for display. In the earlier test a
    // blank room title left the plain title to show.
    EXPECT_EQ(read->displayTitle(), u"Friends · Demo"_s);
}
