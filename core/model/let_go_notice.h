// The notice a chat keeps when Quillaro quits while it holds one of the
// agent's requests: written by the store, recognised by the views that say
// what the user can do next.
#pragma once

#include <string>
#include <string_view>

namespace quillaro {

// "Quillaro quit — Claude Code was let go".
std::string letGoNotice(std::string_view agentName);
bool isLetGoNotice(std::string_view text);

}  // namespace quillaro
