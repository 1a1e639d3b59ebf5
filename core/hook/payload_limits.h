// How long the texts of a hook call may be once they reach the application:
// the helper cuts every longer text to this many characters and "…", so the
// tail of such a text never arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillaro::PayloadLimits {

// Each text under a tool-result key.
inline constexpr size_t kToolResult = 2000;
// Each text anywhere in the payload.
inline constexpr size_t kText = 50000;
// The mark that ends a cut text (U+2026).
inline constexpr std::string_view kCutMark = "\u2026";

// `text` cut to `characters` characters in at most `maxBytes` bytes (a
// character too large is cut), ending in kCutMark; absent when it fits whole.
std::optional<std::string> cut(std::string_view text, size_t characters, size_t maxBytes = SIZE_MAX);

// `text` as the service holds it: at most kText characters in at most
// SessionStore::textByteLimit bytes (a character too large is cut), ending
// in kCutMark when it was cut here.
std::string bounded(std::string_view text);

// Whether `text` holds a text that was cut on its way: the mark after at
// least kText characters (the helper's cut), or ending a text that
// bounded() cut in bytes. An argument list joined into one command line
// counts too, whichever argument was cut.
bool holdsCutText(std::string_view text);

}  // namespace quillaro::PayloadLimits
