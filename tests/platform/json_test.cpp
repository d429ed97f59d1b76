/*
 * Checks the JSON writers, the typed readers, the parser's limits and the conversion between JSON
 * and QString. Canonical output sorts keys, while the indented and compact writers keep insertion
 * order. Parsing has to refuse malformed, too deeply nested or too memory-hungry text with
 * FormatError, and the estimate behind the memory limit is compared with what the allocator really
 * hands out. The helpers below turn canonical bytes into comparable text and build long lists.
 */
#include "platform/errors.h"
#include "platform/json.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <vector>

using namespace vantrel;

namespace {

QString canonical(const Json &value)
{
    return QString::fromUtf8(canonicalJson(value));
}

// Builds the text of a list holding the same item count times; three times "0" gives "[0,0,0]".
QByteArray listOf(qsizetype count, const QByteArray &item)
{
    QByteArray text = "[";
    // Room for each item with a comma, plus two brackets. That is one byte more than needed, so
    // the long lists grow without reallocating.
    text.reserve(count * (item.size() + 1) + 2);
    for (qsizetype i = 0; i < count; ++i)
        text += (i ? "," : "") + item;
    return text + "]";
}

} // namespace

TEST(CanonicalJson, WritesSortedKeysWithoutBlanks)
{
    Json nested = Json::object();
    nested["b"] = 1;
    nested["a"] = Json::array({true, nullptr, "x"});
    EXPECT_EQ(canonical(nested), QStringLiteral(R"({"a":[true,null,"x"],"b":1})"));

    // Keys go in out of order on purpose. "Z" (5A) sorts before "a" (61), "a" before the longer
    // "ab", and the nested object is sorted as well.
    Json order = Json::object();
    order["ab"] = 3;
    order["a"] = 2;
    order["Z"] = 1;
    order["inner"] = Json{{"y", 1}, {"x", Json::object()}};
    EXPECT_EQ(canonical(order), QStringLiteral(R"({"Z":1,"a":2,"ab":3,"inner":{"x":{},"y":1}})"));
}

TEST(CanonicalJson, SortsKeysByUtf16CodeUnits)
{
    // U+1F600 is a surrogate pair (D83D DE00) and sorts before U+FF21 in UTF-16,
    // though its UTF-8 bytes sort after.
    Json object = Json::object();
    // Inserted in the opposite of the expected order, so a writer that merely kept insertion order
    // would fail.
    object[toUtf8String(QString::fromUtf16(u"\uFF21"))] = 1;
    object[toUtf8String(QString::fromUtf16(u"\U0001F600"))] = 2;
    EXPECT_EQ(canonical(object), QString::fromUtf16(u"{\"\U0001F600\":2,\"\uFF21\":1}"));
}

TEST(CanonicalJson, EscapesTextsAsAJsonEncoder)
{
    struct Case
    {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("line\nbreak \"quoted\""), QStringLiteral(R"("line\nbreak \"quoted\"")")},
        {QStringLiteral("back\\slash/"), QStringLiteral(R"("back\\slash/")")},
        {QString::fromUtf16(u"\b\t\f\r"), QStringLiteral(R"("\b\t\f\r")")},
        {QString::fromUtf16(u"\u0001\u001f\u007f"),
         QString::fromUtf16(u"\"\\u0001\\u001f\u007f\"")},
        {QString::fromUtf16(u"caf\u00e9 \u4f60\u597d \U0001F464"),
         QString::fromUtf16(u"\"caf\u00e9 \u4f60\u597d \U0001F464\"")},
        {QString(QChar(0xD800)) + u'a', QStringLiteral(R"("\ud800a")")},
        {QStringLiteral("b") + QChar(0xDC01), QStringLiteral(R"("b\udc01")")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(canonical(Json(c.input)), c.expected) << c.input.toStdString();
}

TEST(CanonicalJson, WritesNumbersAndScalars)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it comes out exact only if
    // integers stay integers. 2.0 keeps its decimal so that it reads back as a real.
    EXPECT_EQ(canonical(Json::array({0, -12, 9007199254740993LL, 2.5, 2.0, false, nullptr})),
              QStringLiteral("[0,-12,9007199254740993,2.5,2.0,false,null]"));
}

TEST(JsonWriters, IndentedKeepsInsertionOrderWithTwoSpaces)
{
    Json object = Json::object();
    object["z"] = 1;
    object["a"] = Json::array({1, 2});
    // An empty object stays on one line as {} even when indented.
    object["e"] = Json::object();
    EXPECT_EQ(QString::fromUtf8(indentedJson(object)),
              QStringLiteral("{\n  \"z\": 1,\n  \"a\": [\n    1,\n    2\n  ],\n  \"e\": {}\n}"));
    EXPECT_EQ(QString::fromUtf8(compactJson(object)),
              QStringLiteral(R"({"z":1,"a":[1,2],"e":{}})"));
}

TEST(JsonReaders, NameTheKeyAndTellIntegersFromReals)
{
    const Json object = parseJson(QByteArrayLiteral(
        R"({"text":"hi","int":5,"real":5.0,"flag":true,"none":null,"list":["a",1],"when":"2024-01-02T03:04:05Z"})"));
    EXPECT_EQ(readString(object, "text"), QStringLiteral("hi"));
    EXPECT_EQ(readInt(object, "int"), 5);
    EXPECT_DOUBLE_EQ(readNumber(object, "real"), 5.0);
    // An explicit null and a missing key both read as no value.
    EXPECT_EQ(readOptionalString(object, "none"), std::nullopt);
    EXPECT_EQ(readOptionalInt(object, "missing"), std::nullopt);
    EXPECT_EQ(readDateTime(object, "when"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));

    struct Failure
    {
        std::function<void()> read;
        const char *mentions;
    };
    // A real is no integer even when it is whole, as 5.0 here. Required readers refuse null as
    // they refuse a missing key. Optional readers still refuse a value of the wrong type, and a
    // string list is refused for one member that is not a string.
    const Failure failures[] = {
        {[&] { readString(object, "int"); }, "\"int\""},
        {[&] { readInt(object, "real"); }, "\"real\""},
        {[&] { readString(object, "missing"); }, "\"missing\""},
        {[&] { readString(object, "none"); }, "\"none\""},
        {[&] { readOptionalBool(object, "text"); }, "\"text\""},
        {[&] { readOptionalStringList(object, "list"); }, "\"list\""},
        {[&] { readDateTime(object, "text"); }, "\"text\""},
    };
    for (const auto &failure : failures) {
        try {
            failure.read();
            // Reached when nothing was thrown; it records the failure and lets the remaining cases
            // run.
            ADD_FAILURE() << "expected a failure mentioning " << failure.mentions;
        } catch (const FormatError &error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(failure.mentions))) << error.what();
        }
    }
}

