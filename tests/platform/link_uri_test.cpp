/*
 * Checks how link texts are split into parts, refused, decoded and put together again. Parsing
 * keeps the path and query percent-encoded; decoding happens later, when parameters or path
 * segments are asked for. An absent part and an empty one are told apart where the fields are
 * optional.
 */
#include "platform/link_uri.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace Qt::StringLiterals;

TEST(LinkUri, SplitsTheParts)
{
    struct Case
    {
        QString text;
        QString scheme;
        QString host;
        std::optional<int> port;
        QString path;
        std::optional<QString> query;
    };
    const Case cases[] = {
        {u"HTTP://Example.COM:8080/a/b?x=1#top"_s, u"http"_s, u"example.com"_s, 8080, u"/a/b"_s,
         u"x=1"_s},
        {u"http://10.0.0.2:80"_s, u"http"_s, u"10.0.0.2"_s, 80, {}, {}},
        {u"http://10.0.0.2"_s, u"http"_s, u"10.0.0.2"_s, std::nullopt, {}, {}},
        {u"http://host:/p"_s, u"http"_s, u"host"_s, std::nullopt, u"/p"_s, {}},
        {u"https://[FE80::1]:5000/x"_s, u"https"_s, u"fe80::1"_s, 5000, u"/x"_s, {}},
        {u"vantrel:connect?endpoint=a"_s,
         u"vantrel"_s,
         {},
         std::nullopt,
         u"connect"_s,
         u"endpoint=a"_s},
        {u"localhost:40123"_s, u"localhost"_s, {}, std::nullopt, u"40123"_s, {}},
        {u"192.168.1.5:40123"_s, {}, {}, std::nullopt, u"192.168.1.5:40123"_s, {}},
        {u"file:///C:/a%20b.txt"_s, u"file"_s, {}, std::nullopt, u"/C:/a%20b.txt"_s, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto uri = LinkUri::parse(c.text);
        ASSERT_TRUE(uri);
        EXPECT_EQ(uri->scheme, c.scheme);
        EXPECT_EQ(uri->host, c.host);
        EXPECT_EQ(uri->port, c.port);
        EXPECT_EQ(uri->path, c.path);
        EXPECT_EQ(uri->query, c.query);
    }
}

TEST(LinkUri, RefusesMalformedTexts)
{
    // Ports must be digits up to 65535, brackets must close around a valid IPv6 address, and a
    // percent sign needs two hex digits. %FF is well formed but is not UTF-8. Blanks and percent
    // escapes in the host and control characters in the path are refused too.
    for (const QString &text :
         {u"http://h:99999/"_s, u"http://h:12a/"_s, u"http://[::1/"_s, u"http://[zz::1]:80/"_s,
          u"http://a b:80/"_s, u"http://h/%zz"_s, u"http://h/%4"_s, u"vantrel://connect?x=%FF"_s,
          u"http://h/\n"_s, u"http://h%41:80/"_s}) {
        EXPECT_FALSE(LinkUri::parse(text)) << text.toStdString();
    }
}

TEST(LinkUri, ReadsQueryParametersWithFormDecoding)
{
    const auto uri = LinkUri::parse(
        u"vantrel://connect?name=+My%20PC+&emoji=%F0%9F%91%A4&plus=a%2Bb&flag&=skipped&dup=1&dup=2"_s);
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->uniqueQueryValue(u"name"), u" My PC "_s);
    EXPECT_EQ(uri->uniqueQueryValue(u"emoji"), QString::fromUtf16(u"\U0001F464"));
    EXPECT_EQ(uri->uniqueQueryValue(u"plus"), u"a+b"_s);
    // A name without "=" is present with an empty value, unlike a missing name, which gives none.
    EXPECT_EQ(uri->uniqueQueryValue(u"flag"), QString());
    // The pair with an empty name is skipped, while both dup entries count.
    EXPECT_EQ(uri->queryParameters().size(), 6);
    // Two values leave no unique one, so a caller has to choose the last explicitly.
    EXPECT_FALSE(uri->uniqueQueryValue(u"dup"));
    EXPECT_EQ(uri->lastQueryValue(u"dup"), u"2"_s);
    EXPECT_FALSE(uri->uniqueQueryValue(u"missing"));
}

TEST(LinkUri, EncodesComponentsAndRebuildsTheText)
{
    // In a query a blank becomes "+", in a path %20. é is two bytes in UTF-8, hence %C3%A9.
    EXPECT_EQ(encodeQueryComponent(u"a b~c.d_e-f/é*"_s), u"a+b~c.d_e-f%2F%C3%A9%2A"_s);
    EXPECT_EQ(encodePathComponent(u"room 1/x"_s), u"room%201%2Fx"_s);
    const QString text = encodeQueryComponent(u"Zoë's PC + ☃"_s);
    EXPECT_EQ(decodeQueryComponent(text), u"Zoë's PC + ☃"_s);

    const auto uri = LinkUri::parse(u"https://User@[::1]:8443/api/?k=v#f"_s);
    ASSERT_TRUE(uri);
    EXPECT_EQ(uri->toString(), u"https://User@[::1]:8443/api/?k=v#f"_s);
    // Only the path changes; user, port, query and fragment stay.
    EXPECT_EQ(uri->withPath(u"/api/rooms"_s).toString(),
              u"https://User@[::1]:8443/api/rooms?k=v#f"_s);
    EXPECT_EQ(uri->hostAndPort(), u"[::1]:8443"_s);
    // The doubled slash yields an empty segment in the middle.
    EXPECT_EQ(LinkUri::parse(u"http://h/a%20b//c"_s)->pathSegments(),
              (QStringList{u"a b"_s, QString(), u"c"_s}));
}
