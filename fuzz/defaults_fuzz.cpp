// defaults.json as the defaults store reads it: whatever the bytes, a value
// it holds writes and reads back the same, and a file it could not read is
// kept whole as "defaults.json.bad" before the first write.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/platform/linux/user_defaults_file.h"
#include "core/base/file_io.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::JSONValue;
    using quillaro::app::UserDefaultsFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = quillaro::fuzzing::writeFuzzFile("defaults.json", bytes);
    const std::string bad = file.string() + ".bad";
    std::remove(bad.c_str());
    constexpr std::string_view added = "fuzz:added";

    auto json = JSONValue::parseData(bytes);
    const bool readable = json.ok() && json->isObject();
    std::vector<std::pair<std::string, std::optional<JSONValue>>> held;
    {
        UserDefaultsFile defaults(file);
        if (readable)
            for (const auto& member : *json->objectPairs())
                if (member.key != added) held.emplace_back(member.key, defaults.value(member.key));
        defaults.set(added, JSONValue::string("typed"));
    }
    UserDefaultsFile again(file);
    for (const auto& [key, value] : held)
        if (again.value(key) != value) std::abort();
    if (again.value(added) != JSONValue::string("typed")) std::abort();
    if (!readable) {
        auto kept = quillaro::readFile(bad);
        if (!kept || *kept != bytes) std::abort();
    }
    return 0;
}
