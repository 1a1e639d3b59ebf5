// The Quillaro program without a display: one line saying so, and status 3,
// by which `make run` knows to start the service host instead. And the
// mascot of the home it serves: --home's avatar override, whatever HOME is.
#include <gtest/gtest.h>

#include <QImage>

#include "app_support/quillaro_process.h"
#include "core/avatar/avatar_library.h"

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

TEST(QuillaroProgram, TheMascotIsTheOneOfTheHomeGivenWithHome) {
    TempDir dir{"qv-avatar-home"};
    const auto user = dir.path() / "user", served = dir.path() / "served";
    std::filesystem::create_directories(user);
    AvatarDefinition narrow = AvatarLibrary::load(std::nullopt);
    narrow.body.primary.width = 150;
    writeTextFile(QuillaroPaths(served).avatarFile(), narrow.encode().compact());
    // The icon export draws the mascot and exits; HOME has no override of its own.
    auto icon = [&](const std::filesystem::path& home, const std::string& name) {
        const std::string out = (dir.path() / name).string();
        ChildProcess app({kQuillaro, "--home", home.string()},
                         {{"HOME", user.string()}, {"QV_ICON", out}, {"QV_ICON_PIXELS", "256"}});
        EXPECT_EQ(app.exitCode(), 0);
        return QImage(QString::fromStdString(out));
    };
    const QImage plain = icon(user, "plain.png");
    const QImage custom = icon(served, "custom.png");
    ASSERT_FALSE(plain.isNull());
    EXPECT_NE(custom, plain);
}

}  // namespace
}  // namespace quillaro::testing
