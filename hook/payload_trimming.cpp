/*
 * Shortens the strings of a parsed hook payload in place, by recursion through arrays and objects.
 * Tool results at the payload's top level are cut first, to a tighter limit, and then the whole
 * payload to a wider one.
 */
#include "hook/payload_trimming.h"

#include <array>
#include <string_view>

#include "core/hook/payload_limits.h"

namespace quillaro {
namespace {

constexpr std::array<std::string_view, 5> kToolResultKeys{"tool_response", "tool_output", "output", "result_json",
                                                          "tool_result"};

}  // namespace

void trimStrings(JSONValue& value, size_t limit) {
    if (const std::string* text = value.stringValue()) {
        if (auto cut = PayloadLimits::cut(*text, limit)) value = JSONValue::string(std::move(*cut));
    } else if (JSONValue::Array* elements = value.arrayValue()) {
        for (JSONValue& element : *elements) trimStrings(element, limit);
    } else if (JSONValue::Object* members = value.objectPairs()) {
        for (JSONValue::Member& member : *members) trimStrings(member.value, limit);
    }
}

void trimPayload(JSONValue& payload) {
    // Every member under a tool-result key, repeated keys included.
    if (JSONValue::Object* members = payload.objectPairs())
        for (JSONValue::Member& member : *members)
            for (std::string_view key : kToolResultKeys)
                if (member.key == key) trimStrings(member.value, PayloadLimits::kToolResult);
    // A tool result string cut above holds at most 2001 characters with its "…", far below 50000,
    // so this pass leaves it as it is.
    trimStrings(payload, PayloadLimits::kText);
}

}  // namespace quillaro
