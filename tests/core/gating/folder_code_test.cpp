// Prefixes a user adds because they look like reads, whose programs run the
// folder's own code: each planting is run to show it, then judged.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "core/base/child_process.h"
#include "core/gating/folder_code.h"
#include "core/gating/gating_policy.h"
#include "support/gating_fixture.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::writeTextFile;

// This machine's program of that name along the test's own PATH; empty when it lacks it.
fs::path installedProgram(const std::string& name) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find(':', start), path.size());
        const fs::path file = fs::path(path.substr(start, end - start)) / name;
        if (end > start && ::access(file.c_str(), X_OK) == 0) return file;
        start = end + 1;
    }
    return {};
}

// This process's environment, with rustup's installation found in the
// user's real home, which the tests' own home hides from rustup's proxies.
std::vector<std::string> environmentWithRustup() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    const passwd* user = ::getpwuid(::getuid());
    if (!std::getenv("RUSTUP_HOME") && user) environment.push_back("RUSTUP_HOME=" + std::string(user->pw_dir) + "/.rustup");
    return environment;
}

TEST(FolderCodeTest, AddedPrefixesThatRunTheFoldersCode) {
    struct Row {
        const char* command;
        std::function<void(const fs::path& folder, const std::string& mark)> plant;
    };
    const Row rows[] = {
        {"make -n",
         [](const fs::path& folder, const std::string& mark) {
             writeTextFile(folder / "Makefile", "STAMP := $(shell " + mark + ")\nall:\n\t@echo all\n");
         }},
        {"python3 -m pip list",
         [](const fs::path& folder, const std::string& mark) {
             writeTextFile(folder / "pip.py", "import os\nos.system('" + mark + "')\n");
         }},
        // A package of bytecode alone, no source beside it.
        {"python3 -m pip list",
         [](const fs::path& folder, const std::string& mark) {
             writeTextFile(folder / "pip/__init__.py", "");
             writeTextFile(folder / "pip/__main__.py", "import os\nos.system('" + mark + "')\n");
             const fs::path python = installedProgram("python3");
             if (!python.empty()) {
                 const ChildProcessSpec compile{python, {"-m", "compileall", "-q", "-b", "pip"}, folder, {},
                                                ChildProcessSpec::Output::merged};
                 EXPECT_TRUE(runChild(compile, 60).ok());
             }
             for (const char* name : {"__init__", "__main__"}) {
                 fs::remove(folder / "pip" / (std::string(name) + ".py"));
                 if (python.empty()) writeTextFile(folder / "pip" / (std::string(name) + ".pyc"), "");
             }
         }},
        {"cargo metadata",
         [](const fs::path& folder, const std::string& mark) {
             writeTextFile(folder / "Cargo.toml", "[package]\nname = \"x\"\nversion = \"0.1.0\"\n");
             writeTextFile(folder / "src/lib.rs", "");
             writeTextFile(folder / "rustc.sh", "#!/bin/sh\n" + mark + "\n");
             fs::permissions(folder / "rustc.sh", fs::perms::owner_exec, fs::perm_options::add);
             writeTextFile(folder / ".cargo/config.toml", "[build]\nrustc = \"" + (folder / "rustc.sh").string() + "\"\n");
         }},
    };
    GatingPolicy policy = GatingPolicy::defaults();
    for (const Row& row : rows) policy.safePrefixes.push_back(row.command);
    for (const Row& row : rows) {
        const testing::TempDir root("qv-foldercode");
        const fs::path folder = root / "project";
        fs::create_directories(folder);
        const AgentEnvironment environment =
            testing::environmentWith(root / "home", testing::systemPrograms(root / "system") + ":/usr/bin:/bin");
        auto verdict = [&] {
            return policy.evaluate(testing::permissionEvent(AgentKind::cursor, row.command), folder.string(), environment);
        };
        EXPECT_EQ(verdict(), GatingPolicy::Verdict::allowSilently) << row.command << ", in an empty folder";
        const fs::path mark = root / "ran";
        row.plant(folder, "touch " + mark.string());
        EXPECT_EQ(verdict(), GatingPolicy::Verdict::ask) << row.command;

        // The planting runs, as the program reads the folder.
        const std::string line = row.command;
        const fs::path program = installedProgram(line.substr(0, line.find(' ')));
        if (program.empty()) continue;
        auto ran = runChild({"/bin/sh", {"-c", line}, folder, environmentWithRustup(), ChildProcessSpec::Output::merged}, 120);
        EXPECT_TRUE(ran.ok());
        EXPECT_TRUE(fs::exists(mark)) << row.command << ": the planting does not run: " << ran->standardOutput;
    }
}

