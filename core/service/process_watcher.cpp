#include "core/service/process_watcher.h"

#include "core/service/service_event.h"

namespace quillaro {

ProcessWatcher::ProcessWatcher(SessionStore& store, Resolve resolve, const Clock& clock,
                               std::function<void()> onUpdate, const AgentProcesses& processes)
    : store_(store), resolve_(std::move(resolve)), clock_(clock), onUpdate_(std::move(onUpdate)), processes_(processes) {}

void ProcessWatcher::checkProcesses() {
    const Date now = clock_.now();
    for (const Session& chat : store_.snapshot()) {
        if (chat.status == SessionStatus::ended) continue;
        bool gone = false;
        if (auto editorRuns = processes_.isEditorRunning(chat.agent()))
            gone = !*editorRuns && now - chat.lastActivityAt >= kEditorGrace;
        else
            gone = chat.agentPid && !processes_.isAgentRunning(*chat.agentPid, chat.agent());
        if (gone) endSession(chat.key, std::string(displayName(chat.agent())) + " was closed");
    }
}

void ProcessWatcher::endSession(const SessionKey& key, const std::string& reason) {
    if (auto chat = store_.session(key))
        for (const auto& request : chat->pending) resolve_(request.id, Decision::letStop());
    store_.apply(serviceEvent(key, EventKind::sessionEnded, clock_.now(), std::nullopt, reason));
    if (onUpdate_) onUpdate_();
}

}  // namespace quillaro
