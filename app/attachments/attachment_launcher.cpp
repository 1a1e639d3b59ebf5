/*
 * Sorts a path by its metadata and name into one of three ways, then acts on it: the default
 * application, the file manager or nothing.
 */
#include "app/attachments/attachment_launcher.h"

#include <sys/stat.h>

#include <QDesktopServices>
#include <QUrl>

#include "app/platform/workspace.h"

namespace quillaro::app {

namespace fs = std::filesystem;

namespace {

bool namesDesktopEntry(const fs::path& path) {
    return QString::fromStdString(path.filename().string()).endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

}  // namespace

// Both names are checked because stat follows links: "notes.txt" linking to "tool.desktop" reveals
// its folder. A dangling link fails stat and gives nothing.
AttachmentLauncher::Way AttachmentLauncher::wayFor(const fs::path& path) {
    struct stat info {};
    if (!path.is_absolute() || ::stat(path.c_str(), &info) != 0) return Way::nothing;
    std::error_code error;
    const fs::path target = fs::canonical(path, error);
    // Any one execute bit rules a file out: 0644 passes, 0744 does not.
    const bool plainFile = S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0;
    if (!error && plainFile && !namesDesktopEntry(path) && !namesDesktopEntry(target)) return Way::open;
    return Way::revealFolder;
}

void AttachmentLauncher::open(const QString& path) {
    const fs::path file = path.toStdString();
    switch (wayFor(file)) {
    case Way::open:
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        break;
    case Way::revealFolder:
        // Normalising first turns "/a/b/../run.sh" into "/a/run.sh", so "/a" is shown.
        workspace_.revealFolder(file.lexically_normal().parent_path().string());
        break;
    case Way::nothing:
        break;
    }
}

}  // namespace quillaro::app
