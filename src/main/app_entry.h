// What crosses between the host program and the application library: one C
// entry point, looked up by name in data/app.so, given the arguments, the
// window's content widget and the host's plug-ins.
#pragma once

#include "platform/plugins/platform_plugins.h"

#include <functional>

class QWidget;

namespace vantrel {

struct AppEntryContext
{
    // The command-line arguments after the program's name, as UTF-8 (the
    // library copies them).
    int argumentCount = 0;
    const char *const *arguments = nullptr;
    // The main window's content; the root view goes inside it.
    QWidget *content = nullptr;
    const PlatformPlugins *plugins = nullptr;
    // Called once the root view is in place: the host shows the window then.
    std::function<void()> rootViewReady;
};

inline constexpr char appEntrySymbol[] = "vantrel_app_main";
// The entry's answer when the host should run its event loop; any other
// answer is the exit code to end with at once.
inline constexpr int appEntryRunLoop = -1;
using AppEntryFunction = int (*)(const AppEntryContext *context);

} // namespace vantrel
