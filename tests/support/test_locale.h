// Locales that write decimals with a comma (German, Turkish), made for the
// tests by localedef into a private folder under the build tree, so that a
// test runs code as such a user would without root or installed locales.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillaro::testing {

// The locales a test is run under, as its parameter, and its name in the
// test's name ("de_DE").
inline const auto kCommaLocales = ::testing::Values("de_DE.UTF-8", "tr_TR.UTF-8");
inline std::string localeName(const ::testing::TestParamInfo<const char*>& locale) {
    return std::string(locale.param).substr(0, 5);
}

// The folder to pass as LOCPATH in which `name` ("de_DE.UTF-8") exists, made
// on first use; empty when localedef cannot make it.
std::string testLocalePath(const std::string& name);

// The variables that start a program as a user of locale `name`.
std::map<std::string, std::string> localeEnvironment(const std::string& name);

// Runs this process under locale `name` (every category, as Qt's start-up
// sets it from the environment) until the object goes; false when it could
// not be made or set.
class ScopedProcessLocale {
public:
    explicit ScopedProcessLocale(const std::string& name);
    ~ScopedProcessLocale();
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

}  // namespace quillaro::testing
