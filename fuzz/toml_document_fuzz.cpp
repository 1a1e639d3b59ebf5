// Arbitrary bytes as Codex's config.toml, which anyone may have edited:
// probing it never crashes, and a text that says nothing of the key (the key
// spelt differently) never gives a value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/connections/toml_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view section : {"features", "", "a.b"})
        for (std::string_view key : {"hooks", "codex_hooks", ""}) (void)TOMLProbe::boolValue(section, key, text);
    if (text.find("zq") == std::string_view::npos && TOMLProbe::boolValue("features", "zq", text)) std::abort();
    return 0;
}
