#include "core/gating/git_repository_scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/gating/git_attributes.h"
#include "core/gating/git_config.h"
#include "core/gating/git_index.h"
#include "core/gating/git_user_settings.h"
#include "core/gating/read_budget.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxConfigBytes = 1 << 20;
constexpr size_t kMaxPointerBytes = 1 << 16;  // ".git" and "commondir" files
constexpr int kMaxIncludeDepth = 10;          // git's own limit
constexpr int kMaxReads = 4096;               // files and folders looked at in one scan
constexpr int kMaxModuleDepth = 8;
// What one scan may hold of the configuration files it reads and of the
// settings and gitlinks it takes out of them, all together: includes that
// loop or fan out, or an index that names the same long path again and
// again, stop the scan with doubt instead of growing it.
constexpr size_t kMaxHeldBytes = 8 << 20;
constexpr size_t kMaxHeldEntries = 1 << 16;

enum class Kind { missing, folder, file, doubt };

Kind kindOf(const fs::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? Kind::folder : Kind::file;
    return errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::doubt;
}

bool isMissing(const Error& error) { return error.code == ENOENT || error.code == ENOTDIR; }

// A file that holds one path, as git reads it: line ends stripped from the
// end and nothing else (a trailing blank is part of the path), then cut at
// the first NUL, where git's C string ends.
std::string pointerText(std::string text) {
    while (text.ends_with('\n') || text.ends_with('\r')) text.pop_back();
    return text.substr(0, text.find('\0'));
}

fs::path against(const fs::path& base, const fs::path& path) { return path.is_absolute() ? path : base / path; }

// A path as git takes it from a configuration file: "~/" is the home folder,
// a relative path is relative to `base`. Absent for forms not worth guessing
// ("~user/", "%(prefix)/").
std::optional<fs::path> resolvedPath(std::string_view path, const fs::path& base, const fs::path& home) {
    if (path == "~" || path.starts_with("~/")) return home / fs::path(path.substr(std::min<size_t>(2, path.size())));
    if (path.starts_with('~') || path.starts_with("%(")) return std::nullopt;
    return against(base, fs::path(path));
}

// The hook that git runs whenever it writes the index, which "git status" and
// "git diff" do to refresh it.
constexpr std::string_view kReadingHook = "post-index-change";

// What a repository's configuration tells the scan.
struct Repository {
    fs::path gitDir;
    fs::path common;  // where a linked work tree keeps its configuration
    std::optional<std::string> hooksPath;
    std::optional<fs::path> workTree;  // core.worktree
    size_t hashBytes = 20;
    GitDrivers drivers;                        // defined by any of its configuration files
    std::optional<std::string> attributesFile;  // core.attributesFile
};

class RepositoryScan {
public:
    RepositoryScan(const GitUserFiles& files, const WorkArea& area, const VariableValue& variable,
                   GitReadPrograms* programs)
        : files_(files), area_(area), variable_(variable), programs_(programs) {}

    bool upwardsFrom(const fs::path& folder) {
        // The system's and the user's configuration come first for every repository.
        for (const fs::path& file : files_.configFiles)
            if (configFile(file, 0, userSettings_, !area_.mayLeadInside(file.string()))) return true;
        if (userSettings_.workTree) return true;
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
        const std::string pointer = pointerText(std::move(*text));
        if (!pointer.starts_with("gitdir: ") || pointer.size() == 8) return true;
        const fs::path gitDir = against(entry.parent_path(), fs::path(pointer.substr(8)));
        // git stops where the folder it is pointed at is not there.
        if (kindOf(gitDir) != Kind::folder) return true;
        return gitDirectory(gitDir, workTree);
    }

