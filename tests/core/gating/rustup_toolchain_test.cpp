/*
 * Checks when rustupToolchainMayRunOrInstall reports that a cargo started through rustup's proxy
 * could run a toolchain from the work area or make rustup install one. The Rustup fixture writes
 * the files rustup would keep in a home, with a stub script as the proxy and one installed
 * release. Tests then change where the toolchain name comes from, be it a project file, the
 * environment, a folder override, the default or a name given on the command line, and ask
 * mayRunOrInstall. What the name leads to on disk decides the answer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/gating/rustup_toolchain.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::writeTextFile;

constexpr std::string_view kHost = "x86_64-unknown-linux-gnu";

// A home with rustup's proxies and one installed release, and a project
// beside it that the agent works on.
class Rustup {
public:
    // The starting state must give false: the default toolchain is installed and the project
    // chooses none. The tests rely on this, so that a true comes from what they add.
    Rustup() : root_("qv-rustup") {
        fs::create_directories(project());
        writeTextFile(bin() / "rustup", "#!/bin/sh\n");
        // A relative target is resolved from the link's own folder, so cargo leads to bin/rustup,
        // as the proxies do.
        fs::create_symlink("rustup", bin() / "cargo");
        writeSettings("stable-x86_64-unknown-linux-gnu");
        // The manifest lists clippy-preview, yet a toolchain file asking for "clippy" is expected
        // to count as installed. Neither miri nor rust-src is listed, so asking for them gives
        // true.
        install("stable-" + std::string(kHost), "cargo-x86_64-unknown-linux-gnu\nclippy-preview-x86_64-unknown-linux-gnu\n");
        // An ordinary cargo that is no link to rustup. Its folder, a sibling of the project, also
        // serves as the unrelated folder in the override test.
        writeTextFile(root_ / "plain/cargo", "#!/bin/sh\n");
    }
    fs::path project() const { return root_ / "project"; }
    fs::path bin() const { return root_ / "home/.cargo/bin"; }
    fs::path rustupHome() const { return root_ / "home/.rustup"; }
    fs::path outside() const { return root_.path(); }

    void install(const std::string& toolchain, const std::string& components) {
        writeTextFile(rustupHome() / "toolchains" / toolchain / "lib/rustlib/components", components);
        // The folder named after the host stands for the installed target. A request for
        // x86_64-unknown-linux-gnu finds it, while wasm32-unknown-unknown has no folder and would
        // be installed.
        fs::create_directories(rustupHome() / "toolchains" / toolchain / "lib/rustlib" / kHost);
    }
    // As "rustup toolchain link" leaves it.
    void link(const std::string& name, const fs::path& to) {
        fs::create_directories(to / "bin");
        // The toolchains folder already exists here because the constructor's install call made
        // it; create_symlink would fail without it.
        fs::create_symlink(to, rustupHome() / "toolchains" / name);
    }
    // As rustup writes it.
    void writeSettings(const std::string& defaultToolchain, const std::string& overrides = "") {
        // The whole file is composed on each call, so earlier overrides are not kept. The
        // overrides text must be complete TOML lines, since it lands directly under its table.
        writeTextFile(rustupHome() / "settings.toml",
                      "version = \"12\"\ndefault_toolchain = \"" + defaultToolchain +
                          "\"\ndefault_host_triple = \"x86_64-unknown-linux-gnu\"\nprofile = \"default\"\n\n"
                          "[overrides]\n" + overrides);
    }
    void addOverride(const fs::path& folder, const std::string& name) {
        // The key is the resolved path, matching the resolved project folder that mayRunOrInstall
        // passes; the folder must therefore exist. The default is set back to stable as well.
        writeSettings("stable-x86_64-unknown-linux-gnu", "\"" + fs::canonical(folder).string() + "\" = \"" + name + "\"\n");
    }

    bool mayRunOrInstall(const AgentEnvironment& more = {}, const fs::path& program = {},
                         std::string_view given = {}) const {
        AgentEnvironment environment{{"HOME", (root_ / "home").string()}};
        for (const auto& entry : more) environment[entry.first] = entry.second;
        const fs::path folder = fs::canonical(project());
        FileReads reads;
        // An empty program means the proxy. Resolving it turns bin/cargo into bin/rustup, while
        // plain/cargo keeps its name, which lets the check tell the two apart. The given name is
        // the one from "cargo +name".
        return rustupToolchainMayRunOrInstall(fs::canonical(program.empty() ? bin() / "cargo" : program), folder,
                                              WorkArea(folder, {}), environment, reads, given);
    }

private:
    testing::TempDir root_;
};

// A name chosen anywhere rustup looks, linked into the work area, runs the
// tree's own cargo; linked elsewhere it is the user's.
TEST(RustupToolchainTest, ANameLinkedIntoTheWorkArea) {
    // Each row chooses the name stage1 in one place only, so a true shows that this place is read.
    struct Row {
        const char* where;
        std::function<void(Rustup&)> choose;
        AgentEnvironment environment;
    };
    const Row rows[] = {
        {"rust-toolchain.toml", [](Rustup& r) { writeTextFile(r.project() / "rust-toolchain.toml", "[toolchain]\nchannel = \"stage1\"\n"); }, {}},
        {"rust-toolchain", [](Rustup& r) { writeTextFile(r.project() / "rust-toolchain", "stage1\n"); }, {}},
        {"RUSTUP_TOOLCHAIN", [](Rustup&) {}, {{"RUSTUP_TOOLCHAIN", "stage1"}}},
        {"an override", [](Rustup& r) { r.addOverride(r.project(), "stage1"); }, {}},
        {"the default", [](Rustup& r) { r.writeSettings("stage1"); }, {}},
    };
    for (const Row& row : rows) {
        Rustup inside;
        row.choose(inside);
        // The target lies under the project, hence in the work area. Only this location differs
        // from the second fixture below, where the same choice must give false.
        inside.link("stage1", inside.project() / "build/host/stage1");
        EXPECT_TRUE(inside.mayRunOrInstall(row.environment)) << row.where;
        // Not rustup's proxy: the name chooses nothing.
        EXPECT_FALSE(inside.mayRunOrInstall(row.environment, inside.outside() / "plain/cargo")) << row.where;

        Rustup elsewhere;
        row.choose(elsewhere);
        elsewhere.link("stage1", elsewhere.outside() / "rust/build/host/stage1");
        EXPECT_FALSE(elsewhere.mayRunOrInstall(row.environment)) << row.where;
    }
}

// What a toolchain file asks for that is not installed, rustup downloads
// and installs before cargo runs.
TEST(RustupToolchainTest, WhatIsNotInstalledWouldBeInstalled) {
    // The file text doubles as the failure message, and installs is the expected answer.
    struct Row {
        const char* file;
        bool installs;
    };
    const Row rows[] = {
        {"[toolchain]\nchannel = \"stable\"\n", false},
        {"stable\n", false},
        {"[toolchain]\nchannel = \"stable\"\ncomponents = [\"clippy\", \"cargo\"]\ntargets = [\"x86_64-unknown-linux-gnu\"]\n", false},
        {"[toolchain]\nchannel = \"1.79.0\"\ncomponents = [\"clippy\"]\n", true},
        {"nightly-2024-05-01\n", true},
        {"[toolchain]\nchannel = \"stable\"\ncomponents = [\"miri\"]\n", true},
        {"[toolchain]\nchannel = \"stable\"\ntargets = [\"wasm32-unknown-unknown\"]\n", true},
        // Only components: the default toolchain's.
        {"[toolchain]\ncomponents = [\"rust-src\"]\n", true},
    };
    for (const Row& row : rows) {
        Rustup rustup;
        // Text that opens with a bracket is TOML and goes into rust-toolchain.toml; a bare name
        // such as "stable" goes into rust-toolchain.
        writeTextFile(rustup.project() / (std::string_view(row.file).starts_with('[') ? "rust-toolchain.toml" : "rust-toolchain"), row.file);
        EXPECT_EQ(rustup.mayRunOrInstall(), row.installs) << row.file;
    }
    Rustup rustup;
    // With no toolchain file the installed default applies. Beta has no folder under toolchains,
    // so choosing it in the next line turns the answer to true.
    EXPECT_FALSE(rustup.mayRunOrInstall());
    EXPECT_TRUE(rustup.mayRunOrInstall({{"RUSTUP_TOOLCHAIN", "beta"}}));
    // "cargo +beta" comes before everything else.
    EXPECT_TRUE(rustup.mayRunOrInstall({{"RUSTUP_TOOLCHAIN", "stable"}}, {}, "beta"));
    // An override of another folder does not count; one of a folder above does.
    rustup.addOverride(rustup.outside() / "plain", "beta");
    EXPECT_FALSE(rustup.mayRunOrInstall());
    // This replaces the override for plain. The root is the project's parent, so beta now applies
    // to the project too.
    rustup.addOverride(rustup.outside(), "beta");
    EXPECT_TRUE(rustup.mayRunOrInstall());
}

TEST(RustupToolchainTest, SettingsThatCannotBeReadAreDoubt) {
    Rustup rustup;
    rustup.writeSettings("sta\\u0062le");
    EXPECT_TRUE(rustup.mayRunOrInstall());
    EXPECT_TRUE(rustup.mayRunOrInstall({{"RUSTUP_HOME", "relative/.rustup"}}));
}

}  // namespace
}  // namespace quillaro
