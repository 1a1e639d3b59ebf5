// A gate for calls that reach an object from threads it does not own (the
// hook server's connection threads): the object's destructor closes the gate
// and waits for the calls inside, and a call that comes later is turned away.
// It stands in for a weak reference to the object.
#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

namespace quillaro {

class CallGate {
public:
    // One call inside the gate, for as long as it lives; leaves on every way
    // out of its scope, an exception included. Empty (false) when the gate
    // was closed: the caller must not touch the object.
    class Pass {
    public:
        Pass(Pass&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        Pass& operator=(Pass&&) = delete;
        ~Pass() {
            if (gate_) gate_->leave();
        }
        explicit operator bool() const { return gate_ != nullptr; }

    private:
        friend class CallGate;
        explicit Pass(CallGate* gate) : gate_(gate) {}
        CallGate* gate_;
    };

    Pass enter();
    // Turns away every later call and waits for those inside to leave.
    void closeAndWait();

private:
    void leave();

    std::mutex mutex_;
    std::condition_variable left_;
    int inside_ = 0;
    bool closed_ = false;
};

}  // namespace quillaro
