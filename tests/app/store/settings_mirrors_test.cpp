/*
 * Checks the settings as the user interface holds them against the file on disk and against the
 * fakes for sound, notifications, updates and the login item. Each test opens a store with
 * StoreTest::open(), works the setters, then reads the outcome from the mirror, the fake or
 * saved(). Since saved() builds a new SettingsStore from the file, it shows what was really
 * written and not what is still in memory.
 */
#include "app/store/settings_mirrors.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/settings/settings_store.h"
#include "store_fixture.h"

namespace quillaro::app {
namespace {

class SettingsMirrorsTest : public StoreTest {
protected:
    // What "settings.json" holds now, as the next start would read it.
    QuillaroSettings saved() const { return SettingsStore(paths.settingsFile()).current(); }
};

// The value is rounded to whole minutes, then kept within 1 to 10. 150 s is 2.5 minutes and gives
// 3, 149 s gives 2, 20 s would round to 0 and gives 1, and 3600 s is 60 minutes and gives 10.
TEST(SettingsMirrorMinutes, RoundHalvesAwayAndLimit) {
    const std::pair<double, double> cases[] = {{300, 5}, {90, 2}, {20, 1}, {3600, 10}, {150, 3}, {149, 2}, {0, 1}};
    for (auto [seconds, minutes] : cases) EXPECT_EQ(SettingsMirrors::minutesOf(seconds), minutes) << seconds;
}

TEST_F(SettingsMirrorsTest, EverySwitchIsWrittenAtOnce) {
    // These are written before open() so that the mirrors start from them. 1234 s is no whole
    // number of minutes, so a rounding of the reply time-out by a later write would show.
    service->settings().update([](QuillaroSettings& s) {
        s.permissionTimeoutSeconds = 90;
        s.replyTimeoutSeconds = 1234;
    });
    SettingsMirrors& m = open().settings();
    EXPECT_EQ(m.hookTimeoutMinutes(), 2);
    // Shown as the nearest minute, the user's 90 s stays until the stepper is used.
    EXPECT_EQ(saved().permissionTimeoutSeconds, 90);
    QSignalSpy changed(&m, &SettingsMirrors::changed);

    m.setGlowEnabled(false);
    m.setQuickReplies({"Yes", "Go on"});
    m.setCheckForUpdates(false);
    m.setHookTimeoutMinutes(7);
    EXPECT_TRUE(m.setLaunchAtLogin(true));
    m.setGlowEnabled(false);  // the same value is written again all the same
    EXPECT_EQ(changed.count(), 6);

    const QuillaroSettings s = saved();
    EXPECT_FALSE(s.glowEnabled);
    EXPECT_EQ(s.quickReplies, (std::vector<std::string>{"Yes", "Go on"}));
    EXPECT_FALSE(s.checkForUpdates);
    EXPECT_EQ(s.permissionTimeoutSeconds, 420);
    EXPECT_EQ(s.replyTimeoutSeconds, 1234);
    EXPECT_TRUE(s.launchAtLogin);
    EXPECT_TRUE(loginItem.enabled);
    // The first call comes from opening the store, the second from the switch.
    EXPECT_EQ(updates.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(m.quickReplies(), (QStringList{"Yes", "Go on"}));
}

TEST_F(SettingsMirrorsTest, SoundMutesAndGreetsOnlyWhenSwitchedOn) {
    SettingsMirrors& m = open().settings();
    EXPECT_EQ(sound.muted, true);  // sound is off by default
    m.setSoundEnabled(true);
    EXPECT_EQ(sound.muted, false);
    EXPECT_EQ(sound.played, std::vector<Alert::Kind>{Alert::Kind::finished});
    // Sound is already on, so this call plays no second greeting; the count stays at 1.
    m.setSoundEnabled(true);
    EXPECT_EQ(sound.played.size(), 1u);
    m.setSoundEnabled(false);
    EXPECT_EQ(sound.muted, true);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_FALSE(saved().soundEnabled);
}

TEST_F(SettingsMirrorsTest, NotificationsLearnWhetherTheyAreBlocked) {
    notifications.refused = true;
    SettingsMirrors& m = open().settings();
    EXPECT_EQ(notifications.checks, 0);  // notifications are off: nothing to check
    m.setNotificationsEnabled(true);
    EXPECT_EQ(notifications.tests, 1);
    EXPECT_TRUE(m.notificationsBlocked());
    EXPECT_TRUE(saved().systemNotificationsEnabled);
    // With notifications already on, no second test is sent. Switching them off afterwards keeps
    // the last answer about blocking.
    m.setNotificationsEnabled(true);
    EXPECT_EQ(notifications.tests, 1);
    m.setNotificationsEnabled(false);
    EXPECT_TRUE(m.notificationsBlocked());
    EXPECT_FALSE(saved().systemNotificationsEnabled);

    // At the next start with notifications on, the store asks once.
    service->settings().update([](QuillaroSettings& s) { s.systemNotificationsEnabled = true; });
    notifications.refused = false;
    EXPECT_FALSE(open().settings().notificationsBlocked());
    EXPECT_EQ(notifications.checks, 1);
}

TEST_F(SettingsMirrorsTest, AFailedLaunchAtLoginShowsTheRealState) {
    loginItem.fails = true;
    SettingsMirrors& m = open().settings();
    // The error goes back to the caller, and both the mirror and the file keep the state the
    // system is really in: off.
    Status changed = m.setLaunchAtLogin(true);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().message, "The autostart folder is read-only.");
    EXPECT_FALSE(m.launchAtLogin());
    EXPECT_FALSE(saved().launchAtLogin);
}

TEST_F(SettingsMirrorsTest, WithoutABackEndTheMirrorsOnlyPublish) {
    SettingsMirrors& m = open(false).settings();
    m.setGlowEnabled(false);
    m.setNotificationsEnabled(true);
    EXPECT_TRUE(m.setLaunchAtLogin(true));
    m.setSoundEnabled(true);
    EXPECT_FALSE(m.glowEnabled());
    EXPECT_FALSE(std::filesystem::exists(paths.settingsFile()));
    EXPECT_EQ(notifications.tests, 0);
    EXPECT_FALSE(loginItem.enabled);
    // The sound engine needs no back end.
    EXPECT_EQ(sound.played.size(), 1u);
}

}  // namespace
}  // namespace quillaro::app
