#include "core/model/git_repository_scan.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/model/git_config.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxConfigBytes = 1 << 20;
constexpr size_t kMaxPointerBytes = 1 << 16;  // ".git" and "commondir" files
constexpr int kMaxIncludeDepth = 10;          // git's own limit
constexpr int kMaxReads = 1024;               // files and folders looked at in one scan
constexpr int kMaxModuleDepth = 8;

enum class Kind { missing, folder, file, doubt };

Kind kindOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? Kind::folder : Kind::file;
    return errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::doubt;
}

bool isMissing(const Error& error) { return error.code == ENOENT || error.code == ENOTDIR; }

// A path as git takes it from a configuration file: "~/" is the home folder,
// a relative path is relative to `base`. Absent for forms not worth guessing
// ("~user/", "%(prefix)/").
std::optional<fs::path> resolvedPath(std::string_view path, const fs::path& base) {
    if (path == "~" || path.starts_with("~/"))
        return QuillaroPaths::userHome() / fs::path(path.substr(std::min<size_t>(2, path.size())));
    if (path.starts_with('~') || path.starts_with("%(")) return std::nullopt;
    fs::path result(path);
    return result.is_absolute() ? result : base / result;
}

// The hook that git runs whenever it writes the index, which "git status" and
// "git diff" do to refresh it.
constexpr std::string_view kReadingHook = "post-index-change";

class RepositoryScan {
public:
    bool upwardsFrom(const fs::path& folder) {
        for (fs::path dir = folder;; dir = dir.parent_path()) {
            if (gitEntry(dir / ".git", dir)) return true;
            // A folder with a HEAD may itself be a repository without a work tree.
            switch (kindOf(dir / "HEAD")) {
                case Kind::missing: break;
                case Kind::doubt: return true;
                default:
                    if (gitDirectory(dir, std::nullopt)) return true;
            }
            if (dir == dir.root_path()) return false;
        }
    }

private:
    bool spend() { return --reads_ < 0; }

    // A ".git" folder, or a ".git" file that says "gitdir: <path>".
    bool gitEntry(const fs::path& entry, const fs::path& workTree) {
        switch (kindOf(entry)) {
            case Kind::missing: return false;
            case Kind::doubt: return true;
            case Kind::folder: return gitDirectory(entry, workTree);
            case Kind::file: break;
        }
        if (spend()) return true;
        auto text = readSmallFile(entry, kMaxPointerBytes);
        if (!text) return true;
        std::string_view pointer = *text;
        while (pointer.ends_with('\n') || pointer.ends_with('\r')) pointer.remove_suffix(1);
        if (!pointer.starts_with("gitdir: ")) return true;
        return gitDirectory(entry.parent_path() / fs::path(pointer.substr(8)), workTree);
    }

    bool gitDirectory(const fs::path& gitDir, const std::optional<fs::path>& workTree) {
        if (!visited_.insert(gitDir.lexically_normal()).second) return false;
        if (spend()) return true;
        // A linked work tree keeps its configuration in the main repository.
        fs::path common = gitDir;
        if (auto text = readSmallFile(gitDir / "commondir", kMaxPointerBytes)) {
            std::string_view pointer = trimmed(*text);
            common = gitDir / fs::path(pointer);
        } else if (!isMissing(text.error())) {
            return true;
        }
        std::optional<std::string> hooksPath;
        if (configFile(common / "config", 0, hooksPath) || configFile(gitDir / "config.worktree", 0, hooksPath))
            return true;
        if (readingHook(common, hooksPath, workTree)) return true;
        if (moduleDirectories(common / "modules", 0)) return true;
        return workTree && checkedOutSubmodules(*workTree);
    }

    bool configFile(const fs::path& file, int depth, std::optional<std::string>& hooksPath) {
        if (depth > kMaxIncludeDepth || spend()) return true;
        auto text = readSmallFile(file, kMaxConfigBytes);
        if (!text) return !isMissing(text.error());
        auto entries = parseGitConfig(*text);
        if (!entries) return true;
        for (const GitConfigEntry& entry : *entries) {
            if (namesProgram(entry)) return true;
            if (entry.section == "core" && entry.name == "hookspath") {
                if (!entry.value) return true;
                hooksPath = entry.value;
            }
            if (isInclude(entry)) {
                if (!entry.value) return true;
                auto included = resolvedPath(*entry.value, file.parent_path());
                if (!included || configFile(*included, depth + 1, hooksPath)) return true;
            }
        }
        return false;
    }

    bool readingHook(const fs::path& common, const std::optional<std::string>& hooksPath,
                     const std::optional<fs::path>& workTree) {
        fs::path hooks = common / "hooks";
        if (hooksPath) {
            // A relative path is relative to the work tree, which a repository
            // found without one does not tell.
            const bool relative = !fs::path(*hooksPath).is_absolute() && !hooksPath->starts_with('~');
            if (relative && !workTree) return true;
            auto resolved = resolvedPath(*hooksPath, workTree.value_or(common));
            if (!resolved) return true;
            hooks = *resolved;
        }
        return kindOf(hooks / kReadingHook) != Kind::missing;
    }

    // Submodules keep their repositories under "modules", by name; a name may
    // hold slashes, so a folder there is either a repository or a step of a name.
    bool moduleDirectories(const fs::path& folder, int depth) {
        if (depth > kMaxModuleDepth) return true;
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error) return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
        for (const fs::directory_entry& entry : entries) {
            if (spend()) return true;
            if (!entry.is_directory(error)) continue;
            switch (kindOf(entry.path() / "HEAD")) {
                case Kind::doubt: return true;
                case Kind::missing:
                    if (moduleDirectories(entry.path(), depth + 1)) return true;
                    break;
                default:
                    if (gitDirectory(entry.path(), std::nullopt)) return true;
            }
        }
        return false;
    }

    // Submodules checked out with a repository of their own in the work tree.
    bool checkedOutSubmodules(const fs::path& workTree) {
        if (spend()) return true;
        auto text = readSmallFile(workTree / ".gitmodules", kMaxConfigBytes);
        if (!text) return !isMissing(text.error());
        auto entries = parseGitConfig(*text);
        if (!entries) return true;
        for (const GitConfigEntry& entry : *entries) {
            if (entry.section != "submodule" || entry.name != "path") continue;
            if (!entry.value) return true;
            fs::path subTree = workTree / fs::path(*entry.value);
            if (gitEntry(subTree / ".git", subTree)) return true;
        }
        return false;
    }

    int reads_ = kMaxReads;
    std::set<fs::path> visited_;
};

}  // namespace

bool repositoryNamesProgram(const std::filesystem::path& folder) { return RepositoryScan().upwardsFrom(folder); }

}  // namespace quillaro
