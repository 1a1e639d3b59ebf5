// The state files read and write the same for a user whose locale writes
// decimals with a comma: dates with fractions, fractional settings and the
// activity log come back whole, and a file saved again is the same bytes.
#include <gtest/gtest.h>

#include "core/model/activity_log.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "core/model/session_store.h"
#include "core/settings/settings_store.h"
#include "support/temp_dir.h"
#include "support/test_locale.h"

namespace quillaro {
namespace {

using testing::readTextFile;

class CommaLocaleFiles : public ::testing::TestWithParam<const char*> {
protected:
    testing::TempDir home;
    std::filesystem::path folder = QuillaroPaths(home.path()).appSupport();
};

TEST_P(CommaLocaleFiles, ChatsSettingsAndActivityComeBackWholeAndSaveToTheSameBytes) {
    // Written first as in the C locale, the way every earlier run wrote them.
    ManualClock clock(1'700'000'000.123456789);
    SessionStore store(clock);
    AgentEvent e;
    e.agent = AgentKind::claude;
    e.sessionId = "s1";
    e.projectPath = "/home/ada/src/quill";
    e.kind = EventKind::userPrompt;
    e.title = "Tidy the build";
    e.receivedAt = clock.now() - 1.0 / 3;
    store.apply(e);
    const std::filesystem::path sessions = folder / "sessions.json";
    SessionPersistence(sessions).save(store.snapshot());
    const std::string sessionsBytes = readTextFile(sessions);

    SettingsStore(folder / "settings.json").update([](QuillaroSettings& s) { s.permissionTimeoutSeconds = 42.5; });
    const std::string settingsBytes = readTextFile(folder / "settings.json");

    const std::filesystem::path activity = folder / "activity.jsonl";
    {
        ActivityLog log(activity, 100);
        log.append({UUID::random(), 1'700'000'000.75, AgentKind::codex, "s2", "/p", TimelineKind::notice, "Ran", {}});
        log.flush();
    }

    testing::ScopedProcessLocale locale(GetParam());
    ASSERT_TRUE(locale.active()) << "could not make " << GetParam();

    const std::vector<Session> loaded = SessionPersistence(sessions).load();
    EXPECT_EQ(loaded, store.snapshot());  // dates to the last bit
    EXPECT_FALSE(std::filesystem::exists(folder / "sessions.json.bad"));
    SessionPersistence(sessions).save(loaded);
    EXPECT_EQ(readTextFile(sessions), sessionsBytes);

    SettingsStore settings(folder / "settings.json");
    EXPECT_EQ(settings.current().permissionTimeoutSeconds, 42.5);
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json.bad"));
    settings.update([](QuillaroSettings&) {});
    EXPECT_EQ(readTextFile(folder / "settings.json"), settingsBytes);

    ActivityLog log(activity, 100);
    const auto records = log.recent(10);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].time, 1'700'000'000.75);
    EXPECT_FALSE(std::filesystem::exists(folder / "activity.jsonl.bad"));
}

INSTANTIATE_TEST_SUITE_P(Locales, CommaLocaleFiles, testing::kCommaLocales, testing::localeName);

}  // namespace
}  // namespace quillaro
