// Every test program runs with HOME pointing at a fresh empty folder, so that
// nothing the code under test reads or writes in "the user's home" (agents'
// logs, transcripts and settings files) is the real one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class IsolatedHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        ::setenv("HOME", folder_.c_str(), 1);
        ::unsetenv("QUILLARO_HOME");
        // The per-user folders follow that home, not the real one.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::unsetenv(name);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const isolatedHome = ::testing::AddGlobalTestEnvironment(new IsolatedHome);

}  // namespace
