#include "support/test_locale.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

const fs::path& localeRoot() {
    static const fs::path root = fs::path(QV_BIN_DIR).parent_path() / "test-locales";
    return root;
}

bool runLocaledef(const std::string& name, const fs::path& output) {
    // "de_DE.UTF-8" is made from the source "de_DE" and the charmap "UTF-8".
    const std::string source = name.substr(0, name.find('.'));
    std::vector<std::string> words{"localedef", "-i", source, "-f", "UTF-8", output.string()};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // localedef reports warnings through its exit code yet writes the locale.
    return fs::exists(output / "LC_NUMERIC");
}

}  // namespace

std::string testLocalePath(const std::string& name) {
    const fs::path made = localeRoot() / name;
    std::error_code error;
    if (fs::exists(made / "LC_NUMERIC", error)) return localeRoot().string();
    // Test programs run in parallel: each makes its own copy and renames it
    // into place; a copy that finds one already there is dropped.
    fs::create_directories(localeRoot(), error);
    std::string pattern = (localeRoot() / ".making-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path scratch = pattern;
    if (runLocaledef(name, scratch / name)) fs::rename(scratch / name, made, error);
    fs::remove_all(scratch, error);
    return fs::exists(made / "LC_NUMERIC", error) ? localeRoot().string() : std::string();
}

std::map<std::string, std::string> localeEnvironment(const std::string& name) {
    return {{"LOCPATH", testLocalePath(name)}, {"LANG", name}, {"LC_ALL", name}};
}

ScopedProcessLocale::ScopedProcessLocale(const std::string& name) {
    const std::string folder = testLocalePath(name);
    if (folder.empty()) return;
    previous_ = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", folder.c_str(), 1);
    active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
}

ScopedProcessLocale::~ScopedProcessLocale() {
    if (!previous_.empty()) std::setlocale(LC_ALL, previous_.c_str());
    ::unsetenv("LOCPATH");
}

}  // namespace quillaro::testing
