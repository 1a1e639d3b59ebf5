// The context bridge fills a chat's hand-off document from what the session
// service knows (a ContextSource): the agent's transcript, read with the
// agent's reader, then the activity the service saw through hooks for what
// the transcript left empty. It never fails and never invents a fact: what
// it cannot find is named in the document's `unavailable` list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/activity_log.h"
#include "core/records/context_document.h"

namespace quillaro {

// What a hand-off is built from: one chat as the session service knows it.
struct ContextSource {
    AgentKind agent = AgentKind::claude;
    std::string sessionId;
    std::optional<std::string> projectPath = {};
    std::optional<std::string> title = {};
    std::optional<std::string> transcriptPath = {};
    std::optional<Date> startedAt = {};
    std::optional<Date> lastActivityAt = {};
    std::vector<ActivityRecord> observed = {};  // this chat's activity records, in any order
    std::optional<std::string> lastMessage = {};
    bool hadError = false;
};

namespace ContextBridge {

// The finished document. Reads the transcript file when there is one.
ContextDocument build(const ContextSource& source);

// Whether a shell command runs tests, judged by its first non-empty line.
bool isTestCommand(std::string_view command);

}  // namespace ContextBridge
}  // namespace quillaro
