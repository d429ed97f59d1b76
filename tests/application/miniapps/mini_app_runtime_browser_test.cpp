// The sample mini apps served by their runtime controller and driven in
// headless Chromium over the HTTP bridge (tests/browser/mini_app_runtime.mjs).
#include "application/miniapps/mini_app_runtime_controller.h"
#include "platform/file_system.h"
#include "support/await.h"
#include "support/browser_run.h"
#include "support/mini_app_runtime.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace Qt::StringLiterals;

namespace {

// Filters the controller's log down to one method's entries. The order of the log is kept, newest
// first, and the list is empty when the method was never logged.
QStringList loggedMessages(const MiniAppRuntimeController &controller, const QString &method)
{
    QStringList messages;
    for (const MiniAppBridgeEvent &event : controller.inspect().events) {
        if (event.method == method)
            messages.append(event.message);
    }
    return messages;
}

TEST(MiniAppRuntimeBrowser, EverySampleCallsWhatItsPermissionsAllowAndKeepsItsStorage)
{
    if (const auto missing = missingBrowserTools())
        GTEST_SKIP() << missing->toStdString();
    const QStringList samples =
        QDir(sampleMiniAppsRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Pins the number of samples, so an empty or wrong folder can't let the loops below pass with
    // nothing checked. Adding or removing a sample means changing this number.
    ASSERT_EQ(samples.size(), 8);
    QTemporaryDir folder;
    // Holds each controller until the test ends, past the browser run. The order is that of
    // samples, so one index in the last loop names both an app and its controller.
    QList<std::shared_ptr<MiniAppRuntimeController>> controllers;
    Json apps = Json::array();
    for (const QString &sample : samples) {
        const InstalledMiniAppPackage package = installSampleCopy(sample, folder.filePath(sample));
        controllers.append(defaultMiniAppRuntimeController(package, std::nullopt, std::nullopt));
        const MiniAppRuntimeState state = await(controllers.last()->startServing());
        // Has to stop the test here, as the launch address is dereferenced just below.
        ASSERT_TRUE(state.launchUri) << state.launchError.value_or(QString()).toStdString();
        Json permissions = Json::array();
        for (const MiniAppPermission permission : package.manifest.permissions)
            permissions.push_back(toWire(permission));
        apps.push_back(Json{{"url", state.launchUri->toString()}, {"permissions", permissions}});
    }
    // One browser visits them all, each app in its own page.
    const BrowserRun run = runBrowserScript(u"mini_app_runtime.mjs"_s,
                                            {u"bridge"_s, QString::fromUtf8(compactJson(apps))});
    EXPECT_TRUE(run.ok) << run.error.toStdString();
    for (qsizetype i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples.at(i).toStdString());
        const QStringList reports =
            loggedMessages(*controllers.at(i), u"diagnostics.reportError"_s);
        // Only presence is checked, so other reports may sit beside these two. Both must still be
        // among the twenty entries the log keeps once the browser has finished.
        EXPECT_TRUE(reports.contains(u"Mini app runtime error reported (manual)."_s));
        EXPECT_TRUE(reports.contains(u"Mini app runtime error reported (error)."_s));
    }
}

} // namespace
