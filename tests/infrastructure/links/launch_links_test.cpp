/*
 * Turns launch arguments and app links into usable text and checks the results: file URIs become
 * local paths, connect links the text to decode, share links the shared text. Each test runs a
 * table of inputs through one function and prints the input when a row fails.
 */
#include "infrastructure/links/launch_links.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(LaunchLinks, FileArgumentsBecomeLocalPaths)
{
    struct Case
    {
        QString argument;
        FilePathStyle style;
        QString expected;
    };
    // The scheme matches in either letter case, but the drive letter keeps its own. In Windows
    // style a host becomes a UNC prefix, which POSIX paths cannot express, so the same URI stays
    // unchanged there. An encoded slash is refused too: a%2F..%2Fb would decode to a/../b and name
    // another directory.
    const Case cases[] = {
        {u"  /home/ann/notes.txt  "_s, FilePathStyle::posix, u"/home/ann/notes.txt"_s},
        {u"report.pdf"_s, FilePathStyle::posix, u"report.pdf"_s},
        {u"file:///home/ann/my%20notes.txt"_s, FilePathStyle::posix, u"/home/ann/my notes.txt"_s},
        {u"FILE:///home/ann/%E6%96%87.txt"_s, FilePathStyle::posix, u"/home/ann/文.txt"_s},
        {u"file:///C:/Users/Ann/My%20File.txt"_s, FilePathStyle::windows,
         u"C:\\Users\\Ann\\My File.txt"_s},
        {u"FILE:///c:/a.txt"_s, FilePathStyle::windows, u"c:\\a.txt"_s},
        {u"file://server/share/a.txt"_s, FilePathStyle::windows, u"\\\\server\\share\\a.txt"_s},
        // No local path: the argument stays as it is.
        {u"file:///home/a.txt?x=1"_s, FilePathStyle::posix, u"file:///home/a.txt?x=1"_s},
        {u"file:///C:/a.txt#top"_s, FilePathStyle::windows, u"file:///C:/a.txt#top"_s},
        {u"file://server/share/a.txt"_s, FilePathStyle::posix, u"file://server/share/a.txt"_s},
        {u"file:///home/a%2F..%2Fb"_s, FilePathStyle::posix, u"file:///home/a%2F..%2Fb"_s},
        {u"file:///home/%zz"_s, FilePathStyle::posix, u"file:///home/%zz"_s},
        {u"filex:///a"_s, FilePathStyle::posix, u"filex:///a"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(localFilePathFromLaunchArg(c.argument, c.style), c.expected)
            << c.argument.toStdString();
}

TEST(LaunchLinks, ConnectLinksGiveTheTextToDecode)
{
    const std::optional<QString> none;
    // A plus sign decodes to a space and is then trimmed. When the code is not usable by itself,
    // or appears twice, but an endpoint is present, the whole trimmed link is handed on. Without
    // an endpoint, code=nothing gives no value.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"vantrel://connect?code=+192.168.1.5%3A40123+"_s, u"192.168.1.5:40123"_s},
        {u"VANTREL://CONNECT?code=10.0.0.2%3A1"_s, u"10.0.0.2:1"_s},
        {u"vantrel:connect?code=h%3A2"_s, u"h:2"_s},
        {u" vantrel://connect?code=nothing&endpoint=10.0.0.2%3A5000 "_s,
         u"vantrel://connect?code=nothing&endpoint=10.0.0.2%3A5000"_s},
        {u"vantrel://connect?code=a%3A1&code=b%3A2&endpoint=c%3A3"_s,
         u"vantrel://connect?code=a%3A1&code=b%3A2&endpoint=c%3A3"_s},
        {u"vantrel://connect?code=nothing"_s, none},
        {u"vantrel://share?endpoint=10.0.0.2%3A5000"_s, none},
        {u"https://connect?endpoint=10.0.0.2%3A5000"_s, none},
        {u"   "_s, none},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(vantrelConnectPayloadFromUri(text), expected) << text.toStdString();
}

TEST(LaunchLinks, ShareLinksGiveTheirText)
{
    const std::optional<QString> none;
    // The parts are joined by line breaks in a fixed order, not the order of the query: link=b
    // before url=+a+ still gives a, then b. Blank parts are dropped, and %FF gives no text because
    // it is not valid UTF-8.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"vantrel://share?text=Hello+there&link=https%3A%2F%2Fexample.org"_s,
         u"Hello there\nhttps://example.org"_s},
        {u"Vantrel://Share?link=b&url=+a+&text=%20"_s, u"a\nb"_s},
        {u"vantrel:share?text=hi"_s, u"hi"_s},
        {u"vantrel://share?text=+&url=&link"_s, none},
        {u"vantrel://connect?text=hi&endpoint=h%3A1"_s, none},
        {u"vantrel://share?text=%FF"_s, none},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(vantrelShareTextFromUri(text), expected) << text.toStdString();
}
