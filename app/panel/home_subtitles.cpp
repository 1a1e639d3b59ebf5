/*
 * Chooses the dashboard cards' subtitle texts from plain counts, keeping no state between calls.
 */
#include "app/panel/home_subtitles.h"

namespace quillaro::app {

namespace HomeSubtitles {

int connectedCount(const std::map<Agent, ConnectionState>& connections) {
    int count = 0;
    // Walks kAgents rather than the map, so an entry for an agent outside that list is not
    // counted.
    for (Agent agent : kAgents) {
        const auto found = connections.find(agent);
        if (found != connections.end() && found->second == ConnectionState::connected) ++count;
    }
    return count;
}

QString agentsLine(int connected) {
    // The total of 4 is written into the text, not taken from kAgents, so a change to the agent
    // list must be made here too.
    if (connected > 0)
        return QStringLiteral("%1 of 4 connected, heard through their own hooks. Nothing leaves this computer.")
            .arg(connected);
    return QStringLiteral("Connect your coding agents. Quillaro only listens through their own hooks.");
}

QString sessionsLine(size_t waiting, size_t working, size_t others) {
    // The first count above zero wins: 2 waiting and 3 working reads "2 waiting for you."
    if (waiting > 0) return QStringLiteral("%1 waiting for you.").arg(waiting);
    if (working > 0) return QStringLiteral("%1 working right now.").arg(working);
    if (others > 0) return QStringLiteral("None waiting or working right now.");
    return QStringLiteral("Start a new chat in any agent. It shows up here.");
}

QString settingsLine() { return QStringLiteral("Sound, pointer highlight and startup, one click away."); }

}  // namespace HomeSubtitles

}  // namespace quillaro::app
