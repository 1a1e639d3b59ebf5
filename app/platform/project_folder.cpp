/*
 * Lets a path through unchanged or not at all; a failed lookup counts as no folder.
 */
#include "app/platform/project_folder.h"

#include <filesystem>

namespace quillaro::app {

std::optional<std::string> ProjectFolder::checked(const std::string& path) {
    std::error_code error;
    if (path.empty() || path[0] != '/' || !std::filesystem::is_directory(path, error)) return std::nullopt;
    return path;
}

}  // namespace quillaro::app
