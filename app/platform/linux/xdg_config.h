// The user's configuration folders as the XDG base directories name them.
#pragma once

#include <filesystem>
#include <vector>

namespace quillaro::app {

// "$XDG_CONFIG_HOME", or `home`/.config when it is unset or not absolute.
std::filesystem::path xdgConfigHome(const std::filesystem::path& home);

// Where programs look for their settings, most important first: the
// user's folder above, then the absolute entries of "$XDG_CONFIG_DIRS"
// (/etc/xdg when it names none).
std::vector<std::filesystem::path> xdgConfigFolders(const std::filesystem::path& home);

}  // namespace quillaro::app
