/*
 * Drives the settings page as a user would, with clicks and keys, and checks what comes of it in
 * the widgets, the saved settings and the services behind the store. The fixture opens the page
 * over a store built on fakes, so a test can make a service fail or refuse and can move the
 * scheduler's time by hand. Services are set up before the page opens where the page has to meet
 * them at its start. The last tests need no page: they check which program opens the desktop's
 * notification settings.
 */
#include "app/settings/settings_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/delivery/sound_engine.h"
#include "app/kit/confirm_pill.h"
#include "app/kit/icon_button.h"
#include "app/kit/qv_switch.h"
#include "app/kit/reply_field.h"
#include "app/platform/fake/fake_sound_output.h"
#include "app/settings/flow_chips.h"
#include "app/settings/minutes_stepper.h"
#include "app/settings/notification_settings.h"
#include "app/settings/page_label.h"
#include "app/settings/removable_chip.h"
#include "app/store/store_fixture.h"
#include "core/settings/settings_store.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using testing::readTextFile;

class SettingsPageTest : public StoreTest {
protected:
    // Opens a store only if the test has not done so, so a test can call open() first and prepare
    // settings. The scheduler is always the fixture's, whatever the links hold, which lets tests
    // move the page's timers. A second call replaces the page over the same store.
    SettingsPage& openPage(SettingsPageLinks links = {}) {
        if (!store) open();
        links.scheduler = &scheduler;
        if (links.versionText.isEmpty()) links.versionText = "Quillaro 0.1.0";
        page = std::make_unique<SettingsPage>(*store, std::move(links));
        page->resize(420, 900);
        page->show();
        return *page;
    }
    // Reads from the service and not from the page or the store, so a check on it proves that the
    // change got through.
    QuillaroSettings saved() { return service->settings().current(); }
    // The page goes before the store it was built on, which belongs to the base fixture.
    ~SettingsPageTest() override { page.reset(); }

    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsPageTest, EachControlWritesItsSettingAndTakesEffect) {
    open();
    // Fixed starting values, because a click on a switch only flips what is there.
    store->settings().setSoundEnabled(true);
    store->settings().setHookTimeoutMinutes(2);
    openPage();

    page->soundSwitch()->click();
    EXPECT_FALSE(saved().soundEnabled);
    // The sound service itself is muted, besides the setting being saved.
    EXPECT_EQ(sound.muted, true);
    EXPECT_FALSE(page->soundSwitch()->isChecked());

    EXPECT_EQ(page->stepper()->valueText(), "2 min");
    QTest::mouseClick(page->stepper()->plus(), Qt::LeftButton);
    // The page counts in minutes and the setting in seconds: one step from 2 minutes gives 3 * 60
    // = 180.
    EXPECT_EQ(saved().permissionTimeoutSeconds, 180);
    EXPECT_EQ(page->stepper()->valueText(), "3 min");

    page->glowSwitch()->click();
    // The test sets no starting value for the glow, so it only asks that the switch and the
    // setting agree after the click.
    EXPECT_EQ(saved().glowEnabled, page->glowSwitch()->isChecked());

    page->addReplyButton()->click();
    ASSERT_TRUE(page->newReplyField()->isVisible());
    QTest::keyClick(page->newReplyField(), Qt::Key_Return);  // empty: nothing added, the field stays
    EXPECT_TRUE(page->newReplyField()->isVisible());
    page->newReplyField()->setText(" hi ");
    QTest::keyClick(page->newReplyField(), Qt::Key_Return);
    ASSERT_FALSE(saved().quickReplies.empty());
    // The spaces around the text are kept as typed.
    EXPECT_EQ(saved().quickReplies.back(), " hi ");
    EXPECT_FALSE(page->newReplyField()->isVisible());
    EXPECT_EQ(page->replies()->items().back(), " hi ");

    // A removal takes every equal entry.
    store->settings().setQuickReplies({"ok", "go", "ok"});
    ASSERT_EQ(page->replies()->chips().size(), 3);
    // The first chip is one of two reading "ok"; its button removes both and leaves "go".
    page->replies()->chips()[0]->removeButton()->click();
    EXPECT_EQ(saved().quickReplies, (std::vector<std::string>{"go"}));
}

