/*
 * Checks which screen corner is taken from Plasma's notification settings, first from text in
 * memory, then from a file on disk. The parser is tried on a table of small texts, and the file
 * reader on one path whose content changes from step to step. Both answer with a corner in every
 * case here: whatever is missing, unknown or unreadable ends as bottomRight.
 */
#include "app/platform/linux/plasma_notification_corner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(PlasmaNotificationCorner, ReadsThePopupPositionOfTheNotificationsGroup) {
    struct Case {
        const char* name;
        const char* text;
        NotificationCorner want;
    };
    // Since bottomRight is also the fallback, the BottomRight row alone would pass without any
    // parsing; the rows with other corners show that the value is really read. A repeated key
    // takes its last line, but a language suffix such as [de] makes it a different key, while [$i]
    // does not.
    const Case cases[] = {
        {"each position", "[Notifications]\nPopupPosition=TopLeft\n", NotificationCorner::topLeft},
        {"", "[Notifications]\nPopupPosition=TopCenter\n", NotificationCorner::top},
        {"", "[Notifications]\nPopupPosition=TopRight\n", NotificationCorner::topRight},
        {"", "[Notifications]\nPopupPosition=BottomLeft\n", NotificationCorner::bottomLeft},
        {"", "[Notifications]\nPopupPosition=BottomCenter\n", NotificationCorner::bottom},
        {"", "[Notifications]\nPopupPosition=BottomRight\n", NotificationCorner::bottomRight},
        {"among other settings, spaced, in any case",
         "# saved\n[General]\nPopupPosition=TopLeft\n\n[Notifications]\nPopupTimeout=5000\n  PopupPosition = topcenter \r\n"
         "[Jobs]\nPopupPosition=TopLeft\n",
         NotificationCorner::top},
        {"a locked group and key", "[Notifications][$i]\nPopupPosition[$i]=TopLeft\n", NotificationCorner::topLeft},
        {"the last line of the key", "[Notifications]\nPopupPosition=TopLeft\nPopupPosition=BottomLeft\n",
         NotificationCorner::bottomLeft},
        {"a translation is not the value", "[Notifications]\nPopupPosition=TopLeft\nPopupPosition[de]=BottomLeft\n",
         NotificationCorner::topLeft},
        // By the notifications' icon, in a panel at the bottom right by default.
        {"by the applet", "[Notifications]\nPopupPosition=CloseToWidget\n", NotificationCorner::bottomRight},
        {"unset", "[Notifications]\nPopupTimeout=5000\n", NotificationCorner::bottomRight},
        {"in another group only", "[General]\nPopupPosition=TopLeft\n", NotificationCorner::bottomRight},
        {"an unknown value", "[Notifications]\nPopupPosition=Middle\n", NotificationCorner::bottomRight},
        {"not text", "\x01\xff[Notifications\nPopupPosition\n=", NotificationCorner::bottomRight},
    };
    for (const Case& c : cases) {
        // Several rows have an empty name, so the text is added to tell them apart when one fails.
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        EXPECT_EQ(PlasmaNotificationCorner::in(QByteArray(c.text)), c.want);
    }
}

TEST(PlasmaNotificationCorner, AFileItCannotReadGivesTheDefaultCorner) {
    TempDir folder;
    const auto file = folder / "plasmanotifyrc";
    EXPECT_EQ(PlasmaNotificationCorner::read(file), NotificationCorner::bottomRight);  // missing
    writeTextFile(file, "[Notifications]\nPopupPosition=TopLeft\n");
    EXPECT_EQ(PlasmaNotificationCorner::read(file), NotificationCorner::topLeft);
    // Larger than any such file: not read on.
    writeTextFile(file, "[Notifications]\nPopupPosition=TopLeft\n" + std::string(70 * 1024, '#'));
    // The valid TopLeft still stands at the start of the file, so bottomRight shows that the
    // beginning of an oversized file is not used either.
    EXPECT_EQ(PlasmaNotificationCorner::read(file), NotificationCorner::bottomRight);
    // A pipe nobody writes to: reading it would wait for ever.
    std::filesystem::remove(file);
    // mkfifo fails if the path exists, so the old file has to be gone first. Without a pipe the
    // next check would pass on a merely missing file, hence the assertion.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(PlasmaNotificationCorner::read(file), NotificationCorner::bottomRight);
}

}  // namespace
}  // namespace quillaro::testing
