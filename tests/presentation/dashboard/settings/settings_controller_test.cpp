// Save through a real controller on a temporary profile, read back from the
// files it wrote: the settings document, the identity and the avatar copy.
#include "application/transfer_app_controller/controller_fixture.h"

#include "presentation/dashboard/settings/settings_actions.h"
#include "presentation/dashboard/settings/settings_dialog_pieces.h"
#include "presentation/dashboard/settings/settings_draft.h"
#include "support/temp_folder.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Saves settings through a real controller and checks the outcome in the files on disk, not in
// memory. SetUp starts the controller side, wraps the controller in the operations and fixes the
// folder and the clock, so names of avatar copies can be predicted. Most tests make a draft from
// the current reading, change it, pass it to saveSettingsDraft and read the stored documents
// again. The last one goes through the dashboard's dialog and its controls instead.
class SettingsControllerTest : public ::testing::Test
{
protected:
    ControllerSide side;
    std::unique_ptr<ControllerSettingsOperations> operations;
    SettingsSaveServices services;

    void SetUp() override
    {
        operations = std::make_unique<ControllerSettingsOperations>(&side.started());
        services.appSupportDirectory = [this]() -> QCoro::Task<QString> {
            co_return side.folder.path();
        };
        // A fixed time, which makes the avatar copy avatar_1734200000000 plus its extension.
        services.epochMs = [] { return qint64(1'734'200'000'000); };
        services.isImage = [](const QString &path) { return !QImage(path).isNull(); };
    }

    // Parses the file again on each call, so a value that was changed only in memory does not
    // pass.
    AppSettings storedSettings() const
    {
        return AppSettings::fromJson(parseJson(readFile(side.settingsStore->settingsFile())));
    }
    DeviceIdentity storedIdentity() const
    {
        return DeviceIdentity::fromJson(parseJson(readFile(side.identityStore->identityFile())));
    }
};

TEST_F(SettingsControllerTest, SaveWritesTheDraftToTheProfile)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString picture = side.path(u"Holiday Photo.JPG"_s);
    ASSERT_TRUE(image.save(picture, "JPG"));

    // Starting from the current reading keeps every field the test does not set at its stored
    // value.
    SettingsDraft draft = SettingsDraft::from(operations->read(), u"1.0.0"_s);
    draft.name = u"Workshop PC"_s;
    draft.avatarEmoji = u"🌟"_s;
    draft.avatarImagePath = picture;
    draft.avatarImageChanged = true;
    // The blanks around the address, and those around the PIN below, must be gone before the
    // values are stored or hashed.
    draft.roomServer = u"  https://rooms.example.com  "_s;
    draft.lanDiscoveryEnabled = false;
    draft.bluetoothDiscoveryEnabled = false;
    draft.transferMode = FileTransferSecurityMode::fastLan;
    draft.batchReceivePolicy = BatchReceivePolicy::acceptAll;
    draft.saveLocation = side.path(u"inbox"_s);
    draft.pin = u" 482913 "_s;
    draft.requirePinForUntrustedDevices = true;
    // Above the upper bound, so 500 is what gets stored.
    draft.historyLimit = u"1000"_s;
    draft.saveHistory = false;

    const auto failure = await(saveSettingsDraft(operations.get(), draft, services));
    // The result is empty on success. Otherwise it names the step that failed and carries a text.
    ASSERT_FALSE(failure) << failure->text.toStdString();

    const AppSettings settings = storedSettings();
    EXPECT_EQ(settings.roomServerUrl, u"https://rooms.example.com"_s);
    EXPECT_FALSE(settings.lanDiscoveryEnabled);
    EXPECT_FALSE(settings.bluetoothDiscoveryEnabled);
    EXPECT_EQ(settings.defaultFileTransferSecurityMode, FileTransferSecurityMode::fastLan);
    EXPECT_EQ(settings.batchReceivePolicy, BatchReceivePolicy::acceptAll);
    EXPECT_EQ(settings.receiveDirectoryPath, side.path(u"inbox"_s));
    EXPECT_TRUE(settings.requirePinForUntrustedDevices);
    EXPECT_EQ(settings.historyLimit, 500);
    EXPECT_FALSE(settings.saveHistory);
    // Only the salt and the digest reach the disk.
    ASSERT_EQ(settings.receivePinSalt.size(), 32);
    // Built from the stored salt and the trimmed PIN, so it also proves that the salt on disk is
    // the one used for the digest.
    const QByteArray expected =
        QCryptographicHash::hash((settings.receivePinSalt + u":482913"_s).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex();
    EXPECT_EQ(settings.receivePinHash.toLatin1(), expected);
    EXPECT_FALSE(readFile(side.settingsStore->settingsFile()).contains("482913"));
    // The running service checks offered PINs against the new digest.
    LocalHttpServer *service = TransferAppControllerProbe::httpService(*side.controller);
    ASSERT_TRUE(service);
    // The new PIN takes effect without restarting the service.
    EXPECT_EQ(service->receivePinHash(), settings.receivePinHash);

    const DeviceIdentity identity = storedIdentity();
    EXPECT_EQ(identity.name, u"Workshop PC"_s);
    EXPECT_EQ(identity.avatarEmoji, u"🌟"_s);
    // The identity stores the path with the platform's own separators. The upper-case JPG of the
    // source becomes .jpg in the copy.
    const QString copy =
        QDir::toNativeSeparators(side.path(u"profile_avatars/avatar_1734200000000.jpg"_s));
    EXPECT_EQ(identity.avatarImagePath, copy);
    EXPECT_EQ(readFile(copy), readFile(picture));
}

