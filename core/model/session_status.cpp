/*
 * Maps each chat state to its English label, a view of a string literal that never dangles; a
 * value outside the enum falls through to an empty one.
 */
#include "core/model/session_status.h"

namespace quillaro {

std::string_view label(SessionStatus status) {
    switch (status) {
        case SessionStatus::working: return "Working";
        case SessionStatus::needsPermission: return "Needs permission";
        case SessionStatus::waitingReply: return "Waiting for reply";
        case SessionStatus::finished: return "Finished";
        case SessionStatus::idle: return "Idle";
        case SessionStatus::error: return "Error";
        case SessionStatus::ended: return "Ended";
    }
    return "";
}

}  // namespace quillaro
