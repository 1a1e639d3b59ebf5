#include "core/gating/shim_versions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "core/base/text.h"
#include "core/gating/installed_versions.h"
#include "core/gating/value_paths.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// The folders a manager would run a version from; absent on doubt.
using Folders = std::optional<std::vector<fs::path>>;

// A file's text, an empty optional when it is missing; an error when it is
// there but cannot be read.
Result<std::optional<std::string>> fileIfThere(const fs::path& file, FileReads& reads) {
    const auto& text = reads.text(file);
    if (text) return std::optional<std::string>(*text);
    if (text.error().code == ENOENT) return std::optional<std::string>();
    return text.error();
}

// Calls `visit` with each folder from `folder` up to the root, until it returns false.
template <typename Visit>
void upwards(const fs::path& folder, Visit visit) {
    for (fs::path dir = folder;; dir = dir.parent_path())
        if (!visit(dir) || dir == dir.root_path()) return;
}

// Whitespace-separated words of a version file's lines, "#" comments aside.
std::vector<std::vector<std::string>> lineWords(std::string_view text) {
    std::vector<std::vector<std::string>> lines;
    everyPiece(text, "\n", [&](std::string_view line) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> words;
        everyPiece(line, " \t\r", [&](std::string_view word) {
            if (!word.empty()) words.emplace_back(word);
            return true;
        });
        if (!words.empty()) lines.push_back(std::move(words));
        return true;
    });
    return lines;
}

// pyenv and the managers made on rbenv's pattern: the manager's variable,
// else the nearest version file from the folder (or the one its _DIR
// variable names) upwards, else its global "version"; each name is a
// folder of "versions". rbenv also tries a name without "ruby-", nodenv
// one without "v".
struct VersionManager {
    std::string_view name;      // of its folder in the home folder, without the dot
    std::string_view variable;  // the prefix of its variables: PYENV_ROOT, PYENV_VERSION, PYENV_DIR
    std::string_view versionFile;
    std::string_view droppedPrefix;
};

constexpr auto kVersionManagers = std::to_array<VersionManager>({
    {"pyenv", "PYENV", ".python-version", ""},
    {"rbenv", "RBENV", ".ruby-version", "ruby-"},
    {"nodenv", "NODENV", ".node-version", "v"},
    {"goenv", "GOENV", ".go-version", ""},
    {"jenv", "JENV", ".java-version", ""},
    {"plenv", "PLENV", ".perl-version", ""},
});

std::string variableOf(const VersionManager& manager, std::string_view suffix) {
    return std::string(manager.variable) + std::string(suffix);
}

Folders versionFileFolders(const VersionManager& manager, const fs::path& folder, const fs::path& root,
                           const AgentEnvironment& environment, FileReads& reads) {
    // goenv can take the version from go.mod, which this reading does not follow.
    if (manager.name == "goenv" && !environmentValue(environment, "GOENV_GOMOD_VERSION_ENABLE").value_or("").empty())
        return std::nullopt;
    std::vector<std::string> names;
    if (const auto given = environmentValue(environment, variableOf(manager, "_VERSION")); given && !given->empty()) {
        everyPiece(*given, ":", [&](std::string_view name) {
            if (!name.empty()) names.emplace_back(name);
            return true;
        });
    } else {
        const auto start = environmentValue(environment, variableOf(manager, "_DIR"));
        if (start && !start->empty() && !fs::path(*start).is_absolute()) return std::nullopt;
        bool doubt = false;
        std::optional<std::string> text;
        upwards(start && !start->empty() ? fs::path(*start) : folder, [&](const fs::path& dir) {
            auto found = fileIfThere(dir / manager.versionFile, reads);
            doubt = !found;
            if (found) text = std::move(*found);
            return !doubt && !text;
        });
        if (doubt) return std::nullopt;
        if (!text) {
            auto global = fileIfThere(root / "version", reads);
            if (!global) return std::nullopt;
            text = std::move(*global);
        }
        for (auto& line : lineWords(text.value_or(""))) names.insert(names.end(), line.begin(), line.end());
    }
    std::vector<fs::path> folders;
    for (const std::string& name : names) {
        if (name == "system") continue;
        folders.push_back(root / "versions" / name);
        if (!manager.droppedPrefix.empty() && name.starts_with(manager.droppedPrefix))
            folders.push_back(root / "versions" / name.substr(manager.droppedPrefix.size()));
    }
    return folders;
}

