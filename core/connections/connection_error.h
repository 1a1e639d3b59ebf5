// The failures of connecting and disconnecting, as Errors whose message is
// the sentence shown to the user.
#pragma once

#include <filesystem>
#include <string>

#include "core/base/result.h"
#include "core/model/agent_kind.h"

namespace quillaro::ConnectionError {

// Error::code of a change refused because its settings file changed after
// the preview the caller is applying; the caller shows a fresh preview.
inline constexpr int kChangedSincePreview = -1001;

// Error::code of a write given up because another program changed the file
// between our reading it and replacing it; the caller starts over.
inline constexpr int kChangedWhileWriting = -1002;

Error notInstalled(AgentKind agent);
Error unreadable(const std::filesystem::path& path, const std::string& reason);
Error writeFailed(const std::filesystem::path& path, const std::string& reason);
Error helperMissing();
Error changedSincePreview(const std::filesystem::path& path);
Error changedWhileWriting(const std::filesystem::path& path);

// The reason part of a failure: the system's own text for an errno, else the message.
std::string reasonOf(const Error& error);

}  // namespace quillaro::ConnectionError
