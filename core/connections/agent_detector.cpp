/*
 * Looks for each agent's traces by joining the names in one table to lists of folders and asking
 * the file system what is there. The constructor fixes the folders, either the defaults for a home
 * folder or lists from the caller, and detect only reads them. Every hit becomes a line of
 * evidence, and a single one is enough for the agent to count as installed. PATH is read once, at
 * construction, so a later change to it goes unnoticed.
 */
#include "core/connections/agent_detector.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "core/base/file_io.h"
#include "core/connections/connection_files.h"

namespace quillaro {
namespace {

// The one table of where each agent leaves traces. Application names are
// looked for in every application folder (a desktop entry, or an install
// folder under "/opt"); configuration folders in the home folder; the
// executable, named after the agent's command-line name, in every binary folder.
struct Traces {
    // The views point at string literals, so they stay valid for the whole run.
    std::vector<std::string_view> applications;
    std::vector<std::string_view> configFolders;
};

const Traces& tracesOf(AgentKind kind) {
    static const Traces claude{{"claude-desktop.desktop", "claude.desktop"}, {".claude"}};
    static const Traces codex{{"codex.desktop"}, {".codex"}};
    static const Traces cursor{{"cursor.desktop", "cursor"}, {".cursor"}};
    static const Traces antigravity{{"antigravity.desktop", "antigravity"},
                                    {".gemini/antigravity", ".gemini/antigravity-cli", ".gemini/antigravity-ide"}};
    // With no default case, the compiler can warn when a new agent has no entry; the return below
    // serves values outside the enumeration.
    switch (kind) {
        case AgentKind::claude: return claude;
        case AgentKind::codex: return codex;
        case AgentKind::cursor: return cursor;
        case AgentKind::antigravity: return antigravity;
    }
    return claude;
}

bool anythingAt(const std::filesystem::path& path) {
    // lstat does not follow links, so a link whose target is gone still counts as a trace. Any
    // failure, a folder that may not be searched included, reads as nothing there.
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<std::filesystem::path> AgentDetector::defaultApplicationDirectories(const std::filesystem::path& home) {
    return {"/usr/share/applications", "/usr/local/share/applications", home / ".local/share/applications",
            "/var/lib/snapd/desktop/applications", "/opt"};
}

std::vector<std::filesystem::path> AgentDetector::defaultBinaryDirectories(const std::filesystem::path& home) {
    // These come before PATH, so their evidence is listed first whatever the order of PATH.
    std::vector<std::filesystem::path> folders{home / ".local/bin", home / ".claude/local", home / ".npm-global/bin",
                                               home / ".bun/bin", "/usr/local/bin", "/usr/bin", "/snap/bin"};
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest = path;
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            // Without a colon, `colon` is npos and substr takes all that is left, the last entry.
            std::filesystem::path entry(std::string(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
            // A relative entry would make detection depend on the working folder.
            if (!entry.is_absolute()) continue;
            // Normalized so that another spelling of a listed folder is not searched twice:
            // "/usr/bin/../bin" becomes "/usr/bin" and is dropped.
            entry = entry.lexically_normal();
            if (std::find(folders.begin(), folders.end(), entry) == folders.end()) folders.push_back(entry);
        }
    }
    return folders;
}

// `home` is copied, not moved, into the first argument, because the other two read it and the
// order in which arguments are evaluated is not fixed.
AgentDetector::AgentDetector(std::filesystem::path home)
    : AgentDetector(home, defaultApplicationDirectories(home), defaultBinaryDirectories(home)) {}

AgentDetector::AgentDetector(std::filesystem::path home, std::vector<std::filesystem::path> applicationDirectories,
                             std::vector<std::filesystem::path> binaryDirectories)
    : home_(std::move(home)),
      applicationDirectories_(std::move(applicationDirectories)),
      binaryDirectories_(std::move(binaryDirectories)) {}

DetectedAgent AgentDetector::detect(AgentKind kind) const {
    DetectedAgent result{.kind = kind, .installed = false, .evidence = {}};
    const Traces& traces = tracesOf(kind);
    // Names are the outer loop: all folders are tried for the first name before the second.
    // "cursor" is found as "/opt/cursor", for example.
    for (auto name : traces.applications)
        for (const auto& folder : applicationDirectories_)
            if (anythingAt(folder / name)) result.evidence.push_back((folder / name).string());
    for (auto name : traces.configFolders)
        if (anythingAt(home_ / name)) result.evidence.push_back("~/" + std::string(name));
    for (const auto& folder : binaryDirectories_)
        if (isExecutableFile(folder / cliName(kind))) result.evidence.push_back((folder / cliName(kind)).string());
    // Set last, from the evidence alone, so the two cannot disagree.
    result.installed = !result.evidence.empty();
    return result;
}

std::array<DetectedAgent, 4> AgentDetector::detectAll() const {
    // The size is fixed at four, so kAllAgents must not grow beyond it without this type changing
    // too.
    std::array<DetectedAgent, 4> all;
    for (size_t i = 0; i < kAllAgents.size(); ++i) all[i] = detect(kAllAgents[i]);
    return all;
}

}  // namespace quillaro
