// The XDG base directories as their reader takes them from the environment,
// "$XDG_CONFIG_HOME" and "$XDG_CONFIG_DIRS" split at the input's first zero
// byte: whatever they hold, the folders are absolute, the user's own comes
// first (the variable's when it is absolute, else the home's .config), and
// some system folder follows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/platform/linux/xdg_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\0');
    const std::string configHome(text.substr(0, split));
    std::string dirs(split == std::string_view::npos ? std::string_view() : text.substr(split + 1));
    std::erase(dirs, '\0');  // no variable holds one
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);

    const std::filesystem::path home = "/home/fuzz";
    const auto own = xdgConfigHome(home);
    if (own != (configHome.starts_with('/') ? std::filesystem::path(configHome) : home / ".config")) std::abort();
    const auto folders = xdgConfigFolders(home);
    if (folders.size() < 2 || folders.front() != own) std::abort();
    for (const auto& folder : folders)
        if (!folder.is_absolute()) std::abort();
    return 0;
}
