// The order in which the panel lists the live chats: those that need the
// user, then the working ones, then the rest, each in the store's order
// (newest activity first). The session list numbers its rows in this order
// and the digit keys open chats in it, so the digit on a row is the key that
// opens it; both take the order from here.
#pragma once

#include <optional>
#include <vector>

#include "app/store/view_types.h"

namespace quillaro::app {

std::vector<const Session*> listedChats(const std::vector<Session>& sessions);

// The key digit of the chat at `index` of the listed chats: 1 to 9, none past nine.
std::optional<int> listedDigit(size_t index);

}  // namespace quillaro::app
