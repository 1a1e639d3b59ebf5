#include "core/gating/toolchain_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <set>
#include <string>

#include "core/base/text.h"
#include "core/gating/read_budget.h"

namespace quillaro {
namespace {

// All the files of one look upwards together: a deep folder with a file at
// every level is doubt rather than megabytes read.
constexpr size_t kMaxToolchainBytesInAll = 1 << 20;

// The programs rustup runs from the toolchain it picks.
constexpr std::array<std::string_view, 14> kRustupPrograms{
    "cargo", "rustc", "rustdoc", "rustfmt", "cargo-fmt", "cargo-clippy", "clippy-driver", "cargo-miri",
    "rust-analyzer", "rust-gdb", "rust-gdbgui", "rust-lldb", "rls", "rustup"};

// rustup's toolchain file read as TOML, far enough to tell that it holds
// nothing but a [toolchain] table with the keys that choose a released
// toolchain. Any other key (a "path", a key spelled with an escape, a dotted
// key, an inline table), any backslash, a channel with a slash, or anything
// this reading does not follow is doubt.
class ToolchainToml {
public:
    explicit ToolchainToml(std::string_view text) : text_(text) {}

    std::optional<RustToolchainChoice> choice() {
        RustToolchainChoice choice;
        bool inTable = false;
        std::set<std::string, std::less<>> seen;
        for (;;) {
            skipBlanksAndComments(true);
            if (atEnd()) return choice;
            if (peek() == '[') {
                if (inTable || !header()) return std::nullopt;
                inTable = true;
            } else {
                std::string key;
                if (!inTable || !readKey(key) || !seen.insert(key).second) return std::nullopt;
                static constexpr std::array<std::string_view, 4> kKeys{"channel", "components", "targets", "profile"};
                if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) return std::nullopt;
                skipBlanksAndComments(false);
                if (peek() != '=') return std::nullopt;
                ++pos_;
                skipBlanksAndComments(false);
                std::vector<std::string> ignored;
                std::vector<std::string>& items =
                    key == "components" ? choice.components : key == "targets" ? choice.targets : ignored;
                if (key == "channel" ? !string(choice.channel) || choice.channel.find('/') != std::string::npos
                                     : !stringOrList(items))
                    return std::nullopt;
            }
            skipBlanksAndComments(false);
            if (!atEnd() && peek() != '\n' && peek() != '\r') return std::nullopt;
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipBlanksAndComments(bool lineEnds) {
        for (;;) {
            const char c = peek();
            if (c == ' ' || c == '\t' || (lineEnds && (c == '\n' || c == '\r'))) {
                ++pos_;
            } else if (c == '#') {
                while (!atEnd() && peek() != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    bool header() {
        ++pos_;
        skipBlanksAndComments(false);
        std::string name;
        if (!readKey(name) || name != "toolchain") return false;
        skipBlanksAndComments(false);
        if (peek() != ']') return false;
        ++pos_;
        return true;
    }

    // A bare key, or a quoted one without escapes.
    bool readKey(std::string& key) {
        if (peek() == '"' || peek() == '\'') return string(key);
        while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_' || peek() == '-') key += text_[pos_++];
        return !key.empty();
    }

    // A one-line string without escapes.
    bool string(std::string& out) {
        const char quote = peek();
        if (quote != '"' && quote != '\'') return false;
        const size_t close = text_.find(quote, pos_ + 1);
        if (close == std::string_view::npos) return false;
        out = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
        pos_ = close + 1;
        return out.find_first_of("\\\n\r") == std::string::npos;
    }

    // A string, or a list of strings over any number of lines.
    bool stringOrList(std::vector<std::string>& items) {
        if (peek() != '[') return string(items.emplace_back());
        ++pos_;
        for (;;) {
            skipBlanksAndComments(true);
            if (peek() == ']') {
                ++pos_;
                return true;
            }
            if (!string(items.emplace_back())) return false;
            skipBlanksAndComments(true);
            if (peek() == ',') ++pos_;
            else if (peek() != ']') return false;
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool onlyNamesARelease(std::string_view text) { return readRustToolchainFile(text, true).has_value(); }

bool onlyChoosesARelease(std::string_view text) { return readRustToolchainFile(text, false).has_value(); }

// "tool path:/folder" runs the tool from that folder.
bool toolVersionsNameNoPath(std::string_view text) {
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        line = line.substr(0, line.find('#'));
        for (size_t at = line.find("path:"); at != std::string_view::npos; at = line.find("path:", at + 1))
            if (at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t')) return false;
        lineStart = lineEnd + 1;
    }
    return true;
}

struct ToolchainFile {
    std::string_view name;
    bool rustOnly;
    bool (*isHarmless)(std::string_view text);
};

constexpr std::array<ToolchainFile, 3> kToolchainFiles{{
    {"rust-toolchain.toml", true, onlyChoosesARelease},
    {"rust-toolchain", true, onlyNamesARelease},
    {".tool-versions", false, toolVersionsNameNoPath},
}};

}  // namespace

bool isRustupProgram(std::string_view program) {
    return std::find(kRustupPrograms.begin(), kRustupPrograms.end(), program) != kRustupPrograms.end();
}

std::optional<RustToolchainChoice> readRustToolchainFile(std::string_view text, bool legacy) {
    // The older file without an extension holds a toolchain's name alone, or
    // the same TOML.
    const std::string_view name = trimmed(text);
    const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
    if (legacy && plainName) return RustToolchainChoice{std::string(name), {}, {}};
    return ToolchainToml(text).choice();
}

bool toolchainNamesProgram(std::string_view program, const std::filesystem::path& folder, const WorkArea& area,
                           FileReads& reads, const AgentEnvironment& environment) {
    const bool rust = isRustupProgram(program);
    // asdf reads a file of another name in its place when told to.
    const std::string asdfName = environmentValue(environment, "ASDF_DEFAULT_TOOL_VERSIONS_FILENAME").value_or("");
    const ToolchainFile asdfFile{asdfName, false, toolVersionsNameNoPath};
    ReadBudget budget(kMaxToolchainBytesInAll, 0);
    auto namesProgram = [&](const std::filesystem::path& dir, const ToolchainFile& file) {
        const auto& text = reads.text(dir / file.name);
        return text ? !budget.take(text->size()) || !file.isHarmless(*text) : text.error().code != ENOENT;
    };
    // asdf goes on upwards for a tool that a nearer file does not name; the
    // nearest file of the others is among these too.
    for (std::filesystem::path dir = folder;; dir = dir.parent_path()) {
        for (const ToolchainFile& file : kToolchainFiles) {
            if (file.rustOnly && !rust) continue;
            if (namesProgram(dir, file)) return true;
        }
        if (!asdfName.empty() && namesProgram(dir, asdfFile)) return true;
        // Volta runs the programs a project's hooks name; the user's own, in
        // the home folder, are the user's.
        std::error_code error;
        const std::filesystem::path voltaHooks = dir / ".volta/hooks.json";
        if (area.holds(dir) && std::filesystem::symlink_status(voltaHooks, error).type() !=
                                   std::filesystem::file_type::not_found)
            return true;
        if (dir == dir.root_path()) return false;
    }
}

}  // namespace quillaro
