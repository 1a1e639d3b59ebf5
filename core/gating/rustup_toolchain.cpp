#include "core/gating/rustup_toolchain.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/gating/installed_versions.h"
#include "core/gating/toolchain_files.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxSettingsBytes = 1 << 16;

// rustup's settings.toml, as far as the choice goes: the default toolchain,
// the host it installs for, and the folders given an override.
struct RustupSettings {
    std::string defaultToolchain;
    std::string hostTriple;
    std::map<fs::path, std::string> overrides;
};

// One quoted string without escapes, the whole of `text`.
std::optional<std::string> quoted(std::string_view text) {
    text = trimmed(text);
    if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') || text.back() != text.front())
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    if (text.find_first_of("\\\"'") != std::string_view::npos) return std::nullopt;
    return std::string(text);
}

// Absent when the file is there but cannot be followed line by line: a
// choice this reading would miss is doubt.
std::optional<RustupSettings> readSettings(const fs::path& file) {
    RustupSettings settings;
    auto text = readSmallFile(file, kMaxSettingsBytes);
    if (!text) return text.error().code == ENOENT ? std::optional(settings) : std::nullopt;
    std::string table;
    for (std::string_view rest = *text; !rest.empty();) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = trimmed(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (line.empty() || line.starts_with('#')) continue;
        if (line.starts_with('[')) {
            table = std::string(line);
            continue;
        }
        // A key of the overrides is a quoted folder that may hold "=".
        const size_t keyEnd = line.starts_with('"') ? line.find('"', 1) : 0;
        const size_t equals = keyEnd == std::string_view::npos ? keyEnd : line.find('=', keyEnd);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = line.substr(equals + 1);
        if (table == "[overrides]") {
            auto folder = quoted(key);
            auto name = quoted(value);
            if (!folder || !name) return std::nullopt;
            settings.overrides[fs::path(*folder).lexically_normal()] = *name;
        } else if (table.empty() && (key == "default_toolchain" || key == "default_host_triple")) {
            auto name = quoted(value);
            if (!name) return std::nullopt;
            (key == "default_toolchain" ? settings.defaultToolchain : settings.hostTriple) = *name;
        }
    }
    return settings;
}

// The host rustup installs for when its settings do not say.
std::string machineTriple() {
    struct utsname name{};
    if (::uname(&name) != 0) return {};
    return std::string(name.machine) + "-unknown-linux-gnu";
}

// A proxy is a link to rustup, or a hard link of it beside it.
bool isRustupProxy(const fs::path& program) {
    if (program.filename() == "rustup") return true;
    if (!isRustupProgram(program.filename().string())) return false;
    std::error_code error;
    return fs::equivalent(program, program.parent_path() / "rustup", error) && !error;
}

// Whether one chosen toolchain leads inside, lacks what is asked, or is missing.
bool choiceMayRunOrInstall(const RustToolchainChoice& choice, const fs::path& toolchains, const RustupSettings& settings,
                           const WorkArea& area) {
    const std::string name = choice.channel.empty() ? settings.defaultToolchain : choice.channel;
    if (name.empty()) return !choice.components.empty() || !choice.targets.empty();
    // A path given in RUSTUP_TOOLCHAIN is the toolchain's folder itself.
    fs::path folder = name.find('/') != std::string::npos ? fs::path(name) : toolchains / name;
    std::error_code error;
    if (!folder.is_absolute()) return true;
    if (!fs::exists(folder, error) && !error) {
        const std::string host = settings.hostTriple.empty() ? machineTriple() : settings.hostTriple;
        folder = toolchains / (name + "-" + host);
    }
    if (installedVersion(folder, area) != InstalledVersion::outside) return true;
    const fs::path rustlib = folder / "lib/rustlib";
    if (!choice.targets.empty() || !choice.components.empty()) {
        auto installed = readSmallFile(rustlib / "components", kMaxSettingsBytes);
        if (!installed) return true;
        const bool allComponents = std::all_of(choice.components.begin(), choice.components.end(), [&](const auto& c) {
            // Listed with their host, and some with "-preview": "clippy-preview-x86_64-unknown-linux-gnu".
            return !everyPiece(*installed, "\n", [&](std::string_view line) {
                return !(line == c || line.starts_with(c + "-"));
            });
        });
        if (!allComponents) return true;
    }
    return std::any_of(choice.targets.begin(), choice.targets.end(), [&](const std::string& target) {
        return target.find('/') != std::string::npos || !fs::is_directory(rustlib / target, error);
    });
}

// The choices of the toolchain files in `dir`: both, when both are there.
std::optional<std::vector<RustToolchainChoice>> toolchainFilesIn(const fs::path& dir, FileReads& reads) {
    std::vector<RustToolchainChoice> choices;
    for (const bool legacy : {true, false}) {
        const auto& text = reads.text(dir / (legacy ? "rust-toolchain" : "rust-toolchain.toml"));
        if (!text) {
            if (text.error().code != ENOENT) return std::nullopt;
            continue;
        }
        auto choice = readRustToolchainFile(*text, legacy);
        if (!choice) return std::nullopt;
        choices.push_back(std::move(*choice));
    }
    return choices;
}

}  // namespace

bool rustupToolchainMayRunOrInstall(const fs::path& program, const fs::path& folder, const WorkArea& area,
                                    const AgentEnvironment& environment, FileReads& reads, std::string_view given) {
    if (!isRustupProxy(program)) return false;
    const auto home = managerFolder(environment, "RUSTUP_HOME", ".rustup");
    if (!home) return true;
    const auto settings = readSettings(*home / "settings.toml");
    if (!settings) return true;
    const fs::path toolchains = *home / "toolchains";
    auto mayRunOrInstall = [&](const RustToolchainChoice& choice) {
        return choiceMayRunOrInstall(choice, toolchains, *settings, area);
    };
    if (!given.empty()) return mayRunOrInstall({std::string(given), {}, {}});
    if (const auto named = environmentValue(environment, "RUSTUP_TOOLCHAIN"); named && !named->empty())
        return mayRunOrInstall({*named, {}, {}});
    // The nearest folder with an override or a toolchain file decides.
    for (fs::path dir = folder;; dir = dir.parent_path()) {
        if (auto override = settings->overrides.find(dir); override != settings->overrides.end())
            return mayRunOrInstall({override->second, {}, {}});
        const auto files = toolchainFilesIn(dir, reads);
        if (!files) return true;
        if (!files->empty()) return std::any_of(files->begin(), files->end(), mayRunOrInstall);
        if (dir == dir.root_path()) break;
    }
    return mayRunOrInstall({settings->defaultToolchain, {}, {}});
}

}  // namespace quillaro
