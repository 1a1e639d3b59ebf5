/*
 * Settles which folders make up the work area and judges paths against them. The constructor fills
 * the list once, the repository around the command's folder first and the absolute workspace roots
 * after it; both path tests then read it through isInside. That comparison works on text alone, so
 * links have to be followed beforehand: mayLeadInside does so itself, holds leaves it to its
 * caller.
 */
#include "core/gating/work_area.h"

#include <algorithm>

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// The top of the outermost repository that holds `folder`, or `folder`. A
// home folder kept in git (dotfiles, "git init ~") is the user's, not a
// project: below it the outermost repository is sought under it.
fs::path outermostRepository(const fs::path& folder, const fs::path& home) {
    // With a ".git" in /h, /h/a and /h/a/b and home at /h, starting from /h/a/b gives /h/a: the
    // climb ends at home before home's own ".git" is looked at.
    fs::path top = folder;
    for (fs::path dir = folder;; dir = dir.parent_path()) {
        if (dir == home && dir != folder) return top;
        std::error_code error;
        if (fs::exists(dir / ".git", error)) top = dir;
        if (dir == dir.root_path()) return top;
    }
}

}  // namespace

WorkArea::WorkArea(const fs::path& folder, const std::vector<std::string>& workspaceRoots, std::string_view home)
    : folder_(folder) {
    std::error_code error;
    const fs::path resolvedHome = home.starts_with('/') ? fs::weakly_canonical(fs::path(home), error) : fs::path();
    roots_.push_back(outermostRepository(folder, error ? fs::path() : resolvedHome));
    for (const std::string& root : workspaceRoots) {
        const fs::path given(root);
        if (!given.is_absolute()) continue;
        const fs::path resolved = fs::weakly_canonical(given, error);
        roots_.push_back(error ? given.lexically_normal() : resolved);
    }
}

bool WorkArea::holds(const fs::path& path) const {
    return std::any_of(roots_.begin(), roots_.end(), [&](const fs::path& root) { return isInside(path, root); });
}

bool WorkArea::mayLeadInside(std::string_view path) const {
    const fs::path given(path);
    if (!given.is_absolute()) return true;
    const fs::path plain = given.lexically_normal();
    if (isInside(plain, "/proc") || isInside(plain, "/dev/fd")) return true;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(given, error);
    if (error) return true;
    // Both forms count: the plain one catches a link lying in the area that points out, the
    // resolved one a link outside that points in.
    return holds(plain) || holds(resolved) || isInside(resolved, "/proc") || isInside(resolved, "/dev/fd");
}

bool isInside(const fs::path& file, const fs::path& area) {
    std::string top = area.string();
    while (top.size() > 1 && top.ends_with('/')) top.pop_back();
    const std::string path = file.string();
    if (top == "/") return true;
    // "/work" holds "/work/a" but not "/workshop", since a slash must follow the prefix.
    return path == top || (path.starts_with(top) && path[top.size()] == '/');
}

}  // namespace quillaro
