// Two JSON texts, parted by the first zero byte: splicing the second's
// document into the first text reads back as the second's document, and
// splicing the first back in reads back as the first's. The splice keeps
// what the user wrote around what changed; it must never change what the
// text means.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/json/json_splice.h"
#include "core/json/json_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\0');
    if (cut == std::string_view::npos) return 0;
    const std::string_view firstText = bytes.substr(0, cut), secondText = bytes.substr(cut + 1);
    auto first = JSONValue::parseData(firstText);
    auto second = JSONValue::parseData(secondText);
    if (!first || !second) return 0;
    const std::string there = JSONSplice::rewrite(firstText, *first, *second);
    auto thereRead = JSONValue::parse(there);
    if (!thereRead || *thereRead != *second) std::abort();
    auto back = JSONValue::parse(JSONSplice::rewrite(there, *second, *first));
    if (!back || *back != *first) std::abort();
    return 0;
}