// The manager whose shim `program` is, with its root: by the folder of
// shims it lies in, else by what the shim says (pyenv's and rbenv's export
// their root, and run "<manager> exec"). Absent when neither tells.
std::optional<std::pair<const VersionManager*, fs::path>> versionManagerOf(const fs::path& program,
                                                                           const AgentEnvironment& environment,
                                                                           FileReads& reads) {
    for (const VersionManager& manager : kVersionManagers) {
        const auto root = managerFolder(environment, variableOf(manager, "_ROOT"), "." + std::string(manager.name));
        if (isShimIn(program, root ? std::optional(*root / "shims") : std::nullopt)) return std::pair{&manager, *root};
    }
    const auto& text = reads.text(program);
    if (!text) return std::nullopt;
    for (const VersionManager& manager : kVersionManagers) {
        const std::string exported = "export " + variableOf(manager, "_ROOT") + "=";
        if (const size_t at = text->find(exported); at != std::string::npos) {
            std::string_view value = std::string_view(*text).substr(at + exported.size());
            value = value.substr(0, value.find('\n'));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            if (value.find_first_of("$`\"' ") != std::string_view::npos || !value.starts_with('/')) return std::nullopt;
            return std::pair{&manager, fs::path(value)};
        }
        if (text->find(std::string(manager.name) + " exec") != std::string::npos ||
            text->find(std::string(manager.name) + "\" exec") != std::string::npos) {
            const auto root =
                managerFolder(environment, variableOf(manager, "_ROOT"), "." + std::string(manager.name));
            if (!root) return std::nullopt;
            return std::pair{&manager, *root};
        }
    }
    return std::nullopt;
}

// asdf: the ".tool-versions" of every folder upwards (or the name it is
// told to read instead) and the home folder's; "tool version…" a line.
Folders asdfFolders(const fs::path& folder, const fs::path& dataDir, const AgentEnvironment& environment,
                    FileReads& reads) {
    const std::string name =
        environmentValue(environment, "ASDF_DEFAULT_TOOL_VERSIONS_FILENAME").value_or(".tool-versions");
    std::vector<fs::path> files;
    upwards(folder, [&](const fs::path& dir) {
        files.push_back(dir / name);
        return true;
    });
    if (const auto home = environmentValue(environment, "HOME")) files.push_back(fs::path(*home) / name);
    std::vector<fs::path> folders;
    for (const fs::path& file : files) {
        auto text = fileIfThere(file, reads);
        if (!text) return std::nullopt;
        for (const auto& words : lineWords(text->value_or("")))
            for (size_t i = 1; i < words.size(); ++i) {
                std::string version = words[i];
                if (version == "system" || version.starts_with("path:")) continue;  // a path is judged as a toolchain file
                if (version.starts_with("ref:")) version = "ref-" + version.substr(4);
                folders.push_back(dataDir / "installs" / words[0] / version);
            }
    }
    return folders;
}

// Volta: the nearest package.json with a "volta" member pins each tool to a
// version kept under "tools/image"; one that extends another file is doubt.
Folders voltaFolders(const fs::path& folder, const fs::path& home, FileReads& reads) {
    std::vector<fs::path> folders;
    bool doubt = false;
    upwards(folder, [&](const fs::path& dir) {
        auto text = fileIfThere(dir / "package.json", reads);
        if (!text) return !(doubt = true);
        if (!*text) return true;
        auto json = JSONValue::parse(**text);
        if (!json) return !(doubt = true);
        const JSONValue* pins = json->get("volta");
        if (!pins) return true;
        if (!pins->isObject()) return !(doubt = true);
        for (const auto& [tool, version] : *pins->objectPairs()) {
            const std::string* pinned = version.stringValue();
            if (tool == "extends" || !pinned) return !(doubt = true);
            folders.push_back(home / "tools/image" / tool / *pinned);
        }
        return false;
    });
    if (doubt) return std::nullopt;
    return folders;
}

// mise's [tools] table: `tool = "version"` or a list of versions on one
// line; any other form is doubt.
bool miseTools(std::string_view text, std::vector<std::pair<std::string, std::string>>& tools) {
    return everyTomlKey(text, [&](std::string_view table, std::string_view line) {
        if (table != "[tools]") return true;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return false;
        std::string tool(trimmed(line.substr(0, equals)));
        if (tool.size() >= 2 && tool.front() == '"' && tool.back() == '"') tool = tool.substr(1, tool.size() - 2);
        std::string_view value = trimmed(line.substr(equals + 1));
        if (value.starts_with('[') && value.ends_with(']')) value = value.substr(1, value.size() - 2);
        return everyPiece(value, ",", [&](std::string_view item) {
            item = trimmed(item);
            if (item.size() < 2 || item.front() != '"' || item.back() != '"') return false;
            item = item.substr(1, item.size() - 2);
            if (item.find_first_of("\\\"") != std::string_view::npos) return false;
            tools.emplace_back(tool, item);
            return true;
        });
    });
}

