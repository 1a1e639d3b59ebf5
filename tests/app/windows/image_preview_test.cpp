/*
 * Checks how an attached file is opened, from the choice between opening it and showing its folder
 * to the window that previews a picture. File openings are caught by a URL handler and folder
 * reveals by a fake workspace, so the tests can compare exactly what reached the desktop. The
 * fixture joins a real attachments folder on disk to fake screens and windows and a clock moved by
 * hand. Pictures load while the event loop runs, so tests wait for the preview's signal or for the
 * caught URLs before looking at the result.
 */
#include "app/windows/image_preview.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include <filesystem>

#include "app/attachments/attachment_launcher.h"
#include "app/platform/fake/fake_screens.h"
#include "app/platform/fake/fake_window_system.h"
#include "app/platform/fake/fake_workspace.h"
#include "app/windows/preview_layout.h"
#include "app/windows/preview_view.h"
#include "app/windows/window_shape.h"
#include "app_support/cut_look.h"
#include "app_support/golden.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;
using quillaro::testing::shownCut;
using Way = AttachmentLauncher::Way;

// Takes the desktop's file openings instead of xdg-open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler by its name as a string, so `open` has to stay a slot or otherwise
    // invokable, and this class needs its moc output.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration is global to the process; left in place, it would point at a destroyed
    // object when a later test opens a file.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(AttachmentLauncher, OpensOnlyPlainFilesAndShowsTheFolderOfAnythingElse) {
    QTemporaryDir dir;
    // Makes an empty file and returns its path. The separate chmod gives the exact mode, which
    // creation alone would not, as the umask filters it.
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
    // One execute bit is enough to refuse opening: 0610 has it for the group alone, while 0664,
    // writable by the group, still opens. The desktop suffix counts in either case, and links are
    // judged by their target. A bare relative name gives nothing, although `dir` holds a file of
    // that name.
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
    // One call for each way. The exact lists below also show that the script was revealed without
    // being opened and that the missing file caused neither.
    launcher.open(dir.filePath("notes.pdf"));
    launcher.open(QString::fromStdString(script));
    launcher.open(dir.filePath("missing.pdf"));
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("notes.pdf"))});
    EXPECT_EQ(workspace.calls, std::vector<std::string>{"reveal " + dir.path().toStdString()});
}


TEST(PreviewLayout, ShrinksLargePicturesAndWidensSmallOnes) {
    struct Case {
        QRectF visible;
        QSizeF image;
        QSizeF box;
        QRectF window;
    };
    // The height is held to 80% of the visible frame: 3000 becomes 720 of 900, and the width
    // follows at the same scale, 4000 × 0.24 = 960. Small sides are raised to 160 × 120
    // separately, so 800 × 100 becomes 800 × 120. The window adds 18 on each side and is centred:
    // (1440 - 996) / 2 = 222. On the second screen the frame's origin is added: 1440 + (1920 -
    // 876) / 2 = 1962.
    const Case cases[] = {
        {{0, 0, 1440, 900}, {4000, 3000}, {960, 720}, {222, 72, 996, 756}},
        {{0, 0, 1440, 900}, {50, 20}, {160, 120}, {622, 372, 196, 156}},
        {{0, 0, 1440, 900}, {800, 100}, {800, 120}, {302, 372, 836, 156}},
        {{1440, 25, 1920, 1050}, {1000, 1000}, {840, 840}, {1962, 112, 876, 876}},
        {{}, {640, 480}, {160, 120}, {-98, -78, 196, 156}},  // no screen at all
    };
    for (const Case& c : cases) {
        const QSizeF box = PreviewLayout::box(c.visible, c.image);
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(PreviewLayout::windowFrame(c.visible, box), c.window);
    }
}

// A window of the app that has the keyboard, counting the keys it gets.
class Receiver : public QWidget {
public:
    // Does not call the base class, so the key stays accepted here and is recorded once.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
    QList<int> keys;
};

// Member order matters: the launcher and the preview are built from the members above them, and
// the preview, declared last, is destroyed first, while all it was given still exists.
class ImagePreviewTest : public ::testing::Test {
protected:
    ImagePreviewTest() {
        folder = QString::fromStdString(attachments.folder().string());
    }