TEST_F(SettingsPageTest, TheStepperStopsAtItsEnds) {
    open();
    store->settings().setHookTimeoutMinutes(1);
    openPage();
    EXPECT_FALSE(page->stepper()->minus()->isEnabled());
    // Changed through the store while the page is open, so the stepper has to follow changes it
    // did not make. The range runs from 1 to 10 minutes.
    store->settings().setHookTimeoutMinutes(10);
    EXPECT_FALSE(page->stepper()->plus()->isEnabled());
    EXPECT_EQ(page->stepper()->valueText(), "10 min");
}

TEST_F(SettingsPageTest, ATimeOutOfPartMinutesShowsTheNearestMinuteAndIsKeptAsSet) {
    // 90 seconds are 1.5 minutes and show as 2; 20 seconds would round to 0 but are raised to the
    // lowest step, 1; 600 are exactly 10.
    for (const auto& [seconds, minutes] : {std::pair{90.0, 2}, {20.0, 1}, {600.0, 10}}) {
        service->settings().update([seconds](QuillaroSettings& s) { s.permissionTimeoutSeconds = seconds; });
        open();
        openPage();
        EXPECT_EQ(page->stepper()->valueText(), QString("%1 min").arg(minutes));
        // Showing a rounded minute must not write it back: 90 seconds stay 90 until the user
        // presses a button.
        EXPECT_EQ(saved().permissionTimeoutSeconds, seconds);
        // The page was built on the present store, so it has to go before the next round's open()
        // replaces that store.
        page.reset();
    }
}

TEST_F(SettingsPageTest, AFailedLaunchAtLoginChangeShowsTheRealState) {
    openPage();
    loginItem.fails = true;
    page->launchSwitch()->click();
    // The click turned the switch on, and the failure turned it back to what the system really
    // has.
    EXPECT_FALSE(page->launchSwitch()->isChecked());
    EXPECT_TRUE(page->launchWarning()->isVisible());
    EXPECT_EQ(page->launchWarning()->text(), "The autostart folder is read-only.");
    loginItem.fails = false;
    page->launchSwitch()->click();
    EXPECT_TRUE(page->launchSwitch()->isChecked());
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_FALSE(page->launchWarning()->isVisible());
}

TEST_F(SettingsPageTest, WithoutAnInstalledProgramLaunchAtLoginSaysWhatItNeeds) {
    // Set before the page opens, so the switch is disabled from the start and the reason stands
    // under it without a click.
    loginItem.unavailableReason = "Launch at login needs Quillaro installed: run make install in its folder.";
    openPage();
    EXPECT_FALSE(page->launchSwitch()->isEnabled());
    EXPECT_TRUE(page->launchWarning()->isVisible());
    EXPECT_EQ(page->launchWarning()->text(), QString::fromStdString(*loginItem.unavailableReason));
    // A press on the disabled switch must change neither the switch nor the autostart entry.
    QTest::mouseClick(page->launchSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page->launchSwitch()->isChecked());
    EXPECT_FALSE(loginItem.enabled);
}

TEST_F(SettingsPageTest, DeletingAllDataTakesTwoPressesAndLeavesTheSettingsAlone) {
    open();
    addChat("erase-me");
    store->refresh();
    ASSERT_FALSE(store->sessions().empty());
    store->settings().setQuickReplies({"keep"});
    // Something besides the chats to delete: the debug trace has to go as well.
    testing::writeTextFile(paths.debugTraceFile(), "{\"event\":\"PreToolUse\"}\n");
    openPage();
    // Read after the page has opened, so the comparison covers only what the deletion does.
    const std::string settingsBefore = readTextFile(paths.settingsFile());

    page->deleteButton()->click();
    EXPECT_TRUE(page->deleteButton()->armed());
    // The first press only arms the button. At 3.1 seconds that has lapsed, and at 2.9 seconds,
    // tried below, it still holds.
    scheduler.advance(3.1);
    EXPECT_FALSE(page->deleteButton()->armed());
    EXPECT_FALSE(store->sessions().empty());

    // The earlier press has lapsed, so this one arms the button again instead of deleting; the
    // next one deletes.
    page->deleteButton()->click();
    scheduler.advance(2.9);
    page->deleteButton()->click();
    EXPECT_TRUE(store->sessions().empty());
    EXPECT_FALSE(std::filesystem::exists(paths.debugTraceFile()));
    EXPECT_FALSE(page->eraseWarning()->isVisible());
    EXPECT_EQ(readTextFile(paths.settingsFile()), settingsBefore);
}

