// The four watched agents, in the order the system walks them.
#pragma once

#include <map>
#include <string_view>

#include "core/base/enum_names.h"
#include "core/json/json_coding.h"

namespace quillaro {

enum class AgentKind { claude, codex, cursor, antigravity };

template <>
struct EnumNames<AgentKind> {
    static constexpr std::array<std::string_view, 4> names{"claude", "codex", "cursor", "antigravity"};
};

inline constexpr auto kAllAgents = allCases<AgentKind>();

// The agent's command-line name, equal to its stored name.
constexpr std::string_view cliName(AgentKind agent) { return rawValue(agent); }
std::string_view displayName(AgentKind agent);

// A map keyed by agent has no JSON object form: it is one array alternating
// the agent's stored name and its value, e.g. ["cursor", true, "antigravity", false].
template <class V>
JSONValue toJSON(const std::map<AgentKind, V>& map) {
    JSONValue::Array items;
    for (const auto& [agent, value] : map) {
        items.push_back(toJSON(agent));
        items.push_back(toJSON(value));
    }
    return JSONValue::array(std::move(items));
}

template <class V>
bool fromJSON(const JSONValue& v, std::map<AgentKind, V>& out) {
    const auto* items = v.arrayValue();
    if (!items || items->size() % 2 != 0) return false;
    std::map<AgentKind, V> map;
    for (size_t i = 0; i < items->size(); i += 2) {
        AgentKind agent{};
        V value{};
        if (!fromJSON((*items)[i], agent) || !fromJSON((*items)[i + 1], value)) return false;
        map[agent] = std::move(value);
    }
    out = std::move(map);
    return true;
}

}  // namespace quillaro
