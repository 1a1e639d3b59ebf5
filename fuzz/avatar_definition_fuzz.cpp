// Arbitrary bytes as an avatar definition, which a user may drop in as their
// own: decoding never crashes, its problems are always listed, and a
// definition that decodes writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/avatar/avatar_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::AvatarDefinition;
    auto definition = AvatarDefinition::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!definition.ok()) return 0;
    (void)definition->problems();
    auto again = AvatarDefinition::decode(definition->encode().compact());
    if (!again.ok() || *again != *definition) std::abort();
    return 0;
}
