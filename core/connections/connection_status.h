// Whether the system's hooks are in place in an agent's settings file and
// able to run, with the reason when they are not.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/json_value.h"
#include "core/model/agent_kind.h"

namespace quillaro {

struct ConnectionState {
    // Some of the system's hooks are there: these events lack an entry, and
    // the list ends with "helper" when the helper copy cannot run.
    struct NeedsReconnect {
        std::vector<std::string> missing;
        bool operator==(const NeedsReconnect&) const = default;
    };
    // The hooks are there but a setting of the agent switches them off; the
    // setting that turns them back on, in the file's own form, where known.
    struct HooksDisabled {
        std::string reason;
        std::string setting;
        bool operator==(const HooksDisabled&) const = default;
    };
    // The settings file cannot be read safely; the reason is the full sentence.
    struct Unreadable {
        std::string reason;
        bool operator==(const Unreadable&) const = default;
    };
    // The hooks are there, but whether the agent runs them cannot be told: a
    // file of its that decides it cannot be read here (the reason says why).
    struct CannotTell {
        std::string reason;
        bool operator==(const CannotTell&) const = default;
    };
    struct NotInstalled { bool operator==(const NotInstalled&) const = default; };
    struct Disconnected { bool operator==(const Disconnected&) const = default; };
    struct Connected { bool operator==(const Connected&) const = default; };

    std::variant<NeedsReconnect, HooksDisabled, Unreadable, NotInstalled, Disconnected, Connected, CannotTell> value;

    static ConnectionState needsReconnect(std::vector<std::string> missing) { return {NeedsReconnect{std::move(missing)}}; }
    static ConnectionState hooksDisabled(std::string reason, std::string setting = {}) {
        return {HooksDisabled{std::move(reason), std::move(setting)}};
    }
    static ConnectionState unreadable(std::string reason) { return {Unreadable{std::move(reason)}}; }
    static ConnectionState cannotTell(std::string reason) { return {CannotTell{std::move(reason)}}; }
    static ConnectionState notInstalled() { return {NotInstalled{}}; }
    static ConnectionState disconnected() { return {Disconnected{}}; }
    static ConnectionState connected() { return {Connected{}}; }

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }

    // "needsReconnect", "hooksDisabled", "unreadable", "notInstalled", "disconnected", "connected" or "cannotTell".
    std::string_view name() const;

    bool operator==(const ConnectionState&) const = default;
};

struct ConnectionStatus {
    AgentKind kind = AgentKind::claude;
    ConnectionState state;
    std::vector<std::string> evidence;  // the detector's, also when the state does not depend on it
    std::string configPath;             // the settings file as its editor names it
    std::vector<std::string> notes;     // advice for the user

    bool operator==(const ConnectionStatus&) const = default;
};

// One object: agent, state, then missing or reason when the state has them,
// evidence, configPath and notes.
JSONValue toJSON(const ConnectionStatus& status);

}  // namespace quillaro
