/*
 * Turns raw start-up values into what the host uses: arguments into UTF-8, a DPI into a window
 * frame, a theme value into a dark flag, a build number into a version field. The two argument
 * converters, one for UTF-16 and one for bytes, both replace malformed text with an empty string.
 * The functions keep no state, so they need no order of calls.
 */
#include "host_rules.h"

#include <QStringDecoder>
#include <cmath>

namespace vantrel::host {

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// Strict: an unpaired surrogate fails the whole text.
std::optional<std::string> strictUtf8(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (isHighSurrogate(unit)) {
            if (index + 1 >= text.size() || !isLowSurrogate(text[index + 1]))
                return std::nullopt;
            const char16_t low = text[++index];
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, which appendUtf8 writes as F0 9F 98 80.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

} // namespace

std::vector<std::string> utf8EntryArguments(const std::vector<std::u16string> &commandLine)
{
    std::vector<std::string> arguments;
    // A malformed argument keeps its place as an empty string, so the ones after it do not shift.
    for (size_t index = 1; index < commandLine.size(); ++index)
        arguments.push_back(strictUtf8(commandLine[index]).value_or(std::string()));
    return arguments;
}

std::string validUtf8OrEmpty(const QByteArray &argument)
{
    // Stateless makes a sequence cut off at the end an error instead of input held back for a next
    // call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding runs on the conversion to QString, so hasError has an answer only after this
    // line.
    const QString decoded = decoder.decode(argument);
    if (decoder.hasError())
        return {};
    return argument.toStdString();
}

QRect scaledWindowFrame(QPoint origin, QSize size, int dpi)
{
    const double scale = double(dpi) / 96.0;
    // At 120 dpi the scale is 1.25, so 10 becomes 12 and -10 becomes -12.
    const auto scaled = [scale](int value) { return int(std::trunc(value * scale)); };
    return QRect(scaled(origin.x()), scaled(origin.y()), scaled(size.width()),
                 scaled(size.height()));
}

std::optional<bool> darkTitleBarFor(std::optional<quint32> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

quint16 numericBuildField(quint64 buildNumber)
{
    // 65535 stays as it is and 65536 wraps to 0, so a higher build can get a lower field.
    return quint16(buildNumber % 65536);
}

QString numericFileVersion(const QString &version, quint64 buildNumber)
{
    return version + u'.' + QString::number(numericBuildField(buildNumber));
}

} // namespace vantrel::host
