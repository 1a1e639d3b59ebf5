// The chat transcripts that Claude Code, Codex and Cursor have stored on this
// computer, found from the agents' own folders alone: the most recent ones of
// an agent, with a guess of each chat's project and a title from its transcript.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/agent_kind.h"

namespace quillaro {

struct StoredSession {
    AgentKind agent = AgentKind::claude;
    std::string sessionId;  // the file's name without its extension
    std::filesystem::path path;
    Date modified = kDistantPast;  // the distant past when it cannot be read
    std::optional<std::string> projectHint;  // rebuilt from folder names; absent for Codex

    // The agent's command-line name, ":" and the path.
    std::string id() const;

    bool operator==(const StoredSession&) const = default;
};

class TranscriptLibrary {
public:
    explicit TranscriptLibrary(std::filesystem::path home) : home_(std::move(home)) {}

    // At most `limit` stored chats of the agent, newest first (files of equal
    // times in the order found). Always empty for Antigravity.
    std::vector<StoredSession> recent(AgentKind agent, size_t limit) const;

    // The transcript's own title, else its first user message on one line cut
    // to 80 characters, else absent.
    std::optional<std::string> title(const StoredSession& session) const;

    // "-home-me-app" and "home-me-app" both give "/home/me/app"; hyphens in
    // real folder names become slashes too, so it is only a guess.
    static std::optional<std::string> projectHint(std::string_view folderName);

private:
    std::filesystem::path home_;
};

}  // namespace quillaro
