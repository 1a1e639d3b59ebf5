#include "core/model/toolchain_files.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/base/file_io.h"

namespace quillaro {
namespace {

constexpr size_t kMaxToolchainBytes = 1 << 16;

// The programs rustup runs from the toolchain it picks.
constexpr std::array<std::string_view, 14> kRustupPrograms{
    "cargo", "rustc", "rustdoc", "rustfmt", "cargo-fmt", "cargo-clippy", "clippy-driver", "cargo-miri",
    "rust-analyzer", "rust-gdb", "rust-gdbgui", "rust-lldb", "rls", "rustup"};

// A "path" key (also quoted, dotted or in an inline table), or the older
// one-line form naming a folder.
bool rustToolchainNamesPath(std::string_view text) {
    for (size_t at = text.find("path"); at != std::string_view::npos; at = text.find("path", at + 1)) {
        size_t after = text.find_first_not_of("\"' \t", at + 4);
        if (after != std::string_view::npos && text[after] == '=') return true;
    }
    return text.find('=') == std::string_view::npos && text.find_first_of("/\\") != std::string_view::npos;
}

// "tool path:/folder" runs the tool from that folder.
bool toolVersionsNamePath(std::string_view text) {
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        line = line.substr(0, line.find('#'));
        for (size_t at = line.find("path:"); at != std::string_view::npos; at = line.find("path:", at + 1))
            if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

struct ToolchainFile {
    std::string_view name;
    bool rustOnly;
    bool (*namesPath)(std::string_view text);
};

constexpr std::array<ToolchainFile, 3> kToolchainFiles{{
    {"rust-toolchain.toml", true, rustToolchainNamesPath},
    {"rust-toolchain", true, rustToolchainNamesPath},
    {".tool-versions", false, toolVersionsNamePath},
}};

}  // namespace

bool toolchainNamesProgram(std::string_view program, const std::filesystem::path& folder) {
    const bool rust = std::find(kRustupPrograms.begin(), kRustupPrograms.end(), program) != kRustupPrograms.end();
    // asdf goes on upwards for a tool that a nearer file does not name; the
    // nearest file of the others is among these too.
    for (std::filesystem::path dir = folder;; dir = dir.parent_path()) {
        for (const ToolchainFile& file : kToolchainFiles) {
            if (file.rustOnly && !rust) continue;
            auto text = readSmallFile(dir / file.name, kMaxToolchainBytes);
            if (text ? file.namesPath(*text) : text.error().code != ENOENT) return true;
        }
        if (dir == dir.root_path()) return false;
    }
}

}  // namespace quillaro
