// The shell's windows on a real X server with a window manager: the shortcut
// opens the popup at the pointer, clicks elsewhere (seen through XInput2, no
// grab) close an unpinned popup and leave a pinned one, Escape closes it,
// a click on the alert chip opens the popup, and a picture's preview closes
// on a click or Escape elsewhere with no popup shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "app/attachments/attachment_launcher.h"
#include "app/attachments/attachments.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/image_preview.h"
#include "app_support/quillaro_process.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

using app::CursorWindows;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

class WindowsOnX11 : public ::testing::Test {
protected:
    WindowsOnX11() {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        preview = std::make_unique<app::ImagePreview>(attachments, launcher, *fakes.platform.screens,
                                                      *fakes.platform.windows);
        auto owned = std::make_unique<CursorWindows>(CursorWindows::Services{
            fakes.platform, model->hotkeys(), model->store(), model->scheduler(), SystemClock::shared(), preview.get(),
            nullptr, nullptr, QStringLiteral("test"), std::nullopt, &model->backend(), nullptr, nullptr, {}});
        windows = owned.get();
        model->setWindows(std::move(owned));
        model->start();
    }
    ~WindowsOnX11() override {
        model->cleanUp();
        model->backend().service().stop();
    }

    // Opens the popup with the shortcut, the pointer at (x, y), and waits for its intro.
    void openAt(int x, int y) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
        ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
        ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->introPhase() == app::IntroPhase::done; }));
        QTest::qWait(700);  // past the toggle guard
    }
    bool closedEventually() {
        return eventually([&] { return !windows->popupVisible(); });
    }

    TempDir home{"qv-windows"};
    FakePlatform fakes;
    app::Attachments attachments{QuillaroPaths(home.path())};
    app::AttachmentLauncher launcher{*fakes.workspace};
    std::unique_ptr<app::ImagePreview> preview;
    std::unique_ptr<QuillaroModel> model;
    CursorWindows* windows = nullptr;
};

TEST_F(WindowsOnX11, TheShortcutOpensThePopupOnThePointersScreenAndAClickElsewhereClosesIt) {
    ASSERT_TRUE(model->shortcutRegistered());
    openAt(700, 450);
    const QRect geometry = windows->popup()->geometry();
    EXPECT_NEAR(geometry.center().x(), 720 + (891 / 2.0 - (36 + 565.2) / 2), 3);
    ASSERT_TRUE(xdotool({"mousemove", "20", "880", "click", "1"}));
    EXPECT_TRUE(closedEventually());
}

TEST_F(WindowsOnX11, APinnedPopupStaysAndEscapeClosesIt) {
    openAt(700, 450);
    windows->togglePinned();
    ASSERT_TRUE(xdotool({"mousemove", "20", "880", "click", "1"}));
    QTest::qWait(500);
    EXPECT_TRUE(windows->popupVisible());
    windows->togglePinned();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(closedEventually());
}

TEST_F(WindowsOnX11, AChipClickOpensThePopup) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty(); }));
    ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == QPoint(400, 400); }));
    windows->demoAlert(app::SessionStatus::needsPermission);
    ASSERT_TRUE(windows->chip() && windows->chip()->isVisible());
    const QPoint centre = windows->chip()->geometry().center();
    QTest::qWait(300);  // mapped
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return windows->popupVisible(); }));
}

TEST_F(WindowsOnX11, APreviewWithNoPopupClosesOnAClickOrEscapeInAnotherProgram) {
    const QString picture = QString::fromStdString((attachments.folder() / "1-shot.png").string());
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture, "PNG"));
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    for (const char* elsewhere : {"click", "Escape"}) {
        SCOPED_TRACE(elsewhere);
        QSignalSpy shown(preview.get(), &app::ImagePreview::opened);
        windows->showAttachment(picture);
        ASSERT_TRUE(shown.wait(10000));
        ASSERT_FALSE(windows->popupVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview->panel()));
        if (std::string(elsewhere) == "click") ASSERT_TRUE(xdotool({"mousemove", "20", "880", "click", "1"}));
        else ASSERT_TRUE(xdotool({"key", "Escape"}));
        EXPECT_TRUE(eventually([&] { return preview->panel() == nullptr; }));
        ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    }
}

// The glow, the chip and the image preview, each as it shows: shaped to what
// it paints without a compositor, whole and translucent with one.
class WindowLooks : public WindowsOnX11 {
protected:
    Backdrop backdrop;
};

TEST_F(WindowLooks, TheGlowAndTheChipOfAnAlertAndTheChipWithMoreItems) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty(); }));
    ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == QPoint(400, 400); }));
    windows->demoAlert(app::SessionStatus::needsPermission);
    ASSERT_TRUE(eventually([&] { return windows->glow() && windows->glow()->isVisible() && windows->glowLit(); }));
    EXPECT_TRUE(showsAsPainted(windows->glow(), backdrop.colour)) << "the glow";
    EXPECT_TRUE(showsAsPainted(windows->chip(), backdrop.colour)) << "the chip";
    windows->demoAlert(app::SessionStatus::waitingReply);
    EXPECT_TRUE(showsAsPainted(windows->chip(), backdrop.colour)) << "the chip, again";
}

TEST_F(WindowLooks, TheImagePreview) {
    const QString path = QString::fromStdString((attachments.folder() / "1-photo.png").string());
    std::filesystem::create_directories(attachments.folder());
    QImage picture(600, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    ASSERT_TRUE(picture.save(path, "PNG"));
    QSignalSpy opened(preview.get(), &app::ImagePreview::opened);
    preview->show(path);
    ASSERT_TRUE(opened.wait(5000));
    EXPECT_TRUE(showsAsPainted(preview->panel(), backdrop.colour));
}

}  // namespace
}  // namespace quillaro::testing
