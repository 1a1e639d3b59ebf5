// Where dunst, lxqt-notificationd and MATE's daemon say they show their
// notifications, read from their settings as each of them reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/platform/linux/dunst_notification_place.h"
#include "app/platform/linux/lxqt_notification_place.h"
#include "app/platform/linux/mate_notification_place.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using C = NotificationCorner;
using P = NotificationPlace;

// Each row gives in() the texts of the settings files, base first, and the place expected from
// them. A setting that is absent falls back to its default, while a value that cannot be
// understood makes the whole answer nullopt.
TEST(DunstNotificationPlace, ReadsOriginAndOffsetOrAnOldGeometry) {
    struct Case {
        const char* name;
        std::vector<QByteArray> texts;
        std::optional<P> want;
    };
    // Origin and offset fall back separately: a row with only an origin keeps the offset {10, 50},
    // one with only an offset keeps topRight. In a geometry the signs pick the corner: 300x5-30+20
    // is 30 from the right and 20 from the top. Once an origin is set the geometry is ignored, its
    // offset included, so 300x5+30-20 beside top-left still gives {10, 50}.
    const Case cases[] = {
        {"nothing set: its defaults", {""}, P{C::topRight, {10, 50}}},
        {"origin and offset", {"[global]\n  origin = bottom-left\n  offset = 20x300\n"}, P{C::bottomLeft, {20, 300}}},
        {"the newer offset", {"[global]\norigin=right-center\noffset = (5, 7)\n"}, P{C::right, {5, 7}}},
        {"quoted, with a comment", {"[global]\norigin = \"top-center\" # there\noffset = 0x0 ; none\n"}, P{C::top, {}}},
        {"in another group", {"[urgency_low]\norigin = bottom-left\n"}, P{C::topRight, {10, 50}}},
        {"a drop-in over the base", {"[global]\norigin = bottom-left\n", "[global]\norigin = center\n"}, P{C::centre, {10, 50}}},
        {"off the screen: from the edge", {"[global]\noffset = -10x-20\n"}, P{C::topRight, {}}},
        {"an old geometry", {"[global]\ngeometry = \"300x5-30+20\"\n"}, P{C::topRight, {30, 20}}},
        {"an old geometry at the bottom left", {"[global]\ngeometry = 0x4+5-6\n"}, P{C::bottomLeft, {5, 6}}},
        {"a geometry left behind", {"[global]\ngeometry = 300x5+30-20\norigin = top-left\n"}, P{C::topLeft, {10, 50}}},
        {"an unknown origin", {"[global]\norigin = middle\n"}, std::nullopt},
        {"a broken offset", {"[global]\noffset = (10, \n"}, std::nullopt},
        {"a broken geometry", {"[global]\ngeometry = 300x5-30\n"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DunstNotificationPlace::in(c.texts), c.want);
    }
}

// The most important folder with a dunstrc, then its drop-ins by name; a
// folder's drop-ins without its base count for nothing.
TEST(DunstNotificationPlace, ReadsTheMostImportantBaseAndItsDropIns) {
    TempDir user, system, other;
    writeTextFile(system / "dunst" / "dunstrc", "[global]\norigin = bottom-left\n");
    writeTextFile(user / "dunst" / "dunstrc.d" / "10-a.conf", "[global]\norigin = top-left\n");
    const std::vector<std::filesystem::path> folders{user.path(), system.path(), other.path()};
    // The user's folder comes first but holds only a drop-in, so the system's base decides:
    // bottomLeft, not the top-left of 10-a.conf.
    EXPECT_EQ(DunstNotificationPlace::read(folders), (P{C::bottomLeft, {10, 50}}));

    writeTextFile(user / "dunst" / "dunstrc", "[global]\noffset = 1x2\n");
    writeTextFile(user / "dunst" / "dunstrc.d" / "20-b.conf", "[global]\norigin = bottom-right\n");
    writeTextFile(user / "dunst" / "dunstrc.d" / "30-c.txt", "[global]\norigin = center\n");
    // The offset 1x2 comes from the user's new base; 10-a.conf sets top-left, then 20-b.conf
    // overrides it with bottom-right. 30-c.txt is last by name but lacks the .conf ending, so it
    // is skipped; otherwise the corner would be centre.
    EXPECT_EQ(DunstNotificationPlace::read(folders), (P{C::bottomRight, {1, 2}}));

    // Larger than any such file: not read on, and the rest still counts.
    writeTextFile(user / "dunst" / "dunstrc.d" / "20-b.conf", "[global]\norigin = center\n" + std::string(70 * 1024, '#'));
    // With the oversized 20-b.conf left out, the top-left of 10-a.conf shows through again.
    EXPECT_EQ(DunstNotificationPlace::read(folders), (P{C::topLeft, {1, 2}}));
    writeTextFile(user / "dunst" / "dunstrc.d" / "40-d.conf", "[global]\norigin = sideways\n");
    // One unknown origin in the last drop-in discards everything: read() answers with the
    // defaults, and even the valid offset 1x2 is gone.
    EXPECT_EQ(DunstNotificationPlace::read(folders), (P{C::topRight, {10, 50}}));
}

// A dunst started with a settings file of its own reads that file alone:
// not the configuration folders' dunstrc, nor any drop-in.
TEST(DunstNotificationPlace, ReadsTheFileItsCommandLineNames) {
    TempDir user, started;
    writeTextFile(user / "dunst" / "dunstrc", "[global]\norigin = top-right\n");
    writeTextFile(user / "dunst" / "dunstrc.d" / "10-a.conf", "[global]\noffset = 1x2\n");
    writeTextFile(started / "mine.conf", "[global]\norigin = bottom-left\noffset = 20x30\n");
    // A decoy: were this drop-in read, the corner expected from mine.conf would turn into topLeft.
    writeTextFile(started / "mine.conf.d" / "10-b.conf", "[global]\norigin = top-left\n");
    // Building a std::string from a null pointer is undefined, so an unset HOME becomes an empty
    // string.
    const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::optional<std::filesystem::path> want;
    };
    // The search begins after the first argument, which is the program's name. Of two options the
    // first wins, a relative name is joined to the folder passed as the second parameter, and a
    // leading ~ becomes the home folder.
    const Case cases[] = {
        {"none given", {"dunst", "-verbosity", "crit"}, std::nullopt},
        {"-config, a path from where it started", {"dunst", "-config", "mine.conf"}, started / "mine.conf"},
        {"-conf, a whole path", {"/usr/bin/dunst", "-conf", (started / "mine.conf").string()}, started / "mine.conf"},
        {"the first of the two", {"dunst", "-conf", "/a", "-config", "/b"}, std::filesystem::path("/a")},
        {"from the home folder", {"dunst", "-config", "~/.dunst"}, std::filesystem::path(home) / ".dunst"},
        {"no name after it", {"dunst", "-config"}, std::nullopt},
        {"the program's own name", {"-config", "x"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DunstNotificationPlace::givenFile(c.arguments, started.path()), c.want);
    }
    const std::vector<std::filesystem::path> folders{user.path()};
    EXPECT_EQ(DunstNotificationPlace::read(folders), (P{C::topRight, {1, 2}}));
    EXPECT_EQ(DunstNotificationPlace::read(folders, started / "mine.conf"), (P{C::bottomLeft, {20, 30}}));
    // The order counts in this comparison: the file first, then the folder that holds it, and no
    // configuration folder.
    EXPECT_EQ(DunstNotificationPlace::followed(folders, started / "mine.conf"),
              (std::vector<std::filesystem::path>{started / "mine.conf", started.path()}));
}

TEST(LxqtNotificationPlace, ReadsThePlacementOfTheFirstFileThatSetsOne) {
    TempDir user, system;
    const std::vector<std::filesystem::path> folders{user.path(), system.path()};
    EXPECT_EQ(LxqtNotificationPlace::read(folders), (P{C::bottomRight, {}}));  // its own default
    writeTextFile(system / "lxqt" / "notifications.conf", "[General]\nplacement=Top-Left\n");
    EXPECT_EQ(LxqtNotificationPlace::read(folders), (P{C::topLeft, {}}));
    writeTextFile(user / "lxqt" / "notifications.conf", "[General]\nserver_decides=10\n");
    // The user's file now exists but sets no placement, so the search goes on to the system's
    // file.
    EXPECT_EQ(LxqtNotificationPlace::read(folders), (P{C::topLeft, {}}));
    writeTextFile(user / "lxqt" / "notifications.conf", "[General]\nplacement=\"center-right\"\n");
    EXPECT_EQ(LxqtNotificationPlace::read(folders), (P{C::right, {}}));
    writeTextFile(user / "lxqt" / "notifications.conf", "[Other]\nplacement=top-left\n[General]\nplacement=nowhere\n");
    // A placement outside [General] does not count. The unknown one inside it ends the search: the
    // answer is the default bottomRight, not the system's top-left.
    EXPECT_EQ(LxqtNotificationPlace::read(folders), (P{C::bottomRight, {}}));
}

TEST(MateNotificationPlace, ReadsTheFourLocationsOfItsDaemon) {
    EXPECT_EQ(MateNotificationPlace::of("bottom_left"), (P{C::bottomLeft, {}}));
    EXPECT_EQ(MateNotificationPlace::of("top_right"), (P{C::topRight, {}}));
    EXPECT_EQ(MateNotificationPlace::of(""), (P{C::topRight, {}}));  // the daemon's default
    // The names are spelled with underscores. A hyphen makes the value unknown, which gives
    // nullopt and not the default that an empty value gets.
    EXPECT_EQ(MateNotificationPlace::of("bottom-left"), std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
