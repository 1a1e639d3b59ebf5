#include "app/shell/quillaro_model.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app/platform/fake/fake_platform.h"
#include "app/platform/key_map.h"
#include "app_support/recording_windows.h"
#include "app_support/watched_trims.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using app::ManualScheduler;

class ControllerTest : public ::testing::Test {
protected:
    QuillaroModel& make() {
        model = std::make_unique<QuillaroModel>(paths, fakes.platform, clock, scheduler);
        auto recording = std::make_unique<RecordingWindows>();
        windows = recording.get();
        model->setWindows(std::move(recording));
        return *model;
    }
    ~ControllerTest() override {
        if (model) model->backend().service().stop();
    }

    TempDir home{"qv-controller"};
    QuillaroPaths paths{home.path()};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    FakePlatform fakes;
    std::unique_ptr<QuillaroModel> model;
    RecordingWindows* windows = nullptr;
};

TEST_F(ControllerTest, TheShortcutIsCtrlAltSpaceUnlessAValidOneIsStored) {
    const std::pair<std::optional<std::string>, Shortcut> cases[] = {
        {std::nullopt, Shortcut::defaultShortcut()},
        {R"({"keyCode":49,"modifiers":6144})", Shortcut::defaultShortcut()},
        {R"("Ctrl+K")", Shortcut::defaultShortcut()},
        {R"({"keyCode":96,"modifiers":0,"keyLabel":"F5"})", Shortcut{96, 0, "F5"}},
    };
    for (const auto& [stored, expected] : cases) {
        fakes.defaults->values.clear();
        if (stored) fakes.defaults->set("shortcut", *JSONValue::parse(*stored));
        EXPECT_EQ(make().shortcut(), expected) << stored.value_or("none");
        // Data that does not read is removed; a good shortcut stays.
        EXPECT_EQ(fakes.defaults->value("shortcut").has_value(), expected != Shortcut::defaultShortcut())
            << stored.value_or("none");
        model.reset();
    }
}

TEST_F(ControllerTest, StartsTheBackEndThenTheShortcutThenTheWindows) {
    make().backend().service().settings().update([](QuillaroSettings& s) { s.launchAtLogin = true; });
    std::vector<std::string> atMenu;
    windows->onCall = [&](const std::string& call) {
        if (call != "menu") return;
        atMenu = {std::filesystem::exists(paths.socketPath()) ? "service listens" : "no service",
                  fakes.loginItem->enabled ? "login item on" : "login item off",
                  fakes.keys->grabs.count(Hotkeys::kMainId) ? "shortcut grabbed" : "no shortcut"};
    };
    model->start();
    EXPECT_EQ(atMenu, (std::vector<std::string>{"service listens", "login item on", "shortcut grabbed"}));
    EXPECT_TRUE(model->shortcutRegistered());
    EXPECT_FALSE(model->shortcutError());
    EXPECT_EQ(fakes.keys->grabs[Hotkeys::kMainId], (FakeGlobalKeys::Key{49, 6144}));

    // A first launch shows onboarding half a second after start.
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"menu", "refresh"}));
    scheduler.advance(0.49);
    EXPECT_EQ(windows->calls.back(), "refresh");
    scheduler.advance(0.01);
    EXPECT_EQ(windows->calls.back(), "onboarding");
}

// State files that could not be read are kept aside as the app starts, and
// the panel's notice says which and where, the home folder written as "~".
// Each is written again at once, so the next start says nothing.
TEST_F(ControllerTest, FilesKeptAsideAtStartAreNamedInThePanelsNotice) {
    const auto folder = paths.appSupport();
    std::filesystem::create_directories(folder);
    writeTextFile(paths.sessionsFile(), "[{\"key\":");
    // A journal of changes to another file than this one.
    const std::string journal = R"({"removed":{"agent":"claude","id":"gone"}})" "\n";
    writeTextFile(folder / "sessions.journal", journal);
    writeTextFile(paths.settingsFile(), "{");
    writeTextFile(paths.activityFile(), "not a record\n");
    make().start();
    EXPECT_EQ(model->store().panelNotice(),
              QStringLiteral("Some chats couldn't be read, so Quillaro set the file aside as "
                             "~/.local/share/quillaro/sessions.json.bad\n"
                             "Some chats couldn't be read, so Quillaro set the file aside as "
                             "~/.local/share/quillaro/sessions.journal.bad\n"
                             "Some settings couldn't be read, so Quillaro set the file aside as "
                             "~/.local/share/quillaro/settings.json.bad\n"
                             "Some activity couldn't be read, so Quillaro set the file aside as "
                             "~/.local/share/quillaro/activity.jsonl.bad"));
    EXPECT_EQ(readTextFile(folder / "sessions.json.bad"), "[{\"key\":");
    EXPECT_EQ(readTextFile(folder / "sessions.journal.bad"), journal);
    EXPECT_EQ(readTextFile(folder / "settings.json.bad"), "{");
    EXPECT_EQ(readTextFile(folder / "activity.jsonl.bad"), "not a record\n");
    model->backend().service().stop();
    model.reset();

    make().start();
    EXPECT_EQ(model->store().panelNotice(), std::nullopt);
}

