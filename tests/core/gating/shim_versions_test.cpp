/*
 * Checks when shimVersionMayRunOrInstall reports that a version manager's shim could start
 * something from the work area or install a version first. Managers builds a home with several
 * managers' shims and installed versions, and each row adds version files, links or further shims
 * before one call is made. An installed release, a link to a place outside the project, and a
 * program that is no shim give false. A link into the project, a version Volta or mise would
 * fetch, and a form that cannot be followed give true.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/gating/shim_versions.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::writeTextFile;

// A home with the shims of pyenv, asdf, Volta and mise and one version of
// each installed, and a project beside it that the agent works on; a row
// adds the shims of the others.
class Managers {
public:
    // The folder layout is what counts here: shims are stubs or empty files, and an installed
    // version is a folder with an empty bin in it.
    Managers() : root_("qv-shims") {
        fs::create_directories(project());
        writeTextFile(home() / ".pyenv/shims/python3", "#!/usr/bin/env bash\n");
        fs::create_directories(home() / ".pyenv/versions/3.12.1/bin");
        writeTextFile(home() / ".asdf/shims/node", "#!/usr/bin/env bash\n");
        fs::create_directories(home() / ".asdf/installs/nodejs/20.11.0/bin");
        writeTextFile(home() / ".volta/bin/volta-shim", "");
        // Volta's tools are links to one shared binary. Once resolved, node becomes volta-shim and
        // the tool's name is gone from the path the check receives.
        fs::create_symlink("volta-shim", home() / ".volta/bin/node");
        // Node 20.11.0 is the only version in Volta's image folder. A package.json that pins it
        // alone gives false; adding pnpm 9.1.0, which has no folder, gives true.
        fs::create_directories(home() / ".volta/tools/image/node/20.11.0/bin");
        writeTextFile(home() / ".local/bin/mise", "");
        fs::create_directories(home() / ".local/share/mise/shims");
        // This link leaves the shims folder: resolved, it is .local/bin/mise, so the check has to
        // know mise by its binary rather than by a shims folder.
        fs::create_symlink(home() / ".local/bin/mise", home() / ".local/share/mise/shims/node");
        // Node 20.11.0 is all that mise has installed, so node 22.1.0 from .tool-versions and
        // npm:prettier 3.3.0 from mise.toml both count as versions it would install.
        fs::create_directories(home() / ".local/share/mise/installs/node/20.11.0/bin");
        // A program outside the shims folders, for the row that must ignore version files
        // altogether.
        writeTextFile(home() / "bin/python3", "");
    }
    fs::path home() const { return root_ / "home"; }
    fs::path project() const { return root_ / "project"; }
    // A virtual environment of the project's, or one of the user's elsewhere.
    fs::path projectVenv() const { return project() / ".venv"; }
    // Lies beside the project, not under it, so a link here stays outside the work area.
    fs::path ownVenv() const { return root_ / "venvs/proj"; }

    // The shim is given relative to the home and must exist, because fs::canonical throws on a
    // missing path. That is why rows for managers the constructor does not set up write their shim
    // first.
    bool mayRunOrInstall(const std::string& shim, const AgentEnvironment& more = {}) const {
        AgentEnvironment environment{{"HOME", home().string()}};
        for (const auto& entry : more) environment[entry.first] = entry.second;
        // The project is both the folder the command starts in and the whole work area, resolved
        // so that it compares with resolved link targets.
        const fs::path folder = fs::canonical(project());
        FileReads reads;
        return shimVersionMayRunOrInstall(fs::canonical(home() / shim), folder, WorkArea(folder, {}), environment, reads);
    }

private:
    testing::TempDir root_;
};

// The order is the reverse of create_symlink: from is the link to be made and to is what it points
// at.
void link(const fs::path& from, const fs::path& to) {
    // The target gets a bin folder so that the version looks installed and the link does not
    // dangle.
    fs::create_directories(to / "bin");
    // Needed for managers such as rbenv and goenv, whose versions folder the constructor does not
    // make.
    fs::create_directories(from.parent_path());
    fs::create_symlink(to, from);
}

TEST(ShimVersionsTest, WhatTheChosenVersionLeadsTo) {
    // The plant callback runs on a fresh fixture before the check. The environment is added to
    // HOME, the only variable set otherwise.
    struct Row {
        const char* name;
        std::function<void(const Managers&)> plant;
        const char* shim;
        AgentEnvironment environment;
        bool mayRunOrInstall;
    };
    // Rows often come in pairs that differ in one fact, so change them together. Where a choice
    // names several versions, one that leads into the project is enough: PYENV_VERSION
    // "3.12.1:proj" holds an installed release and a linked name, and gives true.
    const Row rows[] = {
        {"pyenv, an installed release",
         [](const Managers& m) { writeTextFile(m.project() / ".python-version", "3.12.1\n"); }, ".pyenv/shims/python3", {}, false},
        {"pyenv, a name linked to the project's environment",
         [](const Managers& m) {
             // The file holds only the name proj. It becomes a matter of the work area through the
             // link, which leads from pyenv's versions folder to the project's .venv.
             writeTextFile(m.project() / ".python-version", "proj\n");
             link(m.home() / ".pyenv/versions/proj", m.projectVenv());
         }, ".pyenv/shims/python3", {}, true},
        {"pyenv, a name linked to the user's own environment",
         [](const Managers& m) {
             // Same version file and name as the row above; only the link's target differs, and
             // that turns the answer to false.
             writeTextFile(m.project() / ".python-version", "proj\n");
             link(m.home() / ".pyenv/versions/proj", m.ownVenv());
         }, ".pyenv/shims/python3", {}, false},
        {"pyenv, the name from PYENV_VERSION",
         [](const Managers& m) { link(m.home() / ".pyenv/versions/proj", m.projectVenv()); },
         ".pyenv/shims/python3", {{"PYENV_VERSION", "3.12.1:proj"}}, true},
        {"pyenv, the global name",
         [](const Managers& m) {
             // This is pyenv's own version file in the home. The project has no .python-version
             // here, so the global name decides.
             writeTextFile(m.home() / ".pyenv/version", "proj\n");
             link(m.home() / ".pyenv/versions/proj", m.projectVenv());
         }, ".pyenv/shims/python3", {}, true},
        // pyenv stops with an error where the version is missing.
        {"pyenv, a missing release",
         [](const Managers& m) { writeTextFile(m.project() / ".python-version", "3.99.0\n"); }, ".pyenv/shims/python3", {}, false},
        // The managers of pyenv's shape, each with its own version file.
        {"nodenv, a name linked to the project's build",
         [](const Managers& m) {
             writeTextFile(m.home() / ".nodenv/shims/node", "#!/usr/bin/env bash\n");
             writeTextFile(m.project() / ".node-version", "dev\n");
             link(m.home() / ".nodenv/versions/dev", m.project() / "out/Release");
         }, ".nodenv/shims/node", {}, true},
        {"nodenv, an installed release written with a v",
         [](const Managers& m) {
             writeTextFile(m.home() / ".nodenv/shims/node", "#!/usr/bin/env bash\n");
             // The file says v20.11.0 while the folder is 20.11.0, so the leading v has to be
             // dropped for the two to match.
             writeTextFile(m.project() / ".node-version", "v20.11.0\n");
             fs::create_directories(m.home() / ".nodenv/versions/20.11.0/bin");
         }, ".nodenv/shims/node", {}, false},
        {"rbenv, the global name, without its ruby-",
         [](const Managers& m) {
             writeTextFile(m.home() / ".rbenv/shims/ruby", "#!/usr/bin/env bash\n");
             // The file says ruby-dev but the link is versions/dev. No versions/ruby-dev exists,
             // so true is reached only when the prefix is dropped.
             writeTextFile(m.home() / ".rbenv/version", "ruby-dev\n");
             link(m.home() / ".rbenv/versions/dev", m.project() / "ruby");
         }, ".rbenv/shims/ruby", {}, true},
        {"goenv, the name from GOENV_VERSION",
         [](const Managers& m) {
             writeTextFile(m.home() / ".goenv/shims/go", "#!/usr/bin/env bash\n");
             // No version file is planted; the variable alone leads to tip.
             link(m.home() / ".goenv/versions/tip", m.project() / "go");
         }, ".goenv/shims/go", {{"GOENV_VERSION", "tip"}}, true},
        {"jenv, a name linked to the project's own JDK",
         [](const Managers& m) {
             writeTextFile(m.home() / ".jenv/shims/java", "#!/usr/bin/env bash\n");
             writeTextFile(m.project() / ".java-version", "jdk\n");
             link(m.home() / ".jenv/versions/jdk", m.project() / "jdk");
         }, ".jenv/shims/java", {}, true},
        {"plenv, its root elsewhere, told by the shim",
         [](const Managers& m) {
             // The environment has no PLENV_ROOT, and the root is not the usual .plenv in the
             // home. It can be learned from the export line in the shim's text, and blead exists
             // only under that root.
             writeTextFile(m.home() / "tools/plenv/shims/perl",
                           "#!/usr/bin/env bash\nexport PLENV_ROOT=\"" + (m.home() / "tools/plenv").string() +
                               "\"\nexec \"/usr/lib/plenv/libexec/plenv\" exec \"$program\" \"$@\"\n");
             writeTextFile(m.project() / ".perl-version", "blead\n");
             link(m.home() / "tools/plenv/versions/blead", m.project() / "perl");
         }, "tools/plenv/shims/perl", {}, true},
        {"a shim that names pyenv, its versions clean",
         [](const Managers& m) {
             // This shim lies outside .pyenv and is known by the pyenv in its text. Version 3.12.1
             // is then found among the versions the constructor installed, so the answer is false.
             // The .other shim below names no known manager and gives true.
             writeTextFile(m.home() / "tools/shims/python3", "#!/usr/bin/env bash\nexec pyenv exec python3 \"$@\"\n");
             writeTextFile(m.project() / ".python-version", "3.12.1\n");
         }, "tools/shims/python3", {}, false},
        {"the shims of a manager this reading does not know",
         [](const Managers& m) { writeTextFile(m.home() / ".other/shims/node", "#!/bin/sh\nexec other run \"$@\"\n"); },
         ".other/shims/node", {}, true},
        {"not a shim",
         [](const Managers& m) {
             // The same version file and link give true for the pyenv shim above. Here the program
             // is bin/python3, which does not consult them.
             writeTextFile(m.project() / ".python-version", "proj\n");
             link(m.home() / ".pyenv/versions/proj", m.projectVenv());
         }, "bin/python3", {}, false},
        {"asdf, an installed release",
         [](const Managers& m) { writeTextFile(m.project() / ".tool-versions", "nodejs 20.11.0\n"); }, ".asdf/shims/node", {}, false},
        {"asdf, a version linked into the project",
         [](const Managers& m) {
             // The shim is node and its version is an installed release, yet the python line still
             // counts: its version is a link into the project, and that makes the answer true.
             writeTextFile(m.project() / ".tool-versions", "nodejs 20.11.0\npython proj\n");
             link(m.home() / ".asdf/installs/python/proj", m.projectVenv());
         }, ".asdf/shims/node", {}, true},
        {"Volta, an installed pin",
         [](const Managers& m) { writeTextFile(m.project() / "package.json", R"({"volta": {"node": "20.11.0"}})"); },
         ".volta/bin/node", {}, false},
        {"Volta, a pin it would install",
         [](const Managers& m) { writeTextFile(m.project() / "package.json", R"({"volta": {"node": "20.11.0", "pnpm": "9.1.0"}})"); },
         ".volta/bin/node", {}, true},
        {"Volta, pins of another file",
         [](const Managers& m) { writeTextFile(m.project() / "package.json", R"({"volta": {"extends": "../base.json"}})"); },
         ".volta/bin/node", {}, true},
        {"mise, an installed version",
         [](const Managers& m) { writeTextFile(m.project() / "mise.toml", "[env]\nX = \"1\"\n[tools]\nnode = \"20.11.0\"\n"); },
         ".local/share/mise/shims/node", {}, false},
        {"mise, a version it would install",
         [](const Managers& m) { writeTextFile(m.project() / ".config/mise.toml", "[tools]\n\"npm:prettier\" = [\"3.3.0\"]\n"); },
         ".local/share/mise/shims/node", {}, true},
        {"mise, a version from .tool-versions it would install",
         [](const Managers& m) { writeTextFile(m.project() / ".tool-versions", "node 22.1.0\n"); },
         ".local/share/mise/shims/node", {}, true},
        {"mise, a form this reading does not follow",
         [](const Managers& m) { writeTextFile(m.project() / "mise.toml", "[tools]\nnode = { version = \"20.11.0\" }\n"); },
         ".local/share/mise/shims/node", {}, true},
    };
    for (const Row& row : rows) {
        Managers managers;
        // Planting has to come first, since the check reads the folders as they are at the time of
        // the call.
        row.plant(managers);
        EXPECT_EQ(managers.mayRunOrInstall(row.shim, row.environment), row.mayRunOrInstall) << row.name;
    }
}

}  // namespace
}  // namespace quillaro
