// A saved history that could not be read, on the real program: as it starts
// it keeps the file aside, and the panel a second launch opens says so under
// its header in amber, once.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// The amber pixels of the band under the panel's header, where its notice shows.
int amberUnderHeader(const ScreenWindow& panel) {
    const QImage band =
        QGuiApplication::primaryScreen()->grabWindow(0, panel.x + 8, panel.y + 44, panel.width - 16, 80).toImage();
    int amber = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            const QColor c = band.pixelColor(x, y);
            amber += c.red() > 180 && c.green() > 120 && c.green() < c.red() - 30 && c.blue() < c.green() - 60;
        }
    return amber;
}

TEST(WholeAppKeptAside, ADamagedHistoryIsNamedInThePanelOnce) {
    WholeApp whole;
    writeTextFile(whole.paths.sessionsFile(), "[{\"key\":");
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(readTextFile(whole.paths.appSupport() / "sessions.json.bad"), "[{\"key\":");

    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return amberUnderHeader(*panel) > 200; }, 10)) << "no notice";
    ASSERT_TRUE(eventually([&] { return hasKeyboard(*panel); }, 10));
    pressKey("Escape");
    ASSERT_TRUE(eventually([] { return !visibleWindow("Quillaro"); }, 10));

    panel = whole.openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(eventually([&] { return amberUnderHeader(*panel) == 0; }, 10)) << "told twice";
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
