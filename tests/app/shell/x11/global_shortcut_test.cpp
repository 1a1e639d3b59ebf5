// The global shortcut on a real X server: a key pressed for the whole desktop
// reaches the controller, and a second program cannot take the same key.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/platform/fake/fake_platform.h"
#include "app/platform/linux/x11_global_keys.h"
#include "app/shell/quillaro_model.h"
#include "app_support/quillaro_process.h"
#include "app_support/recording_windows.h"
#include "app_support/x11_desktop.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

class GlobalShortcut : public ::testing::Test {
protected:
    GlobalShortcut() {
        fakes.platform.keys = std::make_unique<X11GlobalKeys>();
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        auto recording = std::make_unique<RecordingWindows>();
        windows = recording.get();
        model->setWindows(std::move(recording));
        model->start();
    }
    ~GlobalShortcut() override { model->backend().service().stop(); }

    int toggles() const { return int(std::count(windows->calls.begin(), windows->calls.end(), "toggle")); }

    TempDir home{"qv-keys"};
    FakePlatform fakes;
    std::unique_ptr<QuillaroModel> model;
    RecordingWindows* windows = nullptr;
};

TEST_F(GlobalShortcut, CtrlAltSpaceReachesTheController) {
    ASSERT_TRUE(model->shortcutRegistered()) << model->shortcutError()->toStdString();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles() == 1; }, 20000));

    // With NumLock on the shortcut still works.
    ASSERT_TRUE(xdotool({"key", "Num_Lock", "ctrl+alt+space", "Num_Lock"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles() == 2; }, 20000));
}

TEST_F(GlobalShortcut, ASecondProgramFindsTheShortcutInUse) {
    ASSERT_TRUE(model->shortcutRegistered());
    TempDir otherHome{"qv-keys-other"};
    QuillaroProcess other(otherHome.path());
    EXPECT_TRUE(other.waitForLine("the shortcut Ctrl+Alt+Space is in use by another program"));
    EXPECT_EQ(other.stop(), 0);
    // The first still has it.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return toggles() == 1; }, 20000));
}

}  // namespace
}  // namespace quillaro::testing
