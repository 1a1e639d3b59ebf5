/*
 * Finds the transcripts that agents keep under the home folder and lists them newest first. Each
 * agent has a fixed root and a depth, which a recursive visitor walks to collect session records
 * from file names, paths and file times. Listing opens no transcript; only asking for a title
 * reads one.
 */
#include "core/records/transcript_library.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/records/clip.h"
#include "core/records/transcript_reader.h"

namespace quillaro {
namespace {

struct Place {
    const char* root;
    int depth;  // folder levels below the root that are entered
};

// An agent without a known place gives nothing, and its list of recent sessions is then empty.
std::optional<Place> placeOf(AgentKind agent) {
    switch (agent) {
        // Depth 1 takes in "projects/-home-me-app/a.jsonl" but not a file one folder further down.
        case AgentKind::claude: return Place{".claude/projects", 1};
        case AgentKind::codex: return Place{".codex/sessions", 4};
        case AgentKind::cursor: return Place{".cursor/projects", 3};
        case AgentKind::antigravity: break;
    }
    return std::nullopt;
}

// Cursor names a project's folder after its path: "Users-me-app" on a Mac,
// "home-me-app" on Linux.
std::optional<std::string> cursorHint(const std::filesystem::path& relative) {
    // Goes from the root downwards, and the first folder with a matching name gives the hint.
    for (const auto& part : relative) {
        const std::string name = part.string();
        if (name.starts_with("Users-") || name.starts_with("home-")) return TranscriptLibrary::projectHint(name);
    }
    return std::nullopt;
}

// Walks one agent's folders and gathers the sessions in `found`, which the caller moves out after
// the outermost visit.
class Visitor {
public:
    Visitor(AgentKind agent, std::filesystem::path root) : agent_(agent), root_(std::move(root)) {}

    void visit(const std::filesystem::path& folder, int depth) {
        // A missing or unreadable folder sets the error instead of throwing and simply adds no
        // sessions.
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        if (error) return;
        std::vector<std::filesystem::path> entries;
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) break;
            if (!it->path().filename().string().starts_with(".")) entries.push_back(it->path());
        }
        std::sort(entries.begin(), entries.end());  // a stable order of discovery
        for (const auto& entry : entries) {
            // Links are not followed into folders.
            if (std::filesystem::is_directory(std::filesystem::symlink_status(entry, error))) {
                // At depth 0 a folder is passed over here, so even one named "x.jsonl" is never
                // taken for a session.
                if (depth > 0) visit(entry, depth - 1);
            } else if (counts(entry)) {
                found.push_back(session(entry));
            }
        }
    }

    std::vector<StoredSession> found;

private:
    // For Cursor, a ".jsonl" file counts only when its path also contains "agent-transcripts".
    bool counts(const std::filesystem::path& file) const {
        if (file.extension() != ".jsonl") return false;
        return agent_ != AgentKind::cursor || file.string().find("agent-transcripts") != std::string::npos;
    }

    StoredSession session(const std::filesystem::path& file) const {
        StoredSession stored;
        stored.agent = agent_;
        stored.sessionId = file.stem().string();
        stored.path = file;
        struct stat st{};
        // stat follows a link, so a linked transcript carries the time of the file it points to.
        // Nanoseconds become a fraction: 100 s and 500000000 ns give 100.5.
        if (::stat(file.c_str(), &st) == 0)
            stored.modified = static_cast<Date>(st.st_mtim.tv_sec) + static_cast<Date>(st.st_mtim.tv_nsec) / 1e9;
        if (agent_ == AgentKind::claude) stored.projectHint = TranscriptLibrary::projectHint(file.parent_path().filename().string());
        // The path is taken relative to the root so that folders above it cannot supply the hint.
        if (agent_ == AgentKind::cursor) stored.projectHint = cursorHint(file.lexically_relative(root_));
        return stored;
    }

    AgentKind agent_;
    std::filesystem::path root_;
};

}  // namespace

// The whole path is part of the id, so files of the same name in different folders stay distinct.
std::string StoredSession::id() const { return std::string(cliName(agent)) + ":" + path.string(); }

std::vector<StoredSession> TranscriptLibrary::recent(AgentKind agent, size_t limit) const {
    auto place = placeOf(agent);
    if (!place || limit == 0) return {};
    Visitor visitor(agent, home_ / place->root);
    visitor.visit(home_ / place->root, place->depth);
    std::vector<StoredSession> sessions = std::move(visitor.found);
    // Sessions with equal times keep the order of the visit. The cut to the limit must follow the
    // sort, or newer sessions could be lost.
    std::stable_sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) { return a.modified > b.modified; });
    if (sessions.size() > limit) sessions.resize(limit);
    return sessions;
}

std::optional<std::string> TranscriptLibrary::title(const StoredSession& session) const {
    const TranscriptRead read = TranscriptReaders::read(session.agent, session.path);
    // All events are searched for a title before the first user message is used in its place.
    for (const auto& event : read.events)
        if (auto title = event.as<TranscriptEvent::Title>()) return title->text;
    for (const auto& event : read.events) {
        if (auto user = event.as<TranscriptEvent::User>()) {
            std::string text = user->text;
            std::replace(text.begin(), text.end(), '\n', ' ');
            return clip(text, 80);
        }
    }
    return std::nullopt;
}

// Outer dashes are dropped and inner ones become slashes: "-home-me-app" gives "/home/me/app". A
// dash in a folder's own name becomes a slash too, so the result is a hint and not a sure path. An
// empty name or one of dashes alone gives none.
std::optional<std::string> TranscriptLibrary::projectHint(std::string_view folderName) {
    size_t start = folderName.find_first_not_of('-');
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = folderName.find_last_not_of('-');
    std::string hint = "/" + std::string(folderName.substr(start, end - start + 1));
    std::replace(hint.begin(), hint.end(), '-', '/');
    return hint;
}

}  // namespace quillaro
