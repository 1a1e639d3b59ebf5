// The state of one chat.
#pragma once

#include <string_view>

#include "core/base/enum_names.h"

namespace quillaro {

enum class SessionStatus { working, needsPermission, waitingReply, finished, idle, error, ended };

template <>
struct EnumNames<SessionStatus> {
    static constexpr std::array<std::string_view, 7> names{
        "working", "needsPermission", "waitingReply", "finished", "idle", "error", "ended"};
};

std::string_view label(SessionStatus status);

// The two states in which the chat waits for the user.
constexpr bool needsYou(SessionStatus status) {
    return status == SessionStatus::needsPermission || status == SessionStatus::waitingReply;
}

}  // namespace quillaro
