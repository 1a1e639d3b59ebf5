#include "core/service/process_watcher.h"

#include <map>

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
    for (const SharedSession& shared : store_.chats(notEnded)) {
        const Session& chat = *shared;
        auto [editor, unasked] = editors.try_emplace(chat.agent());
        if (unasked) editor->second = processes_.isEditorRunning(chat.agent());
        bool gone = false;
        if (const std::optional<bool>& editorRuns = editor->second)
            gone = !*editorRuns && now - chat.lastActivityAt >= kEditorGrace;
        else
            gone = chat.agentPid && !processes_.isAgentRunning(*chat.agentPid, chat.agent());
        if (gone) endSession(chat.key, std::string(displayName(chat.agent())) + " was closed");
    }
}

void ProcessWatcher::endSession(const SessionKey& key, const std::string& reason) {
    if (auto chat = store_.chat(key))
        for (const auto& request : chat->pending) resolve_(request.id, Decision::letStop());
    store_.apply(serviceEvent(key, EventKind::sessionEnded, clock_.now(), std::nullopt, reason));
}

}  // namespace quillaro
