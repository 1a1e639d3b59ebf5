#include "core/service/started_calls.h"

namespace quillaro {

void StartedCalls::note(const SessionKey& key, const ToolCall& call) {
    if (!call.useId) return;
    std::lock_guard lock(mutex_);
    last_.insert_or_assign(key, call);
}

ToolCall StartedCalls::identified(const SessionKey& key, ToolCall call) const {
    if (call.useId) return call;
    std::lock_guard lock(mutex_);
    auto last = last_.find(key);
    if (last != last_.end() && last->second.isSameCall(call)) call.useId = last->second.useId;
    return call;
}

void StartedCalls::forget(const SessionKey& key) {
    std::lock_guard lock(mutex_);
    last_.erase(key);
}

}  // namespace quillaro
