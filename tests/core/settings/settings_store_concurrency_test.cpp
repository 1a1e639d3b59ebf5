#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/settings/settings_store.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

// Updates from many threads: the file always ends with the settings held in
// memory, never with an older value saved late.
TEST(SettingsStoreConcurrencyTest, TheLastSaveHoldsTheCurrentValue) {
    testing::TempDir home;
    auto file = home / "settings.json";
    SettingsStore store(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                store.update([&](QuillaroSettings& s) {
                    s.permissionTimeoutSeconds += 1;
                    s.allowKey = std::to_string(t);
                });
                (void)store.current();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(store.current().permissionTimeoutSeconds, 300 + 6 * 15);
    EXPECT_EQ(SettingsStore(file).current().allowKey, store.current().allowKey);
    EXPECT_EQ(SettingsStore(file).current().permissionTimeoutSeconds, 390);
}

}  // namespace
}  // namespace quillaro
