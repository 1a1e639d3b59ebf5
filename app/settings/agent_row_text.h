// The texts of one agent's row on the agents page: its badge, its
// connection status, when it was last heard from and the failure line.
#pragma once

#include <QString>

#include <optional>

#include "app/store/view_types.h"
#include "core/base/clock.h"

namespace quillaro::app {

struct AgentRowText {
    // "CC", "Cx", "Cu", "AG".
    static QString badge(Agent agent);
    // "Connected · 10 hooks", "Not connected", "Hooks are turned off in Codex", "Install Cursor to connect it",
    // "Can't tell if Codex runs its hooks"; "Checking…" while the state is read.
    static QString status(Agent agent, std::optional<ConnectionState> state);
    // From "Heard just now" (under 45 s, or in the future) to "Last heard 3 d ago".
    static QString heard(Agent agent, std::optional<Date> heard, Date now);
    static QString formatChanged();
    // The step left to the user after connecting: Codex runs no hook until it
    // has been approved in Codex itself. None for the other agents. While
    // Codex runs without having been heard from, it says so first.
    static std::optional<QString> approvalStep(Agent agent, bool running = false);
    static QString failure(Agent agent);
};

}  // namespace quillaro::app
