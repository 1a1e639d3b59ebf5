// The agents' own hook payloads, recorded from the real programs
// (tests/fixtures/agents), as the benchmarks send them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "core/json/json_value.h"

namespace quillaro::bench {

// The recorded payload `file` of `agent` as chat `session`'s, compact; empty
// when it cannot be read.
inline std::string samplePayload(const std::string& agent, const std::string& file, const std::string& session) {
    std::ifstream in(std::string(QV_FIXTURES_DIR) + "/agents/" + agent + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    auto payload = JSONValue::parseData(text.str());
    if (!payload) return {};
    payload->set("session_id", JSONValue::string(session));
    return payload->compact();
}

}  // namespace quillaro::bench
