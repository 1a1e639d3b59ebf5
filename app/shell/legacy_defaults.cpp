/*
 * Fills gaps in the current defaults from the former file's top-level members, then sets a flag
 * that keeps later starts from copying again.
 */
#include "app/shell/legacy_defaults.h"

#include "core/base/file_io.h"

namespace quillaro::app {

using quillaro::JSONValue;

namespace {

constexpr std::string_view kMigrated = "migratedFromOldId";

}  // namespace

std::filesystem::path LegacyDefaults::formerFile(const std::filesystem::path& stateFolder) {
    return stateFolder / ("defaults-" + std::string(kFormerIdentifier) + ".json");
}

void LegacyDefaults::migrate(UserDefaults& defaults, std::string_view thisApp, const std::filesystem::path& formerFile) {
    if (thisApp == kFormerIdentifier || defaults.boolValue(kMigrated)) return;
    auto text = quillaro::readFile(formerFile);
    if (!text.ok()) return;
    auto former = JSONValue::parseData(*text);
    if (!former.ok() || !former->isObject()) return;
    for (const auto& member : *former->objectPairs())
        if (!defaults.value(member.key)) defaults.set(member.key, member.value);
    // Set last, so a run cut short is repeated; keys copied by then are present and are skipped.
    defaults.setBool(kMigrated, true);
}

}  // namespace quillaro::app
