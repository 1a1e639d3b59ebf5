#include "core/records/handoff_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace quillaro::HandoffFile {
namespace {

// Anything at the path, a dangling link included, takes the name. A path
// that cannot be examined is left to the move, which then reports why.
bool isTaken(const std::filesystem::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

std::filesystem::path candidate(const std::filesystem::path& folder, int number) {
    return folder / (number == 1 ? std::string("HANDOFF.md") : "HANDOFF-" + std::to_string(number) + ".md");
}

// Writes the whole text into a new hidden file in the folder, flushed.
Result<std::filesystem::path> writeTemporary(std::string_view text, const std::filesystem::path& folder) {
    unsigned long long token = 0;
    if (getrandom(&token, sizeof token, 0) != sizeof token) token = static_cast<unsigned long long>(::getpid());
    char name[48];
    std::snprintf(name, sizeof name, ".HANDOFF.md.tmp-%016llx", token);
    std::filesystem::path temp = folder / name;

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);  // as the umask says
    if (fd < 0) return systemError("Could not create " + temp.string(), errno);
    Status status = success();
    for (std::string_view rest = text; !rest.empty() && status.ok();) {
        ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = systemError("Could not write " + temp.string(), errno);
        else rest.remove_prefix(static_cast<size_t>(n));
    }
    if (status.ok() && ::fsync(fd) != 0) status = systemError("Could not flush " + temp.string(), errno);
    if (::close(fd) != 0 && status.ok()) status = systemError("Could not close " + temp.string(), errno);
    if (!status.ok()) {
        ::unlink(temp.c_str());
        return status.error();
    }
    return temp;
}

// Moves the finished file to `target` only if nothing is there: no existing
// file or link is replaced, and the target name never names a partial file.
int placeWithoutReplacing(const std::filesystem::path& temp, const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace rename: a hard link fails on any existing name.
    if (::link(temp.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

}  // namespace

Result<std::filesystem::path> write(std::string_view text, const std::filesystem::path& folder) {
    // A relative folder would be taken from wherever the program happens to run.
    struct stat st{};
    if (!folder.is_absolute() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Error{std::string(kFolderMissing), ENOENT};

    auto temp = writeTemporary(text, folder);
    if (!temp) return temp.error();
    for (int number = 1;; ++number) {
        std::filesystem::path target = candidate(folder, number);
        if (isTaken(target)) continue;
        int err = placeWithoutReplacing(*temp, target);
        if (err == 0) return target;
        if (err == EEXIST) continue;  // another program took the name after the check
        ::unlink(temp->c_str());
        return systemError("Could not save " + target.string(), err);
    }
}

}  // namespace quillaro::HandoffFile