    bool gitDirectory(const fs::path& gitDir, const std::optional<fs::path>& workTree) {
        const fs::path key = gitDir.lexically_normal();
        auto known = repositories_.find(key);
        const bool fresh = known == repositories_.end();
        if (fresh) {
            if (spend()) return true;
            known = repositories_.emplace(key, readRepository(gitDir)).first;
        }
        if (!known->second) return true;
        const Repository& repository = *known->second;  // map entries stay where they are
        if (fresh && moduleDirectories(repository.common / "modules", 0)) return true;
        // A repository seen before under another work tree is looked at again
        // there: each work tree has gitlinks and a ".gitmodules" of its own.
        bool inWorkTree = false;
        for (const std::optional<fs::path>& tree : {workTree, repository.workTree}) {
            if (!tree) continue;
            inWorkTree = true;
            if (!visited_.insert({key, tree->lexically_normal()}).second) continue;
            if (readingHook(repository, tree) || enteredRepositories(repository, *tree) ||
                attributesNameDriver(repository, *tree))
                return true;
        }
        // Without a work tree the attributes may come from a commit.
        return !inWorkTree && visited_.insert({key, fs::path()}).second &&
               (readingHook(repository, std::nullopt) || !repository.drivers.empty());
    }

    // Whether an attribute git reads in `workTree` names a driver that a
    // configuration defines: git runs its program on "git status" or "git diff".
    bool attributesNameDriver(const Repository& repository, const fs::path& workTree) {
        if (repository.drivers.empty()) return false;
        std::vector<fs::path> files{repository.gitDir / "info/attributes", repository.common / "info/attributes"};
        if (files_.systemAttributes) files.push_back(*files_.systemAttributes);
        if (repository.attributesFile) {
            auto file = resolvedPath(*repository.attributesFile, workTree, files_.home);
            if (!file) return true;
            files.push_back(*file);
        } else {
            files.push_back(files_.attributesFile);
        }
        if (workTreeNamesDriver(workTree, files, repository.drivers)) return true;
        // Where the work tree has no plain file of the index's attributes (it
        // was deleted, or is a link git does not follow), git reads them
        // from the index.
        if (spend()) return true;
        auto indexed = attributesFilePaths(repository.gitDir / "index", repository.hashBytes, budget_);
        if (!indexed) return true;
        return std::any_of(indexed->begin(), indexed->end(), [&](const std::string& path) {
            struct stat st{};
            return ::lstat((workTree / fs::path(path)).c_str(), &st) != 0 || !S_ISREG(st.st_mode);
        });
    }

    // Absent on doubt.
    std::optional<Repository> readRepository(const fs::path& gitDir) {
        Repository repository = userSettings_;
        repository.gitDir = repository.common = gitDir;
        if (auto text = readSmallFile(gitDir / "commondir", kMaxPointerBytes)) {
            const std::string pointer = pointerText(std::move(*text));
            if (pointer.empty()) return std::nullopt;  // git stops
            repository.common = against(gitDir, fs::path(pointer));
            if (kindOf(repository.common) != Kind::folder) return std::nullopt;
        } else if (!isMissing(text.error())) {
            return std::nullopt;
        }
        if (configFile(repository.common / "config", 0, repository) ||
            configFile(gitDir / "config.worktree", 0, repository))
            return std::nullopt;
        return repository;
    }

