// Saving a rendered hand-off document as "HANDOFF.md" in a chat's project
// folder, or "HANDOFF-2.md", "HANDOFF-3.md"… when that name is taken. An
// existing hand-off is never opened, replaced or followed through a link.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/base/result.h"

namespace quillaro::HandoffFile {

inline constexpr std::string_view kFolderMissing = "That project folder isn't on this computer.";

// Writes `text` under the first free hand-off name and returns its path. A
// folder that is relative, missing or not a folder fails with kFolderMissing
// (code ENOENT) and writes nothing; a failed write fails with the system's reason
// and leaves no partial file under the chosen name.
Result<std::filesystem::path> write(std::string_view text, const std::filesystem::path& folder);

}  // namespace quillaro::HandoffFile
