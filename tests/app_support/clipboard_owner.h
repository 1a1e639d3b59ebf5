// Another program's X clipboard (tests/tools/clipboard_owner.cpp) as a child
// process: it owns the clipboard with a file's bytes until it is dropped,
// another program takes the clipboard, or it quits as it was told to.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/child_process.h"

namespace quillaro::testing {

class ClipboardOwner {
public:
    // How the owner behaves during a paste.
    enum class Leaves { never, afterTargets, afterFirstPiece };

    ClipboardOwner(const std::filesystem::path& file, const std::string& type, Leaves leaves = Leaves::never)
        : process_(arguments(file, type, leaves), {}) {
        owning_ = process_.readLine(10) == "owning";
    }

    // It owns the clipboard (or owned it, until it left as told).
    bool owning() const { return owning_; }

private:
    static std::vector<std::string> arguments(const std::filesystem::path& file, const std::string& type, Leaves leaves) {
        std::vector<std::string> argv{std::string(QV_BIN_DIR) + "/clipboard-owner", file.string(), type};
        if (leaves == Leaves::afterTargets) argv.push_back("--leave-after-targets");
        if (leaves == Leaves::afterFirstPiece) argv.push_back("--leave-after-first-piece");
        return argv;
    }

    ChildProcess process_;
    bool owning_ = false;
};

}  // namespace quillaro::testing
