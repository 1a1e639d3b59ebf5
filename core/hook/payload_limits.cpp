#include "core/hook/payload_limits.h"

#include "core/base/text.h"
#include "core/model/session_store.h"

namespace quillaro::PayloadLimits {

std::string bounded(std::string_view text) {
    constexpr size_t maxBytes = SessionStore::textByteLimit;
    // A text of at most kText bytes cannot hold more characters.
    if (text.size() <= kText || (text.size() <= maxBytes && graphemeCount(text) <= kText)) return std::string(text);
    std::string cut(graphemePrefix(text, kText, maxBytes - kCutMark.size()));
    cut += kCutMark;
    return cut;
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
