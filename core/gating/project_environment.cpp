/*
 * Splits PATH into entries that are a ".venv/bin" or "node_modules/.bin" folder leading into the
 * work area and the rest, and builds an environment that keeps only the rest.
 * projectEnvironmentOnPath makes the split; folders and folderOf then answer from the entries it
 * stored, and the two note functions put such answers into the card's words. Folder names are
 * compared by their normalised spelling.
 */
#include "core/gating/project_environment.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/base/text.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// ".venv/bin" has to stay first, as projectEnvironmentOnPath takes kFolders[0] for the virtual
// environment.
constexpr std::array<std::string_view, 2> kFolders{".venv/bin", "node_modules/.bin"};

// A folder as written, without "." or ".." steps or a trailing "/".
fs::path normalFolder(const fs::path& folder) { return (folder / "").lexically_normal().parent_path(); }

// Which of kFolders the PATH entry is, as written.
std::optional<std::string_view> folderKind(const fs::path& entry) {
    const fs::path normal = normalFolder(entry);
    // The last two steps decide: "/w/.venv/bin/" gives ".venv/bin", while "/w/bin" gives "w/bin"
    // and matches neither kind.
    const std::string last = (normal.parent_path().filename() / normal.filename()).string();
    for (std::string_view kind : kFolders)
        if (last == kind) return kind;
    return std::nullopt;
}

}  // namespace

std::optional<ProjectEnvironment> projectEnvironmentOnPath(const AgentEnvironment& environment, const WorkArea& area) {
    const auto path = environmentValue(environment, "PATH");
    if (!path) return std::nullopt;
    ProjectEnvironment found{.without = environment, .entries = {}};
    std::string kept;
    // Says whether an entry was kept yet, which an empty `kept` cannot: "/w/.venv/bin::/usr/bin"
    // keeps "" and "/usr/bin", joined as ":/usr/bin".
    bool first = true;
    everyPiece(*path, ":", [&](std::string_view entry) {
        const fs::path given(entry);
        const auto kind = given.is_absolute() ? folderKind(given) : std::nullopt;
        if (!kind || !area.mayLeadInside(entry)) {
            // An empty entry, the working folder, is kept as it stands.
            if (!first) kept += ':';
            kept += entry;
            first = false;
            return true;
        }
        found.entries.emplace_back(normalFolder(given), *kind);
        return true;
    });
    if (found.entries.empty()) return std::nullopt;
    found.without["PATH"] = kept;
    const auto active = environmentValue(environment, "VIRTUAL_ENV");
    // A VIRTUAL_ENV of "/w/.venv/" matches the entry "/w/.venv/bin". It dereferences `active`, so
    // it may run only once that is known to hold a value.
    const auto activated = [&](const auto& entry) {
        return entry.second == kFolders[0] && entry.first.parent_path() == normalFolder(*active);
    };
    if (active && std::any_of(found.entries.begin(), found.entries.end(), activated)) {
        found.without.erase("VIRTUAL_ENV");
        found.without.erase("VIRTUAL_ENV_PROMPT");
    }
    return found;
}

std::vector<std::string> ProjectEnvironment::folders() const {
    std::vector<std::string> kinds;
    for (const auto& [entry, kind] : entries)
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    return kinds;
}

std::optional<std::string> ProjectEnvironment::folderOf(const fs::path& found) const {
    // Normalised as the stored entries are, since they are compared by spelling.
    const fs::path folder = normalFolder(found.parent_path());
    for (const auto& [entry, kind] : entries)
        if (entry == folder) return kind;
    return std::nullopt;
}

std::string projectEnvironmentNote(const std::vector<std::string>& folders) {
    return "Asks because this project's " + joined(folders, " and ") + (folders.size() == 1 ? " is" : " are") + " on PATH.";
}

std::string projectProgramNote(std::string_view program, std::string_view folder) {
    return "Asks because this project's own " + std::string(folder) + "/" + std::string(program) + " runs.";
}

}  // namespace quillaro
