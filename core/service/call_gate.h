// A gate for calls that reach an object from threads it does not own (the
// hook server's connection threads): the object's destructor closes the gate
// and waits for the calls inside, and a call that comes later is turned away.
// It stands in for a weak reference to the object.
#pragma once

#include <condition_variable>
#include <mutex>

namespace quillaro {

class CallGate {
public:
    // False once the gate is closed: the caller must not touch the object.
    bool enter();
    void leave();
    // Turns away every later call and waits for those inside to leave.
    void closeAndWait();

private:
    std::mutex mutex_;
    std::condition_variable left_;
    int inside_ = 0;
    bool closed_ = false;
};

}  // namespace quillaro
