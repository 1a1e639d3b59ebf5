// The single-instance socket's request line, judged as bytes arrive in
// pieces: a verdict once given never changes with more bytes, only a line
// "panel" opens the panel, and no more than the line limit is ever waited on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/shell/single_instance_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app::SingleInstanceRequest;
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    Verdict first = Verdict::waitForMore;
    for (size_t seen = 0;; seen = std::min(bytes.size(), seen + piece)) {
        const Verdict now = judge(bytes.substr(0, seen));
        if (first != Verdict::waitForMore && now != first) std::abort();
        if (first == Verdict::waitForMore) first = now;
        if (now == Verdict::waitForMore && seen >= kLineLimit) std::abort();
        if (seen == bytes.size()) break;
    }
    const bool asksForPanel = bytes.substr(0, kOpenPanel.size()) == kOpenPanel;
    if ((first == Verdict::openPanel) != asksForPanel) std::abort();
    return 0;
}
