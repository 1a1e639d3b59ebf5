// Repository files crafted so that reading them would take gigabytes: the
// gating verdict for "git status" there is asked, reached within a memory
// limit that the unbounded reading would pass many times over.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "core/gating/gating_policy.h"
#include "support/git_fixture.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::initRepository;
using testing::writeTextFile;

// What the process may add to its address space while it judges.
constexpr rlim_t kAllowedGrowth = rlim_t(256) << 20;

void appendNumber(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An index of version 4 whose entries are all gitlinks: the first entry's
// path is `first`, and each later one cuts `cut` bytes (below 128, one
// varint byte) off the path before it and adds `rest`.
void writeIndex(const fs::path& file, int entries, const std::string& first, int cut, const std::string& rest) {
    std::string index = "DIRC";
    appendNumber(index, 4, 4);
    appendNumber(index, static_cast<uint64_t>(entries), 4);
    for (int i = 0; i < entries; ++i) {
        index.append(24, '\0');           // ctime, mtime, dev, ino
        appendNumber(index, 0160000, 4);  // a gitlink
        index.append(12 + 20, '\0');      // uid, gid, size, object name
        appendNumber(index, 0xFFF, 2);    // a name too long for the flags
        index += static_cast<char>(i == 0 ? 0 : cut);
        index += i == 0 ? first : rest;
        index += '\0';
    }
    index.append(20, '\0');  // the checksum, which the reader does not check
    std::ofstream(file, std::ios::binary | std::ios::trunc) << index;
}

// `count` settings under one section whose name takes `sectionBytes`.
std::string settingsUnderLongSection(size_t sectionBytes, int count) {
    std::string text = "[remote \"" + std::string(sectionBytes, 'o') + "\"]\n";
    for (int i = 0; i < count; ++i) text += "\tfetch\n";
    return text;
}

// The verdict for "git status" from Cursor in `folder`, reached in a child
// process that may grow by kAllowedGrowth at most: absent when it could not.
std::optional<GatingPolicy::Verdict> verdictWithinMemoryLimit(const fs::path& folder) {
    AgentEvent event;
    event.agent = AgentKind::cursor;
    event.sessionId = "s1";
    event.kind = EventKind::permissionRequested;
    event.detail = "git status";
    event.needsDecision = true;
    event.decisionType = DecisionType::permission;
    const GatingPolicy policy = GatingPolicy::defaults();
    // The system's programs, and a home beside the work tree with no configuration.
    fs::create_directories(folder.parent_path() / "home");
    const AgentEnvironment environment{
        {"PATH", "/usr/bin:/bin"}, {"HOME", (folder.parent_path() / "home").string()}, {"GIT_CONFIG_NOSYSTEM", "1"}};

    // The child answers by its exit status: kVerdict plus the verdict.
    constexpr int kVerdict = 10;
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            std::ifstream statm("/proc/self/statm");
            size_t pages = 0;
            statm >> pages;
            const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + kAllowedGrowth;
            const rlimit bound{limit, limit};
            if (::setrlimit(RLIMIT_AS, &bound) != 0) ::_exit(1);
            ::_exit(kVerdict + static_cast<int>(policy.evaluate(event, folder.string(), environment)));
        } catch (...) {
            ::_exit(2);  // out of memory
        }
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) < kVerdict)
        return std::nullopt;
    return static_cast<GatingPolicy::Verdict>(WEXITSTATUS(status) - kVerdict);
}

struct CraftedCase {
    const char* name;
    std::function<void(const fs::path& tree)> craft;  // in a repository git made
};

const CraftedCase kCases[] = {
    // 2,000 entries, each path 1,000 bytes longer than the one before: the
    // gitlinks' paths would add up to 2 GB.
    {"index whose path grows with every entry",
     [](const fs::path& tree) { writeIndex(tree / ".git/index", 2000, "a", 0, std::string(1000, 'b')); }},
    // A path of 60,000 bytes named again by 20,000 entries of 66 bytes: 1.2 GB.
    {"index naming one long path again and again",
     [](const fs::path& tree) { writeIndex(tree / ".git/index", 20000, std::string(60000, 'a'), 1, "b"); }},
    // 1 MB whose settings would hold 4.6 GB: each repeats the section's name.
    {"included file of settings under a long section name",
     [](const fs::path& tree) {
         writeTextFile(tree / "big.config", settingsUnderLongSection(32 << 10, 140000));
         writeTextFile(tree / ".git/config", testing::readTextFile(tree / ".git/config") + "[include]\n\tpath = ../big.config\n");
     }},
    // A file that includes itself holds 110 MB of settings at each of git's
    // ten levels of includes.
    {"configuration that includes itself",
     [](const fs::path& tree) {
         writeTextFile(tree / ".git/config", "[include]\n\tpath = config\n" + settingsUnderLongSection(1000, 100000));
     }},
};

TEST(CraftedRepositoryTest, ReadingStopsWithinBoundsAndAsks) {
    testing::TempDir clean("qv-crafted");
    initRepository(clean / "w");
    ASSERT_EQ(verdictWithinMemoryLimit(fs::canonical(clean / "w")), GatingPolicy::Verdict::allowSilently);

    for (const CraftedCase& row : kCases) {
        testing::TempDir root("qv-crafted");
        initRepository(root / "w");
        row.craft(root / "w");
        EXPECT_EQ(verdictWithinMemoryLimit(fs::canonical(root / "w")), GatingPolicy::Verdict::ask) << row.name;
    }
}

}  // namespace
}  // namespace quillaro
