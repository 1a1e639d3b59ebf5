#include "core/service/process_watcher.h"

#include <map>
#include <utility>
#include <vector>

#include "core/service/service_event.h"

namespace quillaro {

ProcessWatcher::ProcessWatcher(SessionStore& store, Resolve resolve, const Clock& clock,
                               const AgentProcesses& processes)
    : store_(store), resolve_(std::move(resolve)), clock_(clock), processes_(processes) {}

void ProcessWatcher::checkProcesses() {
    const Date now = clock_.now();
    // Asked once per agent and check: each answer reads the whole process table.
    std::map<AgentKind, std::optional<bool>> editors;
    const auto notEnded = [](const Session& chat) { return chat.status != SessionStatus::ended; };
    std::vector<std::pair<SessionKey, AgentKind>> gone;
    for (const SharedSession& shared : store_.chats(notEnded)) {
        const Session& chat = *shared;
        auto [editor, unasked] = editors.try_emplace(chat.agent());
        if (unasked) editor->second = processes_.isEditorRunning(chat.agent());
        bool ended = false;
        if (const std::optional<bool>& editorRuns = editor->second)
            ended = !*editorRuns && now - chat.lastActivityAt >= kEditorGrace;
        else
            ended = chat.agentPid && !processes_.isAgentRunning(*chat.agentPid, chat.agent());
        if (ended) gone.emplace_back(chat.key, chat.agent());
    }
    // Ended once the records looked at are let go: each end copies its chat,
    // and the record it replaces is then freed for the next copy to use (a
    // start that ends hundreds of chats would otherwise hold them twice).
    for (const auto& [key, agent] : gone) endSession(key, std::string(displayName(agent)) + " was closed");
}

void ProcessWatcher::endSession(const SessionKey& key, const std::string& reason) {
    if (auto chat = store_.chat(key))
        for (const auto& request : chat->pending) resolve_(request.id, Decision::letStop());
    store_.apply(serviceEvent(key, EventKind::sessionEnded, clock_.now(), std::nullopt, reason));
}

}  // namespace quillaro