// The heap's free pages go back once the app has been still a moment after
// the card closed, never as it closes: the allocator holds the heap while
// it trims, and a press right after the close would wait for it. A card
// open again by then keeps them.
TEST_F(ControllerTest, FreedMemoryGoesBackOnceTheAppIsStillAfterTheCardCloses) {
    // The trims are counted for the whole program, earlier tests' included.
    size_t trimmed = trims.count();
    make().start();
    scheduler.advance(0);
    ASSERT_TRUE(trims.started(++trimmed)) << "the start's own trim";
    // A trim asked for starts at once on its own thread.
    const auto trimsAfter = [&](double seconds) {
        scheduler.advance(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return trims.count();
    };
    const double still = QuillaroModel::kStillBeforeGivingBack;

    windows->onClosed();
    EXPECT_EQ(trimsAfter(still * 0.6), trimmed) << "trimmed as the card closed";
    windows->onClosed();  // opened and closed again: the wait starts over
    EXPECT_EQ(trimsAfter(still * 0.6), trimmed);
    scheduler.advance(still * 0.4);
    ASSERT_TRUE(trims.started(++trimmed));

    windows->onClosed();
    windows->visible = true;
    EXPECT_EQ(trimsAfter(still), trimmed) << "trimmed under an open card";
    windows->visible = false;
    windows->onClosed();
    scheduler.advance(still);
    EXPECT_TRUE(trims.started(++trimmed));
}

TEST_F(ControllerTest, AShortcutInUseLeavesItUnregisteredAndStartGoesOn) {
    fakes.keys->taken.insert({49, 6144});
    fakes.defaults->setBool("onboardingV1Seen", true);
    make().start();
    EXPECT_FALSE(model->shortcutRegistered());
    EXPECT_EQ(model->shortcutError(), QString("That shortcut is unavailable. Choose another one."));
    scheduler.advance(1);
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"menu", "refresh"}));  // no onboarding once seen
}

TEST_F(ControllerTest, TheShortcutTogglesThePopupAndIsTheOnlyKeyGrabbed) {
    int used = 0;
    make().onHotkeyUsed = [&] { ++used; };
    model->start();
    windows->calls.clear();
    fakes.keys->press(Hotkeys::kMainId);
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"toggle"}));
    EXPECT_EQ(used, 1);
    EXPECT_EQ(fakes.keys->grabs.size(), 1u);
}

