// Which avatar definition the application uses: a valid "avatar.json"
// override as a whole, else the built-in mascot.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/avatar/avatar_definition.h"

namespace quillaro {

namespace DefaultAvatar {
// The built-in definition as a compact JSON document.
extern const std::string_view json;
}  // namespace DefaultAvatar

namespace AvatarLibrary {
// Never fails: an override that is missing, unreadable, not decodable or with
// problems leaves the built-in definition in force, silently.
AvatarDefinition load(const std::optional<std::filesystem::path>& overrideAt);
}  // namespace AvatarLibrary

}  // namespace quillaro
