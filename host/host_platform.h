// What the host needs of the operating system beyond Qt: a console for
// diagnostics, the COM apartment, the command line as UTF-8, the monitor's
// DPI and the title bar's light or dark theme. Windows has a file of its own
// (compiled only there); Linux and other XDG desktops share one.
#pragma once

#include <QPoint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vantrel::host {

class HostPlatform
{
public:
    virtual ~HostPlatform() = default;

    // The platform of this build.
    static std::unique_ptr<HostPlatform> create();

    // Writes diagnostics to the parent's console, or to a new one under a
    // debugger; without either the program runs without one.
    virtual void prepareConsole() = 0;
    // The main thread's COM apartment (single-threaded); false when it failed.
    virtual bool initializeCom() = 0;
    virtual void uninitializeCom() = 0;
    // The arguments after the program's name, as UTF-8 (an argument that
    // cannot be converted is the empty text).
    virtual std::vector<std::string> entryArguments(int argc, char **argv) const = 0;
    // The DPI of the monitor nearest to the point, for the window's frame
    // (96 where the toolkit already scales logical pixels itself).
    virtual int monitorDpi(QPoint point) const = 0;
    // The desktop's "apps use light theme" value; none when unreadable.
    virtual std::optional<quint32> appsUseLightTheme() const = 0;
    // Dark or light title bar for the window.
    virtual void applyTitleBarTheme(QWidget *window, bool dark) = 0;
};

} // namespace vantrel::host
