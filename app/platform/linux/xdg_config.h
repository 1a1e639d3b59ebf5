// The user's configuration folder as the XDG base directories name it.
#pragma once

#include <filesystem>

namespace quillaro::app {

// "$XDG_CONFIG_HOME", or `home`/.config when it is unset or not absolute.
std::filesystem::path xdgConfigHome(const std::filesystem::path& home);

}  // namespace quillaro::app
