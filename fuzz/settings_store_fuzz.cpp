// Arbitrary bytes as settings.json, which the user may have edited: opening
// it never crashes, and whatever the store then holds it writes so that a
// store opened on the written file holds the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/settings_store.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = fuzzing::writeFuzzFile("settings/settings.json", bytes);
    QuillaroSettings held;
    {
        SettingsStore store(file);
        held = store.current();
        store.update([](QuillaroSettings&) {});
    }
    SettingsStore again(file);
    if (again.current() != held) std::abort();
    return 0;
}
