/*
 * Sorts the chats into three groups with one pass for each, which keeps the given order inside a
 * group. The returned pointers lead into `sessions` and last only while that vector is unchanged.
 */
#include "app/store/listed_chats.h"

namespace quillaro::app {

std::vector<const Session*> listedChats(const std::vector<Session>& sessions) {
    std::vector<const Session*> listed;
    listed.reserve(sessions.size());
    for (const auto& chat : sessions)
        if (needsYou(chat.status)) listed.push_back(&chat);
    for (const auto& chat : sessions)
        if (isActive(chat.status)) listed.push_back(&chat);
    for (const auto& chat : sessions)
        if (!needsYou(chat.status) && !isActive(chat.status)) listed.push_back(&chat);
    return listed;
}

std::optional<int> listedDigit(size_t index) {
    // Index 0 gives 1 and index 8 gives 9.
    if (index >= 9) return std::nullopt;
    return static_cast<int>(index) + 1;
}

}  // namespace quillaro::app
