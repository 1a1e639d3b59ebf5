/*
 * Runs the settings self test on the store fixture and checks its report line by line. run() puts
 * the setting and the login item in the same state, opens the store, moves the scheduler on and
 * returns the text, after checking that the written file and the callback carry the same report.
 * Launch at login decides the length: ten lines when it starts off, eight when it starts on.
 */
#include "app/shell/settings_self_test.h"

#include "app/store/store_fixture.h"
#include "core/base/file_io.h"

namespace quillaro::app {
namespace {

class SelfTest : public StoreTest {
protected:
    QString run(bool launchAtLogin) {
        service->settings().update([&](QuillaroSettings& s) {
            s.launchAtLogin = launchAtLogin;
            s.quickReplies = {"Yes", "Say \"hi\" \\ bye"};
        });
        loginItem.enabled = launchAtLogin;
        open();
        SelfTestInputs inputs;
        inputs.keycaps = {"Ctrl", "Alt", "Space"};
        inputs.shortcutRegistered = false;
        inputs.settings = service->settings().current();
        inputs.mirrors = &store->settings();
        inputs.engineMuted = true;
        inputs.version = "1.2.3";
        // Reads the login item at the time of the call, so a switch made during the self test
        // shows in the next status.
        inputs.startsAtLogin = [this] { return loginItem.enabled; };
        inputs.notifications = &notifications;
        const QString path = QString::fromStdString((root / "report.txt").string());
        QString report;
        runSettingsSelfTest(std::move(inputs), path, scheduler, [&](const QString& text) { report = text; });
        // The scheduler has to move before the report is read: the on and off steps need time to
        // pass.
        scheduler.advance(2.5);
        auto written = readFile(path.toStdString());
        EXPECT_TRUE(written);
        EXPECT_EQ(QString::fromStdString(written ? *written : ""), report);
        return report;
    }
};

TEST_F(SelfTest, WithLaunchAtLoginOffItIsSwitchedOnAndOffAndTenLinesWritten) {
    const QStringList lines = run(false).split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "shortcut CtrlAltSpace registered=false");
    EXPECT_EQ(lines[2], "sound setting=false engineMuted=true");
    EXPECT_EQ(lines[3], "waitForAnswer=300s store=5min");
    // The second reply holds two quotes and one backslash; each comes out with a backslash before
    // it.
    EXPECT_EQ(lines[4], R"(quickReplies=["Yes", "Say \"hi\" \\ bye"])");
    EXPECT_EQ(lines[5], "updates available=false checkAutomatically=true version=1.2.3");
    EXPECT_EQ(lines[6], "launchAtLogin setting=false status=0");
    EXPECT_EQ(lines[7], "  after on: status=1 (1=enabled 3=requiresApproval)");
    EXPECT_EQ(lines[8], "  after off: status=0 (0=notRegistered)");
    EXPECT_EQ(lines[9], "notifications setting=false blockedByMacOS=false");
    EXPECT_FALSE(loginItem.enabled);
}

TEST_F(SelfTest, WithLaunchAtLoginOnTheLoginItemIsLeftAloneAndEightLinesWritten) {
    const QStringList lines = run(true).split('\n');
    ASSERT_EQ(lines.size(), 8);
    // Without the two "after" lines, the notifications line moves from index 9 to 7.
    EXPECT_EQ(lines[6], "launchAtLogin setting=true status=1");
    EXPECT_TRUE(lines[7].startsWith("notifications setting="));
    EXPECT_TRUE(loginItem.enabled);
}

}  // namespace
}  // namespace quillaro::app