    // True on a setting not known to be harmless, or on doubt. The user's
    // own files (`usersOwn`: outside the work area) are trusted but for what
    // leads into the area; a repository's may hold only what is known to be
    // harmless (a repository's alias could take the name of one the user
    // counts as a read).
    bool configFile(const fs::path& file, int depth, Repository& repository, bool usersOwn = false) {
        if (depth > kMaxIncludeDepth || spend()) return true;
        auto text = readSmallFile(file, kMaxConfigBytes);
        if (!text) return !isMissing(text.error());  // git passes over a missing file
        if (!budget_.take(text->size())) return true;
        auto entries = parseGitConfig(*text, budget_);
        if (!entries) return true;
        for (const GitConfigEntry& entry : *entries) {
            const bool core = entry.section == "core" && entry.subsection.empty();
            if (usersOwn && programs_) programs_->note(entry);
            if (isInclude(entry)) {
                if (!entry.value) return true;
                auto included = resolvedPath(*entry.value, file.parent_path(), files_.home);
                if (!included ||
                    configFile(*included, depth + 1, repository, usersOwn && !area_.mayLeadInside(included->string())))
                    return true;
            } else if (core && entry.name == "hookspath") {
                if (!entry.value) return true;
                repository.hooksPath = entry.value;
            } else if (const std::string driver = definedDriver(entry.section, entry.subsection); !driver.empty()) {
                // Harmless while no attribute names it; the user's own while
                // its program and files are outside the area, even then.
                if (!usersOwn || !userSettingStaysOutside(entry, area_, files_.home.string(), variable_)) repository.drivers.insert(driver);
            } else if (core && entry.name == "attributesfile") {
                if (!entry.value) return true;
                repository.attributesFile = entry.value;
            } else if (usersOwn && entry.section == "alias" && entry.subsection.empty()) {
                continue;
            } else if (usersOwn ? !userSettingStaysOutside(entry, area_, files_.home.string(), variable_) : !isHarmless(entry)) {
                return true;
            } else if (core && entry.name == "worktree") {
                if (!entry.value) return true;
                repository.workTree = against(repository.gitDir, fs::path(*entry.value));
            } else if (entry.section == "extensions" && entry.name == "objectformat") {
                const std::string format = asciiLowercased(entry.value.value_or(""));
                if (format != "sha1" && format != "sha256") return true;
                repository.hashBytes = format == "sha256" ? 32 : 20;
            }
        }
        return false;
    }

    bool readingHook(const Repository& repository, const std::optional<fs::path>& workTree) {
        fs::path hooks = repository.common / "hooks";
        if (const auto& hooksPath = repository.hooksPath) {
            // A relative path is relative to the work tree, which a repository
            // found without one does not tell.
            const bool relative = !fs::path(*hooksPath).is_absolute() && !hooksPath->starts_with('~');
            if (relative && !workTree) return true;
            auto resolved = resolvedPath(*hooksPath, workTree.value_or(repository.common), files_.home);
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

    // The repositories git enters from a work tree: every gitlink of the
    // index, with or without ".gitmodules", and every path ".gitmodules" names.
    bool enteredRepositories(const Repository& repository, const fs::path& workTree) {
        if (spend()) return true;
        auto paths = gitlinkPaths(repository.gitDir / "index", repository.hashBytes, budget_);
        if (!paths) return true;
        auto text = readSmallFile(workTree / ".gitmodules", kMaxConfigBytes);
        if (text) {
            if (!budget_.take(text->size())) return true;
            auto entries = parseGitConfig(*text, budget_);
            if (!entries) return true;
            for (const GitConfigEntry& entry : *entries) {
                if (entry.section != "submodule" || entry.name != "path") continue;
                if (!entry.value) return true;
                paths->push_back(*entry.value);
            }
        } else if (!isMissing(text.error())) {
            return true;
        }
        for (const std::string& path : *paths) {
            if (spend()) return true;
            const fs::path subTree = workTree / fs::path(path);
            if (gitEntry(subTree / ".git", subTree)) return true;
        }
        return false;
    }

    const GitUserFiles& files_;
    const WorkArea& area_;
    const VariableValue& variable_;
    GitReadPrograms* programs_;
    Repository userSettings_;  // what the files outside any repository set
    int reads_ = kMaxReads;
    ReadBudget budget_{kMaxHeldBytes, kMaxHeldEntries};
    std::map<fs::path, std::optional<Repository>> repositories_;
    std::set<std::pair<fs::path, fs::path>> visited_;
};

}  // namespace

bool repositoryMayRunProgram(const std::filesystem::path& folder, const GitUserFiles& files, const WorkArea& area,
                             const VariableValue& variable, GitReadPrograms* programs) {
    return RepositoryScan(files, area, variable, programs).upwardsFrom(folder);
}

}  // namespace quillaro