TEST_F(SettingsPageTest, TheBlockedNoticeFollowsTheSystemsAnswerAndIsCheckedAgainOnShowing) {
    notifications.refused = true;
    openPage();
    // Notifications are still switched off, so a refusal is nothing to report yet.
    EXPECT_FALSE(page->blockedNotice()->isVisible());
    page->notificationsSwitch()->click();
    // Switching on sends one test notification, and its refusal is what brings up the notice.
    EXPECT_EQ(notifications.tests, 1);
    EXPECT_TRUE(page->blockedNotice()->isVisible());
    EXPECT_EQ(page->blockedNotice()->findChild<QLabel*>("text")->text(),
              "No notification server is running on this computer.");

    notifications.refused = false;  // allowed in the desktop's settings meanwhile
    page->hide();
    page->show();
    EXPECT_FALSE(page->blockedNotice()->isVisible());
}

// With no audio output the switch still turns on, and the line under it
// says why no sound plays, as the sample sound found out; once a sound plays
// after all (the audio server came back), the line goes.
TEST_F(SettingsPageTest, WithoutAnAudioOutputTheSoundSwitchSaysNoSoundCanPlay) {
    auto output = std::make_unique<FakeSoundOutput>();
    // The engine takes ownership of the output, so this pointer is how the test reaches it later.
    // It is good for as long as the engine lives.
    FakeSoundOutput* fake = output.get();
    output->startError = "there is no audio output (is an audio server running?)";
    SoundEngine engine(std::move(output), defaults);
    // Has to be set before open(), so that the store is built with this engine.
    soundControl = &engine;
    open();
    openPage();
    // A failure shows only after something has tried to play.
    EXPECT_FALSE(page->soundWarning()->isVisible());
    QTest::mouseClick(page->soundSwitch(), Qt::LeftButton);
    EXPECT_TRUE(page->soundSwitch()->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->soundWarning()->isVisible(); }, 10000));
    // The engine's error is made into a sentence of its own: its first letter becomes a capital
    // and a full stop is added at the end.
    EXPECT_EQ(pageText(page->soundWarning()),
              "Sound can't play on this computer. There is no audio output (is an audio server running?).");
    // Only while the switch is on.
    QTest::mouseClick(page->soundSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page->soundWarning()->isVisible());
    fake->startError.clear();
    QTest::mouseClick(page->soundSwitch(), Qt::LeftButton);
    // The last failure is shown again at once, and stays until the new sample sound has played.
    EXPECT_TRUE(page->soundWarning()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->soundWarning()->isVisible(); }, 10000))
        << "the line stayed once a sound played";
    // The engine is local to this test, so the page and then the store have to go before it does.
    page.reset();
    store.reset();
}