TEST_F(SettingsControllerTest, AStepThatFailsLeavesTheStepsBeforeItWritten)
{
    const QByteArray before = readFile(side.settingsStore->settingsFile());
    SettingsDraft draft = SettingsDraft::from(operations->read(), std::nullopt);
    draft.name = u"Renamed"_s;
    draft.roomServer = u"https://rooms.example.com"_s;
    // Only the settings store is made to fail. The identity lives in a store of its own, so the
    // name can still be written.
    side.settingsStore->failSaves = u"The disk is full."_s;

    const auto failure = await(saveSettingsDraft(operations.get(), draft, services));

    ASSERT_TRUE(failure);
    // The profile step comes before the room server step. The new name is therefore kept when the
    // save stops here, and nothing is rolled back.
    EXPECT_EQ(failure->step, SettingsSaveStep::roomServer);
    EXPECT_TRUE(failure->text.contains(u"The disk is full."_s)) << failure->text.toStdString();
    EXPECT_EQ(storedIdentity().name, u"Renamed"_s);
    // The settings document is the one from before, whole.
    EXPECT_EQ(readFile(side.settingsStore->settingsFile()), before);
}

TEST_F(SettingsControllerTest, HistoryLimitTextIsReadAndClamped)
{
    // The range is 10 to 500 and text that is no number gives 100. "abc" runs right after a stored
    // 10, so its 100 is a fixed fallback and not the previous value kept.
    const std::vector<std::pair<QString, int>> cases = {
        {u"1000"_s, 500}, {u"3"_s, 10}, {u"abc"_s, 100}, {u"250"_s, 250}};
    for (const auto &[text, stored] : cases) {
        SettingsDraft draft = SettingsDraft::from(operations->read(), std::nullopt);
        draft.historyLimit = text;
        ASSERT_FALSE(await(saveSettingsDraft(operations.get(), draft, services)));
        EXPECT_EQ(storedSettings().historyLimit, stored) << text.toStdString();
    }
}

TEST_F(SettingsControllerTest, PinIsKeptReplacedOrClearedAsAsked)
{
    SettingsDraft draft = SettingsDraft::from(operations->read(), std::nullopt);
    draft.pin = u"1357"_s;
    draft.requirePinForUntrustedDevices = true;
    ASSERT_FALSE(await(saveSettingsDraft(operations.get(), draft, services)));
    // Kept for comparison: a new salt would change the digest even for the same PIN, so both
    // values must match after the next save.
    const AppSettings first = storedSettings();
    ASSERT_FALSE(first.receivePinHash.isEmpty());

    // An empty field keeps the stored digest and salt.
    draft = SettingsDraft::from(operations->read(), std::nullopt);
    ASSERT_FALSE(await(saveSettingsDraft(operations.get(), draft, services)));
    EXPECT_EQ(storedSettings().receivePinHash, first.receivePinHash);
    EXPECT_EQ(storedSettings().receivePinSalt, first.receivePinSalt);

    // Typed and cleared: nothing stays, nothing is required.
    draft.pin = u"2468"_s;
    draft.clearPin = true;
    ASSERT_FALSE(await(saveSettingsDraft(operations.get(), draft, services)));
    EXPECT_TRUE(storedSettings().receivePinHash.isEmpty());
    EXPECT_TRUE(storedSettings().receivePinSalt.isEmpty());
    EXPECT_FALSE(storedSettings().requirePinForUntrustedDevices);
}

// The dialog as the application opens it: on the dashboard over the
// controller, through the entry point, edited and saved with its controls.
TEST_F(SettingsControllerTest, TheDashboardsDialogSavesThroughTheController)
{
    // A local on top of the fixture's controller, so the dashboard is gone before the controller
    // is.
    TransferDashboard dashboard(side.controller.get(), {});
    dashboard.resize(1100, 760);
    dashboard.show();
    TransferDashboard::EntryPoints points;
    // Wires the entry points to the controller in one call, without the fixture's own operations
    // and services.
    SettingsActions *actions = bindSettingsActions(points, &dashboard, side.controller.get());
    points.showSettingsDialog();
    ASSERT_TRUE(
        waitUntil([&] { return actions->openDialog() && actions->openDialog()->isVisible(); }));
    SettingsDialog *dialog = actions->openDialog();

    // The language holds on the dashboard: the controller has taken it too.
    const int chinese = int(TransferLanguage::chinese);
    dialog->languageMenu()->setCurrentIndex(chinese);
    Q_EMIT dialog->languageMenu()->activated(chinese);
    // The language is written some time after the menu's signal, so the test polls the file. It
    // happens before Save is pressed, so the language does not depend on saving the draft.
    ASSERT_TRUE(waitUntil([&] { return storedSettings().languageCode == u"zh"_s; }));
    EXPECT_EQ(dashboard.state().language, TransferLanguage::chinese);

    dialog->nameField()->setText(u"Front desk"_s);
    dialog->footer()->saveButton()->click();
    // The dialog closes once the save has gone through, which makes its disappearance the signal
    // that the files can be read.
    ASSERT_TRUE(waitUntil([&] { return !actions->openDialog(); }));
    EXPECT_EQ(storedIdentity().name, u"Front desk"_s);
    // Saving the other fields must not bring back the language from before the change.
    EXPECT_EQ(dashboard.state().language, TransferLanguage::chinese);
}

} // namespace
