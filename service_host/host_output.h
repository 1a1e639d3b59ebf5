// The service host's standard output: whole lines, written by any thread
// (alerts arrive on the hook server's connection threads) without mixing,
// with any bytes that are not UTF-8 repaired (U+FFFD).
#pragma once

#include <mutex>
#include <string>

#include "core/json/json_value.h"

namespace quillaro {

class HostOutput {
public:
    explicit HostOutput(int fd) : fd_(fd) {}

    void line(const std::string& text);
    void json(const JSONValue& value) { line(value.compact()); }
    // {"error": message}
    void error(const std::string& message);

private:
    int fd_;
    std::mutex mutex_;
};

}  // namespace quillaro
