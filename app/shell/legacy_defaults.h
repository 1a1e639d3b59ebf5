// LegacyDefaults: once, copies the user defaults that a build under the
// app's former identifier kept into the current ones, so an update keeps the
// shortcut, onboarding state and other preferences. A key the current
// defaults already have keeps its value; nothing of the former is deleted.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/platform/user_defaults.h"

namespace quillaro::app {

namespace LegacyDefaults {

inline constexpr std::string_view kFormerIdentifier = "app.quillaro.Quillaro";
inline constexpr std::string_view kThisIdentifier = "quillaro";

// The file the build under the former identifier kept its defaults in.
std::filesystem::path formerFile(const std::filesystem::path& stateFolder);

// Sets "migratedFromOldId" after a copy; without a former file it copies
// nothing and leaves the flag unset, to look again at the next start.
void migrate(UserDefaults& defaults, std::string_view thisApp, const std::filesystem::path& formerFile);

}  // namespace LegacyDefaults

}  // namespace quillaro::app
