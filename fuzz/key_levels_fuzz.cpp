// Arbitrary keysyms as the X server's keyboard mapping gives them for one
// key, on any key of the keyboard (any layout, any program may set one): reading the key never
// crashes, the key code it finds is one the table holds, and every label is
// UTF-8.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/platform/key_map.h"
#include "core/base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    if (size == 0) return 0;
    const uint32_t hardwareKey = data[0];
    ++data, --size;
    std::vector<uint32_t> levels(size / sizeof(uint32_t));
    if (!levels.empty()) std::memcpy(levels.data(), data, levels.size() * sizeof(uint32_t));
    if (auto code = KeyMap::keyCodeOfKey(hardwareKey, levels); code && !KeyMap::keysym(*code)) std::abort();
    for (uint32_t keysym : levels)
        if (!quillaro::isValidUTF8(KeyMap::characterOf(keysym))) std::abort();
    return 0;
}
