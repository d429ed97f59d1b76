// The host on Windows: the parent's console (or a new one under a debugger),
// COM in a single-threaded apartment, the command line split by the system
// and converted strictly to UTF-8, per-monitor DPI and the dark title bar
// from the "AppsUseLightTheme" registry value. Compiled only on Windows.
#include "host_platform.h"
#include "host_rules.h"

#include <QWidget>

#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

namespace vantrel::host {

namespace {

constexpr wchar_t themeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t themeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD immersiveDarkModeAttribute = 20;

void reopenStandardStreams()
{
    FILE *stream = nullptr;
    if (_wfreopen_s(&stream, L"CONOUT$", L"w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (_wfreopen_s(&stream, L"CONOUT$", L"w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

class WindowsHostPlatform : public HostPlatform
{
public:
    void prepareConsole() override
    {
        if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent()) {
            if (::AllocConsole())
                reopenStandardStreams();
        }
    }

    bool initializeCom() override
    {
        return SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }

    void uninitializeCom() override { ::CoUninitialize(); }

    std::vector<std::string> entryArguments(int, char **) const override
    {
        int count = 0;
        wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        if (!argv)
            return {};
        std::vector<std::u16string> commandLine;
        for (int index = 0; index < count; ++index)
            commandLine.emplace_back(reinterpret_cast<const char16_t *>(argv[index]));
        ::LocalFree(argv);
        return utf8EntryArguments(commandLine);
    }

    // Qt is per-monitor DPI aware and scales logical pixels (frame included)
    // itself; the window's frame is therefore given in logical pixels.
    int monitorDpi(QPoint) const override { return 96; }

    std::optional<quint32> appsUseLightTheme() const override
    {
        DWORD value = 0;
        DWORD size = sizeof value;
        const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, themeKey, themeValue,
                                              RRF_RT_REG_DWORD, nullptr, &value, &size);
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        return quint32(value);
    }

    void applyTitleBarTheme(QWidget *window, bool dark) override
    {
        const BOOL enabled = dark ? TRUE : FALSE;
        ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), immersiveDarkModeAttribute,
                                &enabled, sizeof enabled);
    }
};

} // namespace

std::unique_ptr<HostPlatform> HostPlatform::create()
{
    return std::make_unique<WindowsHostPlatform>();
}

} // namespace vantrel::host
