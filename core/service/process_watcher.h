// ProcessWatcher: ends the chats whose agent process or editor went away
// without a hook saying so (a closed terminal, a quit editor), and is the
// one way the service ends a chat by itself. The store reports each end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/model/decision.h"
#include "core/model/session_store.h"
#include "core/service/agent_processes.h"

namespace quillaro {

class ProcessWatcher {
public:
    // A chat of an editor that is not running is ended only once it has been
    // quiet this long: the editor may be starting again.
    static constexpr double kEditorGrace = 10.0;

    // Answers a held hook call; false when it waits no more (the first answer wins).
    using Resolve = std::function<bool(const UUID& request, const Decision& decision)>;

    ProcessWatcher(SessionStore& store, Resolve resolve, const Clock& clock,
                   const AgentProcesses& processes = SystemAgentProcesses::shared());

    // Ends every chat that is not ended and whose agent process (Claude
    // Code, Codex: only with a known process id) or editor (Cursor,
    // Antigravity) has gone, with the notice "<Agent> was closed".
    void checkProcesses();
    // Releases the chat's held hook calls with letStop, then marks it ended
    // with `reason` as the detail.
    void endSession(const SessionKey& key, const std::string& reason);

private:
    SessionStore& store_;
    Resolve resolve_;
    const Clock& clock_;
    const AgentProcesses& processes_;
};

}  // namespace quillaro
