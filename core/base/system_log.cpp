/*
 * Puts a prefix before each message and hands it, under one lock, to the replacement function when
 * one is set, else to syslog.
 */
#include "core/base/system_log.h"

#include <syslog.h>

#include <mutex>
#include <string>

namespace quillaro {
namespace {

std::mutex sinkLock;
std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> instead;
    return instead;
}

}  // namespace

void logToSystem(std::string_view message) {
    std::string line = "Quillaro: ";
    line.append(message);
    {
        // The function runs with the lock held, so it must neither log nor replace itself:
        // std::mutex is not recursive.
        std::lock_guard guard(sinkLock);
        if (sink()) {
            sink()(line);
            return;
        }
    }
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("quillaro", LOG_PID, LOG_USER); });
    syslog(LOG_NOTICE, "%s", line.c_str());
}

void sendSystemLogTo(std::function<void(std::string_view)> instead) {
    std::lock_guard guard(sinkLock);
    sink() = std::move(instead);
}

}  // namespace quillaro
