// The host's small pure rules, shared by the Linux and the Windows platform
// files and tested on any platform.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace vantrel::host {

inline constexpr char16_t windowTitle[] = u"Vantrel";
inline constexpr QPoint windowOrigin{10, 10};
inline constexpr QSize windowSize{1280, 720};
// The library the host starts, relative to the folder "data" beside the program.
inline constexpr char appLibraryName[] = "app.so";

// The command line's arguments after the program (the first) as UTF-8; an
// argument that is not valid UTF-16 (an unpaired surrogate) becomes the empty text.
std::vector<std::string> utf8EntryArguments(const std::vector<std::u16string> &commandLine);

// A byte argument as given, or the empty text when it is not valid UTF-8.
std::string validUtf8OrEmpty(const QByteArray &argument);

// The window's frame in device pixels: origin and size scaled by dpi / 96,
// each product truncated toward zero.
QRect scaledWindowFrame(QPoint origin, QSize size, int dpi);

// The title bar's dark mode from the "AppsUseLightTheme" value: dark for 0,
// light otherwise, and nothing to change when the value could not be read.
std::optional<bool> darkTitleBarFor(std::optional<quint32> appsUseLightTheme);

// The version resource's numeric build field: the build number modulo 65536.
quint16 numericBuildField(quint64 buildNumber);
// "1.0.8" and 202606180047 give 1.0.8.63183.
QString numericFileVersion(const QString &version, quint64 buildNumber);

} // namespace vantrel::host
