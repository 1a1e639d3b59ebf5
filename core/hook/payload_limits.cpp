#include "core/hook/payload_limits.h"

#include "core/base/text.h"
#include "core/model/session_store.h"

namespace quillaro::PayloadLimits {

std::optional<std::string> cut(std::string_view text, size_t characters, size_t maxBytes) {
    // A text of at most `characters` bytes cannot hold more characters.
    if (text.size() <= characters || (text.size() <= maxBytes && graphemeCount(text) <= characters))
        return std::nullopt;
    std::string kept(graphemePrefix(text, characters, maxBytes - kCutMark.size()));
    kept += kCutMark;
    return kept;
}

std::string bounded(std::string_view text) {
    if (auto kept = cut(text, kText, SessionStore::textByteLimit)) return std::move(*kept);
    return std::string(text);
}

bool holdsCutText(std::string_view text) {
    // bounded() cuts between scalars, of at most four bytes each.
    constexpr size_t maxBytes = SessionStore::textByteLimit;
    if (text.size() + 3 >= maxBytes && text.size() <= maxBytes && text.ends_with(kCutMark)) return true;
    // A character takes at least one byte: no mark before byte kText counts.
    // Counted piece by piece from mark to mark, so that many marks cost one pass.
    size_t counted = 0, from = 0;
    for (size_t at = text.find(kCutMark, kText); at != std::string_view::npos; at = text.find(kCutMark, at + 1)) {
        counted += graphemeCount(text.substr(from, at - from));
        from = at;
        if (counted >= kText) return true;
    }
    return false;
}

}  // namespace quillaro::PayloadLimits
