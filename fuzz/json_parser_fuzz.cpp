// Feeds arbitrary bytes to the JSON parser; whatever parses must print and
// parse back to the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = quillaro::JSONValue::parseData(bytes);
    if (!value.ok()) return 0;
    for (const std::string& text : {value->compact(), value->pretty(0), value->written({.pretty = true})}) {
        auto again = quillaro::JSONValue::parse(text);
        if (!again.ok() || !(*again == *value)) std::abort();
    }
    return 0;
}