// "Open Settings" is offered only where it opens something, and opens it.
TEST_F(SettingsPageTest, OpenSettingsShowsOnlyWhereTheDesktopsSettingsCanOpen) {
    notifications.refused = true;
    openPage();
    page->notificationsSwitch()->click();
    ASSERT_TRUE(page->blockedNotice()->isVisible());
    // Without a link to open anything, the button is not made at all, rather than made and hidden.
    EXPECT_EQ(page->blockedNotice()->findChild<QAbstractButton*>("openSettings"), nullptr);

    int opened = 0;
    SettingsPageLinks links;
    // The link returns the new count, 1 for the first press, so one expression both counts and
    // answers.
    links.openNotificationSettings = [&opened] { return ++opened; };
    openPage(std::move(links));  // notifications stay on, and the notice shows at once
    auto* open = page->blockedNotice()->findChild<QAbstractButton*>("openSettings");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// The new reply's field sits on its capsule, 8 points in from its ends; a
// long text scrolls inside the 110-point frame and never reaches the ends.
TEST_F(SettingsPageTest, TheNewReplyFieldSitsOnItsCapsule) {
    openPage();
    QTest::mouseClick(page->addReplyButton(), Qt::LeftButton);
    ReplyField* field = page->newReplyField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->size(), QSize(110, 18));
    QWidget* capsule = field->parentWidget();
    // The field's 110 and 8 on each side make 126; its height of 18 in 24 leaves 3 above and
    // below.
    EXPECT_EQ(capsule->size(), QSize(126, 24));
    EXPECT_EQ(field->pos(), QPoint(8, 3));
    field->setFocus();
    // Far longer than 110 points can show, so the text has to scroll.
    QTest::keyClicks(field, "Please run the whole test suite again before you commit anything");
    // A fade still running would change the alpha values measured below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capsule->graphicsEffect() && !field->graphicsEffect(); }));  // faded in
    const QImage drawn = capsule->grab().toImage();
    // The ends show the capsule's white at 6 % and no letter.
    for (int x : {4, 5, 6, 119, 120, 121})
        for (int y = 6; y < 18; ++y) {
            // The field covers x from 8 to 117, so the columns 4 to 6 and 119 to 121 lie just
            // outside it. A letter there would push the alpha far above 0.06.
            const QColor pixel = drawn.pixelColor(x, y);
            EXPECT_NEAR(pixel.alphaF(), 0.06, 0.02) << x << "," << y;
        }
    // The letters are there, inside the frame.
    double ink = 0;
    // Keeps the strongest alpha along the capsule's middle row. Without this check, a field that
    // drew nothing would pass the one above.
    for (int x = 10; x < 116; ++x) ink = std::max(ink, double(drawn.pixelColor(x, 12).alphaF()));
    EXPECT_GT(ink, 0.5);
}

// "Add" on a page scrolled to it: the new field comes in its place and takes
// the keyboard at once, and the page stays where it was, on the way in and
// on the way out.
TEST_F(SettingsPageTest, AddingAReplyKeepsThePageStillAndTypesIntoTheNewField) {
    int activations = 0;
    SettingsPageLinks links;
    links.activateForText = [&] { ++activations; };
    openPage(std::move(links));
    // Low enough that the page has to scroll; otherwise the position would be 0 and prove nothing.
    page->resize(420, 300);
    // Qt reports a focus widget only for the active window, so the checks on the keyboard need
    // this one to be active.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Brings the button into view with 40 pixels to spare above and below, so the click itself
    // gives no reason to scroll.
    scroll->ensureWidgetVisible(page->addReplyButton(), 0, 40);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    QTest::mouseClick(page->addReplyButton(), Qt::LeftButton);
    ReplyField* field = page->newReplyField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(activations, 1) << "the panel is not asked for the keyboard";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    // Typed into whatever holds the focus, not into the field by name, which proves that the keys
    // arrive there.
    QTest::keyClicks(QApplication::focusWidget(), "on it");
    EXPECT_EQ(field->text(), "on it");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page->replies()->items().back(), "on it");
    EXPECT_TRUE(page->addReplyButton()->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}

TEST_F(SettingsPageTest, UpdatesWithoutAnUpdaterAreOffInThisBuild) {
    open();
    // The stored choice has to be on, or the switch showing off further down would prove nothing.
    ASSERT_TRUE(store->settings().checkForUpdates());  // the setting is kept for a build that has one
    openPage();
    EXPECT_EQ(page->checkNowButton()->text(), "Off in this build");
    EXPECT_FALSE(page->checkNowButton()->isEnabled());
    EXPECT_FALSE(page->updatesSwitch()->isEnabled());
    // Nothing checks, so the switch shows off; the stored choice stays as it was.
    EXPECT_FALSE(page->updatesSwitch()->isChecked());
    QTest::mouseClick(page->updatesSwitch(), Qt::LeftButton);
    EXPECT_FALSE(page->updatesSwitch()->isChecked());
    EXPECT_TRUE(store->settings().checkForUpdates());
}

