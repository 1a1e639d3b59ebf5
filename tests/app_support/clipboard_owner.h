// Another program's X clipboard (tests/tools/clipboard_owner.cpp) as a child
// process: it owns the clipboard (or the primary selection) with a file's
// bytes until it is dropped, another program takes it, or it quits as it was
// told to; or it stays and stops answering.
#pragma once

#include <filesystem>
#include <string>

#include "e2e/child_process.h"

namespace quillaro::testing {

class ClipboardOwner {
public:
    // How the owner behaves during a paste.
    enum class Leaves {
        never,
        afterTargets,
        afterFirstPiece,
        // It stays, silent: from the first request, after saying what it holds, after the first piece.
        silent,
        silentAfterTargets,
        silentAfterFirstPiece,
    };
    enum class Owns { clipboard, primary };

    ClipboardOwner(const std::filesystem::path& file, const std::string& type, Leaves leaves = Leaves::never,
                   Owns owns = Owns::clipboard)
        : process_(arguments(file, type, leaves, owns), {}) {
        owning_ = process_.readLine(10) == "owning";
    }

    // It owns the clipboard (or owned it, until it left as told).
    bool owning() const { return owning_; }

    // Waits until it leaves a request unanswered; false when none comes.
    bool fellSilent() {
        while (const auto line = process_.readLine(10))
            if (*line == "silent") return true;
        return false;
    }

    // Whether it has been asked anything since it fell silent (or since the
    // last call): what it reported by now, without waiting for more.
    bool askedAgain() {
        bool asked = false;
        while (const auto line = process_.readLine(0.05)) asked = asked || line->starts_with("asked");
        return asked;
    }

private:
    static std::vector<std::string> arguments(const std::filesystem::path& file, const std::string& type, Leaves leaves,
                                              Owns owns) {
        std::vector<std::string> argv{std::string(QV_BIN_DIR) + "/clipboard-owner", file.string(), type};
        if (owns == Owns::primary) argv.push_back("--primary");
        switch (leaves) {
            case Leaves::never: break;
            case Leaves::afterTargets: argv.push_back("--leave-after-targets"); break;
            case Leaves::afterFirstPiece: argv.push_back("--leave-after-first-piece"); break;
            case Leaves::silent: argv.push_back("--silent"); break;
            case Leaves::silentAfterTargets: argv.push_back("--silent-after-targets"); break;
            case Leaves::silentAfterFirstPiece: argv.push_back("--silent-after-first-piece"); break;
        }
        return argv;
    }

    ChildProcess process_;
    bool owning_ = false;
};

}  // namespace quillaro::testing