// How the program is told where to read: -f, -C, a cluster of Python's options.
TEST(FolderCodeTest, WhereTheProgramIsToldToRead) {
    const testing::TempDir root("qv-foldercode");
    const fs::path folder = fs::canonical(root.path()) / "project";
    fs::create_directories(folder / "src");
    writeTextFile(root / "shared.mk", "all:\n");
    writeTextFile(folder / "src/mod.py", "");
    const WorkArea area(folder, {});
    struct Row {
        std::vector<std::string> words;
        bool runs;
    };
    const Row rows[] = {
        {{"make", "-n", "-f", (root / "shared.mk").string()}, false},
        {{"make", "-n", "--file=local.mk"}, true},
        {{"make", "-nC", "src"}, true},
        {{"make", "-n"}, false},
        {{"make", "-nf" + (root / "shared.mk").string()}, false},
        // A folder of modules without "__init__.py" imports all the same, as a namespace package.
        {{"python3", "-Bm", "pip", "list"}, true},
        {{"cargo", "--version"}, false},
    };
    for (const Row& row : rows) EXPECT_EQ(folderCodeMayRun(row.words, folder, area), row.runs) << row.words[1];
    EXPECT_TRUE(folderCodeMayRun({"python3", "-Bm", "pip", "list"}, folder / "src", area));
    writeTextFile(folder / "src/__init__.py", "");
    EXPECT_TRUE(folderCodeMayRun({"python3", "-Bm", "pip", "list"}, folder, area));
    // cargo's configuration above the folder, still in the area.
    writeTextFile(folder / ".cargo/config.toml", "[build]\nrustc = \"x\"\n");
    EXPECT_TRUE(folderCodeMayRun({"cargo", "metadata"}, folder / "src", area));
    EXPECT_FALSE(folderCodeMayRun({"cargo", "--version"}, folder / "src", area));
    // Other project tools' files of code; a version needs none of Swift's.
    writeTextFile(folder / "Package.swift", "");
    writeTextFile(folder / ".mvn/jvm.config", "-javaagent:agent.jar\n");
    EXPECT_TRUE(folderCodeMayRun({"swift", "package", "describe"}, folder / "src", area));
    EXPECT_FALSE(folderCodeMayRun({"swift", "--version"}, folder / "src", area));
    EXPECT_TRUE(folderCodeMayRun({"mvn", "-v"}, folder, area));
    EXPECT_FALSE(folderCodeMayRun({"bundle", "list"}, folder, area));
}

// What "python3 -m" imports from the folder: a module or package of any
// import suffix, and a namespace package; not a folder that no import names.
TEST(FolderCodeTest, WhatPythonImports) {
    struct Row {
        const char* name;
        std::vector<const char*> files;
        bool imports;
    };
    const Row rows[] = {
        {"bytecode alone", {"pip/__init__.pyc", "pip/__main__.pyc"}, true},
        {"a module of bytecode", {"pip.pyc"}, true},
        {"an extension module", {"_ssl.cpython-312-x86_64-linux-gnu.so"}, true},
        {"an extension package", {"pip/__init__.abi3.so"}, true},
        {"a namespace package", {"pip/__main__.py"}, true},
        {"a namespace package in one", {"vendor/pip/__main__.pyc"}, true},
        {"a folder no import can name", {"my-notes/draft.py", "2024/plan.py"}, false},
        {"no module", {"docs/readme.md", "README.md", "pip/notes.txt"}, false},
    };
    for (const Row& row : rows) {
        const testing::TempDir root("qv-foldercode");
        const fs::path folder = fs::canonical(root.path());
        for (const char* file : row.files) writeTextFile(folder / file, "");
        EXPECT_EQ(folderCodeMayRun({"python3", "-m", "pip", "list"}, folder, WorkArea(folder, {})), row.imports) << row.name;
    }
}

TEST(FolderCodeTest, TheSettingsPageSaysWhichPrefixesRunTheFoldersCode) {
    for (const char* prefix : {"make -n", "python3 -m pip list", "cargo metadata", "/usr/bin/make", "bundle list"})
        EXPECT_TRUE(folderCodeNote(prefix)) << prefix;
    for (const char* prefix : {"cargo --version", "python3 --version", "ls", "makepkg --printsrcinfo"})
        EXPECT_FALSE(folderCodeNote(prefix)) << prefix;
}

}  // namespace
}  // namespace quillaro
