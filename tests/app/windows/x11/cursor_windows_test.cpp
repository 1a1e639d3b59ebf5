// The shell's windows on a real X server with a window manager: the shortcut
// opens the popup at the pointer, clicks elsewhere (seen through XInput2, no
// grab) close an unpinned popup and leave a pinned one, Escape closes it,
// a click on the alert chip opens the popup, and a picture's preview closes
// on a click or Escape elsewhere with no popup shown.
#include <gtest/gtest.h>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QBackingStore>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QtGui/qguiapplication_platform.h>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/attachments/attachment_launcher.h"
#include "app/attachments/attachments.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/image_preview.h"
#include "app/windows/window_placement.h"
#include "app_support/quillaro_process.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using app::CursorWindows;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

// Counts the mouse button releases that reach this process's raw input
// watch. Every native filter sees an event before the next one is read, so
// once the count has moved the windows' own watch has handled that release.
class RawReleases : public QAbstractNativeEventFilter {
public:
    RawReleases() {
        xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        const char name[] = "XInputExtension";
        auto* reply = xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name),
                                                nullptr);
        if (reply) opcode_ = reply->major_opcode;
        std::free(reply);
        qGuiApp->installNativeEventFilter(this);
    }
    ~RawReleases() override { qGuiApp->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        constexpr uint16_t kRawButtonRelease = 16;
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension == opcode_ && generic->event_type == kRawButtonRelease) ++count;
        return false;
    }

    int count = 0;

private:
    uint8_t opcode_ = 0;
};

// The window under the root that holds `window` (a window manager's frame
// around it, or the window itself), and the root's children bottom to top.
xcb_window_t topWindowOf(xcb_connection_t* connection, xcb_window_t window, std::vector<xcb_window_t>* stack) {
    for (;;) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree) return XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == root) break;
        window = parent;
    }
    auto* tree = xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root), nullptr);
    if (tree) stack->assign(xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
    std::free(tree);
    return window;
}

class WindowsOnX11 : public ::testing::Test {
protected:
    WindowsOnX11() {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        preview = std::make_unique<app::ImagePreview>(attachments, launcher, *fakes.platform.screens,
                                                      *fakes.platform.windows);
        auto owned = std::make_unique<CursorWindows>(CursorWindows::Services{
            .platform = fakes.platform,
            .hotkeys = model->hotkeys(),
            .store = model->store(),
            .scheduler = model->scheduler(),
            .clock = SystemClock::shared(),
            .preview = preview.get(),
            .version = QStringLiteral("test"),
            .backend = &model->backend()});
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
    // The spotlight's bar-to-arrow span is centred on the pointer's screen.
    using namespace app::WindowPlacement;
    EXPECT_NEAR(geometry.left() + (spotlightBar.left() + spotlightArrow.right()) / 2, 720, 3);
    ASSERT_TRUE(xdotool({"mousemove", "20", "880", "click", "1"}));
    EXPECT_TRUE(closedEventually());
}

// The glow is mapped by the X server itself, without a window manager's
// frame (whose round trip held its first frame back), and stays over the card.
TEST_F(WindowsOnX11, TheGlowIsATopWindowOverTheCard) {
    ASSERT_TRUE(xdotool({"mousemove", "700", "450"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+space"}));
    ASSERT_TRUE(eventually([&] { return windows->popupVisible() && windows->glow() && windows->glow()->isVisible(); }));
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    std::vector<xcb_window_t> stack;
    const auto glow = xcb_window_t(windows->glow()->winId());
    EXPECT_EQ(topWindowOf(connection, glow, &stack), glow) << "the glow is inside a frame";
    const auto card = topWindowOf(connection, xcb_window_t(windows->popup()->winId()), &stack);
    const auto glowAt = std::find(stack.begin(), stack.end(), glow), cardAt = std::find(stack.begin(), stack.end(), card);
    ASSERT_NE(cardAt, stack.end());
    EXPECT_GT(glowAt, cardAt);
}

// The glow's first frame goes out with its map, before the app takes up
// anything else (the card, the lists): another client sees it drawn into
// (after the display's own exposure of it as it maps) while the app has
// handled no event since it showed the glow.
TEST_F(WindowsOnX11, TheGlowIsDrawnAsItMaps) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty() && windows->glow(); }));
    ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == QPoint(400, 400); }));
    xcb_connection_t* watcher = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(watcher));
    std::free(xcb_damage_query_version_reply(watcher, xcb_damage_query_version(watcher, 1, 1), nullptr));
    const uint8_t damaged = xcb_get_extension_data(watcher, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    const auto glow = xcb_window_t(windows->glow()->winId());
    const uint32_t exposures = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(watcher, glow, XCB_CW_EVENT_MASK, &exposures);
    xcb_damage_create(watcher, xcb_generate_id(watcher), glow, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    std::free(xcb_get_input_focus_reply(watcher, xcb_get_input_focus(watcher), nullptr));

    windows->demoAlert(app::SessionStatus::needsPermission);
    ASSERT_TRUE(windows->glow()->isVisible());
    bool exposed = false, drawn = false;
    QDeadlineTimer deadline(5000);
    while (!drawn && !deadline.hasExpired()) {
        pollfd fd{xcb_get_file_descriptor(watcher), POLLIN, 0};
        ::poll(&fd, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(watcher)) {
            const uint8_t type = event->response_type & 0x7f;
            drawn = drawn || (exposed && type == damaged);
            exposed = exposed || type == XCB_EXPOSE;
            std::free(event);
        }
    }
    xcb_disconnect(watcher);
    EXPECT_TRUE(exposed);
    EXPECT_TRUE(drawn);
}

// Readied once the app has started, the glow's window has been shown and
// hidden where no screen shows it: its first glow finds its store of pixels
// made at the glow's size, and still draws itself lit as it maps.
TEST_F(WindowsOnX11, TheFirstGlowFindsItsWindowReadied) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty() && windows->glow(); }));
    CursorPanel* glow = windows->glow();
    EXPECT_FALSE(glow->isVisible());
    for (const QScreen* screen : QGuiApplication::screens())
        EXPECT_FALSE(screen->geometry().intersects(glow->geometry()));
    ASSERT_NE(glow->backingStore(), nullptr);
    const QSize readied = glow->backingStore()->size();
    EXPECT_FALSE(readied.isEmpty());

    ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == QPoint(400, 400); }));
    windows->demoAlert(app::SessionStatus::needsPermission);
    ASSERT_TRUE(glow->isVisible());
    EXPECT_TRUE(glow->geometry().contains(QPoint(400, 400)));
    EXPECT_EQ(glow->backingStore()->size(), readied);
    const QImage lit = glow->grab().toImage();
    bool drawn = false;
    for (int y = 0; y < lit.height() && !drawn; ++y)
        for (int x = 0; x < lit.width() && !drawn; ++x) drawn = qAlpha(lit.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << "the glow shows nothing";
}

