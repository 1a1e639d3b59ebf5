/*
 * Builds the user-facing sentences for failed connects and disconnects; only the two changed-file
 * errors set a code here, a negative one, so that callers can tell them from an errno.
 */
#include "core/connections/connection_error.h"

#include <cstring>

namespace quillaro {

Error ConnectionError::notInstalled(AgentKind agent) {
    return Error{std::string(displayName(agent)) + " does not appear to be installed."};
}

Error ConnectionError::unreadable(const std::filesystem::path& path, const std::string& reason) {
    return Error{"Quillaro can't safely read " + path.string() + " (" + reason + "), so it left the file alone."};
}

Error ConnectionError::writeFailed(const std::filesystem::path& path, const std::string& reason) {
    return Error{"Quillaro couldn't write " + path.string() + ": " + reason + ". Nothing was changed."};
}

Error ConnectionError::helperMissing() { return Error{"The Quillaro helper isn't available."}; }

Error ConnectionError::changedSincePreview(const std::filesystem::path& path) {
    return Error{path.string() + " changed after the preview, so Quillaro left it alone. Look over the new preview "
                 "and try again.",
                 kChangedSincePreview};
}

Error ConnectionError::changedWhileWriting(const std::filesystem::path& path) {
    // The code is set on top of the writeFailed sentence because applyAgain retries on that code
    // alone.
    Error error = writeFailed(path, "another program kept changing it while Quillaro was writing it");
    error.code = kChangedWhileWriting;
    return error;
}

std::string ConnectionError::reasonOf(const Error& error) {
    // An errno such as 13 (EACCES) becomes the system's text; a zero or negative code, such as
    // kChangedWhileWriting, keeps the error's own message.
    return error.code > 0 ? std::string(std::strerror(error.code)) : error.message;
}

}  // namespace quillaro