TEST_F(ControllerTest, ABurstOfChangesRefreshesOnceAfterItSettles) {
    fakes.defaults->setBool("onboardingV1Seen", true);
    make().start();
    windows->calls.clear();
    for (int i = 0; i < 5; ++i) {
        model->noteChange();
        scheduler.advance(0.02);
    }
    EXPECT_TRUE(windows->calls.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(windows->calls, std::vector<std::string>{"refresh"});
}

TEST_F(ControllerTest, ASecondLaunchShowsOnboardingUntilSeenThenThePanel) {
    make().start();
    windows->visible = true;
    windows->calls.clear();
    model->reopen();
    fakes.defaults->setBool("onboardingV1Seen", true);
    model->reopen();
    EXPECT_EQ(windows->calls, (std::vector<std::string>{"dismiss", "onboarding", "panel"}));
}

TEST_F(ControllerTest, CleanUpLetsGoOfThePanelKeys) {
    make().start();
    model->hotkeys().setPanelKeys({18, 36});
    model->cleanUp();
    EXPECT_TRUE(fakes.keys->grabs.count(Hotkeys::kMainId));  // the shortcut stays until the process ends
    EXPECT_TRUE(model->hotkeys().panelCodes().empty());
    EXPECT_EQ(windows->calls.back(), "clean up");
}

TEST_F(ControllerTest, RecordingTakesTheNextKeyUnlessItIsInUseOrEscape) {
    auto& m = make();
    m.start();
    std::vector<QuillaroModel::ShortcutEvent> events;
    m.shortcutObserver = [&](QuillaroModel::ShortcutEvent event, const QString&) { events.push_back(event); };
    const Shortcut before = m.shortcut();

    // Escape stops recording and changes nothing.
    m.recordShortcut();
    EXPECT_TRUE(m.recording());
    EXPECT_TRUE(m.recordKey(KeyMap::kEscape, 0, ""));
    EXPECT_FALSE(m.recording());
    EXPECT_EQ(m.shortcut(), before);

    // A key another program holds: refused, recording goes on, the old one stays.
    const uint32_t f5 = *KeyMap::keyCodeOfQtKey(Qt::Key_F5);
    fakes.keys->taken.insert({f5, KeyMap::kControl});
    m.recordShortcut();
    m.recordKey(f5, KeyMap::kControl, "");
    EXPECT_TRUE(m.recording());
    EXPECT_EQ(m.shortcutError(), QStringLiteral("Already in use. Try another shortcut."));
    EXPECT_EQ(fakes.keys->grabs.at(Hotkeys::kMainId).first, before.keyCode);

    // A free key: grabbed, stored, accepted.
    m.recordKey(f5, KeyMap::kOption, "");
    EXPECT_FALSE(m.recording());
    EXPECT_EQ(m.shortcut().label(), "Alt+F5");
    EXPECT_FALSE(m.shortcutError());
    EXPECT_EQ(Shortcut::fromJSON(*fakes.defaults->value("shortcut")), m.shortcut());
    EXPECT_EQ(events.back(), QuillaroModel::ShortcutEvent::accepted);

    // The same shortcut again is accepted without a new grab.
    const int grabs = fakes.keys->grabCalls;
    m.recordShortcut();
    m.recordKey(f5, KeyMap::kOption, "");
    EXPECT_EQ(fakes.keys->grabCalls, grabs);
    EXPECT_FALSE(m.recording());

    // The global shortcut while recording cancels it instead of toggling.
    m.recordShortcut();
    const size_t calls = windows->calls.size();
    fakes.keys->press(Hotkeys::kMainId);
    EXPECT_FALSE(m.recording());
    EXPECT_EQ(windows->calls.size(), calls);
}

TEST_F(ControllerTest, TheRecordersWindowHoldsTheKeyboardUntilEveryWayOut) {
    auto& m = make();
    m.start();
    QWidget window;
    window.show();
    const uint32_t f6 = *KeyMap::keyCodeOfQtKey(Qt::Key_F6);
    // Escape, a second call, the shortcut recorded, the window hidden: each lets the keyboard go.
    const std::function<void()> ways[] = {
        [&] { m.recordKey(KeyMap::kEscape, 0, ""); },
        [&] { m.recordShortcut(&window); },
        [&] { m.recordKey(f6, KeyMap::kControl, ""); },
        [&] { window.hide(); },
    };
    for (const auto& wayOut : ways) {
        window.show();
        m.recordShortcut(&window);
        EXPECT_EQ(fakes.windows->keyboardGrab, &window);
        wayOut();
        EXPECT_FALSE(m.recording());
        EXPECT_EQ(fakes.windows->keyboardGrab, nullptr);
    }
    // Refused, the recording still takes the keys typed into our windows.
    fakes.windows->refusesKeyboard = true;
    window.show();
    m.recordShortcut(&window);
    EXPECT_TRUE(m.recording());
    m.recordKey(f6, KeyMap::kOption, "");
    EXPECT_EQ(m.shortcut().label(), "Alt+F6");
}

TEST(SessionSwitch, ChoosesByTheAgentsSessionIdElseTheFirstListed) {
    auto chat = [](std::optional<std::string> id) {
        app::Session session;
        session.id = UUID::random();
        if (id) session.key = SessionKey{AgentKind::claude, *id};
        return session;
    };
    std::vector<app::Session> listed{chat(std::nullopt), chat("abc-1"), chat("abd-2")};
    EXPECT_EQ(QuillaroModel::sessionForSwitch(listed, "abd"), listed[2].id);
    EXPECT_EQ(QuillaroModel::sessionForSwitch(listed, "ab"), listed[1].id);
    EXPECT_EQ(QuillaroModel::sessionForSwitch(listed, "zzz"), listed[0].id);
    EXPECT_EQ(QuillaroModel::sessionForSwitch({}, "abc"), std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
