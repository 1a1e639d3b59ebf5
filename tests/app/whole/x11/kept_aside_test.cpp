// A saved history that could not be read, on the real program: as it starts
// it keeps the file aside, and the panel a second launch opens says so under
// its header in amber, once. So with a chat the journal alone holds, whose
// line this version cannot read (a status from a newer version).
#include <gtest/gtest.h>

#include <functional>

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

// A newer version's chat in the journal: written there by the program,
// which is then killed, its status then changed to one this version does
// not know. The journal as it is then.
std::string newerChatInTheJournal(WholeApp& whole) {
    const auto journal = whole.paths.appSupport() / "sessions.journal";
    EXPECT_TRUE(whole.start());
    EXPECT_EQ(whole.stop(), 0);
    EXPECT_TRUE(whole.start());
    EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", "newer").exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return readTextFile(journal).find("\"newer\"") != std::string::npos; }, 10));
    whole.stop(SIGKILL);
    std::string lines = readTextFile(journal);
    const size_t status = lines.find(R"("status":")", lines.find("\"newer\"")) + 10;
    lines.replace(status, lines.find('"', status) - status, "paused");
    writeTextFile(journal, lines);
    whole.removeLeftSockets();
    return lines;
}

// The damaged file kept aside as the program starts, and said so in the
// panel a second launch opens, once.
void keptAsideOnce(const char* kept, const std::function<std::string(WholeApp&)>& damage) {
    WholeApp whole;
    const std::string damaged = damage(whole);
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(readTextFile(whole.paths.appSupport() / kept), damaged);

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

TEST(WholeAppKeptAside, ADamagedHistoryIsNamedInThePanelOnce) {
    struct Case {
        const char* name;
        const char* kept;
        std::function<std::string(WholeApp&)> damage;  // what is kept aside
    };
    const Case cases[] = {
        {"a damaged sessions.json", "sessions.json.bad",
         [](WholeApp& whole) {
             writeTextFile(whole.paths.sessionsFile(), "[{\"key\":");
             return std::string("[{\"key\":");
         }},
        {"a newer version's chat in the journal", "sessions.journal.bad", newerChatInTheJournal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keptAsideOnce(c.kept, c.damage);
    }
}

}  // namespace
}  // namespace quillaro::testing
