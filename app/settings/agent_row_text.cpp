/*
 * Turns an agent, its connection state and its last-event time into the sentences its row shows.
 * The functions hold no state: the current time is an argument, so a caller asks again as it moves
 * on. An absent state or date has its own wording, and both switches are followed by an empty
 * string for a value outside their cases.
 */
#include "app/settings/agent_row_text.h"

#include <cmath>

#include "core/connections/connection_manager.h"

namespace quillaro::app {

QString AgentRowText::badge(Agent agent) {
    switch (agent) {
        case Agent::claude: return "CC";
        case Agent::codex: return "Cx";
        case Agent::cursor: return "Cu";
        case Agent::antigravity: return "AG";
    }
    return {};
}

QString AgentRowText::status(Agent agent, std::optional<ConnectionState> state) {
    if (!state) return "Checking\u2026";
    switch (*state) {
        case ConnectionState::connected:
            return QString("Connected \u00b7 %1 hooks").arg(hookEvents(agent).size());
        case ConnectionState::disconnected: return "Not connected";
        case ConnectionState::hooksDisabled: return "Hooks are turned off in " + displayName(agent);
        case ConnectionState::notInstalled: return "Install " + displayName(agent) + " to connect it";
        case ConnectionState::cannotTell: return "Can't tell if " + displayName(agent) + " runs its hooks";
    }
    return {};
}

QString AgentRowText::heard(Agent agent, std::optional<Date> heard, Date now) {
    if (!heard) return "Nothing heard yet \u00b7 start a chat in " + displayName(agent);
    // Whole-number division rounds down: 119.9 s is cut to 119 and reads 1 min, and 7,300 s reads
    // 2 h. A date ahead of now gives a negative count, which falls under the first limit.
    const auto seconds = static_cast<long long>(std::trunc(now - *heard));
    if (seconds < 45) return "Heard just now";
    if (seconds < 3600) return QString("Last heard %1 min ago").arg(seconds / 60);
    if (seconds < 86400) return QString("Last heard %1 h ago").arg(seconds / 3600);
    return QString("Last heard %1 d ago").arg(seconds / 86400);
}

std::optional<QString> AgentRowText::approvalStep(Agent agent, bool running) {
    if (agent != Agent::codex) return std::nullopt;
    const QString note = QString::fromUtf8(ConnectionManager::kCodexNote);
    // The running form only puts a sentence in front, so the step left to the user is told either
    // way.
    return running ? "Codex is running, but its hooks haven't reached Quillaro. " + note : note;
}

QString AgentRowText::formatChanged() { return "Its hooks changed. Update Quillaro to keep it working."; }

QString AgentRowText::failure(Agent agent) {
    return "Couldn't change " + displayName(agent) + "'s hooks. Your settings were left as they were.";
}

}  // namespace quillaro::app
