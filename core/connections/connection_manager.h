// Connects and disconnects agents: previews the change to an agent's
// settings file, then installs the helper copy, backs the old file up, writes
// the new text and keeps the record of connected agents ("connections.json").
// It also tells each agent's connection status.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/connections/agent_detector.h"
#include "core/connections/config_change.h"
#include "core/connections/connection_files.h"
#include "core/connections/connection_status.h"
#include "core/connections/hook_config_editor.h"
#include "core/json/json_splice.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

class ConnectionManager {
public:
    // How often a change is planned again when another program keeps
    // rewriting the file meanwhile.
    static constexpr int kWriteAttempts = 5;

    // Codex runs no hook until the user has trusted them once in Codex
    // itself: its terminal asks as it starts ("Hooks need review"), its
    // /hooks screen lists them, and `codex exec` skips them without a word.
    static constexpr const char* kCodexNote =
        "Codex needs your OK once. Start codex and choose \"Trust all and continue\", or type /hooks and trust Quillaro's hooks.";

    // The helper copy comes from `bundledHelper`, normally
    // ConnectionFiles::helperBesideExecutable(). Loads the record file.
    ConnectionManager(QuillaroPaths paths, std::optional<AgentDetector> detector = std::nullopt,
                      std::optional<std::filesystem::path> bundledHelper = std::nullopt,
                      const Clock& clock = SystemClock::shared());

    std::filesystem::path configURL(AgentKind kind) const;

    // What connecting would change; writes nothing.
    Result<ConfigChange> previewConnect(AgentKind kind, bool gateCommands) const;
    // Applies the connection. Given the preview the user saw, it writes only
    // when the file is still as it was then; otherwise it fails with
    // ConnectionError::kChangedSincePreview and the caller previews again.
    Result<ConfigChange> connect(AgentKind kind, bool gateCommands, const ConfigChange* previewed = nullptr);

    Result<ConfigChange> previewDisconnect(AgentKind kind) const;
    Result<ConfigChange> disconnect(AgentKind kind, const ConfigChange* previewed = nullptr);

    // Never fails: every problem is a state. `gateCommands` is used for an
    // agent without a record; a recorded agent is judged by its own flag.
    ConnectionStatus status(AgentKind kind, bool gateCommands) const;
    // One per agent in order; an agent missing from the map uses true.
    std::vector<ConnectionStatus> allStatuses(const std::map<AgentKind, bool>& gateCommands = {}) const;

    const ConnectionFiles& files() const { return files_; }
    ConnectionFiles& files() { return files_; }

    // Turns the file's text into the text of the new document. Whatever it
    // gives is parsed back and compared with the document meant before
    // anything is written; tests stand in a splice that errs here.
    using Splice = std::function<std::string(std::string_view text, const JSONValue& before, const JSONValue& after)>;
    Splice splice = JSONSplice::rewrite;

    // After the state folder was made again: writes the records back and,
    // when an agent's settings run the helper copy, installs it again.
    Status restoreOwnFiles() const;

private:
    struct Record {
        Date connectedAt = 0;  // first connected; kept across later connects
        bool createdFile = false;
        bool gateCommands = true;
    };

    std::optional<Record> record(AgentKind kind) const;
    void remember(AgentKind kind, bool created, bool gate, bool keepOriginal);
    void forget(AgentKind kind);
    void load();
    void save() const;
    // What Codex's config.toml says of its hooks: absent when it leaves them on.
    std::optional<ConnectionState> codexHooksState() const;
    // A change with the file as it was read, to write only over that.
    struct Plan {
        ConfigChange change;
        ConnectionFiles::Snapshot read;
    };
    Result<Plan> planConnect(AgentKind kind, bool gateCommands) const;
    Result<Plan> planDisconnect(AgentKind kind) const;
    static Status matchesPreview(const ConfigChange& fresh, const ConfigChange* previewed);
    // Backs the old file up, then writes or deletes it when it is still as read.
    Result<ConfigChange> apply(Plan plan) const;
    // Plans and applies until the file stays still long enough, a few times at most.
    Result<ConfigChange> applyAgain(const std::function<Result<Plan>()>& plan, const ConfigChange* previewed) const;

    QuillaroPaths paths_;
    std::filesystem::path home_;
    AgentDetector detector_;
    const Clock& clock_;
    ConnectionFiles files_;
    mutable std::mutex lock_;  // guards records_, never held during file work
    std::map<std::string, Record> records_;
    // Orders the saves, so that a save of older records never lands after a newer one.
    mutable std::mutex saveLock_;
};

}  // namespace quillaro
