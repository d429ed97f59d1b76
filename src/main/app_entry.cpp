// The application library's C entry point, called by the host program.
//
// Test-only switches (environment variables, read by the test suite and the
// start-up benchmark; the program ignores them otherwise):
//   VANTREL_TEST_PRINT_LAUNCH_INPUTS=1  prints the launch inputs parsed from
//       the arguments as one JSON line and ends with 0, without a window;
//   VANTREL_TEST_REPORT=1  prints one JSON line when the root view is in
//       place and one for every new status text of the controller.
#include "main/app_entry.h"

#include "app/game_screens.h"
#include "app/launch_share_payload.h"
#include "app/vantrel_main.h"
#include "application/transfer_app_controller/transfer_app_controller.h"
#include "infrastructure/assets/packaged_asset_bundle.h"
#include "platform/async.h"
#include "platform/json.h"
#include "platform/plugins/platform_plugin_registry.h"
#include "presentation/kit/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace vantrel;

QStringList argumentsFrom(const AppEntryContext &context)
{
    QStringList arguments;
    for (int index = 0; index < context.argumentCount; ++index)
        arguments.append(QString::fromUtf8(context.arguments[index]));
    return arguments;
}

void printTestLine(const Json &line)
{
    const QByteArray text = compactJson(line) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

bool testSwitch(const char *name)
{
    return qEnvironmentVariableIntValue(name) == 1;
}

// Reports the root view and every new status text, with the milliseconds
// since the entry was called.
void reportStatus(VantrelApp *root, QElapsedTimer clock)
{
    Json ready = Json::object();
    ready["event"] = "rootView";
    ready["ms"] = clock.elapsed();
    printTestLine(ready);
    auto *controller = root->controller();
    if (!controller)
        return;
    auto last = std::make_shared<std::optional<QString>>();
    const QPointer<TransferAppController> guard(controller);
    const auto report = [guard, last, clock] {
        if (!guard || guard->statusText() == *last)
            return;
        *last = guard->statusText();
        Json line = Json::object();
        line["event"] = "status";
        line["text"] = last->value_or(QString());
        line["ms"] = clock.elapsed();
        printTestLine(line);
    };
    QObject::connect(controller, &TransferAppController::changed, root, report);
    report();
}

// Start-up failed before the root view (no folder for the application's
// documents): the program cannot run.
QCoro::Task<void> runMain(VantrelMainOptions options)
{
    try {
        auto running = vantrelMain(std::move(options));
        co_await running;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vantrel: start-up failed: %s\n", error.what());
        QCoreApplication::exit(1);
    }
}

} // namespace

extern "C" Q_DECL_EXPORT int vantrel_app_main(const vantrel::AppEntryContext *context)
{
    QElapsedTimer clock;
    clock.start();
    const QStringList arguments = argumentsFrom(*context);
    if (testSwitch("VANTREL_TEST_PRINT_LAUNCH_INPUTS")) {
        printTestLine(launchSharePayloadFromArgs(arguments).toJson());
        return 0;
    }

    auto &registry = PlatformPluginRegistry::instance();
    if (context->plugins)
        registry.install(*context->plugins);
    registry.setSystemAlertSound([] { QApplication::beep(); });
    registerPackagedAssetBundle();
    registerGameScreens();
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        Theme::install(*application);

    VantrelMainOptions options;
    options.arguments = arguments;
    options.content = context->content;
    const bool report = testSwitch("VANTREL_TEST_REPORT");
    options.rootViewReady = [report, clock, ready = context->rootViewReady](VantrelApp *root) {
        if (report)
            reportStatus(root, clock);
        if (ready)
            ready();
    };
    spawn(runMain(std::move(options)), u"start-up"_s);
    return appEntryRunLoop;
}
