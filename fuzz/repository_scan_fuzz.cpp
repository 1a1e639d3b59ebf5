// Arbitrary bytes as the files of a repository and of version managers, which
// the agent may have written: the input is cut at "\n=====\n" into the files
// below, in order. Looking at them never crashes and stays within memory
// (run with an RSS limit), and a configuration git would refuse to read is
// always doubt.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/gating/git_config.h"
#include "core/gating/git_repository_scan.h"
#include "core/gating/git_user_files.h"
#include "core/gating/toolchain_files.h"
#include "fuzz_home.h"

namespace {

constexpr std::array<const char*, 8> kFiles{
    "w/.git/config", "w/.git/index", "w/.gitmodules", "w/included.config", "w/rust-toolchain.toml",
    "w/rust-toolchain", "w/.tool-versions", "w/.git/config.worktree"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    namespace fs = std::filesystem;
    const fs::path tree = fuzzing::fuzzHome() / "w";
    std::error_code ignored;
    fs::remove_all(tree, ignored);
    fs::create_directories(tree / ".git");

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kCut = "\n=====\n";
    std::string_view config;
    for (size_t i = 0; i < kFiles.size() && !rest.empty(); ++i) {
        const size_t end = std::min(rest.find(kCut), rest.size());
        const std::string_view file = rest.substr(0, end);
        if (i == 0) config = file;
        fuzzing::writeFuzzFile(kFiles[i], file);
        rest.remove_prefix(std::min(rest.size(), end + kCut.size()));
    }

    const fs::path folder = fs::canonical(tree);
    // A user with no configuration of their own: what is read is the input alone.
    const GitUserFiles user{fuzzing::fuzzHome() / "home", {}, fuzzing::fuzzHome() / "home/.config/git/attributes",
                            std::nullopt};
    const WorkArea area(folder, {});
    // Nothing of the environment known: every expansion is doubt.
    const bool mayRun = repositoryMayRunProgram(folder, user, area, [](std::string_view) { return std::nullopt; });
    ReadBudget budget(1 << 20, 1 << 16);
    if (!parseGitConfig(config, budget) && !mayRun) std::abort();
    for (const char* program : {"git", "cargo", "node"}) {
        FileReads reads;
        (void)toolchainNamesProgram(program, folder, area, reads);
    }
    return 0;
}
