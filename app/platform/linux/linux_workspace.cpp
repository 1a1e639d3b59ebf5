/*
 * Finds, raises and starts other programs for an application id. One way leads through
 * processesOf(), which matches running executables to the id, for isRunning() and activate(). The
 * other turns the id into a program name and looks it up with program(), for launch() and
 * openFolder(). Whatever is started goes through start(), and failure comes back as false.
 */
#include "app/platform/linux/linux_workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>
#include <unistd.h>

#include "app/platform/project_folder.h"
#include "core/base/child_process.h"
#include "core/service/host_app.h"
#include "core/service/process_probe.h"

namespace quillaro::app {

namespace fs = std::filesystem;
using quillaro::HostApp;
using quillaro::ProcessProbe;

// `windows` is held by reference and must outlive this object. `processes` is called anew for each
// query, so answers follow the current process table.
LinuxWorkspace::LinuxWorkspace(WindowSystem& windows, fs::path home, std::vector<fs::path> applications,
                               std::vector<fs::path> programs, ProcessTable processes)
    : windows_(windows),
      home_(std::move(home)),
      applications_(std::move(applications)),
      programs_(std::move(programs)),
      processes_(std::move(processes)) {}

std::vector<LinuxWorkspace::RunningProgram> LinuxWorkspace::thisUsersPrograms() {
    std::vector<RunningProgram> running;
    for (pid_t pid : ProcessProbe::allProcessIds())
        if (auto exe = ProcessProbe::path(pid)) running.push_back({pid, *exe});
    return running;
}

std::optional<fs::path> LinuxWorkspace::program(std::string_view name) const {
    for (const auto& folder : programs_) {
        fs::path candidate = folder / name;
        std::error_code error;
        // The file type is checked as well because a folder can also pass the X_OK test. The first
        // match in the order of programs_ wins.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::vector<int> LinuxWorkspace::processesOf(std::string_view appId) const {
    std::vector<int> found;
    for (const auto& running : processes_())
        if (HostApp::forExecutable(running.executable.string()) == appId) found.push_back(running.pid);
    return found;
}

bool LinuxWorkspace::isRunning(std::string_view appId) const { return !processesOf(appId).empty(); }

bool LinuxWorkspace::isInstalled(std::string_view appId) const {
    std::string entry = std::string(appId) + ".desktop";
    for (const auto& folder : applications_) {
        std::error_code error;
        if (fs::exists(folder / entry, error)) return true;
    }
    // A program without a desktop entry still counts when its executable is found.
    auto name = HostApp::executable(appId);
    return name && program(*name);
}

bool LinuxWorkspace::activate(std::string_view appId) {
    // Only a window of a running process is raised; nothing is started when there is none.
    auto window = windows_.windowOf(processesOf(appId));
    if (!window) return false;
    windows_.activate(*window);
    return true;
}

bool LinuxWorkspace::launch(std::string_view appId) {
    auto name = HostApp::executable(appId);
    auto path = name ? program(*name) : std::nullopt;
    return path && start(*path, {});
}

bool LinuxWorkspace::openFolder(const std::string& path, std::string_view appId) {
    auto folder = ProjectFolder::checked(path);
    auto name = HostApp::executable(appId);
    auto editor = name ? program(*name) : std::nullopt;
    // "--" ends the options by convention, so the folder is read as an operand. Both values are
    // checked before they are dereferenced.
    return folder && editor && start(*editor, {"--", *folder});
}

bool LinuxWorkspace::revealFolder(const std::string& path) {
    auto folder = ProjectFolder::checked(path);
    if (!folder) return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(*folder));
    // ShowFolders takes a list of URIs and a startup id, which is left empty.
    auto show = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                    QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"))
                << QStringList{url.toString(QUrl::FullyEncoded)} << QString();
    // Blocks the caller for up to 2 seconds. An error reply, such as for a missing file manager
    // service or a timeout, falls through to xdg-open.
    if (QDBusConnection::sessionBus().call(show, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage) return true;
    // A file URL, never a bare path, so that nothing can read as an option.
    return openWithDesktop(url);
}

bool LinuxWorkspace::openWithDesktop(const QUrl& url) {
    auto opener = program("xdg-open");
    return opener && start(*opener, {url.toString(QUrl::FullyEncoded).toStdString()});
}

bool LinuxWorkspace::openTerminal() {
    // The user's own choice first, by the variable many desktops' tools read.
    const std::string chosen = qEnvironmentVariable("TERMINAL").toStdString();
    std::optional<fs::path> terminal;
    // A name with a slash is refused, since an absolute one would replace the folder it is joined
    // to in program(). A value with arguments is looked up as one file name; when nothing is
    // found, x-terminal-emulator is tried.
    if (!chosen.empty() && chosen.find('/') == std::string::npos) terminal = program(chosen);
    if (!terminal) terminal = program("x-terminal-emulator");
    return terminal && start(*terminal, {});
}

bool LinuxWorkspace::start(const fs::path& path, const std::vector<std::string>& arguments) {
    return quillaro::startProgram(path, arguments, home_).ok();
}

}  // namespace quillaro::app
