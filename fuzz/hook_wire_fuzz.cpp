// Feeds arbitrary bytes to both line decoders of the hook channel. A line
// that decodes must encode again into a line that decodes to the same value,
// and begin with the prefix the server checks before reading the rest.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/hook/hook_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    std::string_view line(reinterpret_cast<const char*>(data), size);

    if (auto decoded = Wire::decode(line)) {
        const std::string encoded = Wire::encode(decoded->request, decoded->secret);
        if (!encoded.starts_with(Wire::requestPrefix(decoded->secret))) std::abort();
        auto again = Wire::decode(encoded);
        if (!again || again->secret != decoded->secret || !(again->request == decoded->request)) std::abort();
    }
    if (auto response = Wire::decodeResponse(line)) {
        if (Wire::decodeResponse(Wire::encode(*response)) != response) std::abort();
    }
    return 0;
}
