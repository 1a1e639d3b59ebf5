// The chat views name the controller's continue plan in short.
#pragma once

#include "app/store/chat_replies.h"

namespace quillaro::app {

using ContinuePlan = ChatReplies::ContinuePlan;

}  // namespace quillaro::app
