// The host on Linux and other XDG desktops: the console is the terminal the
// program was started from, there is no COM, arguments are the bytes the
// program was given, Qt scales logical pixels itself, and the window manager
// draws the title bar in the desktop's own theme.
#include "host_platform.h"
#include "host_rules.h"

namespace vantrel::host {

namespace {

class LinuxHostPlatform : public HostPlatform
{
public:
    void prepareConsole() override {}
    bool initializeCom() override { return true; }
    void uninitializeCom() override {}

    std::vector<std::string> entryArguments(int argc, char **argv) const override
    {
        std::vector<std::string> arguments;
        for (int index = 1; index < argc; ++index)
            arguments.push_back(validUtf8OrEmpty(QByteArray(argv[index])));
        return arguments;
    }

    int monitorDpi(QPoint) const override { return 96; }
    std::optional<quint32> appsUseLightTheme() const override { return std::nullopt; }
    void applyTitleBarTheme(QWidget *, bool) override {}
};

} // namespace

std::unique_ptr<HostPlatform> HostPlatform::create()
{
    return std::make_unique<LinuxHostPlatform>();
}

} // namespace vantrel::host
