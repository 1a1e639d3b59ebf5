#include "core/service/process_watcher.h"

#include "core/service/process_probe.h"
#include "core/service/service_event.h"

namespace quillaro {

ProcessProbes ProcessProbes::system() {
    return {[](int32_t pid, AgentKind agent) { return ProcessProbe::isRunning(pid, agent); },
            [](AgentKind agent) { return ProcessProbe::editorRunning(agent); }};
}

ProcessWatcher::ProcessWatcher(SessionStore& store, Resolve resolve, const Clock& clock,
                               std::function<void()> onUpdate, ProcessProbes probes)
    : store_(store), resolve_(std::move(resolve)), clock_(clock), onUpdate_(std::move(onUpdate)), probes_(std::move(probes)) {}

void ProcessWatcher::checkProcesses() {
    const Date now = clock_.now();
    for (const Session& chat : store_.snapshot()) {
        if (chat.status == SessionStatus::ended) continue;
        bool gone = false;
        if (auto editorRuns = probes_.isEditorRunning(chat.agent()))
            gone = !*editorRuns && now - chat.lastActivityAt >= kEditorGrace;
        else
            gone = chat.agentPid && !probes_.isAgentRunning(*chat.agentPid, chat.agent());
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