TEST(JsonReaders, ParseRefusesMalformedTextAndUtf8)
{
    EXPECT_THROW(parseJson(QByteArrayLiteral("{\"a\":")), FormatError);
    // C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte.
    EXPECT_THROW(parseJson(QByteArray("\"\xC3\x28\"")), FormatError);
    EXPECT_THROW(parseJson(QByteArrayLiteral("")), FormatError);
}

TEST(JsonReaders, ParseRefusesNestingPastTheLimit)
{
    const auto nested = [](int depth) -> QByteArray {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    // The limit itself is still accepted; one level more is refused.
    EXPECT_NO_THROW(parseJson(nested(maxJsonDepth)));
    EXPECT_THROW(parseJson(nested(maxJsonDepth + 1)), FormatError);
    // Deep enough to exhaust the stack of a copy or a writer of the value.
    EXPECT_THROW(parseJson(nested(1000000)), FormatError);
    // Brackets inside texts are no nesting, escaped quotes included.
    const Json text = parseJson("[\"\\\"" + QByteArray(2000, '{') + "\"]");
    // The escaped quote reads as one character, and the 2000 braces follow it.
    EXPECT_EQ(text[0].get<std::string>().size(), 2001u);
}

TEST(JsonReaders, ParseRefusesTextWhoseValueWouldTakeTooMuchMemory)
{
    // Empty texts, lists and objects take twenty to thirty times their three
    // bytes of text once read: a few megabytes of them are refused before
    // any is read.
    EXPECT_THROW(parseJson(listOf(3'300'000, R"("")")), FormatError);
    // Each item takes three bytes with its comma, so this is about 6 MB of text; the next is about
    // 12 MB.
    EXPECT_THROW(parseJson(listOf(2'000'000, "{}")), FormatError);
    EXPECT_THROW(parseJson(listOf(1'500'000, R"({"a":1})")), FormatError);
    // Text of the same length and more reads, and so does a list of
    // many members.
    EXPECT_EQ(parseJson("[\"" + QByteArray(8'000'000, 'x') + "\"]")[0].get<std::string>().size(),
              8'000'000u);
    // About 4.4 MB of text, more than a length limit meant to stop the lists above could let
    // through if it were the sole measure of cost per byte.
    EXPECT_EQ(parseJson(listOf(200'000, R"({"rank":5,"suit":"h"})")).size(), 200'000u);
}

// What the allocator hands out for reading a text (its blocks with their
// headers) stays within the text's length and its values' bytes, whatever
// the shape, just past a list's growth included.
TEST(JsonReaders, ValueBytesCoverWhatAReadValueKeeps)
{
    if (!test::residentMemoryIsTheProcesssOwn)
        GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so both are
    // added.
    const auto allocated = [] {
        const auto info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    // 16385 is 2^14 + 1: storage that doubles as it grows has just made room for 32768 entries,
    // nearly half of it unused.
    QByteArray members = "{";
    for (int i = 0; i < 16385; ++i)
        members += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
    members += "}";
    std::vector<QByteArray> texts{members, "0", R"("")", "[]"};
    for (const QByteArray item : {R"("")", "0", "true", "[]", "{}", "[0]", R"({"":0})",
                                  R"("abcdefghijklmnop")", R"({"rank":5,"suit":"h"})",
                                  "[12.5,33.25]", R"({"abcdefghijklmnopq":"abcdefghijklmnopq"})"}) {
        // Small counts show the fixed cost of a list, and 16385 again lands just past a doubling.
        for (const qsizetype count : {1, 3, 1000, 16385})
            texts.push_back(listOf(count, item));
    }
    for (const QByteArray &text : texts) {
        // The text exists before the first reading, so its own buffer is not in the difference.
        // The value must still be alive at the second reading, or its memory would already be
        // given back.
        const qint64 before = allocated();
        const Json value = parseJson(text);
        const qint64 kept = allocated() - before;
        EXPECT_GE(jsonValueBytes(std::string_view(text.constData(), size_t(text.size()))) +
                      text.size(),
                  kept)
            << text.left(60).constData() << " (" << text.size() << " bytes)";
    }
}

TEST(JsonSerializers, QStringRoundTripsUnpairedSurrogates)
{
    // DBFF is the first half of a surrogate pair, and "y" is no second half. Strict UTF-8
    // conversion would replace it; the round trip must keep it.
    const QString odd = QStringLiteral("x") + QChar(0xDBFF) + QStringLiteral("y");
    const Json value = odd;
    EXPECT_EQ(value.get<QString>(), odd);
    EXPECT_EQ(fromUtf8String(toUtf8String(QString::fromUtf16(u"\U0001F464"))),
              QString::fromUtf16(u"\U0001F464"));
}
