// The system log: failures the user cannot act on, with the "Quillaro: " prefix.
#pragma once

#include <string_view>

namespace quillaro {

void logToSystem(std::string_view message);

}  // namespace quillaro
