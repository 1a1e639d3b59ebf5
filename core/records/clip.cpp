#include "core/records/clip.h"

#include "core/base/text.h"

namespace quillaro {

std::string clip(std::string_view text, size_t max) {
    std::string_view trimmedText = trimmed(text);
    // A cluster is at least one byte, so a short text needs no counting.
    if (trimmedText.size() <= max || graphemeCount(trimmedText) <= max) return std::string(trimmedText);
    std::string out(graphemePrefix(trimmedText, max - 1));
    out += "\u2026";
    return out;
}

}  // namespace quillaro
