#include "app/platform/linux/xdg_config.h"

#include <cstdlib>

namespace quillaro::app {

std::filesystem::path xdgConfigHome(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    return config && config[0] == '/' ? std::filesystem::path(config) : home / ".config";
}

}  // namespace quillaro::app
