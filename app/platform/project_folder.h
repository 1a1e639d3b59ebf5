// The one check a folder named by an agent (a chat's project path, which
// comes from a hook's payload) passes before another program gets it.
#pragma once

#include <optional>
#include <string>

namespace quillaro::app {

namespace ProjectFolder {

// The path when it is absolute and names an existing folder; else absent.
std::optional<std::string> checked(const std::string& path);

}  // namespace ProjectFolder

}  // namespace quillaro::app
