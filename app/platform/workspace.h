// Other programs: which of the known applications run or are installed,
// bringing one forward, starting one, opening a project folder in an editor
// or showing it in the file manager. Applications are named by their
// desktop-entry id, from the one table of known applications (HostApp).
#pragma once

#include <string>
#include <string_view>

namespace quillaro::app {

class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool isRunning(std::string_view appId) const = 0;
    virtual bool isInstalled(std::string_view appId) const = 0;
    // Brings a window of the running application forward; false when it has none.
    virtual bool activate(std::string_view appId) = 0;
    // Starts the application; false when it cannot be started.
    virtual bool launch(std::string_view appId) = 0;
    // Opens the folder in the application. Only an absolute path of an
    // existing folder is passed, as one argument after "--"; false otherwise.
    virtual bool openFolder(const std::string& path, std::string_view appId) = 0;
    // Shows the folder in the file manager; false for anything but an absolute
    // path of an existing folder.
    virtual bool revealFolder(const std::string& path) = 0;
    // Opens a terminal window; false when none is found.
    virtual bool openTerminal() = 0;
};

}  // namespace quillaro::app
