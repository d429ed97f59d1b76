// Save's steps against a recording seam: their order, where a failure stops
// them, what the PIN and avatar rules hand the controller, and the history
// limit text.
#include "recording_settings_operations.h"

#include "presentation/dashboard/settings/receive_pin_digest.h"
#include "presentation/dashboard/settings/settings_draft.h"
#include "support/await.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the save routine without a dialog, against a recording operations object that can be told
// to fail at a named step. The fixture builds a draft from the reading; each test changes the
// draft, calls save() and compares the recorded calls, the reported failure and the image files
// left on disk. A new avatar image is checked and copied before the first write, so a bad image
// leaves no calls behind. The last tests cover how the history limit is read from text and how a
// draft starts out.
class SettingsSaveTest : public ::testing::Test
{
protected:
    RecordingSettingsOperations operations;
    // Receives the avatar copies made by a save. The source pictures have their own directory, so
    // nothing but a save puts files here.
    QTemporaryDir support;
    QTemporaryDir pictures;
    SettingsSaveServices services;
    SettingsDraft draft;

    void SetUp() override
    {
        services.appSupportDirectory = [this]() -> QCoro::Task<QString> {
            co_return support.path();
        };
        // A fixed clock makes the name of the copy predictable: avatar_42 with the extension of
        // its source.
        services.epochMs = [] { return qint64(42); };
        // An image that is absent or cannot be decoded loads as a null QImage, whose width is 0.
        services.isImage = [](const QString &path) { return QImage(path).width() > 0; };
        operations.reading.identity = DeviceIdentity{};
        operations.reading.identity->name = u"Desk"_s;
        // Taken after the identity is set. Later changes to the reading do not reach this draft,
        // so tests edit the draft directly.
        draft = SettingsDraft::from(operations.reading, std::nullopt);
    }

    // No value means success. The fixture's draft stays as it is between calls, so a test can save
    // the same draft again.
    std::optional<SettingsSaveFailure> save()
    {
        return await(saveSettingsDraft(&operations, draft, services));
    }

    // The data is PNG whatever the name says, because the format is passed explicitly; me.webp
    // below tests the extension only.
    QString picture(const QString &name)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = pictures.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Empty as well when the directory was never created, since listing an absent directory yields
    // no entries.
    QStringList copies() const
    {
        return QDir(support.filePath(u"profile_avatars"_s)).entryList(QDir::Files);
    }
};

TEST_F(SettingsSaveTest, WritesEveryPartInItsOrder)
{
    draft.name = u"Studio"_s;
    draft.avatarEmoji = u"🚀"_s;
    draft.avatarImagePath = picture(u"me.webp"_s);
    draft.avatarImageChanged = true;
    draft.roomServer = u"https://rooms.example.com"_s;
    draft.lanDiscoveryEnabled = false;
    draft.transferMode = FileTransferSecurityMode::fastLan;
    draft.batchReceivePolicy = BatchReceivePolicy::acceptTrusted;
    draft.saveLocation = u"/srv/in"_s;
    draft.pin = u"2468"_s;
    draft.requirePinForUntrustedDevices = true;
    draft.historyLimit = u"250"_s;
    draft.saveHistory = false;

    EXPECT_EQ(save(), std::nullopt);

    // The path is handed on with the platform's separators, so the expected one has to be
    // converted too.
    const QString copy =
        QDir::toNativeSeparators(support.filePath(u"profile_avatars/avatar_42.webp"_s));
    const QStringList expected = {
        u"profile 🚀|"_s + copy + u"|keep|Studio"_s, u"room https://rooms.example.com"_s,
        u"discovery lan=0 bluetooth=1"_s,           u"transfer fastLan"_s,
        u"receive acceptTrusted|/srv/in"_s,         u"history 250 0"_s};
    // Joined into one text, so that a mismatch prints the whole sequence with its order.
    EXPECT_EQ(operations.calls.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    ASSERT_TRUE(operations.lastPinSalt);
    // The salt differs from save to save, so the digest cannot be a constant here; it is worked
    // out again from the salt that was recorded.
    EXPECT_EQ(operations.lastPinHash, receivePinHash(u"2468"_s, *operations.lastPinSalt).hash);
    EXPECT_TRUE(operations.lastRequirePin);
}

// Each writing step failing: the steps before it ran, none after it did.
TEST_F(SettingsSaveTest, StopsAtTheFirstFailingStep)
{
    const std::vector<std::pair<QString, SettingsSaveStep>> steps = {
        {u"profile"_s, SettingsSaveStep::profile},
        {u"room"_s, SettingsSaveStep::roomServer},
        {u"discovery"_s, SettingsSaveStep::discovery},
        {u"transfer"_s, SettingsSaveStep::transferMode},
        {u"receive"_s, SettingsSaveStep::receiveSettings},
        {u"history"_s, SettingsSaveStep::history},
    };
    const QStringList order = {u"profile"_s,  u"room"_s,    u"discovery"_s,
                               u"transfer"_s, u"receive"_s, u"history"_s};
    // The same draft is saved each time, with the failure one step further on.
    for (std::size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE(steps[n].first.toStdString());
        operations.calls.clear();
        operations.failAt = steps[n].first;
        const std::optional<SettingsSaveFailure> failure = save();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->step, steps[n].second);
        EXPECT_EQ(failure->text, steps[n].first + u" refused."_s);
        // The failing call is itself recorded, hence n + 1: with discovery failing, n is 2 and the
        // calls are profile, room and discovery.
        EXPECT_EQ(operations.kinds(), order.mid(0, qsizetype(n) + 1));
    }
}

