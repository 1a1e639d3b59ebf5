/*
 * Checks the JSON value itself: how values compare, how members are set and removed, how the
 * printers write them, and how numbers are read. Most values are parsed from a literal, changed or
 * read, and compared through their compact text, which shows order and number spelling at once.
 * The last test covers the reader and the builder that move members between objects and plain
 * variables.
 */
#include <gtest/gtest.h>

#include "core/json/json_coding.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

// Takes the result without a check, so it is only for text that parses.
JSONValue parsed(std::string_view text) { return *JSONValue::parse(text); }

TEST(JSONValueTest, EqualityIsStructuralAndOrdered) {
    EXPECT_NE(parsed(R"({"a":1,"b":2})"), parsed(R"({"b":2,"a":1})"));
    // Numbers compare by their text: 1.0 and 1 differ here, though both would read as the integer
    // 1.
    EXPECT_NE(parsed("[1.0]"), parsed("[1]"));
    EXPECT_EQ(parsed(R"({"a":[1,{"b":null}]})"), parsed(R"( { "a" : [ 1 , { "b" : null } ] } )"));
    EXPECT_NE(parsed("null"), parsed("false"));
    EXPECT_NE(parsed(R"("1")"), parsed("1"));
}

TEST(JSONValueTest, SubscriptSetKeepsPositionAppendsAndRemoves) {
    JSONValue value = parsed(R"({"a":1,"b":2,"a":3})");
    // With a repeated key, set() changes the first one in its place, and remove() below takes out
    // the first only, so "a":3 stays behind.
    value.set("a", JSONValue::integer(9));
    EXPECT_EQ(value.compact(), R"({"a":9,"b":2,"a":3})");
    value.set("c", JSONValue::string("x"));
    EXPECT_EQ(value.compact(), R"({"a":9,"b":2,"a":3,"c":"x"})");
    value.remove("a");
    EXPECT_EQ(value.compact(), R"({"b":2,"a":3,"c":"x"})");
    JSONValue before = value;
    // An empty optional for a key that is not there adds nothing, not even a null.
    value.set("missing", std::optional<JSONValue>());
    EXPECT_EQ(value, before);

    JSONValue array = parsed("[1]");
    // On a value that is not an object, set() changes nothing and get() finds nothing.
    array.set("a", JSONValue::integer(1));
    EXPECT_EQ(array.compact(), "[1]");
    EXPECT_EQ(array.get("a"), nullptr);
}

TEST(JSONValueTest, PrintersQuoteAsSpecified) {
    JSONValue value = parsed(R"({"k\u00e9":"\u001b\t/\u007f","e":[],"n":null})");
    // Control characters below 0x20 are escaped, by a short form where one exists, as for the tab.
    // The slash, 0x7f and letters beyond ASCII go out as they are.
    EXPECT_EQ(value.compact(), "{\"k\xc3\xa9\":\"\\u001b\\t/\x7f\",\"e\":[],\"n\":null}");
    EXPECT_EQ(parsed(R"({"a":[],"b":null})").compact(), R"({"a":[],"b":null})");
    EXPECT_EQ(parsed(R"({"list":[7]})").pretty(0), "{\n  \"list\": [\n    7\n  ]\n}");
    EXPECT_EQ(parsed("{}").pretty(0), "{}");
    // The argument is an indent in spaces, not in levels: with 2 the elements stand at 4 and the
    // closing bracket at 2. The first line gets none, so the text can follow a key.
    EXPECT_EQ(parsed("[[],{}]").pretty(2), "[\n    [],\n    {}\n  ]");
}

TEST(JSONValueTest, PlatformWriterEscapesSlashesAndSortsKeys) {
    JSONValue value = parsed(R"({"b":"a/b","a":{"d":1,"c":[2]}})");
    EXPECT_EQ(value.written(), R"({"b":"a\/b","a":{"d":1,"c":[2]}})");
    // Sorting reaches nested objects too: "c" comes before "d" inside "a".
    EXPECT_EQ(value.written({.pretty = true, .sortedKeys = true}),
              "{\n  \"a\": {\n    \"c\": [\n      2\n    ],\n    \"d\": 1\n  },\n  \"b\": \"a\\/b\"\n}");
    // What the platform writer prints reads back to the same value.
    EXPECT_EQ(parsed(value.written()), value);
}

TEST(JSONValueTest, NumbersFromTheSystemsOwnValues) {
    EXPECT_EQ(JSONValue::real(1700000000.0).compact(), "1700000000");
    EXPECT_EQ(JSONValue::real(-3.0).compact(), "-3");
    EXPECT_EQ(JSONValue::real(1.5).compact(), "1.5");
    EXPECT_EQ(JSONValue::real(0.1).compact(), "0.1");
    EXPECT_EQ(JSONValue::real(1700000000.25).compact(), "1700000000.25");
    EXPECT_EQ(JSONValue::integer(-42).compact(), "-42");
    EXPECT_EQ(parsed("1E+02").doubleValue(), 100.0);
    // Out of range: the text is kept as written, but no reader gets an infinity.
    EXPECT_EQ(parsed("9e764").compact(), "9e764");
    EXPECT_FALSE(parsed("9e764").doubleValue());
    EXPECT_FALSE(parsed("-9e764").int64Value());
    EXPECT_EQ(parsed("1e-999").doubleValue(), 0.0);
    EXPECT_EQ(parsed("+7").int64Value(), 7);
    EXPECT_EQ(parsed("3.0").int64Value(), 3);
    // An integer is given only when nothing is lost: 3.0 reads as 3, 3.5 is not rounded, and a
    // string of digits is not converted.
    EXPECT_FALSE(parsed("3.5").int64Value());
    EXPECT_FALSE(parsed("\"3\"").int64Value());
}

TEST(JSONCodingTest, ReaderRequiresMembersAndTreatsNullAsAbsent) {
    JSONValue value = parsed(R"({"name":"x","count":2,"note":null,"flag":"yes"})");
    std::string name;
    int count = 0;
    // Starts with a value, so the check below proves that a null member clears it rather than
    // leaving it alone.
    std::optional<std::string> note = "old";
    EXPECT_TRUE(JSONObjectReader(value).required("name", name).required("count", count).optional("note", note).ok());
    EXPECT_EQ(name, "x");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(note);

    bool flag = true;
    JSONObjectReader wrongType(value);
    // A member that is there with the wrong type is a failure, not a reason to keep the default,
    // and failedKey() names it.
    wrongType.withDefault("flag", flag);
    EXPECT_FALSE(wrongType.ok());
    EXPECT_EQ(wrongType.failedKey(), "flag");

    JSONObjectReader missing(value);
    missing.required("absent", name);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(JSONObjectReader(parsed("[]")).ok());

    std::optional<std::string> none;
    // An empty optional leaves its key out altogether instead of writing a null.
    EXPECT_EQ(JSONObjectBuilder().add("a", 1).add("b", none).add("c", std::optional<std::string>("z")).build().compact(),
              R"({"a":1,"c":"z"})");
}

}  // namespace
}  // namespace quillaro
