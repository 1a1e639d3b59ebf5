// ChatRows: a chat's timeline (newest first) turned into the rows of its
// thread (oldest first), the plain-text transcript of its messages, and the
// one-line summary of a group of tool steps. Pure functions.
#pragma once

#include <QString>

#include <vector>

#include "app/chat/chat_row.h"
#include "app/store/view_types.h"

namespace quillaro::app::ChatRows {

// Every row takes the id of the entry it came from; a group of tool steps
// takes the id of its oldest step. Entry ids are unique, so row ids are too,
// and a row keeps its id however the entries around it change.
std::vector<ChatRow> build(const std::vector<TimelineEvent>& timeline);

// The user's and the agent's messages: "<Agent>: text", "You: text" (or
// "You: (n files)" for files alone), one blank line between them.
QString plainText(const Session& session);

// "Ran 2 commands · edited 1 file · 3 other steps".
QString summary(const std::vector<TimelineEvent>& events);

}  // namespace quillaro::app::ChatRows
