// The system log: failures the user cannot act on, with the "Quillaro: " prefix.
#pragma once

#include <functional>
#include <string_view>

namespace quillaro {

void logToSystem(std::string_view message);

// While set, the lines (with their prefix) go to `sink` instead of the
// system log: tests read what was said. An empty function gives the system
// log back. Any thread may log meanwhile.
void sendSystemLogTo(std::function<void(std::string_view)> sink);

}  // namespace quillaro
