// The folders whose files the agent works on, and may have written with its
// own edit tool, which no shell hook sees: every folder the editor has open,
// the outermost repository around the command's folder below the home
// folder (a ".git" planted in a subfolder does not make the rest outside),
// and the folder itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

class WorkArea {
public:
    // `folder` is absolute and resolved; `workspaceRoots` as the agent sent
    // them (a relative one is passed over: it names nothing for sure);
    // `home` the agent's home folder, whose own repository (a home kept in
    // git) makes no folder below it part of the area.
    WorkArea(const std::filesystem::path& folder, const std::vector<std::string>& workspaceRoots,
             std::string_view home = {});

    // Whether `path` (absolute, resolved) lies in one of the folders.
    bool holds(const std::filesystem::path& path) const;

    // Whether a path named in a setting may lead a program into the area,
    // or to files no one can judge: relative (to wherever the program runs),
    // under "/proc" or "/dev/fd" (another process's folders and files), or
    // inside the area once its links are followed.
    bool mayLeadInside(std::string_view path) const;

    const std::vector<std::filesystem::path>& roots() const { return roots_; }
    // The folder the command runs in.
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> roots_;
};

// Whether `file` (resolved) lies inside `area` (resolved).
bool isInside(const std::filesystem::path& file, const std::filesystem::path& area);

}  // namespace quillaro