TEST_F(SettingsSaveTest, AnAvatarThatFailsStopsBeforeAnythingIsWritten)
{
    const QString text = pictures.filePath(u"fake.png"_s);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // One source exists but is no image, the other does not exist; both must end in the same step.
    const std::vector<QString> sources = {text, pictures.filePath(u"vanished.png"_s)};
    for (const QString &source : sources) {
        draft.avatarImagePath = source;
        draft.avatarImageChanged = true;
        const std::optional<SettingsSaveFailure> failure = save();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->step, SettingsSaveStep::avatarImage);
        EXPECT_TRUE(operations.calls.isEmpty());
        // A refused source leaves no partial copy in the support directory either.
        EXPECT_TRUE(copies().isEmpty());
    }
}

TEST_F(SettingsSaveTest, ACopyTheProfileDidNotTakeIsRemoved)
{
    draft.avatarImagePath = picture(u"me.png"_s);
    draft.avatarImageChanged = true;
    operations.failAt = u"profile"_s;
    // The copy is made before the profile is written, so a refused profile would leave a file that
    // no profile uses unless the save removes it.
    ASSERT_TRUE(save());
    EXPECT_TRUE(copies().isEmpty());
    // Another try copies again and keeps it.
    operations.failAt.clear();
    // The draft still names the original picture, not the removed copy, which is what makes the
    // second try possible.
    EXPECT_EQ(save(), std::nullopt);
    EXPECT_EQ(copies(), QStringList{u"avatar_42.png"_s});
}

