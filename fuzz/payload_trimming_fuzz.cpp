// Arbitrary bytes as a hook payload on its way to the service: a JSON object
// is trimmed without crashing, every string in it ends within its limit
// (tool results 2000 characters, the rest 50000, each with its "…"), and
// trimming it again changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/text.h"
#include "hook/payload_trimming.h"

namespace {

using namespace quillaro;

void checkWithin(const JSONValue& value, size_t limit) {
    if (const std::string* text = value.stringValue()) {
        if (graphemeCount(*text) > limit + 1) std::abort();
    } else if (const JSONValue::Array* elements = value.arrayValue()) {
        for (const JSONValue& element : *elements) checkWithin(element, limit);
    } else if (const JSONValue::Object* members = value.objectPairs()) {
        for (const JSONValue::Member& member : *members) checkWithin(member.value, limit);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parsed = JSONValue::parseData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed || !parsed->isObject()) return 0;
    JSONValue payload = std::move(*parsed);
    trimPayload(payload);
    checkWithin(payload, 50000);
    if (const JSONValue* result = payload.get("tool_response")) checkWithin(*result, 2000);
    JSONValue again = payload;
    trimPayload(again);
    if (!(again == payload)) std::abort();
    return 0;
}
