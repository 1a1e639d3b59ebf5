// Shortening texts for display: trimmed, and cut with an ellipsis to a number
// of user-perceived characters.
#pragma once

#include <string>
#include <string_view>

namespace quillaro {

// Trims white space and line breaks at both ends; a text still longer than
// `max` characters (grapheme clusters) keeps its first max − 1 and gains "…".
// `max` is at least 1.
std::string clip(std::string_view text, size_t max);

}  // namespace quillaro