    // Writes an opaque PNG wherever `path` says, so the caller decides whether it lies in the
    // attachments folder.
    QString picture(const QString& path, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(90, 150, 110));
        image.save(path, "PNG");
        return path;
    }
    // The wait counts only signals that arrive after it begins, so this relies on `opened` coming
    // from the event loop and not from within show(). It returns false after five seconds.
    bool showAndWait(const QString& path) {
        QSignalSpy shown(&preview, &ImagePreview::opened);
        preview.show(path);
        return shown.wait(5000);
    }
    QTemporaryDir home;
    Attachments attachments{QuillaroPaths(home.path().toStdString())};
    QString folder;
    FakeScreens screens;
    FakeWindowSystem windows;
    FakeWorkspace workspace;
    AttachmentLauncher launcher{workspace};
    ManualClock clock;
    OpenedUrls opened;
    ImagePreview preview{attachments, launcher, screens, windows, clock};
};

TEST_F(ImagePreviewTest, ShowsAnAttachedImageCentredOnTheScreenUnderThePointer) {
    EXPECT_EQ(preview.closedAt(), kDistantPast);
    ASSERT_TRUE(showAndWait(picture(folder + "/1-photo.png", {2000, 1500})));
    // The window is 933⅓ + 36 = 969⅓ wide, from 235⅓ to 1204⅔; on whole pixels that is 235 to
    // 1205, hence the width of 970.
    QWidget* panel = preview.panel();
    ASSERT_NE(panel, nullptr);
    // Visible frame 1440 × 875 above a 25 px panel at the bottom: box 933⅓ × 700,
    // centred, 94.5 from the top of the 900 px screen.
    EXPECT_EQ(panel->geometry(), QRect(235, 95, 970, 736));
    EXPECT_EQ(windows.floating.at(panel), WindowSystem::Listing::hidden);
    // The panel never takes the keyboard, so Escape is typed at another window of the app, as the
    // next test does.
    EXPECT_FALSE(windows.acceptsKeyboard.at(panel));
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(ImagePreviewTest, EscapeClosesThePreviewAndIsNotPassedOn) {
    Receiver receiver;
    receiver.show();
    ASSERT_TRUE(showAndWait(picture(folder + "/1-photo.png", {300, 200})));
    // Moves time on from the opening, so that closedAt() can match only the moment of the Escape.
    clock.advance(5);
    QTest::keyClick(&receiver, Qt::Key_Escape);
    EXPECT_EQ(preview.panel(), nullptr);
    EXPECT_EQ(preview.closedAt(), clock.now());
    EXPECT_TRUE(receiver.keys.isEmpty());
    // With the preview gone, the same key must reach the window it was typed in.
    QTest::keyClick(&receiver, Qt::Key_Escape);
    EXPECT_EQ(receiver.keys, QList<int>{Qt::Key_Escape});

    // Closing with nothing open changes nothing.
    clock.advance(5);
    preview.close(true);
    // The clock has moved 5 since the Escape; a close that stamped the time again would give now.
    EXPECT_EQ(preview.closedAt(), clock.now() - 5);
}

// Minimised or hidden by another program, the preview is no longer seen:
// the first Escape goes where the user meant it, and no click waits for it.
TEST_F(ImagePreviewTest, APreviewNoLongerSeenTakesNoEscape) {
    Receiver receiver;
    receiver.show();
    for (const bool minimised : {true, false}) {
        ASSERT_TRUE(showAndWait(picture(folder + "/1-photo.png", {300, 200})));
        QWidget* panel = preview.panel();
        ASSERT_NE(panel, nullptr);
        if (minimised) panel->showMinimized();
        else panel->hide();
        // Nobody called close(): being out of sight is enough for panel() to give null.
        EXPECT_EQ(preview.panel(), nullptr);
        // The first round leaves its Escape in the list, which would spoil the second round's
        // comparison.
        receiver.keys.clear();
        QTest::keyClick(&receiver, Qt::Key_Escape);
        EXPECT_EQ(receiver.keys, QList<int>{Qt::Key_Escape}) << (minimised ? "minimised" : "hidden");
    }
}

TEST_F(ImagePreviewTest, ASecondPictureReplacesTheFirstAtOnce) {
    ASSERT_TRUE(showAndWait(picture(folder + "/1-a.png", {300, 200})));
    // A QPointer, because the replaced panel may be deleted; it then turns null instead of
    // dangling, and the check below accepts either deleted or hidden.
    QPointer<QWidget> first = preview.panel();
    ASSERT_TRUE(showAndWait(picture(folder + "/1-b.png", {50, 20})));
    EXPECT_NE(preview.panel(), first.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    // 50 × 20 is raised to the smallest box, 160 × 120, plus 18 on each side, so the size belongs
    // to the second picture.
    EXPECT_EQ(preview.panel()->size(), QSize(196, 156));
}

TEST_F(ImagePreviewTest, WhatIsNotAnAttachedPictureGoesToTheLauncher) {
    const QString pdf = folder + "/1-report.pdf";
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString outside = picture(home.filePath("outside.png"), {10, 10});
    const QString damaged = folder + "/1-damaged.png";
    {
        // The inner scope closes the file, so its bytes are on disk before the preview reads them.
        QFile out(damaged);
        out.open(QIODevice::WriteOnly);
        out.write("not a picture");
    }
    preview.show(pdf);
    preview.show(outside);
    preview.show(damaged);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.urls.size() == 3; }, 5000));
    // Three different reasons, in the order of the calls: not a picture, a picture outside the
    // attachments folder, and a .png in the folder that does not decode.
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(outside),
                                        QUrl::fromLocalFile(damaged)}));
    EXPECT_EQ(preview.panel(), nullptr);
}

