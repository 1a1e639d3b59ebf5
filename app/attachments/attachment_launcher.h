// Opening an attachment outside the app. Only a regular file that no one may
// execute and that is not a desktop entry opens in the desktop's default
// application (xdg-open): opening a program, a script or a ".desktop" file
// could run it. For anything else the file manager shows its folder.
#pragma once

#include <QString>

#include <filesystem>

namespace quillaro::app {
class Workspace;

class AttachmentLauncher {
public:
    enum class Way { open, revealFolder, nothing };

    explicit AttachmentLauncher(Workspace& workspace) : workspace_(workspace) {}

    // nothing for a relative path or one where nothing exists.
    static Way wayFor(const std::filesystem::path& path);
    void open(const QString& path);

private:
    Workspace& workspace_;
};

}  // namespace quillaro::app
