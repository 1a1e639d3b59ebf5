/*
 * Counts the calls inside under one mutex, so a call either enters before closing and is waited
 * for, or is refused.
 */
#include "core/service/call_gate.h"

namespace quillaro {

CallGate::Pass CallGate::enter() {
    std::lock_guard lock(mutex_);
    if (closed_) return Pass(nullptr);
    ++inside_;
    return Pass(this);
}

void CallGate::leave() {
    std::lock_guard lock(mutex_);
    if (--inside_ == 0) left_.notify_all();
}

void CallGate::closeAndWait() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    left_.wait(lock, [this] { return inside_ == 0; });
}

}  // namespace quillaro
