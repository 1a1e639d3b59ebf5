/*
 * Checks the typed lookups that read single keys from a hook's JSON object. Each test wraps a
 * JSONValue in a Payload and asks by key; a missing key or an unsuitable value gives an absent
 * result, not an error. The Payload refers to the caller's value without copying it, so that value
 * must outlive it.
 */
#include <gtest/gtest.h>

#include "core/hook/payload.h"
#include "support/json_literal.h"

namespace quillaro {
namespace {

// Lookups give absent for a missing key or another kind of value; nothing is converted.
TEST(PayloadTest, LookupsNeverConvertBetweenKinds) {
    const JSONValue json = jsonLiteral(R"({"model": "", "n": 4, "name": "x", "tool_input": "rm", "map": {"a": 1},
                              "list": [1], "t": true, "f": false, "no": "false", "one": 1, "zero": 0.0, "two": 2,
                              "nul": null, "Name": "upper"})");
    Payload p(json);
    EXPECT_EQ(p.string("name"), "x");
    EXPECT_EQ(p.string("Name"), "upper");
    EXPECT_FALSE(p.string("model"));  // the empty text counts as missing
    EXPECT_FALSE(p.string("n"));
    EXPECT_FALSE(p.string("nul"));
    EXPECT_FALSE(p.string("missing"));
    EXPECT_FALSE(p.dict("tool_input"));
    ASSERT_TRUE(p.value("tool_input"));
    EXPECT_EQ(*p.value("tool_input")->stringValue(), "rm");
    ASSERT_TRUE(p.dict("map"));
    EXPECT_FALSE(p.dict("list"));
    ASSERT_TRUE(p.array("list"));
    EXPECT_FALSE(p.array("map"));
    EXPECT_EQ(p.boolean("t"), true);
    EXPECT_EQ(p.boolean("f"), false);
    // The numbers 1 and 0.0 do pass as booleans, but 2 and the text "false" do not.
    EXPECT_EQ(p.boolean("one"), true);
    EXPECT_EQ(p.boolean("zero"), false);
    EXPECT_FALSE(p.boolean("no"));
    EXPECT_FALSE(p.boolean("two"));
    EXPECT_FALSE(p.boolean("nul"));
}

TEST(PayloadTest, IntegersCutTowardZero) {
    const JSONValue json = jsonLiteral(R"({"a": 3.9, "b": -3.9, "t": true, "f": false, "big": 1e300,
                                           "exact": -9223372036854775808, "text": "3", "e": 1E+02})");
    Payload p(json);
    EXPECT_EQ(p.integer("a"), 3);
    // Rounding down would give -4 here.
    EXPECT_EQ(p.integer("b"), -3);
    EXPECT_EQ(p.integer("t"), 1);
    EXPECT_EQ(p.integer("f"), 0);
    EXPECT_EQ(p.integer("e"), 100);
    // This is -2^63, the lowest int64_t, and it must come through exactly. A number out of range,
    // such as 1e300, is absent and not clamped to the nearest limit.
    EXPECT_EQ(p.integer("exact"), INT64_MIN);
    EXPECT_FALSE(p.integer("big"));
    EXPECT_FALSE(p.integer("text"));
}

TEST(PayloadTest, FirstTextOfAListTakesTheEmptyTextToo) {
    const JSONValue json = jsonLiteral(R"({"roots": [1, null, "", "/b"], "none": [1, {}], "notList": "/a"})");
    Payload p(json);
    // Skips 1 and null, then stops at the empty text without going on to "/b", whereas string()
    // treats an empty text as missing.
    EXPECT_EQ(p.firstText("roots"), "");
    EXPECT_FALSE(p.firstText("none"));
    EXPECT_FALSE(p.firstText("notList"));
}

TEST(PayloadTest, ANonObjectReadsAsEmpty) {
    // The text equals the key asked for below, so a hit would mean the lookup had searched the
    // text itself.
    const JSONValue text = JSONValue::string("session_id");
    Payload p(text);
    EXPECT_TRUE(p.raw().isObject());
    EXPECT_FALSE(p.string("session_id"));
    EXPECT_TRUE(Payload().raw().isObject());
}

// A hook's object may be megabytes: every call reads it where it lies.
TEST(PayloadTest, ReadsTheObjectInPlace) {
    const JSONValue json = jsonLiteral(R"({"tool_response": {"stdout": "ok"}})");
    Payload p(json);
    // Compares addresses, because a copy with equal contents would pass a comparison of values.
    EXPECT_EQ(&p.raw(), &json);
    EXPECT_EQ(p.dict("tool_response"), json.get("tool_response"));
}

}  // namespace
}  // namespace quillaro
