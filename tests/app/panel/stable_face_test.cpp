/*
 * Checks that a face reports a change only when its look really differs, and that it stops
 * animating inside a window marked as quiet.
 */
#include "app/panel/stable_face.h"

#include <gtest/gtest.h>

#include "app/mascot/quiet_faces.h"

namespace quillaro::app {

namespace {

TEST(StableFace, ALookChangesTheFaceOnlyWhenAnInputDiffers) {
    const StableFaceLook look{std::nullopt, 0.4, AvatarAnimation::working, 12, 26};
    // Each copy differs from the base in one field, so an equality that skipped a field would fail
    // here.
    std::vector<StableFaceLook> changed(5, look);
    changed[0].tint = QColor(Qt::red);
    changed[1].seed = 0.5;
    changed[2].animation = AvatarAnimation::happy;
    changed[3].rate = 15;
    changed[4].size = 30;
    for (const auto& other : changed) EXPECT_NE(other, look);

    StableFace face(look);
    EXPECT_FALSE(face.setLook(look));
    EXPECT_TRUE(face.setLook(changed[4]));
    EXPECT_EQ(face.size(), QSize(30, 30));
    EXPECT_EQ(face.mood(), MascotMood::sleepy);
}

TEST(StableFace, StandsStillUnderQuietFaces) {
    QWidget quiet, lively;
    // The parent widgets own the faces and delete them when the test ends.
    auto* still = new StableFace({}, &quiet);
    auto* moving = new StableFace({}, &lively);
    QuietFaces::set(quiet, true);
    quiet.show();
    lively.show();
    EXPECT_FALSE(still->isAnimating());
    EXPECT_TRUE(moving->isAnimating());
}

}  // namespace

}  // namespace quillaro::app
