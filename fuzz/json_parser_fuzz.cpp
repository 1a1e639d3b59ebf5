// Feeds arbitrary bytes to the JSON parser; whatever parses must print and
// parse back to the same value, and a value read from the start of the bytes
// must be what its own bytes parse to.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::JSONValue;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto prefix = JSONValue::parsePrefix(bytes); prefix.ok()) {
        if (prefix->length == 0 || prefix->length > size) std::abort();
        auto whole = JSONValue::parse(bytes.substr(0, prefix->length));
        if (!whole.ok() || !(*whole == prefix->value)) std::abort();
    }
    auto value = JSONValue::parseData(bytes);
    if (!value.ok()) return 0;
    for (const std::string& text : {value->compact(), value->pretty(0), value->written({.pretty = true})}) {
        auto again = JSONValue::parse(text);
        if (!again.ok() || !(*again == *value)) std::abort();
    }
    return 0;
}
