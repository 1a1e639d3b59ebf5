// The Quillaro program without a display: one line saying so, and status 3,
// by which `make run` knows to start the service host instead.
#include <gtest/gtest.h>

#include "app_support/quillaro_process.h"

namespace quillaro::testing {
namespace {

TEST(QuillaroProgram, WithoutADisplaySaysSoAndExits) {
    TempDir home{"qv-nodisplay"};
    QuillaroProcess app(home.path(), {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(app.process().readLine(20),
              "Quillaro: no display: DISPLAY is not set (Quillaro needs an X11 or XWayland display).");
    EXPECT_EQ(app.process().exitCode(), 3);
    EXPECT_FALSE(std::filesystem::exists(QuillaroPaths(home.path()).socketPath()));
}

}  // namespace
}  // namespace quillaro::testing
