/*
 * Checks that a JSON text can be brought to a new document while the parts that did not change
 * keep their bytes. Each row is parsed twice, once for the value the text holds now and once for
 * the value wanted, and the rewrite gets the old text with both. Its result is compared byte for
 * byte and then parsed again, so a row proves both the layout and the meaning.
 */
#include "core/json/json_splice.h"

#include <gtest/gtest.h>

namespace quillaro {
namespace {

// Each row: a text, the document it should become, and the text expected.
// Whatever did not change keeps its bytes; what is new takes the text's style.
TEST(JSONSpliceTest, RewritesOnlyWhatChanged) {
    struct Row { const char* name; std::string text; std::string after; std::string expected; };
    const Row rows[] = {
        {"a member added to a tab-indented CRLF file",
         "{\r\n\t\"a\": \"caf\\u00e9\",\r\n\t\"b\": [1,2,  3]\r\n}\r\n",
         R"({"a":"café","b":[1,2,3],"c":{"d":[true]}})",
         "{\r\n\t\"a\": \"caf\\u00e9\",\r\n\t\"b\": [1,2,  3],\r\n\t\"c\": {\r\n\t\t\"d\": [\r\n\t\t\ttrue\r\n\t\t]\r\n\t}\r\n}\r\n"},
        {"a member removed from the middle and from the end",
         "{\n    \"a\": 1,\n    \"b\": 2,\n    \"c\": 3\n}",
         R"({"a":1})",
         "{\n    \"a\": 1\n}"},
        {"the first member removed",
         "{ \"a\": 1, \"b\": {\"x\": \"\\/\"} }",
         R"({"b":{"x":"/"}})",
         "{ \"b\": {\"x\": \"\\/\"} }"},
        {"every member removed",
         "{\n  \"a\": 1\n}\n",
         "{}",
         "{}\n"},
        {"members added to an empty object inside",
         "{\n  \"hooks\": {},\n  \"z\": 0\n}",
         R"({"hooks":{"Stop":[]},"z":0})",
         "{\n  \"hooks\": {\n    \"Stop\": []\n  },\n  \"z\": 0\n}"},
        {"a one-line file stays on one line",
         R"({"model":"opus"})",
         R"({"model":"opus","hooks":{"Stop":[1]}})",
         R"({"model":"opus","hooks":{"Stop":[1]}})"},
        {"an element added to a one-line array in a spaced file",
         "{\n  \"a\": [{\"k\": 1}]\n}",
         R"({"a":[{"k":1},{"k":2,"l":[3,4]}]})",
         "{\n  \"a\": [{\"k\": 1}, {\"k\": 2, \"l\": [3, 4]}]\n}"},
        {"an element removed from an array laid out by hand",
         "[\n  {\"k\": 1},   {\"k\": 2},\n  {\"k\": 3}\n]",
         R"([{"k":1},{"k":3}])",
         "[\n  {\"k\": 1},\n  {\"k\": 3}\n]"},
        {"an element changed inside keeps its place and the rest",
         "[ {\"m\": \"Bash\", \"h\": [\"mine\", \"ours\"]}, 7 ]",
         R"([{"m":"Bash","h":["mine"]},7,"new"])",
         "[ {\"m\": \"Bash\", \"h\": [\"mine\"]}, 7, \"new\" ]"},
        {"a scalar replaced in place",
         "{\"a\":\t1,\"b\" :\"x\"}",
         R"({"a":1,"b":"y"})",
         "{\"a\":\t1,\"b\" :\"y\"}"},
        {"members in a new order",
         "{\n  \"a\": 1,\n  \"b\": 2\n}",
         R"({"b":2,"a":1})",
         "{\n  \"b\": 2,\n  \"a\": 1\n}"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Read from row.text itself, so the text and the value given to rewrite() describe the
        // same document.
        const JSONValue before = *JSONValue::parse(row.text);
        const JSONValue after = *JSONValue::parse(row.after);
        const std::string rewritten = JSONSplice::rewrite(row.text, before, after);
        EXPECT_EQ(rewritten, row.expected);
        auto reread = JSONValue::parse(rewritten);
        ASSERT_TRUE(reread.ok()) << reread.error().message;
        // Equality counts the order of members, so the row with a new order passes only if "b"
        // really comes first.
        EXPECT_EQ(*reread, after);
    }
}

}  // namespace
}  // namespace quillaro
