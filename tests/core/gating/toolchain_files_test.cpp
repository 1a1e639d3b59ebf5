/*
 * Checks when toolchainNamesProgram reports that files around a folder may decide which program a
 * tool's name runs. The tests write files into temporary folders and ask through one helper, which
 * resolves the paths and builds the work area. First come single files, one text at a time, then
 * the search through parent folders with unreadable and bulky files, and last the hooks and file
 * names that depend on the work area or the environment. True stands for doubt as well as for a
 * path that was found.
 */
#include <gtest/gtest.h>

#include "core/gating/toolchain_files.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// The verdict for `program` in `folder`, in a work area of `top` (the folder
// alone when empty).
bool namesProgram(std::string_view program, const fs::path& folder, const AgentEnvironment& environment = {},
                  const fs::path& top = {}) {
    // canonical needs a folder that exists and throws otherwise, so tests create their folders
    // first. Folder and work area are both resolved, which keeps them comparable when the
    // temporary folder lies behind a symbolic link.
    const fs::path resolved = fs::canonical(folder);
    // New for each verdict, because tests add and remove files between calls.
    FileReads reads;
    return toolchainNamesProgram(program, resolved, WorkArea(resolved, {fs::canonical(top.empty() ? folder : top).string()}),
                                 reads, environment);
}

TEST(ToolchainFilesTest, FilesThatPointAToolAtAPath) {
    struct Row {
        const char* file;
        const char* text;
        const char* program;
        bool namesProgram;
    };
    const Row rows[] = {
        {"rust-toolchain.toml", "[toolchain]\nchannel = \"1.80\"\ncomponents = [\"clippy\"]\n", "cargo", false},
        {"rust-toolchain.toml", "[toolchain]\npath = \"/opt/rust\"\n", "cargo", true},
        {"rust-toolchain.toml", "toolchain.path = '/opt/rust'\n", "rustc", true},
        {"rust-toolchain.toml", "toolchain = { \"path\" = \"/opt/rust\" }\n", "rustup", true},
        // Read as TOML: nothing but the keys that choose a release passes.
        {"rust-toolchain.toml",
         "# pinned\n[ toolchain ] # the one table\nchannel = \"1.80\" # stable\n\"profile\" = 'minimal'\n"
         "components = [\n  \"rustfmt\", # formatting\n  'clippy',\n]\ntargets = []\n",
         "cargo", false},
        {"rust-toolchain.toml", "[toolchain]\n\"\\u0070ath\" = \"/opt/rust\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\nchannel = \"sta\\u0062le\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\nchannel = \"/opt/rust\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\nchannel = \"\"\"stable\"\"\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\nchannel = \"stable\"\nchannel = \"nightly\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\nchannel.path = \"x\"\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\ncomponents = [{ path = \"x\" }]\n", "cargo", true},
        {"rust-toolchain.toml", "[toolchain]\n[other]\n", "cargo", true},
        {"rust-toolchain.toml", "channel = \"stable\"\n", "cargo", true},
        {"rust-toolchain", "nightly-2024-05-01\n", "cargo", false},
        {"rust-toolchain", "[toolchain]\nchannel = \"stable\"\n", "cargo", false},
        {"rust-toolchain", "/opt/rust\n", "cargo", true},
        {"rust-toolchain", "[toolchain]\npath = \"x\"\n", "rustfmt", true},
        // rustup's files choose only the Rust tools.
        {"rust-toolchain.toml", "[toolchain]\npath = \"/opt/rust\"\n", "node", false},
        {".tool-versions", "nodejs 20.11.0\npython 3.12.1 3.11.7\n", "node", false},
        {".tool-versions", "nodejs path:/opt/node\n", "node", true},
        {".tool-versions", "python 3.12.1 path:~/src/python\n", "python3", true},
        {".tool-versions", "nodejs 20 # path:/opt/node\n", "node", false},
    };
    for (const Row& row : rows) {
        testing::TempDir root("qv-toolchain");
        // A new folder for each row keeps one row's file from deciding the next row's verdict.
        testing::writeTextFile(root / row.file, row.text);
        EXPECT_EQ(namesProgram(row.program, root.path()), row.namesProgram)
            << row.file << ": " << row.text;
    }
}

TEST(ToolchainFilesTest, EveryFolderUpwardsAndDoubtCount) {
    testing::TempDir root("qv-toolchain");
    fs::create_directories(root / "a/b");
    // With no file written yet the answer is no, so the yes below comes from the files.
    EXPECT_FALSE(namesProgram("cargo", root / "a/b"));
    testing::writeTextFile(root / "rust-toolchain.toml", "[toolchain]\npath = \"/opt/rust\"\n");
    // Every folder up to the root counts, past a nearer file too.
    testing::writeTextFile(root / "a/rust-toolchain.toml", "[toolchain]\nchannel = \"stable\"\n");
    // The nearer file in a/ only picks a channel; a search that ended there would answer false.
    EXPECT_TRUE(namesProgram("cargo", root / "a/b"));
    // A file that cannot be read.
    fs::create_directories(root / "a/b/.tool-versions");
    // A directory bearing the file's name stands in for the unreadable file. Asking for ls keeps
    // the Rust file above out of the verdict, since that one speaks only for Rust tools.
    EXPECT_TRUE(namesProgram("ls", root / "a/b"));

    // Harmless files at every level of a deep folder, more than a megabyte in all.
    testing::TempDir deep("qv-toolchain");
    fs::path folder = deep.path();
    // Each file is 60,011 bytes: a comment line of 60,000 signs and 11 bytes for the version line
    // with its newlines.
    const std::string comments = std::string(60000, '#') + "\nnodejs 20\n";
    for (int level = 0; level < 18; ++level) {
        folder /= "d";
        testing::writeTextFile(folder / ".tool-versions", comments);
    }
    // Two levels up, 16 files lie on the way, 960,176 bytes in all. From the deepest folder there
    // are 18, with 1,080,198 bytes, and the verdict turns to true though no file names a path.
    EXPECT_FALSE(namesProgram("node", folder.parent_path().parent_path()));
    EXPECT_TRUE(namesProgram("node", folder));
}

// Project hooks a version manager runs, and the file name asdf is told to read.
TEST(ToolchainFilesTest, ProjectHooksAndTheNamesAVersionManagerIsGiven) {
    testing::TempDir root("qv-toolchain");
    const fs::path project = root / "home/project";
    fs::create_directories(project / "src");
    testing::writeTextFile(root / "home/.volta/hooks.json", "{\"node\": {\"index\": {\"bin\": \"/opt/x\"}}}\n");
    // The user's own hooks, above the work area.
    EXPECT_FALSE(namesProgram("node", project / "src", {}, project));
    testing::writeTextFile(project / ".volta/hooks.json", "{\"node\": {\"index\": {\"bin\": \"./x\"}}}\n");
    EXPECT_TRUE(namesProgram("node", project / "src", {}, project));
    // Left in place, these hooks would still give true and hide what the versions file does below.
    fs::remove_all(project / ".volta");

    testing::writeTextFile(project / ".my-versions", "nodejs path:/opt/node\n");
    // Without the variable, .my-versions is just another file, even though it holds a path entry.
    EXPECT_FALSE(namesProgram("node", project / "src", {}, project));
    EXPECT_TRUE(namesProgram("node", project / "src", {{"ASDF_DEFAULT_TOOL_VERSIONS_FILENAME", ".my-versions"}}, project));
}

}  // namespace
}  // namespace quillaro
