// SessionKey: the identity of one chat, the agent and the agent's own session id.
#pragma once

#include <functional>
#include <string>

#include "core/model/agent_kind.h"

namespace quillaro {

struct SessionKey {
    AgentKind agent = AgentKind::claude;
    std::string id;

    bool operator==(const SessionKey&) const = default;
    auto operator<=>(const SessionKey&) const = default;
};

// Stored as {"agent": stored name, "id": text}; both members required.
JSONValue toJSON(const SessionKey& key);
bool fromJSON(const JSONValue& value, SessionKey& key);

}  // namespace quillaro

template <>
struct std::hash<quillaro::SessionKey> {
    size_t operator()(const quillaro::SessionKey& key) const noexcept {
        size_t h = std::hash<std::string_view>()(quillaro::rawValue(key.agent));
        return h ^ (std::hash<std::string>()(key.id) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};
