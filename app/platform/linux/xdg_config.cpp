/*
 * Works out the configuration folders from the environment on each call, so a changed variable
 * counts at once. Relative paths are passed over.
 */
#include "app/platform/linux/xdg_config.h"

#include <cstdlib>
#include <string_view>

namespace quillaro::app {

std::filesystem::path xdgConfigHome(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
}

std::vector<std::filesystem::path> xdgConfigFolders(const std::filesystem::path& home) {
    std::vector<std::filesystem::path> folders{xdgConfigHome(home)};
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    for (std::string_view rest = dirs ? dirs : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // Drops the entry and its colon, or all the rest after the last one, which ends the loop:
        // "/a::b:/c" yields /a and /c.
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        if (entry.starts_with('/')) folders.emplace_back(entry);
    }
    // One folder means that only the user's own was added.
    if (folders.size() == 1) folders.emplace_back("/etc/xdg");
    return folders;
}

}  // namespace quillaro::app
