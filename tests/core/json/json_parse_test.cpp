/*
 * Checks what the JSON parser accepts, keeps and refuses. Most cases are tables or loops of small
 * texts: parsed() serves those that must succeed, and parseError() turns a result into plain text
 * so that messages and byte offsets can be compared. Accepted values are read back through the
 * printers or accessors, which shows that key order, repeated keys and the spelling of numbers are
 * kept. The remaining tests cover prefixes, bytes that are not UTF-8, and the nesting limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/json/json_value.h"

namespace quillaro {
namespace {

JSONValue parsed(std::string_view text) {
    auto result = JSONValue::parse(text);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that has a result. After a failure the caller goes on with a default JSONValue.
    EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
    return result.ok() ? *result : JSONValue();
}

std::string parseError(std::string_view text) {
    auto result = JSONValue::parse(text);
    // "(parsed)" stands for success, so a row that parses by mistake shows up as a mismatch and no
    // error is read from a good result.
    return result.ok() ? "(parsed)" : result.error().message;
}

TEST(JSONParseTest, KeyOrderDuplicatesAndNumberTextSurviveARoundTrip) {
    // Laid out exactly as pretty(0) prints, two spaces a level, so the text can be compared with
    // itself. The numbers pass only if their own text is kept: 1.50 must not become 1.5, nor 007
    // become 7.
    const std::string text = R"({
  "z": 1.50,
  "a": [
    1E+02,
    -0,
    +1,
    .5,
    5.,
    007
  ],
  "z": {
    "m": null,
    "b": true
  }
})";
    JSONValue value = parsed(text);
    EXPECT_EQ(value.pretty(0), text);
    EXPECT_EQ(value.compact(), R"({"z":1.50,"a":[1E+02,-0,+1,.5,5.,007],"z":{"m":null,"b":true}})");
    // Lookups take the first of a repeated key.
    EXPECT_EQ(*value.get("z")->numberText(), "1.50");
}

TEST(JSONParseTest, ErrorTextsAndOffsets) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"", "Unexpected end of JSON at byte 0"},
        {"   ", "Unexpected end of JSON at byte 3"},
        {"[1,]", "Invalid number at byte 3"},
        {R"({"a":1,})", "Expected a string key at byte 7"},
        {"{} x", "Unexpected content after the JSON value at byte 3"},
        {"truex", "Unexpected content after the JSON value at byte 4"},
        {"[tru]", "Invalid literal at byte 1"},
        {"nul", "Invalid literal at byte 0"},
        {"1-2", "Invalid number at byte 3"},
        {"1e", "Invalid number at byte 2"},
        {"--1", "Invalid number at byte 3"},
        {".", "Invalid number at byte 1"},
        {"@", "Invalid number at byte 0"},
        {R"("abc)", "Unterminated string at byte 4"},
        {R"("ab\)", "Unterminated string at byte 4"},
        {R"("\u12")", "Invalid \\u escape at byte 2"},
        {R"("\uZZZZ")", "Invalid \\u escape at byte 2"},
        {"[1", "Unterminated array at byte 2"},
        {"[1 2]", "Expected , or ] at byte 3"},
        {"{1:2}", "Expected a string key at byte 1"},
        {"{\"a\" 1}", "Expected : at byte 5"},
        {"{\"a\"", "Expected : at byte 4"},
        {"{\"a\":1", "Unterminated object at byte 6"},
        {"{\"a\":1 \"b\"}", "Expected , or } at byte 7"},
        {"{\"a\":1,", "Expected a string key at byte 7"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;
}

TEST(JSONParseTest, APrefixLeavesWhatFollowsUnread) {
    using namespace std::string_view_literals;
    // The sv suffix takes the length from the literal, so the NUL and the text after it are part
    // of the input; a plain C string would end at the comma.
    auto prefix = JSONValue::parsePrefix(" {\"a\":[1]} ,\0garbage"sv);
    ASSERT_TRUE(prefix.ok());
    EXPECT_EQ(prefix->value.compact(), R"({"a":[1]})");
    // One leading blank and the nine bytes of the object. The blank after the object is not
    // counted.
    EXPECT_EQ(prefix->length, 10u);
    EXPECT_FALSE(JSONValue::parsePrefix("{\"a\":\0}"sv).ok());
}

TEST(JSONParseTest, NotUTF8IsRefusedBeforeParsing) {
    // One bad byte refuses the whole input here, while parse() puts U+FFFD in its place, as the
    // long string test below shows.
    auto result = JSONValue::parseData("{\"a\":\"\xff\"}");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, "File is not UTF-8");
}

TEST(JSONParseTest, EscapesAndSurrogates) {
    struct Case { const char* text; const char* expected; };
    // A pair makes one scalar: d83d and de00 give 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, four
    // bytes in UTF-8. A half without its partner becomes U+FFFD, and what follows it is still read
    // on its own. The expected "A" is a separate literal because \xbdA would be taken as one hex
    // escape.
    const Case cases[] = {
        {R"("\u00e9")", "\xc3\xa9"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\ud83dx")", "\xef\xbf\xbdx"},            // unpaired high surrogate
        {R"("\ude00")", "\xef\xbf\xbd"},              // lone low surrogate
        {R"("\ud83d\u0041")", "\xef\xbf\xbd" "A"},    // high then a non-low escape
        {R"("\q\/\\\"")", "q/\\\""},                  // unknown escape stands for itself
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {"\"raw\ttab\"", "raw\ttab"},
    };
    for (const Case& c : cases) EXPECT_EQ(*parsed(c.text).stringValue(), c.expected) << c.text;
}

// Strings are scanned sixteen, then eight bytes at a time: an escape, a
// closing mark or a byte to repair at any place of a long string is found
// where it is.
TEST(JSONParseTest, MarksAnywhereInALongString) {
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    // The bound is inclusive, so the mark also stands after the last character. The 46 plain bytes
    // are two steps of sixteen, one of eight and a tail of six.
    for (size_t at = 0; at <= plain.size(); ++at) {
        SCOPED_TRACE(at);
        const std::string before = plain.substr(0, at), after = plain.substr(at);
        EXPECT_EQ(*parsed("\"" + before + "\\\"" + after + "\"").stringValue(), before + "\"" + after);
        EXPECT_EQ(*parsed("\"" + before + "\\n" + after + "\"").stringValue(), before + "\n" + after);
        EXPECT_EQ(*parsed("\"" + before + "\xff" + after + "\"").stringValue(), before + "\xef\xbf\xbd" + after);
        EXPECT_EQ(*parsed("\"" + before + "\xc3\xa9" + after + "\"").stringValue(), before + "\xc3\xa9" + after);
        // Cuts the same text into two strings, so the closing mark moves too; at either end of the
        // loop one of them is empty.
        const JSONValue list = parsed("[\"" + before + "\",\"" + after + "\"]");
        EXPECT_EQ(*list.arrayValue()->at(0).stringValue(), before);
        EXPECT_EQ(*list.arrayValue()->at(1).stringValue(), after);
    }
}

TEST(JSONParseTest, DeepNestingIsRefusedNotACrash) {
    std::string ok(JSONValue::kMaxDepth, '[');
    ok += std::string(JSONValue::kMaxDepth, ']');
    EXPECT_TRUE(JSONValue::parse(ok).ok());

    std::string deep(100000, '[');
    auto result = JSONValue::parse(deep);
    ASSERT_FALSE(result.ok());
    // Bytes 0 to 511 open the 512 levels allowed; the bracket at byte 512 would open one more.
    EXPECT_EQ(result.error().message, "Nesting deeper than 512 levels at byte 512");
    std::string objects;
    for (int i = 0; i < 600; ++i) objects += "{\"a\":";
    EXPECT_FALSE(JSONValue::parse(objects).ok());
}

}  // namespace
}  // namespace quillaro
