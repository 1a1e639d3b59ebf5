// QuillaroPaths: the one table of the system's own file locations, built from
// a home folder, and the home folder under which the agents keep theirs.
// Besides the paths it makes the state folders, chooses the hook channel's
// socket path and makes and reads the channel's secret.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace quillaro {

class QuillaroPaths {
public:
    // One folder for both: the state folder and the agents' files below `home`.
    explicit QuillaroPaths(std::filesystem::path home) : home_(home), agentsHome_(std::move(home)) {}
    QuillaroPaths(std::filesystem::path home, std::filesystem::path agentsHome)
        : home_(std::move(home)), agentsHome_(std::move(agentsHome)) {}

    // The user's home folder: HOME, else the password database's entry.
    static std::filesystem::path userHome();
    // The one rule of every program (application, service host, helper):
    // Quillaro's own state lies below `explicitHome` when given, else below
    // QUILLARO_HOME when set, else below the user's home folder; the agents'
    // files are always read below the user's home folder.
    static QuillaroPaths forThisUser(const std::optional<std::filesystem::path>& explicitHome = std::nullopt);
    // The same rule for a program that reads none of the agents' files (the
    // hook helper, on every call): the user's home is looked up only when the
    // state lies below it, and agentsHome() is the state's home.
    static QuillaroPaths forOwnFilesOfThisUser();

    // The folder below which the state folder lies.
    const std::filesystem::path& home() const { return home_; }
    // The folder below which the agents keep their settings and records.
    const std::filesystem::path& agentsHome() const { return agentsHome_; }
    // Where Linux programs keep their data, built from the home folder only.
    std::filesystem::path appSupport() const { return home_ / ".local/share/quillaro"; }
    std::filesystem::path settingsFile() const { return appSupport() / "settings.json"; }
    std::filesystem::path sessionsFile() const { return appSupport() / "sessions.json"; }
    std::filesystem::path activityFile() const { return appSupport() / "activity.jsonl"; }
    std::filesystem::path secretFile() const { return appSupport() / "secret"; }
    std::filesystem::path connectionsFile() const { return appSupport() / "connections.json"; }
    std::filesystem::path claudeLimitsFile() const { return appSupport() / "claude-limits.json"; }
    std::filesystem::path binDirectory() const { return appSupport() / "bin"; }
    std::filesystem::path helperPath() const { return binDirectory() / "quillaro-hook"; }
    std::filesystem::path backupsDirectory() const { return appSupport() / "Backups"; }
    std::filesystem::path draftsFile() const { return appSupport() / "drafts.json"; }
    std::filesystem::path attachmentsDirectory() const { return appSupport() / "Attachments"; }
    std::filesystem::path avatarFile() const { return appSupport() / "avatar.json"; }
    // The desktop notifications the app shows for requests, for the next start to close.
    std::filesystem::path notificationsFile() const { return appSupport() / "notifications.json"; }
    // The agents' files whose read stuck, for the next start not to read them again.
    std::filesystem::path stuckReadsFile() const { return appSupport() / "stuck-reads.json"; }
    // Held locked by the one service of this state folder while it runs.
    std::filesystem::path claimFile() const { return appSupport() / "service.lock"; }
    // While the marker exists, the hook helper appends each call to the trace.
    std::filesystem::path debugMarkerFile() const { return appSupport() / "debug-hooks"; }
    std::filesystem::path debugTraceFile() const { return appSupport() / "hook-debug.jsonl"; }

    // The state folder as the system finds it: absolute, with links followed
    // and "." and ".." gone, so that every spelling of one folder (a link, a
    // trailing slash, another HOME) gives the same names below.
    std::filesystem::path resolvedAppSupport() const;

    // "quillaro.sock" in the resolved state folder while that path is at
    // most 100 bytes; otherwise a socket named by a hash of the resolved
    // state folder in the private folder "/tmp/qv-<uid>".
    std::string socketPath() const;
    bool usesSocketFallback() const;
    static std::string fallbackSocketFolder();

    // Creates the state folder, "bin" and "Backups" (0700), then narrows the
    // state folder to 0700. Fails, making nothing in it, when the state
    // folder (or where its link leads) belongs to another user.
    Status ensureDirectories() const;

    // The server's side of the socket's folder: when the socket falls back to
    // "/tmp", makes the private folder and checks it (a real folder of this
    // user with mode 0700). The client's side only checks, given the path
    // socketPath() gave (resolving the folder again costs a call per part).
    Status prepareSocketFolder() const;
    static Status checkSocketFolder(std::string_view socketPath);

    // The application's way to the secret: reuses a private secret file of at
    // least 32 characters, else makes a new one (0600 from creation).
    Result<std::string> loadOrCreateSecret() const;
    // The helper's way: reads and trims the file; never creates one.
    Result<std::string> readSecret() const;
    // Whether the secret file is private and holds `secret`.
    bool holdsSecret(std::string_view secret) const;
    // Writes `secret` to a new private secret file in place of any other.
    Status storeSecret(std::string_view secret) const;

private:
    std::filesystem::path home_;
    std::filesystem::path agentsHome_;
};

// Succeeds only for a real folder (not a link) of this user with mode 0700.
Status checkPrivateFolder(const std::string& folder);

// 64-bit FNV-1a over bytes.
uint64_t fnv1a64(std::string_view bytes);

}  // namespace quillaro
