/*
 * Turns connection states into names and JSON: a status becomes one flat object in which the
 * state's details stand beside its name.
 */
#include "core/connections/connection_status.h"

#include "core/json/json_coding.h"

namespace quillaro {

std::string_view ConnectionState::name() const {
    // The order must follow the alternatives of the variant, whose index picks the name:
    // HooksDisabled comes second there, so index 1 gives "hooksDisabled".
    static constexpr std::string_view names[] = {"needsReconnect", "hooksDisabled", "unreadable", "notInstalled",
                                                 "disconnected",   "connected",     "cannotTell"};
    return names[value.index()];
}

JSONValue toJSON(const ConnectionStatus& status) {
    JSONObjectBuilder builder;
    builder.add("agent", status.kind).add("state", status.state.name());
    if (auto* reconnect = status.state.as<ConnectionState::NeedsReconnect>()) builder.add("missing", reconnect->missing);
    // A variant holds one alternative, so at most one of these lines adds a "reason"; the setting
    // of HooksDisabled is not written.
    if (auto* disabled = status.state.as<ConnectionState::HooksDisabled>()) builder.add("reason", disabled->reason);
    if (auto* unreadable = status.state.as<ConnectionState::Unreadable>()) builder.add("reason", unreadable->reason);
    if (auto* unknown = status.state.as<ConnectionState::CannotTell>()) builder.add("reason", unknown->reason);
    return builder.add("evidence", status.evidence)
        .add("configPath", status.configPath)
        .add("notes", status.notes)
        .build();
}

}  // namespace quillaro
