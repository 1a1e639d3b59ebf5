// Other programs on Linux: running applications are found in the process
// table, installed ones by their desktop entry or program, and they are
// started with an argument vector (never a shell), the program being the
// one the table of known applications names for the id. Everything it
// starts, the links and files the app opens included, gets the limits the
// user started the app with.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/platform/linux/url_opener.h"
#include "app/platform/window_system.h"
#include "app/platform/workspace.h"

namespace quillaro::app {

class LinuxWorkspace : public Workspace {
public:
    // A process of this user and the program it runs.
    struct RunningProgram {
        int pid = 0;
        std::filesystem::path executable;
    };
    using ProcessTable = std::function<std::vector<RunningProgram>()>;
    // This user's processes, from /proc (another user's hide their executable).
    static std::vector<RunningProgram> thisUsersPrograms();

    // `applications`: folders of desktop entries; `programs`: folders searched
    // for executables, in order; `processes`: where running programs are found.
    LinuxWorkspace(WindowSystem& windows, std::filesystem::path home,
                   std::vector<std::filesystem::path> applications, std::vector<std::filesystem::path> programs,
                   ProcessTable processes = thisUsersPrograms);

    bool isRunning(std::string_view appId) const override;
    bool isInstalled(std::string_view appId) const override;
    bool activate(std::string_view appId) override;
    bool launch(std::string_view appId) override;
    bool openFolder(const std::string& path, std::string_view appId) override;
    bool revealFolder(const std::string& path) override;
    bool openTerminal() override;

    std::optional<std::filesystem::path> program(std::string_view name) const;

private:
    std::vector<int> processesOf(std::string_view appId) const;
    bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // Opens a URL with the desktop's opener, xdg-open.
    bool openWithDesktop(const QUrl& url);

    WindowSystem& windows_;
    std::filesystem::path home_;
    std::vector<std::filesystem::path> applications_;
    std::vector<std::filesystem::path> programs_;
    ProcessTable processes_;
    UrlOpener urls_{[this](const QUrl& url) { openWithDesktop(url); }};
};

}  // namespace quillaro::app