TEST_F(SettingsSaveTest, AvatarImageChoicesReachTheProfileAsTheyShould)
{
    struct Case
    {
        const char *name;
        std::optional<QString> path;
        bool changed;
        // The image path and the choice as they stand in the recorded profile call, separated by a
        // bar.
        QString expected;
        bool copies;
    };
    const QString kept = picture(u"kept.png"_s);
    // An image counts as new only with the changed flag set: without it the path is passed on as
    // it is with "keep". With the flag, a missing or blank path means "clear".
    const std::vector<Case> cases = {
        {"unchanged image is not copied again", kept, false, kept + u"|keep"_s, false},
        {"removed image clears it", std::nullopt, true, u"|clear"_s, false},
        {"blank path after a change clears it", u"  "_s, true, u"|clear"_s, false},
        {"no image, no change keeps it", std::nullopt, false, u"|keep"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        operations.calls.clear();
        draft.avatarImagePath = c.path;
        draft.avatarImageChanged = c.changed;
        EXPECT_EQ(save(), std::nullopt);
        ASSERT_FALSE(operations.calls.isEmpty());
        // Keeps fields 1 and 2 of the call, counted from 0, dropping the emoji and the name:
        // "profile 😎||clear|Desk" gives "|clear".
        EXPECT_EQ(operations.calls.front().section(u'|', 1, 2), c.expected);
        EXPECT_EQ(copies().isEmpty(), !c.copies);
    }
}

TEST_F(SettingsSaveTest, PinRules)
{
    operations.reading.settings.receivePinHash = u"stored"_s;
    operations.reading.settings.receivePinSalt = u"storedsalt"_s;

    // Typed and cleared: nothing is stored and nothing is required.
    draft.pin = u"1234"_s;
    // Clearing wins over a typed PIN and also over the switch that requires one, since there would
    // be no PIN left to ask for.
    draft.clearPin = true;
    draft.requirePinForUntrustedDevices = true;
    ASSERT_EQ(save(), std::nullopt);
    // An empty value removes what is stored, while no value at all, as in the next save, leaves it
    // alone. Mixing up the two would delete a PIN that should stay.
    EXPECT_EQ(operations.lastPinHash, QString());
    EXPECT_EQ(operations.lastPinSalt, QString());
    EXPECT_FALSE(operations.lastRequirePin);

    // Left empty: the stored PIN and salt stay.
    draft.pin = u"   "_s;
    // The require switch is still on in the draft; once the PIN is no longer being cleared it is
    // passed on as true.
    draft.clearPin = false;
    ASSERT_EQ(save(), std::nullopt);
    EXPECT_EQ(operations.lastPinHash, std::nullopt);
    EXPECT_EQ(operations.lastPinSalt, std::nullopt);
    EXPECT_TRUE(operations.lastRequirePin);

    // The same new PIN twice: two salts, two digests.
    draft.pin = u"9876"_s;
    ASSERT_EQ(save(), std::nullopt);
    // Kept aside because the next save overwrites what the recorder holds.
    const std::optional<QString> firstHash = operations.lastPinHash;
    const std::optional<QString> firstSalt = operations.lastPinSalt;
    ASSERT_EQ(save(), std::nullopt);
    EXPECT_NE(operations.lastPinSalt, firstSalt);
    EXPECT_NE(operations.lastPinHash, firstHash);
    // The typed PIN must not appear in any recorded call; only its digest and salt are handed
    // over.
    EXPECT_FALSE(operations.calls.join(u'\n').contains(u"9876"_s));
}

TEST(SettingsHistoryLimit, ReadsDecimalTextOrFallsBackTo100)
{
    // Spaces around a number are ignored, but fractions, hexadecimal and other text fall back to
    // 100. So does 99999999999, which is beyond the range of a 32-bit int.
    const std::vector<std::pair<QString, int>> cases = {
        {u"1000"_s, 1000}, {u"3"_s, 3},      {u" 250 "_s, 250}, {u"abc"_s, 100},
        {u""_s, 100},      {u"12.5"_s, 100}, {u"0x20"_s, 100},  {u"99999999999"_s, 100},
    };
    for (const auto &[text, limit] : cases)
        EXPECT_EQ(historyLimitFromText(text), limit) << text.toStdString();
}

TEST(SettingsDraftFrom, StartsFromTheApplicationsValues)
{
    // No identity is set at first, so the emoji falls back to the default figure and the name is
    // empty. The blank version becomes no version.
    SettingsReading reading;
    reading.settings.historyLimit = 320;
    reading.settings.receiveDirectoryPath = u"/in"_s;
    reading.roomServerUrl = u"https://r.example"_s;
    SettingsDraft draft = SettingsDraft::from(reading, u"  "_s);
    EXPECT_EQ(draft.avatarEmoji, u"👤"_s);
    EXPECT_EQ(draft.appVersion, std::nullopt);
    EXPECT_EQ(draft.historyLimit, u"320"_s);
    EXPECT_EQ(draft.saveLocation, u"/in"_s);
    EXPECT_EQ(draft.roomServer, u"https://r.example"_s);
    EXPECT_TRUE(draft.name.isEmpty());

    reading.identity = DeviceIdentity{};
    reading.identity->avatarEmoji = u"🍀"_s;
    reading.identity->avatarImagePath = u"/a.png"_s;
    // A new draft from the same reading, now with an identity: its emoji and image are taken over,
    // and the version loses its surrounding spaces.
    draft = SettingsDraft::from(reading, u" 2.4.1 "_s);
    EXPECT_EQ(draft.avatarEmoji, u"🍀"_s);
    EXPECT_EQ(draft.avatarImagePath, u"/a.png"_s);
    EXPECT_EQ(draft.appVersion, u"2.4.1"_s);
}

} // namespace
