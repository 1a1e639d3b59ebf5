// How long the texts of a hook call may be once they reach the application:
// the helper cuts every longer text to this many characters and "…", so the
// tail of such a text never arrives.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillaro::PayloadLimits {

// Each text under a tool-result key.
inline constexpr size_t kToolResult = 2000;
// Each text anywhere in the payload.
inline constexpr size_t kText = 50000;
// The mark that ends a cut text (U+2026).
inline constexpr std::string_view kCutMark = "\u2026";

// Whether `text` holds a text the helper cut at kText: the mark after at
// least kText characters. An argument list joined into one command line
// counts too, whichever argument was cut.
bool holdsCutText(std::string_view text);

}  // namespace quillaro::PayloadLimits
