/*
 * Judges a request from the bytes received so far and keeps no state, so the caller passes them
 * from the start each time.
 */
#include "app/shell/single_instance_request.h"

namespace quillaro::app {

namespace SingleInstanceRequest {

Verdict judge(std::string_view received) {
    const std::string_view head = received.substr(0, kLineLimit);
    const size_t end = head.find('\n');
    // Without a line feed, 15 bytes still wait; 16 are refused.
    if (end == std::string_view::npos) return head.size() < kLineLimit ? Verdict::waitForMore : Verdict::refuse;
    return head.substr(0, end + 1) == kOpenPanel ? Verdict::openPanel : Verdict::refuse;
}

}  // namespace SingleInstanceRequest

}  // namespace quillaro::app
