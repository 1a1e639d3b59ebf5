/*
 * Turns an operating system error number into an Error whose message ends with the system's
 * reason.
 */
#include "core/base/result.h"

#include <cstring>

namespace quillaro {

Error systemError(const std::string& what, int errnum) {
    return Error{what + ": " + std::strerror(errnum), errnum};
}

}  // namespace quillaro
