// Arbitrary bytes as the defaults file a build under the former identifier
// kept: migrating never crashes, keeps every value the current defaults
// have, takes each other key's first value, marks the copy done only when
// there was an object to copy, leaves the former file as it was, and does
// nothing a second time.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "app/platform/fake/fake_user_defaults.h"
#include "app/shell/legacy_defaults.h"
#include "core/base/file_io.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::JSONValue;
    using namespace quillaro::app;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto file = quillaro::fuzzing::writeFuzzFile("former-defaults.json", bytes);
    constexpr std::string_view kMigrated = "migratedFromOldId";

    FakeUserDefaults defaults;
    defaults.set("shortcut", JSONValue::string("mine"));
    LegacyDefaults::migrate(defaults, LegacyDefaults::kThisIdentifier, file);

    std::map<std::string, JSONValue, std::less<>> expected{{"shortcut", JSONValue::string("mine")}};
    auto former = JSONValue::parseData(bytes);
    if (former.ok() && former->isObject()) {
        for (const auto& member : *former->objectPairs()) expected.emplace(member.key, member.value);
        expected.insert_or_assign(std::string(kMigrated), JSONValue::boolean(true));
    }
    if (defaults.values.size() != expected.size()) std::abort();
    for (const auto& [key, value] : expected)
        if (defaults.value(key) != value) std::abort();

    const auto before = defaults.values;
    LegacyDefaults::migrate(defaults, LegacyDefaults::kThisIdentifier, file);
    auto kept = quillaro::readFile(file);
    if (defaults.values != before || !kept.ok() || *kept != bytes) std::abort();
    return 0;
}
