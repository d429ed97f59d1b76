// The host program: opens the main window, registers the native plug-ins,
// starts the application library (data/app.so beside the program) with the
// command line and runs the event loop until the window is closed.
//
// Test-only switches (the test suite and the start-up benchmark use them):
// VANTREL_TEST_REPORT=1 prints one JSON line each for the plug-ins registered,
// the window shown and its first paint; VANTREL_TEST_CLOSE_AFTER_PAINT=1
// closes the window as a user would once it has been painted.
#include "host_platform.h"
#include "host_rules.h"
#include "host_window.h"
#include "main/app_entry.h"
#include "plugins/host_plugins.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <cstdio>

using namespace vantrel;
using namespace vantrel::host;

namespace {

void report(QJsonObject line)
{
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    const auto platform = HostPlatform::create();
    platform->prepareConsole();
    const bool comReady = platform->initializeCom();

    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vantrel"));
    // The library's mini-app web view shares GL contexts with the window;
    // this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vantrel/vantrel.svg")));
    const bool reporting = qEnvironmentVariableIntValue("VANTREL_TEST_REPORT") == 1;
    const bool closeAfterPaint =
        qEnvironmentVariableIntValue("VANTREL_TEST_CLOSE_AFTER_PAINT") == 1;

    // Qt has taken its own options out of argv by now.
    const std::vector<std::string> arguments = platform->entryArguments(argc, argv);
    std::vector<const char *> argumentPointers;
    for (const std::string &argument : arguments)
        argumentPointers.push_back(argument.c_str());

    HostWindow window(*platform);

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/data/") +
                     QLatin1StringView(appLibraryName));
    const auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(appEntrySymbol));
    if (!entry) {
        std::fprintf(stderr, "vantrel: cannot start the application library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }

    const PlatformPlugins plugins = registerHostPlugins(&window);
    if (reporting) {
        report({{QStringLiteral("event"), QStringLiteral("plugins")},
                {QStringLiteral("order"), QJsonArray::fromStringList(plugins.registrationOrder)}});
    }

    AppEntryContext context;
    context.argumentCount = int(argumentPointers.size());
    context.arguments = argumentPointers.data();
    context.content = window.content();
    context.plugins = &plugins;
    context.rootViewReady = [&window, &clock, reporting, closeAfterPaint] {
        window.showWhenReady([&window, &clock, reporting, closeAfterPaint] {
            if (reporting) {
                report({{QStringLiteral("event"), QStringLiteral("firstPaint")},
                        {QStringLiteral("ms"), double(clock.elapsed())}});
            }
            if (closeAfterPaint)
                window.close();
        });
        if (reporting) {
            // The size; where the window stands is the window manager's word.
            const QJsonArray size{window.width(), window.height()};
            report({{QStringLiteral("event"), QStringLiteral("windowShown")},
                    {QStringLiteral("ms"), double(clock.elapsed())},
                    {QStringLiteral("title"), window.windowTitle()},
                    {QStringLiteral("size"), size}});
        }
    };
    const int entryResult = entry(&context);
    if (entryResult != appEntryRunLoop)
        return entryResult;

    const int exitCode = application.exec();
    // The application goes while events can still be delivered: a wait its
    // views left with a resumption already posted when the loop ended runs
    // to its end and frees its frame, and objects let go later are deleted.
    window.dropContent();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (comReady)
        platform->uninitializeCom();
    return exitCode;
}
