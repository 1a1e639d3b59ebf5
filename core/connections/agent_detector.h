// Finds out which agents are present on this computer from traces on disk:
// desktop entries and install folders, configuration folders in the home
// folder and command-line executables. It starts nothing and reads no file.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/model/agent_kind.h"

namespace quillaro {

struct DetectedAgent {
    AgentKind kind = AgentKind::claude;
    bool installed = false;              // evidence is not empty
    std::vector<std::string> evidence;   // the traces found, in search order

    bool operator==(const DetectedAgent&) const = default;
};

class AgentDetector {
public:
    // The folders searched when none are given: desktop-entry folders and
    // "/opt" for applications; the usual executable folders, then the
    // absolute entries of PATH, for executables.
    static std::vector<std::filesystem::path> defaultApplicationDirectories(const std::filesystem::path& home);
    static std::vector<std::filesystem::path> defaultBinaryDirectories(const std::filesystem::path& home);

    explicit AgentDetector(std::filesystem::path home);
    AgentDetector(std::filesystem::path home, std::vector<std::filesystem::path> applicationDirectories,
                  std::vector<std::filesystem::path> binaryDirectories);

    DetectedAgent detect(AgentKind kind) const;
    // One per agent, in the order of AgentKind.
    std::array<DetectedAgent, 4> detectAll() const;

    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
    std::vector<std::filesystem::path> applicationDirectories_;
    std::vector<std::filesystem::path> binaryDirectories_;
};

}  // namespace quillaro
