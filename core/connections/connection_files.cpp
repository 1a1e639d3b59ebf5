#include "core/connections/connection_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/base/file_io.h"
#include "core/base/scoped_fd.h"
#include "core/connections/connection_error.h"
#include "core/connections/hook_catalog.h"
#include "core/json/json_value.h"

namespace quillaro {
namespace fs = std::filesystem;
namespace {

bool isBlank(std::string_view bytes) {
    return bytes.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// "2026-03-04T05-06-07Z": an internet date-time in UTC, whole seconds, with
// every ":" made "-" so that it fits a file name and names sort in time order.
std::string backupStamp(Date now) {
    time_t seconds = static_cast<time_t>(now);
    struct tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%SZ", &utc);
    return text;
}

// Reserves a new backup name: the stamp, then ".002", ".003"… when that
// second already has one. The suffixes sort after the plain name and before
// the next second, so name order stays time order.
Result<fs::path> reserveBackupName(const fs::path& folder, const std::string& stamp, const std::string& fileName) {
    for (int attempt = 1; attempt < 1000; ++attempt) {
        char suffix[8] = "";
        if (attempt > 1) std::snprintf(suffix, sizeof suffix, ".%03d", attempt);
        fs::path candidate = folder / (stamp + suffix + "-" + fileName);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) return ConnectionError::writeFailed(candidate, std::strerror(errno));
    }
    return ConnectionError::writeFailed(folder / (stamp + "-" + fileName), "too many backups in one second");
}

// Whether a name is one reserveBackupName gives: a stamp, maybe a suffix, "-" and a file name.
bool isBackupName(std::string_view name) {
    constexpr std::string_view shape = "dddd-dd-ddTdd-dd-ddZ";
    if (name.size() <= shape.size() + 1) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != shape[i]) return false;
    name.remove_prefix(shape.size());
    if (name.size() > 4 && name[0] == '.' && std::all_of(name.begin() + 1, name.begin() + 4, [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        name.remove_prefix(4);
    return name.size() > 1 && name[0] == '-';
}

// Keeps the newest `keep` backups; whatever else the user put in the folder stays.
void pruneBackups(const fs::path& folder, size_t keep) {
    std::vector<fs::path> backups;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && !it->is_symlink(error) && isBackupName(it->path().filename().string()))
            backups.push_back(it->path());
    if (backups.size() <= keep) return;
    std::sort(backups.begin(), backups.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (size_t i = 0; i + keep < backups.size(); ++i) fs::remove(backups[i], error);
}

}  // namespace

std::optional<fs::path> ConnectionFiles::helperBesideExecutable() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    fs::path helper = self.parent_path() / HookCatalog::marker;
    if (!isExecutableFile(helper)) return std::nullopt;
    return helper;
}

std::string ConnectionFiles::tooLargeReason() {
    return "it is larger than " + std::to_string(kMaxSettingsBytes >> 20) + " MiB, more than a settings file ever holds";
}

bool ConnectionFiles::Snapshot::sameFileAs(const Snapshot& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec && bytes == other.bytes;
}

Result<ConnectionFiles::Snapshot> ConnectionFiles::read(const fs::path& path) const {
    Snapshot snapshot;
    // Opened at once rather than checked first: a file deleted in between is missing, not unreadable.
    int fd = ::open(resolvingLinks(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return snapshot;
        return ConnectionError::unreadable(path, "it can't be opened");
    }
    ScopedFd owner(fd);
    struct stat st{};
    // Non-blocking and regular files only, so that a pipe at the path is refused rather than waited on.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ConnectionError::unreadable(path, "it can't be opened");
    if (st.st_size > kMaxSettingsBytes) return ConnectionError::unreadable(path, tooLargeReason());
    std::lock_guard turn(readTurn_);
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ConnectionError::unreadable(path, "it can't be opened");
        if (n == 0) break;
        snapshot.bytes.append(buffer, static_cast<size_t>(n));
        // Grown since it was measured.
        if (snapshot.bytes.size() > size_t(kMaxSettingsBytes)) return ConnectionError::unreadable(path, tooLargeReason());
    }
    snapshot.exists = true;
    snapshot.device = st.st_dev;
    snapshot.inode = st.st_ino;
    snapshot.size = st.st_size;
    snapshot.modified = st.st_mtim;
    snapshot.mode = st.st_mode & 07777;
    snapshot.owner = st.st_uid;
    return snapshot;
}

Result<std::optional<JSONValue>> ConnectionFiles::document(const Snapshot& read, const fs::path& path) {
    if (!read.exists || isBlank(read.bytes)) return std::optional<JSONValue>();
    auto document = JSONValue::parseDataWithUniqueKeys(read.bytes);
    if (!document) {
        // Valid JSON with a key twice: the agent reads one of them, we could edit the other.
        const bool valid = JSONValue::parseData(read.bytes).ok();
        return ConnectionError::unreadable(
            path, valid ? document.error().message : "it isn't valid JSON \u2014 " + document.error().message);
    }
    return std::optional<JSONValue>(std::move(*document));
}

Result<std::optional<JSONValue>> ConnectionFiles::readDocument(const fs::path& path) const {
    auto snapshot = read(path);
    if (!snapshot) return snapshot.error();
    return document(*snapshot, path);
}

Status ConnectionFiles::checkWritable(const Snapshot& read, const fs::path& path) {
    if (!read.exists) return success();
    if (read.owner != ::geteuid()) {
        std::string owner = "user " + std::to_string(read.owner);
        struct passwd entry{}, *found = nullptr;
        char names[4096];
        if (::getpwuid_r(read.owner, &entry, names, sizeof names, &found) == 0 && found) owner = found->pw_name;
        return ConnectionError::writeFailed(path, "it belongs to another user (" + owner + ")");
    }
    if (!(read.mode & S_IWUSR)) return ConnectionError::writeFailed(path, "it is read-only");
    return success();
}

Status ConnectionFiles::write(const std::string& text, const fs::path& path, const Snapshot& expected) const {
    const fs::path target = resolvingLinks(path);
    // The agent's folder and a new settings file are the user's as any
    // program's would be; a file that was there keeps its own mode.
    if (Status made = makeDirectories(target.parent_path(), 0777, ModeRule::umask); !made)
        return ConnectionError::writeFailed(path, ConnectionError::reasonOf(made.error()));
    Status written = writeFileAtomically(target, text, expected.exists ? expected.mode : 0666,
                                         [&] { return unchangedSince(expected, path); },
                                         expected.exists ? ModeRule::exact : ModeRule::umask);
    if (!written && written.error().code != ConnectionError::kChangedWhileWriting)
        return ConnectionError::writeFailed(path, ConnectionError::reasonOf(written.error()));
    return written;
}

Status ConnectionFiles::remove(const fs::path& path, const Snapshot& expected) const {
    if (Status unchanged = unchangedSince(expected, path); !unchanged) return unchanged;
    // A failure to delete is no reason to keep the agent connected.
    ::unlink(resolvingLinks(path).c_str());
    return success();
}

Status ConnectionFiles::unchangedSince(const Snapshot& expected, const fs::path& path) const {
    if (beforeReplacing) beforeReplacing();
    auto now = read(path);
    if (now && now->sameFileAs(expected)) return success();
    return ConnectionError::changedWhileWriting(path);
}

Result<std::optional<fs::path>> ConnectionFiles::backUp(const ConfigChange& change) const {
    if (!change.fileExisted) return std::optional<fs::path>();
    if (Status usable = paths_.ensureDirectories(); !usable) return usable.error();
    fs::path folder = paths_.backupsDirectory() / cliName(change.agent);
    if (Status made = makeDirectories(folder, 0700); !made) return made.error();
    auto reserved = reserveBackupName(folder, backupStamp(clock_.now()), change.path.filename().string());
    if (!reserved) return reserved.error();
    if (Status written = writeFileAtomically(*reserved, change.before, 0600); !written) {
        ::unlink(reserved->c_str());
        return ConnectionError::writeFailed(*reserved, ConnectionError::reasonOf(written.error()));
    }
    pruneBackups(folder, kMaxBackups);
    return std::optional<fs::path>(*reserved);
}

Status ConnectionFiles::installHelperIfNeeded() const {
    if (Status made = paths_.ensureDirectories(); !made) return made;
    const fs::path installed = paths_.helperPath();
    if (!bundledHelper_) return isExecutableFile(installed) ? success() : Status(ConnectionError::helperMissing());
    auto bundled = readFile(*bundledHelper_);
    if (!bundled) return bundled.error();
    // A copy that lost its execute permission, or that others may change, is
    // replaced too, or reconnecting could never mend it.
    struct stat st{};
    if (auto current = readFile(installed); current && *current == *bundled && isExecutableFile(installed) &&
                                            ::stat(installed.c_str(), &st) == 0 && (st.st_mode & 07777) == 0700)
        return success();
    // A new copy takes the old one's place in one step; a failure leaves the
    // old one. Private like the rest of the state folder, whatever the umask.
    return writeFileAtomically(installed, *bundled, 0700);
}

}  // namespace quillaro
