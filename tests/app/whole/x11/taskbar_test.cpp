// Quillaro beside a real panel with a task bar (tint2): the popup, the glow,
// the alert chip and the panel float over it without a button there, shown
// for the first time or again; a chat's own window has one, with the app's
// icon.
#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>

#include "app/whole/x11/whole_app.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

constexpr int kScreenWidth = 1440;
constexpr int kPanelTop = 870;  // a panel 30 px high at the foot of the 900 px screen

// tint2 with nothing but its task bar: black, with every task a red button
// 40 px wide, 6 px apart, the window's icon inside.
constexpr char kTint2Config[] = R"(
rounded = 0
border_width = 0
background_color = #000000 100
border_color = #000000 0

rounded = 0
border_width = 0
background_color = #ff0000 100
border_color = #000000 0

panel_items = T
panel_size = 100% 30
panel_position = bottom center horizontal
panel_background_id = 1
panel_padding = 0 0 0
taskbar_mode = single_desktop
taskbar_padding = 0 0 6
taskbar_background_id = 0
taskbar_active_background_id = 0
task_text = 0
task_icon = 1
task_maximum_size = 40 30
task_padding = 4 3 4
task_background_id = 2
task_active_background_id = 2
task_iconified_background_id = 2
task_urgent_background_id = 2
urgent_nb_of_blink = 0
)";

// The buttons in the task bar: the red runs along the row just below the panel's top edge.
int taskButtons() {
    const QImage row = QGuiApplication::primaryScreen()->grabWindow(0, 0, kPanelTop + 1, kScreenWidth, 1).toImage();
    int buttons = 0, run = 0;
    for (int x = 0; x <= row.width(); ++x) {
        const QColor c = x < row.width() ? row.pixelColor(x, 0) : Qt::black;
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
            ++run;
            continue;
        }
        buttons += run >= 20;
        run = 0;
    }
    return buttons;
}

// Whether the panel is up: its black bar is drawn.
bool panelShows() {
    const QImage row = QGuiApplication::primaryScreen()->grabWindow(0, 0, kPanelTop + 15, kScreenWidth, 1).toImage();
    return row.pixelColor(kScreenWidth - 10, 0) == Qt::black;
}

// The 48 px picture among a window's icons (_NET_WM_ICON), if it has one.
QImage windowIcon(const ScreenWindow& window) {
    xcb_connection_t* display = x11Connection();
    auto* atom = xcb_intern_atom_reply(display, xcb_intern_atom(display, 0, 12, "_NET_WM_ICON"), nullptr);
    auto* property = xcb_get_property_reply(
        display, xcb_get_property(display, 0, windowId(window), atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr);
    std::free(atom);
    QImage found;
    if (!property) return found;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(property));
    const size_t length = size_t(xcb_get_property_value_length(property)) / 4;
    for (size_t at = 0; at + 2 <= length;) {
        const uint32_t width = data[at], height = data[at + 1];
        if (at + 2 + size_t(width) * height > length) break;
        if (width == 48 && height == 48) {
            found = QImage(48, 48, QImage::Format_ARGB32);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) found.setPixel(x, y, data[at + 2 + size_t(y) * 48 + size_t(x)]);
        }
        at += 2 + size_t(width) * height;
    }
    std::free(property);
    return found;
}

TEST(WholeAppTaskbar, FloatingWindowsStayOutOfTheTaskBarAndAChatsWindowIsInItWithTheAppsIcon) {
    TempDir folder{"qv-tint2"};
    writeTextFile(folder / "tint2rc", kTint2Config);
    ChildProcess tint2({"/usr/bin/tint2", "-c", (folder / "tint2rc").string()}, {});
    ASSERT_TRUE(eventually(panelShows, 20)) << "tint2 did not show its panel";
    EXPECT_EQ(taskButtons(), 0);

    WholeApp whole;
    ASSERT_TRUE(whole.start());
    runTool({"/usr/bin/xdotool", "mousemove", "700", "450"});
    HookCall call = whole.sample("claude", "PermissionRequest.json", "t-1", "npm test");
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro cursor glow") && visibleWindow("Quillaro alert"); }, 20));
    // tint2 draws a button soon after a window maps: time for it.
    QTest::qWait(1000);
    EXPECT_EQ(taskButtons(), 0) << "the glow or the chip has a task button";
    ASSERT_TRUE(WholeApp::openPopup());
    QTest::qWait(1000);
    EXPECT_EQ(taskButtons(), 0) << "the popup has a task button";

    // The chat's own window (Ctrl+O in the popup) has a button, with the icon the build made.
    pressKey("ctrl+o");
    std::optional<ScreenWindow> chat;
    ASSERT_TRUE(eventually([&] { return (chat = visibleWindow("Quillaro session")).has_value(); }, 20));
    EXPECT_TRUE(eventually([] { return taskButtons() == 1; }, 10)) << taskButtons() << " task buttons";
    const QImage built(QStringLiteral(QV_BIN_DIR "/../app/icons/hicolor/48x48/apps/quillaro.png"));
    ASSERT_FALSE(built.isNull());
    EXPECT_EQ(windowIcon(*chat), built.convertToFormat(QImage::Format_ARGB32));

    // The popup went when the chat's window opened; shown again as the
    // panel, it stays out of the task bar as well: the window manager
    // forgets a window's state each time it is hidden.
    ASSERT_TRUE(whole.openPanel());
    QTest::qWait(1000);
    EXPECT_EQ(taskButtons(), 1);

    EXPECT_EQ(whole.stop(), 0);
    call.answer();
}

}  // namespace
}  // namespace quillaro::testing
