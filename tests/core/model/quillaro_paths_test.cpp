/*
 * Pins down how a home folder is chosen, which paths follow from it, and how private the folders
 * and the secret made there must be. The first tests work on path text and environment variables;
 * the later ones touch the disk, mostly inside temporary folders, though the fallback socket
 * folder is the user's real one under /tmp. The helper homeWithSocketPathLength steers a test to
 * one side of the 100-byte socket limit, and hexHash rebuilds the file name expected past it.
 * Tests that set a mode or a secret do so before the call under test, so their steps depend on
 * order.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/model/quillaro_paths.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::fileMode;
using testing::readTextFile;
using testing::writeTextFile;

// A home below `base` whose socket path in the state folder is exactly `bytes` long.
std::filesystem::path homeWithSocketPathLength(const std::filesystem::path& base, size_t bytes) {
    // Two slashes are counted: one before the home's name, one opening the suffix. For base "/x"
    // the fixed part is 2 + 1 + 36 = 39 bytes, so asking for 100 gives a name of 61 letters.
    std::string fixed = base.string() + "/" + "/.local/share/quillaro/quillaro.sock";
    // The name needs at least one letter. With a longer base the unsigned subtraction below would
    // wrap round to a huge count.
    EXPECT_LT(fixed.size(), bytes);
    return base / std::string(bytes - fixed.size(), 'h');
}

// Sixteen hex digits and the closing NUL fill the buffer. "%llx" writes no leading zeros, so a
// small hash gives a shorter name, and the expected socket name must be built the same way.
std::string hexHash(const std::filesystem::path& folder) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(fnv1a64(folder.string())));
    return hex;
}

TEST(QuillaroPathsTest, LocationsLieInTheStateFolder) {
    QuillaroPaths paths("/home/ann");
    EXPECT_EQ(paths.appSupport(), "/home/ann/.local/share/quillaro");
    EXPECT_EQ(paths.settingsFile().filename(), "settings.json");
    EXPECT_EQ(paths.sessionsFile().filename(), "sessions.json");
    EXPECT_EQ(paths.activityFile().filename(), "activity.jsonl");
    EXPECT_EQ(paths.secretFile().filename(), "secret");
    EXPECT_EQ(paths.connectionsFile().filename(), "connections.json");
    EXPECT_EQ(paths.claudeLimitsFile().filename(), "claude-limits.json");
    EXPECT_EQ(paths.helperPath(), "/home/ann/.local/share/quillaro/bin/quillaro-hook");
    EXPECT_EQ(paths.backupsDirectory().filename(), "Backups");
    EXPECT_EQ(paths.socketPath(), "/home/ann/.local/share/quillaro/quillaro.sock");
}

TEST(QuillaroPathsTest, OneRuleChoosesTheHomeOfEveryProgram) {
    // The test support points HOME at a fresh folder and clears QUILLARO_HOME.
    const std::filesystem::path user = QuillaroPaths::userHome();
    struct Case {
        const char* quillaroHome;  // nullptr: unset
        std::optional<std::filesystem::path> explicitHome;
        std::filesystem::path home;
    };
    // An empty QUILLARO_HOME counts as unset, and an explicit home wins over the variable whether
    // or not that is set.
    const Case cases[] = {
        {nullptr, std::nullopt, user},
        {"", std::nullopt, user},
        {"/srv/q", std::nullopt, "/srv/q"},
        {"/srv/q", "/opt/x", "/opt/x"},
        {nullptr, "/opt/x", "/opt/x"},
    };
    for (const Case& c : cases) {
        // Each round sets or clears the variable itself, since the value of the round before is
        // still in the environment.
        if (c.quillaroHome) ::setenv("QUILLARO_HOME", c.quillaroHome, 1);
        else ::unsetenv("QUILLARO_HOME");
        QuillaroPaths paths = QuillaroPaths::forThisUser(c.explicitHome);
        EXPECT_EQ(paths.home(), c.home) << (c.quillaroHome ? c.quillaroHome : "unset");
        // The agents' files stay where the agents keep them.
        EXPECT_EQ(paths.agentsHome(), user);
        // The helper's paths follow the same rule for Quillaro's own files.
        if (!c.explicitHome) {
            // This call takes no explicit home, so it can be compared only in the cases that have
            // none.
            EXPECT_EQ(QuillaroPaths::forOwnFilesOfThisUser().home(), c.home);
        }
    }
    ::unsetenv("QUILLARO_HOME");
}

TEST(QuillaroPathsTest, SocketFallsBackPastOneHundredBytes) {
    // The limit is inclusive: a path of 100 bytes is still used as it stands, and 101 is the first
    // length to fall back.
    QuillaroPaths at100(homeWithSocketPathLength("/x", 100));
    EXPECT_EQ(at100.socketPath().size(), 100u);
    EXPECT_FALSE(at100.usesSocketFallback());

    QuillaroPaths at101(homeWithSocketPathLength("/x", 101));
    EXPECT_TRUE(at101.usesSocketFallback());
    EXPECT_EQ(at101.socketPath(),
              "/tmp/qv-" + std::to_string(getuid()) + "/" + hexHash(at101.appSupport()) + ".sock");

    // Non-ASCII characters count by their UTF-8 bytes: 33 two-byte letters
    // plus the rest reach 101 bytes with fewer characters.
    std::string accents;
    for (int i = 0; i < 33; ++i) accents += "\xc3\xa9";
    // "/u/" takes 3 bytes, the letters 66 and the rest 36: 105 bytes but only 72 characters, so a
    // count of characters would wrongly keep the short path.
    QuillaroPaths wide(std::filesystem::path("/u") / accents);
    EXPECT_TRUE(wide.usesSocketFallback());
    EXPECT_NE(wide.socketPath().find(hexHash(wide.appSupport())), std::string::npos);
}

// One folder spelled several ways (a link to it, "." or ".." in its path, a
// doubled slash) gives one socket, at its short path and at the fallback
// alike, so that a helper finds the one service whatever its HOME says.
TEST(QuillaroPathsTest, EverySpellingOfOneFolderGivesOneSocket) {
    // One length on each side of the limit. The shorter one leaves room for a temporary folder
    // path of at most 42 bytes.
    for (size_t length : {80, 140}) {
        SCOPED_TRACE(length);
        TempDir base;
        const std::filesystem::path home = homeWithSocketPathLength(base.path(), length);
        // The folder has to exist before the spellings are compared, as links and ".." are
        // resolved against what is on disk.
        std::filesystem::create_directories(QuillaroPaths(home).appSupport());
        // The link's own path is short enough for a socket below it to fit even in the 140 round.
        // It still has to give the fallback, so the length that counts is that of the resolved
        // folder.
        const std::filesystem::path link = base.path() / "l";
        std::filesystem::create_symlink(home, link);
        const std::string socket = QuillaroPaths(home).socketPath();
        EXPECT_EQ(QuillaroPaths(home).usesSocketFallback(), length > 100);
        // The doubled slash is joined as text because the path operator "/" would add just one
        // separator.
        for (const std::filesystem::path& spelling :
             {link, home / ".", base.path() / "." / home.filename(), home / ".." / home.filename(),
              std::filesystem::path(base.path().string() + "//" + home.filename().string())}) {
            EXPECT_EQ(QuillaroPaths(spelling).socketPath(), socket) << spelling;
            EXPECT_EQ(QuillaroPaths(spelling).resolvedAppSupport(), QuillaroPaths(home).resolvedAppSupport()) << spelling;
        }
    }
}

// The fallback socket's name comes from this hash, so programs that computed it differently would
// look for different sockets. Empty input mixes in no byte and returns the starting value.
TEST(QuillaroPathsTest, HashIsFnv1aWithoutPadding) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ULL);
}

TEST(QuillaroPathsTest, FallbackFolderIsPrivate) {
    // A length of 140 forces the fallback, so the folder prepared is the one under /tmp.
    QuillaroPaths paths(homeWithSocketPathLength("/x", 140));
    ASSERT_TRUE(paths.prepareSocketFolder().ok());
    EXPECT_EQ(fileMode(QuillaroPaths::fallbackSocketFolder()), 0700);
    EXPECT_TRUE(QuillaroPaths::checkSocketFolder(paths.socketPath()).ok());

    // The check itself, on folders of our own (the shared one stays untouched).
    TempDir base;
    auto folder = base / "sock";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(checkPrivateFolder(folder).ok());
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(checkPrivateFolder(folder).ok());
    ASSERT_EQ(::symlink(folder.c_str(), (base / "link").c_str()), 0);
    // The target is made private again first, so that the refusal below can only be due to the
    // link and not to the mode behind it.
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_FALSE(checkPrivateFolder(base / "link").ok());
    EXPECT_FALSE(checkPrivateFolder(base / "missing").ok());
}

TEST(QuillaroPathsTest, EnsureDirectoriesMakesPrivateFoldersAndNarrowsTheStateFolder) {
    TempDir home;
    QuillaroPaths paths(home.path());
    ASSERT_TRUE(paths.ensureDirectories().ok());
    for (const auto& folder : {paths.appSupport(), paths.binDirectory(), paths.backupsDirectory()})
        EXPECT_EQ(fileMode(folder), 0700) << folder;

    // Both folders are widened, but only the state folder is narrowed again by the second call; an
    // existing bin folder keeps the mode it has.
    ASSERT_EQ(::chmod(paths.appSupport().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(paths.binDirectory().c_str(), 0755), 0);
    ASSERT_TRUE(paths.ensureDirectories().ok());
    EXPECT_EQ(fileMode(paths.appSupport()), 0700);
    EXPECT_EQ(fileMode(paths.binDirectory()), 0755);

    TempDir blocked;
    // A plain file where the first folder of the path belongs makes creation fail, which has to
    // come back as a failed result.
    writeTextFile(blocked / ".local", "a file in the way");
    EXPECT_FALSE(QuillaroPaths(blocked.path()).ensureDirectories().ok());
}

TEST(QuillaroPathsTest, SecretIsMadeOnceAndReused) {
    TempDir home;
    QuillaroPaths paths(home.path());
    EXPECT_FALSE(paths.readSecret().ok());  // the helper never makes one

    // Nothing has made the state folder yet, so this call must create it too, with mode 0700.
    auto secret = paths.loadOrCreateSecret();
    ASSERT_TRUE(secret.ok());
    EXPECT_EQ(secret->size(), 64u);
    EXPECT_EQ(secret->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(fileMode(paths.secretFile()), 0600);
    EXPECT_EQ(fileMode(paths.appSupport()), 0700);
    EXPECT_EQ(*paths.loadOrCreateSecret(), *secret);
    EXPECT_EQ(*paths.readSecret(), *secret);

    // A line end is trimmed; forty non-hexadecimal characters are accepted.
    writeTextFile(paths.secretFile(), *secret + "\n");
    ::chmod(paths.secretFile().c_str(), 0600);
    EXPECT_EQ(*paths.loadOrCreateSecret(), *secret);
    // Length decides, not the alphabet: 40 characters pass here, while the next test has 31
    // refused.
    std::string odd(40, 'z');
    writeTextFile(paths.secretFile(), odd);
    ::chmod(paths.secretFile().c_str(), 0600);
    EXPECT_EQ(*paths.readSecret(), odd);
    EXPECT_EQ(*paths.loadOrCreateSecret(), odd);
}

TEST(QuillaroPathsTest, ShortOrExposedSecretIsReplaced) {
    TempDir home;
    QuillaroPaths paths(home.path());
    ASSERT_TRUE(paths.ensureDirectories().ok());
    // The mode is set to 0600 after the write, which leaves the length as the only reason to
    // refuse this text.
    std::string shortText(31, 'a');
    writeTextFile(paths.secretFile(), shortText);
    ::chmod(paths.secretFile().c_str(), 0600);
    EXPECT_FALSE(paths.readSecret().ok());
    auto replaced = paths.loadOrCreateSecret();
    ASSERT_TRUE(replaced.ok());
    EXPECT_NE(*replaced, shortText);
    EXPECT_EQ(replaced->size(), 64u);

    // Readable by others: someone may know it, so a new one is made.
    ::chmod(paths.secretFile().c_str(), 0644);
    // The secret on disk is still 64 characters long, so its mode alone causes the replacement.
    auto fresh = paths.loadOrCreateSecret();
    ASSERT_TRUE(fresh.ok());
    EXPECT_NE(*fresh, *replaced);
    EXPECT_EQ(fileMode(paths.secretFile()), 0600);

    // A link in place of the file is replaced, not followed.
    TempDir elsewhere;
    // The target's text is long enough to be a secret, so a load that followed the link could
    // return it. The checks below show that it was neither returned nor overwritten.
    writeTextFile(elsewhere / "target", std::string(64, 'b'));
    ::unlink(paths.secretFile().c_str());
    ASSERT_EQ(::symlink((elsewhere / "target").c_str(), paths.secretFile().c_str()), 0);
    auto unlinked = paths.loadOrCreateSecret();
    ASSERT_TRUE(unlinked.ok());
    EXPECT_NE(*unlinked, std::string(64, 'b'));
    EXPECT_EQ(readTextFile(elsewhere / "target"), std::string(64, 'b'));
    EXPECT_EQ(fileMode(paths.secretFile()), 0600);
}

}  // namespace
}  // namespace quillaro
