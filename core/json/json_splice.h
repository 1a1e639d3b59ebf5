// Turns a JSON text into the text of another document by rewriting only the
// parts that differ: every byte of what stays (line endings, indentation,
// escapes, the layout of arrays) is kept as its author wrote it, and new parts
// take the text's own style. For editing files that belong to other programs.
#pragma once

#include <string>
#include <string_view>

#include "core/json/json_value.h"

namespace quillaro::JSONSplice {

// `text` must be a JSON text that parses to `before`. The result parses to
// `after`; it equals `text` when the two documents are equal.
std::string rewrite(std::string_view text, const JSONValue& before, const JSONValue& after);

}  // namespace quillaro::JSONSplice