// mise: the configuration files of every folder upwards and the user's,
// ".tool-versions" among them; a tool's versions are kept under "installs",
// its name's ":" and "/" made "-".
Folders miseFolders(const fs::path& folder, const fs::path& dataDir, const AgentEnvironment& environment,
                    FileReads& reads) {
    std::vector<fs::path> folders;
    for (const fs::path& file : miseConfigFiles(folder, environment)) {
        auto text = fileIfThere(file, reads);
        if (!text) return std::nullopt;
        if (!*text) continue;
        std::vector<std::pair<std::string, std::string>> tools;
        if (file.filename() == ".tool-versions") {
            for (const auto& words : lineWords(**text))
                for (size_t i = 1; i < words.size(); ++i) tools.emplace_back(words[0], words[i]);
        } else if (!miseTools(**text, tools)) {
            return std::nullopt;
        }
        for (auto [tool, version] : tools) {
            if (version == "system") continue;
            std::replace_if(tool.begin(), tool.end(), [](char c) { return c == ':' || c == '/'; }, '-');
            folders.push_back(dataDir / "installs" / tool / version);
        }
    }
    return folders;
}

}  // namespace

bool everyTomlKey(std::string_view text, const std::function<bool(std::string_view, std::string_view)>& visit) {
    std::string_view table;
    return everyPiece(text, "\n", [&](std::string_view line) {
        line = trimmed(line);
        if (line.empty() || line.starts_with('#')) return true;
        if (!line.starts_with('[')) return visit(table, line);
        table = line;
        return true;
    });
}

std::vector<fs::path> miseConfigFiles(const fs::path& folder, const AgentEnvironment& environment) {
    static constexpr std::array<std::string_view, 9> kNames{
        "mise.toml", ".mise.toml", "mise.local.toml", ".mise.local.toml", ".config/mise.toml",
        ".config/mise/config.toml", "mise/config.toml", ".mise/config.toml", ".tool-versions"};
    std::vector<fs::path> files;
    upwards(folder, [&](const fs::path& dir) {
        for (std::string_view name : kNames) files.push_back(dir / name);
        return true;
    });
    if (const auto config = managerFolder(environment, "XDG_CONFIG_HOME", ".config"))
        files.push_back(*config / "mise/config.toml");
    return files;
}

bool shimVersionMayRunOrInstall(const fs::path& program, const fs::path& folder, const WorkArea& area,
                                const AgentEnvironment& environment, FileReads& reads) {
    // Most programs are no shim: the cheap look first.
    const std::string name = program.filename().string();
    if (program.parent_path().filename() != "shims" && name != "volta-shim" && name != "mise") return false;
    const auto asdf = managerFolder(environment, "ASDF_DATA_DIR", ".asdf");
    const auto volta = managerFolder(environment, "VOLTA_HOME", ".volta");
    // mise keeps its data in XDG_DATA_HOME's folder of the same name.
    const auto dataHome = managerFolder(environment, "XDG_DATA_HOME", ".local/share");
    const auto mise = environmentValue(environment, "MISE_DATA_DIR")
                          ? managerFolder(environment, "MISE_DATA_DIR", "")
                          : (dataHome ? std::optional(*dataHome / "mise") : std::nullopt);
    Folders folders;
    bool installs = false;
    // Volta's and mise's shims are links to their own program.
    if (name == "volta-shim") {
        if (!volta) return true;
        folders = voltaFolders(folder, *volta, reads);
        installs = true;
    } else if (name == "mise") {
        if (!mise) return true;
        folders = miseFolders(folder, *mise, environment, reads);
        installs = true;
    } else if (isShimIn(program, asdf ? std::optional(*asdf / "shims") : std::nullopt)) {
        folders = asdfFolders(folder, *asdf, environment, reads);
    } else if (const auto manager = versionManagerOf(program, environment, reads)) {
        folders = versionFileFolders(*manager->first, folder, manager->second, environment, reads);
    } else if (const auto& text = reads.text(program); asdf && text && text->find("asdf exec") != std::string::npos) {
        folders = asdfFolders(folder, *asdf, environment, reads);
    } else {
        // A folder of shims of a manager this reading does not know.
        return true;
    }
    if (!folders) return true;
    return std::any_of(folders->begin(), folders->end(), [&](const fs::path& version) {
        const InstalledVersion installed = installedVersion(version, area);
        return installed == InstalledVersion::inside || (installs && installed == InstalledVersion::missing);
    });
}

}  // namespace quillaro
