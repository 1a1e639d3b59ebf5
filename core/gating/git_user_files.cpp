/*
 * Works out, from the agent's environment alone, which configuration and attribute files git reads
 * outside a repository. It gives up with nullopt as soon as a variable leaves that unclear;
 * otherwise it lists the system file before the global ones, because in git a later file overrides
 * an earlier one. It only builds paths and opens nothing, so a listed file need not exist.
 */
#include "core/gating/git_user_files.h"

#include <algorithm>
#include <array>

#include "core/base/text.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// git reads "1", "true", "yes", "on" as true, and any number but 0.
bool isTrue(const std::optional<std::string>& value) {
    if (!value) return false;
    const std::string word = asciiLowercased(*value);
    if (word == "true" || word == "yes" || word == "on") return true;
    // Digits count as true only with one that is not 0: "10" is true, "00" and an empty value are
    // false.
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           word.find_first_not_of('0') != std::string::npos;
}

}  // namespace

std::optional<GitUserFiles> gitUserFiles(const AgentEnvironment& environment) {
    // Another repository, settings past the files, programs of git's own.
    static constexpr std::array<std::string_view, 9> kUnjudged{
        "GIT_DIR",          "GIT_WORK_TREE",     "GIT_COMMON_DIR",  "GIT_INDEX_FILE", "GIT_CONFIG_PARAMETERS",
        "GIT_CONFIG_COUNT", "GIT_EXTERNAL_DIFF", "GIT_ATTR_SOURCE", "GIT_EXEC_PATH"};
    // Being set is enough, whatever the value: GIT_CONFIG_COUNT=0 ends in nullopt too.
    for (std::string_view name : kUnjudged)
        if (environmentValue(environment, name)) return std::nullopt;
    const auto home = environmentValue(environment, "HOME");
    if (!home || !fs::path(*home).is_absolute()) return std::nullopt;

    GitUserFiles files;
    files.home = *home;
    // git reads a relative one from the folder it runs in, which the agent fills.
    const auto xdg = environmentValue(environment, "XDG_CONFIG_HOME");
    if (xdg && !xdg->empty() && !fs::path(*xdg).is_absolute()) return std::nullopt;
    const fs::path configHome = xdg && !xdg->empty() ? fs::path(*xdg) : files.home / ".config";
    // When this is true, neither system file is listed and systemAttributes stays absent.
    if (!isTrue(environmentValue(environment, "GIT_CONFIG_NOSYSTEM"))) {
        const auto system = environmentValue(environment, "GIT_CONFIG_SYSTEM");
        if (system && !fs::path(*system).is_absolute()) return std::nullopt;
        files.configFiles.push_back(system ? fs::path(*system) : fs::path("/etc/gitconfig"));
        files.systemAttributes = fs::path("/etc/gitattributes");
    }
    // This variable replaces both global files, the XDG one and ~/.gitconfig. An empty value is
    // not an absolute path, so it gives nullopt.
    if (const auto global = environmentValue(environment, "GIT_CONFIG_GLOBAL")) {
        if (!fs::path(*global).is_absolute()) return std::nullopt;
        files.configFiles.push_back(*global);
    } else {
        files.configFiles.push_back(configHome / "git/config");
        files.configFiles.push_back(files.home / ".gitconfig");
    }
    files.attributesFile = configHome / "git/attributes";
    return files;
}

}  // namespace quillaro
