// Reads one boolean key of one table from a TOML text, line by line, without
// a full TOML parser: enough to see whether Codex's hooks are switched off.
#pragma once

#include <optional>
#include <string_view>

namespace quillaro::TOMLProbe {

// The last bare `key = true|false` under the table header [section] (keys
// before any header belong to the table with the empty name). Comments start
// at the first "#"; quoted, dotted or otherwise unusual forms yield absent.
std::optional<bool> boolValue(std::string_view section, std::string_view key, std::string_view text);

}  // namespace quillaro::TOMLProbe
