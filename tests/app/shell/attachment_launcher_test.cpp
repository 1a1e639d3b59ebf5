/*
 * Checks how a path is sorted into opening it, revealing its folder or doing nothing, then that
 * the launcher acts on that choice. The table calls wayFor on files built in a temporary folder;
 * the calls to open are read back from the URL handler and the fake workspace.
 */
#include "app/shell/attachment_launcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <filesystem>

#include "app/platform/fake/fake_workspace.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;
using Way = AttachmentLauncher::Way;

// Takes the desktop's file openings instead of xdg-open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so open must stay a slot; the destructor unsets it
    // before the object is gone.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(AttachmentLauncher, OpensOnlyPlainFilesAndShowsTheFolderOfAnythingElse) {
    QTemporaryDir dir;
    // The temporary QFile leaves an empty file. chmod then sets the exact mode, as the umask could
    // strip bits such as the group write of 0664.
    auto make = [&](const QString& name, int mode) {
        const QString path = dir.filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        ::chmod(path.toStdString().c_str(), mode);
        return path.toStdString();
    };
    const std::string script = make("run.sh", 0755);
    fs::create_symlink(script, dir.filePath("innocent.txt").toStdString());
    fs::create_symlink(make("entry.desktop", 0644), dir.filePath("entry.txt").toStdString());
    ::mkfifo(dir.filePath("pipe").toStdString().c_str(), 0600);
    struct Case {
        std::string path;
        Way way;
    };
    // The group's execute bit alone (0610) is enough to reveal instead of open. A desktop entry at
    // 0644 has no such bit and goes by its extension, in upper or lower case.
    const Case cases[] = {
        {make("notes.pdf", 0644), Way::open},
        {make("shared.txt", 0664), Way::open},
        {script, Way::revealFolder},
        {make("group-run", 0610), Way::revealFolder},
        {make("app.desktop", 0644), Way::revealFolder},
        {make("APP.DESKTOP", 0644), Way::revealFolder},
        {dir.filePath("innocent.txt").toStdString(), Way::revealFolder},  // a link to a program
        {dir.filePath("entry.txt").toStdString(), Way::revealFolder},     // a link to a desktop entry
        {dir.filePath("pipe").toStdString(), Way::revealFolder},
        {dir.path().toStdString(), Way::revealFolder},
        {dir.filePath("missing.pdf").toStdString(), Way::nothing},
        {"notes.pdf", Way::nothing},
    };
    for (const Case& c : cases) EXPECT_EQ(AttachmentLauncher::wayFor(c.path), c.way) << c.path;

    OpenedUrls opened;
    FakeWorkspace workspace;
    AttachmentLauncher launcher(workspace);
    launcher.open(dir.filePath("notes.pdf"));
    launcher.open(QString::fromStdString(script));
    launcher.open(dir.filePath("missing.pdf"));
    // Three calls leave one entry in each list, so the missing file was neither opened nor
    // revealed.
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("notes.pdf"))});
    EXPECT_EQ(workspace.calls, std::vector<std::string>{"reveal " + dir.path().toStdString()});
}

}  // namespace
}  // namespace quillaro::app

#include "attachment_launcher_test.moc"
