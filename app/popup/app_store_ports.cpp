/*
 * Answers the popup's questions out of the app store. The per-agent lookups return nullopt when
 * the map has no entry, which keeps an unknown sign-in apart from a known "no". A handoff takes
 * two calls, one to get a function that builds the document and one to save text.
 */
#include "app/popup/app_store_ports.h"

namespace quillaro::app {

std::optional<ConnectionState> AppStorePorts::connection(Agent agent) const {
    const auto& states = store_.agents().connections();
    const auto found = states.find(agent);
    if (found == states.end()) return std::nullopt;
    return found->second;
}

std::optional<PlatformUsage> AppStorePorts::usage(Agent agent) const {
    const auto& all = store_.agents().usage();
    const auto found = all.find(agent);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

std::optional<bool> AppStorePorts::signedIn(Agent agent) const {
    const auto& all = store_.agents().signedIn();
    const auto found = all.find(agent);
    if (found == all.end()) return std::nullopt;
    return found->second;
}

// The returned function owns its snapshot and captures neither this nor the store; without a
// snapshot it yields nullopt.
HandoffModel::Gather AppStorePorts::handoffGather(const UUID& chat) const {
    auto snapshot = store_.handoffSnapshot(chat);
    return [snapshot = std::move(snapshot)]() -> std::optional<ContextDocument> {
        if (!snapshot) return std::nullopt;
        return AppStore::handoffDocument(*snapshot);
    };
}

HandoffSave AppStorePorts::saveHandoff(const QString& text, const UUID& chat) {
    const auto saved = store_.saveHandoff(text, chat);
    // No result leaves both fields empty, a failed save fills only the message, and a successful
    // one only the value.
    if (!saved) return {};
    if (!*saved) return {std::nullopt, QString::fromStdString(saved->error().message)};
    return {saved->value(), std::nullopt};
}

}  // namespace quillaro::app