TEST_F(WindowsOnX11, APinnedPopupStaysAndEscapeClosesIt) {
    openAt(700, 450);
    windows->togglePinned();
    RawReleases releases;
    ASSERT_TRUE(xdotool({"mousemove", "20", "880", "click", "1"}));
    ASSERT_TRUE(eventually([&] { return releases.count == 1; }));
    EXPECT_TRUE(windows->popupVisible());
    EXPECT_FALSE(windows->closing());
    // Unpinned, Escape closes it once its key is taken again (the key's
    // grab reaches the X server a moment after the unpinning).
    windows->togglePinned();
    EXPECT_TRUE(eventually([&] {
        return xdotool({"key", "Escape"}) && QTest::qWaitFor([&] { return !windows->popupVisible(); }, 500);
    }));
}

// Under a compositor a window shows the moment it maps, drawn or not: a
// chat's window maps see-through, as the display tells a compositor, and
// comes up once its first frame is drawn, so no black card stands where it
// opens.
TEST_F(WindowsOnX11, AChatsWindowMapsSeeThroughAndComesUpOnceDrawn) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty(); }));
    const UUID chat = model->store().sessions().front().id;
    xcb_connection_t* connection = testing::x11Connection();
    const char* const atomName = "_NET_WM_WINDOW_OPACITY";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(atomName)), atomName),
                              nullptr),
        &std::free);
    ASSERT_TRUE(atom);
    const auto opacity = [&](QWidget& window) -> std::optional<uint32_t> {
        const xcb_atom_t name = atom->atom;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, xcb_window_t(window.winId()), name,
                                                    XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    };
    windows->openSessionWindow(chat, QRectF());
    CursorPanel* window = windows->sessionWindow(chat);
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(opacity(*window), 0u) << "mapped before anything was drawn";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Whole once drawn.
    EXPECT_TRUE(eventually([&] { return opacity(*window).value_or(0xffffffffu) == 0xffffffffu; }));
}

TEST_F(WindowsOnX11, AChipClickOpensThePopup) {
    model->store().toggleDemo();
    ASSERT_TRUE(eventually([&] { return !model->store().sessions().empty(); }));
    ASSERT_TRUE(xdotool({"mousemove", "400", "400"}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == QPoint(400, 400); }));
    windows->demoAlert(app::SessionStatus::needsPermission);
    ASSERT_TRUE(windows->chip() && windows->chip()->isVisible());
    const QPoint centre = windows->chip()->geometry().center();
    // Clicked where it comes to rest, once it takes the click there.
    const std::string x = std::to_string(centre.x()), y = std::to_string(centre.y());
    EXPECT_TRUE(eventually([&] {
        return xdotool({"mousemove", x, y, "click", "1"}) && QTest::qWaitFor([&] { return windows->popupVisible(); }, 500);
    }));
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
    // The glow goes within two seconds: on a machine too busy to see it
    // settle in that time, the next alert's glow is looked at.
    ::testing::AssertionResult glow = ::testing::AssertionFailure() << "no alert";
    for (int alerts = 0; alerts < 5 && !glow; ++alerts) {
        windows->demoAlert(app::SessionStatus::needsPermission);
        ASSERT_TRUE(eventually([&] { return windows->glow() && windows->glow()->isVisible() && windows->glowLit(); }));
        (void)QTest::qWaitFor([&] { return (glow = looksAsPainted(*windows->glow(), backdrop.colour)) || !windows->glowLit(); },
                        10000);
    }
    EXPECT_TRUE(glow) << "the glow";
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
