/*
 * Checks which traces on disk make `AgentDetector` report an agent as installed, and in what order
 * it lists them. Each test hands the detector its folders explicitly and builds the traces in a
 * temporary directory, so agents on the real machine play no part. The default binary folders are
 * tested apart, with `PATH` replaced for one call.
 */
#include "core/connections/agent_detector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::writeTextFile;
namespace fs = std::filesystem;

// The mode is set after writing, since `chmod` ignores the umask.
void makeExecutable(const fs::path& path, bool executable = true) {
    writeTextFile(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(AgentDetectorTest, ListsEveryTraceInSearchOrder) {
    TempDir root;
    fs::path home = root / "home";
    fs::path apps1 = root / "share/applications", apps2 = home / ".local/share/applications", opt = root / "opt";
    fs::path bin1 = home / ".local/bin", bin2 = root / "usr/bin";
    fs::create_directories(home / ".cursor");
    writeTextFile(apps1 / "cursor.desktop", "[Desktop Entry]\n");
    writeTextFile(apps2 / "cursor.desktop", "[Desktop Entry]\n");
    fs::create_directories(opt / "cursor");
    makeExecutable(bin2 / "cursor");
    // `bin1` is searched before `bin2`, so this file also shows that a match without execute
    // permission does not end the search.
    makeExecutable(bin1 / "cursor", false);  // not executable: no evidence

    AgentDetector detector(home, {apps1, apps2, opt}, {bin1, bin2});
    DetectedAgent cursor = detector.detect(AgentKind::cursor);
    EXPECT_TRUE(cursor.installed);
    // Application folders come first in the order given, then the config folder, then binaries.
    // Only the config folder is shortened to "~"; `apps2` lies under the home folder too but is
    // spelled out.
    EXPECT_EQ(cursor.evidence, (std::vector<std::string>{(apps1 / "cursor.desktop").string(),
                                                          (apps2 / "cursor.desktop").string(),
                                                          (opt / "cursor").string(), "~/.cursor",
                                                          (bin2 / "cursor").string()}));
    EXPECT_FALSE(detector.detect(AgentKind::claude).installed);
}

TEST(AgentDetectorTest, ConfigFoldersCountByExistenceAlone) {
    TempDir home;
    AgentDetector detector(home.path(), {}, {});
    fs::create_directories(home / ".codex");
    fs::create_directories(home / ".gemini/config");
    auto all = detector.detectAll();
    EXPECT_EQ(all[0], (DetectedAgent{AgentKind::claude, false, {}}));
    EXPECT_EQ(all[1], (DetectedAgent{AgentKind::codex, true, {"~/.codex"}}));
    EXPECT_EQ(all[2].kind, AgentKind::cursor);
    // ".gemini" alone is not Antigravity; any of its three folders is.
    EXPECT_FALSE(all[3].installed);
    // A plain file, not a folder: existence is enough. `all` was taken earlier and does not
    // change, so the detector is asked again.
    writeTextFile(home / ".gemini/antigravity-ide", "");
    EXPECT_EQ(detector.detect(AgentKind::antigravity).evidence, (std::vector<std::string>{"~/.gemini/antigravity-ide"}));
}

TEST(AgentDetectorTest, DefaultBinaryFoldersTakeOnlyAbsolutePathEntries) {
    const char* saved = std::getenv("PATH");
    // Copied because `setenv` may invalidate the pointer that `getenv` returned.
    std::string keep = saved ? saved : "";
    ::setenv("PATH", "relative/bin:/extra/bin:/usr/bin:/extra/bin/", 1);
    auto folders = AgentDetector::defaultBinaryDirectories("/home/u");
    ::setenv("PATH", keep.c_str(), 1);
    EXPECT_EQ(folders.front(), fs::path("/home/u/.local/bin"));
    EXPECT_EQ(std::count(folders.begin(), folders.end(), fs::path("/usr/bin")), 1);
    // "/extra/bin" and "/extra/bin/" must merge into one entry, without the trailing slash.
    EXPECT_EQ(std::count(folders.begin(), folders.end(), fs::path("/extra/bin")), 1);
    EXPECT_EQ(std::count(folders.begin(), folders.end(), fs::path("relative/bin")), 0);
}

}  // namespace
}  // namespace quillaro
