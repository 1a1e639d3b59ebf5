#include "core/json/json_extents.h"

#include <gtest/gtest.h>

#include <string>

#include "core/json/json_value.h"

namespace quillaro {
namespace {

std::string nested(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// At every "{" of each text, asked in an order that meets inner objects
// both before and after the objects around them, the extents agree with the
// parser on every object it reads whole.
TEST(JSONExtentsTest, AgreesWithTheParserAtEveryBrace) {
    const std::string texts[] = {
        R"([{"a":{"b":[1,{"c":null}]},"d":"}{"},{"e":true}])",
        R"({"s":"quote \" and {brace} and \\"},{"t":"\u007b"})",
        R"(x{"a":1 {"b":2} "c"}{"d":[{}, {} ,{ }]})",
        R"({"unclosed":{"inner":{"x":1}},"cut":"abc)",
        R"({"a" : [ { "b" : false } ] , "c" : -1.5e3 }, {"n":nul})",
        "{\"ok\":" + nested(511) + "}{\"deep\":" + nested(512) + "}",
        "{\"bad\":\"\\",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        for (bool fromTheEnd : {false, true}) {
            JSONExtents extents(text);
            std::vector<size_t> braces;
            for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) braces.push_back(at);
            if (fromTheEnd) std::reverse(braces.begin(), braces.end());
            for (size_t at : braces) {
                auto parsed = JSONValue::parsePrefix(std::string_view(text).substr(at));
                auto end = extents.objectEnd(at);
                if (parsed) EXPECT_EQ(end, at + parsed->length) << "at " << at;
                else EXPECT_EQ(end, std::nullopt) << "at " << at;
            }
        }
    }
    JSONExtents none("[1]");
    EXPECT_EQ(none.objectEnd(0), std::nullopt);
    EXPECT_EQ(none.objectEnd(9), std::nullopt);
}

}  // namespace
}  // namespace quillaro
