#include "app/shell/exit_flush.h"

#include <cstdlib>
#include <utility>

namespace quillaro::app::ExitFlush {
namespace {

std::function<void()>& armed() {
    // Never destroyed: exit() may run the flush after static destructors began.
    static auto* flush = new std::function<void()>();
    return *flush;
}

void runArmed() {
    auto flush = std::exchange(armed(), nullptr);
    if (!flush) return;
    flush();
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

void arm(std::function<void()> flush) {
    static const bool registered = std::atexit(runArmed) == 0;
    (void)registered;
    armed() = std::move(flush);
}

void disarm() { armed() = nullptr; }

}  // namespace quillaro::app::ExitFlush
