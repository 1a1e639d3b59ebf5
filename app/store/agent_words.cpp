/*
 * Chooses an agent's wording; HostApp's editor id decides what counts as a terminal command, and
 * the button title follows from that.
 */
#include "app/store/agent_words.h"

#include "core/service/host_app.h"

namespace quillaro::app {

QString shortName(Agent agent) { return agent == Agent::claude ? QStringLiteral("Claude") : displayName(agent); }

// An agent without an editor id counts as a terminal command.
bool runsInTerminal(Agent agent) { return !HostApp::editorId(kindOf(agent)); }

QString openAgentTitle(Agent agent) {
    return runsInTerminal(agent) ? QStringLiteral("Open terminal") : QStringLiteral("Open ") + displayName(agent);
}

}  // namespace quillaro::app
