// The tool call each chat announced last (Claude Code's and Codex's
// PreToolUse), with its tool-use id. A permission request carries no id of
// its own: it asks about the call announced just before it with the same
// tool and input, and is known by that call's id. Without it, a parallel
// call running the same command would pass for the one held. Called from
// the hook threads.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "core/model/session_key.h"
#include "core/service/tool_call.h"

namespace quillaro {

class StartedCalls {
public:
    // Keeps `call` as the chat's last announced one when it has an id.
    void note(const SessionKey& key, const ToolCall& call);
    // `call` with the id of the chat's last announced call when it has none
    // of its own and that call has the same tool and input.
    ToolCall identified(const SessionKey& key, ToolCall call) const;
    void forget(const SessionKey& key);

private:
    mutable std::mutex mutex_;
    std::map<SessionKey, ToolCall> last_;
};

}  // namespace quillaro