TEST(PreviewView, PictureBorderShadowAndButtons) {
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    // Single white pixels at the centres of alternate 40 px squares, (20, 20), (100, 20), then
    // (60, 60) and so on, make a shifted or scaled picture show in the golden.
    for (int y = 0; y < 160; y += 40)
        for (int x = (y / 40 % 2) * 40; x < 240; x += 80) image.setPixelColor(x + 20, y + 20, Qt::white);
    ManualClock clock;
    PreviewView view(image, {240, 160}, &clock);
    EXPECT_EQ(view.size(), QSize(276, 196));
    // Both buttons sit 10 inside the picture, which starts at 18: the close button at x = 222, y =
    // 28, and the open button 32 further left, leaving a gap of 6.
    EXPECT_EQ(view.closeButton(), QRectF(18 + 240 - 10 - 26, 28, 26, 26));
    EXPECT_EQ(view.openButton(), QRectF(18 + 240 - 10 - 26 - 32, 28, 26, 26));
    EXPECT_TRUE(matchesGoldens(view, QStringLiteral("windows"), QStringLiteral("preview_view")));
}

// Without a compositor the window is cut to its box, not to the darkest part
// of its shadow: the box whole from its first frame (no growing in), the
// buttons inside it, nothing below it, and the picture's clear parts grey,
// not black.
TEST(PreviewView, InACutWindowIsItsBoxWithThePicturesClearPartsGrey) {
    QImage image(240, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter must finish before the view is given the image, hence the scope. The ellipse
        // leaves the picture's corners clear.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(70, 130, 180));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(40, 20, 160, 120));
    }
    ManualClock clock;
    FakeWindowSystem windows;
    windows.composited = false;
    PreviewView view(image, {240, 160}, &clock);
    WindowShape::follow(view, windows);
    view.show();
    // The clock is never advanced, so the cut read next is that of the entrance's very first
    // frame.
    view.enter();
    const QRegion cut = WindowShape::painted(view).region;
    EXPECT_EQ(cut.boundingRect(), view.boxRect().toAlignedRect());
    for (const QRectF& button : {view.openButton(), view.closeButton()})
        EXPECT_TRUE(cut.contains(button.center().toPoint()));
    const QColor desktop(0xdd, 0xe4, 0xea);
    for (const qreal ratio : {1.0, 2.0}) {
        // The image is in device pixels, so the point is scaled too. (24, 24) is the picture's own
        // (6, 6), outside the ellipse; black there would have a lightness of 0.
        const QImage shown = shownCut(view, ratio, desktop);
        // A clear corner of the picture, inside the box.
        EXPECT_GT(shown.pixelColor(QPoint(24, 24) * ratio).lightnessF(), 0.2);
        EXPECT_TRUE(matchesGolden(shown, QStringLiteral("windows"),
                                  ratio == 2 ? QStringLiteral("preview_cut@2x") : QStringLiteral("preview_cut")));
    }
}

}  // namespace
}  // namespace quillaro::app

#include "image_preview_test.moc"
