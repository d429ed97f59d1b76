// The settings area on a dashboard: its entry points, one dialog at a time,
// the language acting on the dashboard at once, and the location-settings link.
#include "recording_settings_operations.h"

#include "presentation/dashboard/settings/settings_actions.h"
#include "support/await.h"
#include "support/recording_dashboard_source.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Runs the settings entry points on a shown dashboard, with a recording source and recorded
// settings operations in place of a real back end. SetUp builds the dashboard, then the actions on
// top of it, and bind fills the entry points the tests call. Opening a dialog or a link finishes
// later than the call, so the tests wait for the result before they check it.
struct SettingsActionsTest : ::testing::Test
{
    std::shared_ptr<RecordingDashboardSource> source = std::make_shared<RecordingDashboardSource>();
    // Declared before the dashboard and so destroyed after it, since the actions are given a
    // pointer to it.
    RecordingSettingsOperations operations;
    std::unique_ptr<TransferDashboard> dashboard;
    QStringList opened;
    SettingsActions *actions = nullptr;
    TransferDashboard::EntryPoints points;

    void SetUp() override
    {
        TransferDashboard::Config config;
        // Padded on purpose: the dialog's draft must show "4.2.0".
        config.appVersion = u" 4.2.0 "_s;
        dashboard = std::make_unique<TransferDashboard>(source, config);
        dashboard->resize(1100, 760);
        dashboard->show();
        SettingsActions::Services services;
        services.openers.openUrl = [this](QUrl url) -> QCoro::Task<void> {
            opened.append(url.toString());
            co_return;
        };
        // No desktop page opens, which sends the link on to the URL opener.
        services.openers.openDesktopNetworkSettings = [] { return false; };
        actions = new SettingsActions(dashboard.get(), &operations, services);
        actions->bind(points);
    }
};

TEST_F(SettingsActionsTest, TheEntryPointOpensOneDialogOverTheDashboard)
{
    ASSERT_TRUE(points.showSettingsDialog);
    points.showSettingsDialog();
    ASSERT_TRUE(
        waitUntil([&] { return actions->openDialog() && actions->openDialog()->isVisible(); }));
    SettingsDialog *dialog = actions->openDialog();
    EXPECT_EQ(dialog->parentWidget(), dashboard.get());
    EXPECT_EQ(dialog->draft().appVersion, u"4.2.0"_s);
    points.showSettingsDialog();
    // Gives a wrongly queued second dialog the chance to appear before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(dashboard->findChildren<SettingsDialog *>().size(), 1);

    // The language reaches the dashboard before the dialog closes.
    const int spanish = int(TransferLanguage::spanish);
    dialog->languageMenu()->setCurrentIndex(spanish);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // test emits it. The enum value serves as the menu index.
    Q_EMIT dialog->languageMenu()->activated(spanish);
    EXPECT_EQ(dashboard->state().language, TransferLanguage::spanish);
    EXPECT_TRUE(operations.calls.contains(u"language es"_s));

    // Rejecting the dialog does not take the language back.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !actions->openDialog(); }));
    EXPECT_EQ(dashboard->state().language, TransferLanguage::spanish);
}

TEST_F(SettingsActionsTest, LocationSettingsEndAtTheAppSettingsUri)
{
    ASSERT_TRUE(points.openLocationSettings);
    points.openLocationSettings();
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{u"app-settings:"_s});
}

} // namespace