TEST_F(SettingsPageTest, TheShortcutButtonShowsTheRecorderAndItsErrorOverItsNotice) {
    ShortcutView view{{"Ctrl", "Alt", "Space"}, false, std::nullopt, std::nullopt};
    int records = 0;
    SettingsPageLinks links;
    // Returns a copy of the view as it is now, so the page sees a later change only when it asks
    // again.
    links.shortcut = [&] { return view; };
    links.recordShortcut = [&](QWidget*) {
        ++records;
        // Works as the recorder would: the click starts a recording, and the button's text has to
        // change without a call to refreshShortcut().
        view.recording = !view.recording;
    };
    openPage(links);
    EXPECT_EQ(page->shortcutButton()->text(), "Ctrl+Alt+Space");
    EXPECT_FALSE(page->shortcutMessage()->isVisible());
    page->shortcutButton()->click();
    EXPECT_EQ(records, 1);
    EXPECT_EQ(page->shortcutButton()->text(), "Press keys\u2026");
    view.error = "Already in use. Try another shortcut.";
    // Error and notice are both set, so the message shows which comes first. Once the error is
    // cleared, the notice appears.
    view.notice = "A caution";
    page->refreshShortcut();
    EXPECT_EQ(page->shortcutMessage()->text(), "Already in use. Try another shortcut.");
    view.error.reset();
    page->refreshShortcut();
    EXPECT_EQ(page->shortcutMessage()->text(), "A caution");
}

TEST(NotificationSettingsTest, AFixedProgramPerKnownDesktop) {
    using Settings = NotificationSettings;
    // The desktop's name may be a list parted by colons, as in XDG_CURRENT_DESKTOP; here GNOME is
    // found as the second entry.
    EXPECT_EQ(Settings::forDesktop("ubuntu:GNOME"), (Settings{"gnome-control-center", {"notifications"}}));
    EXPECT_EQ(Settings::forDesktop("KDE"), (Settings{"systemsettings", {"kcm_notifications"}}));
    EXPECT_EQ(Settings::forDesktop("openbox"), std::nullopt);
    // An empty name counts as an unknown desktop.
    EXPECT_EQ(Settings::forDesktop(""), std::nullopt);
}

// The program is looked for in PATH's absolute folders only, and a desktop
// whose program is not installed has none.
TEST(NotificationSettingsTest, OnlyAnInstalledProgramOfThisDesktop) {
    using Settings = NotificationSettings;
    testing::TempDir folder;
    const auto program = folder / "bin/xfce4-notifyd-config";
    testing::writeTextFile(program, "#!/bin/sh\n");
    // Makes the file executable, so the search has a program it could really run.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const QString bin = QString::fromStdString((folder / "bin").string());
    // The first folder does not exist, so the search has to go on to the second. The result holds
    // the full path, not the bare name.
    EXPECT_EQ(Settings::forThisDesktop("XFCE", "/nowhere:" + bin),
              (Settings{QString::fromStdString(program.string()), {}}));
    EXPECT_EQ(Settings::forThisDesktop("XFCE", "/nowhere"), std::nullopt);
    // The folder is searchable, but this desktop has no known program to look for in it.
    EXPECT_EQ(Settings::forThisDesktop("openbox", bin), std::nullopt);
    // A search path with no absolute entry finds nothing, even where the
    // program is installed in this process's own PATH.
    const QByteArray path = qgetenv("PATH");
    // PATH and the current folder are both turned towards the program, so a search that fell back
    // to PATH or accepted the relative "bin" would find it and fail the test.
    qputenv("PATH", bin.toLocal8Bit());
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(Settings::forThisDesktop("XFCE", "bin"), std::nullopt);
    EXPECT_EQ(Settings::forThisDesktop("XFCE", ""), std::nullopt);
    // Both belong to the whole process and are put back for later tests. The checks above use
    // EXPECT, which does not leave the test early, so these lines are reached even when one fails.
    std::filesystem::current_path(before);
    qputenv("PATH", path);
}

}  // namespace
}  // namespace quillaro::app
