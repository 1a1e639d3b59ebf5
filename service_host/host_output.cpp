#include "service_host/host_output.h"

#include <unistd.h>

#include <cerrno>

#include "core/base/text.h"

namespace quillaro {

void HostOutput::line(const std::string& text) {
    // Texts from agents and commands may hold bytes that are not UTF-8.
    std::string bytes = repairUTF8(text) + "\n";
    std::lock_guard lock(mutex_);
    size_t offset = 0;
    while (offset < bytes.size()) {
        ssize_t written = ::write(fd_, bytes.data() + offset, bytes.size() - offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // the reader has gone; nothing left to tell
        }
        offset += static_cast<size_t>(written);
    }
}

void HostOutput::error(const std::string& message) {
    JSONValue object = JSONValue::object();
    object.set("error", JSONValue::string(message));
    json(object);
}

}  // namespace quillaro
