/*
 * Finds where Quillaro's state, secret and hook socket lie, and makes or checks the folders they
 * need. The home folder chosen by the factories fixes every path; the socket path comes from the
 * resolved state folder, so that programs given different spellings of it still meet at one
 * socket. A server calls prepareSocketFolder before using socketPath, and a client passes that
 * path to checkSocketFolder. Making a secret first makes the state folder, then replaces the
 * secret file.
 */
#include "core/model/quillaro_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/base/file_io.h"
#include "core/base/text.h"

namespace quillaro {
namespace {

// A Unix socket address on Linux holds 108 bytes with its closing null, so a path of 100 fits.
constexpr size_t kMaxSocketPathBytes = 100;
constexpr size_t kMinSecretLength = 32;

// The secret as the file holds it, or absent when the file is missing, not
// private to this user, not UTF-8 or too short.
std::optional<std::string> readPrivateSecret(const std::filesystem::path& file) {
    struct stat st{};
    // lstat does not follow a link, so a link to a proper secret file is refused too.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // Any permission bit for group or others refuses the file: 0600 passes, 0640 does not.
    if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return std::nullopt;
    auto text = readFile(file);
    if (!text.ok() || !isValidUTF8(*text)) return std::nullopt;
    std::string secret(trimmed(*text));
    // The length is counted after trimming, in characters as a reader sees them and not in bytes.
    if (graphemeCount(secret) < kMinSecretLength) return std::nullopt;
    return secret;
}

std::optional<std::filesystem::path> quillaroHomeVariable() {
    // A variable set to nothing counts as unset; otherwise the state folder would become a
    // relative path.
    if (const char* home = std::getenv("QUILLARO_HOME"); home && *home) return home;
    return std::nullopt;
}

}  // namespace

Status checkPrivateFolder(const std::string& folder) {
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0)
        return systemError("The socket folder " + folder + " cannot be used", errno);
    // The mode must be exactly 0700, so a narrower 0500 is refused as well.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0777) != 0700)
        return Error{"The socket folder " + folder +
                     " is not a private folder of this user (it must be a real folder with mode 0700), so it was not used.",
                     EPERM};
    return success();
}

uint64_t fnv1a64(std::string_view bytes) {
    // These constants and the byte order decide the fallback socket's name, so programs that
    // disagree on them would look for different sockets.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::filesystem::path QuillaroPaths::userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

QuillaroPaths QuillaroPaths::forThisUser(const std::optional<std::filesystem::path>& explicitHome) {
    std::filesystem::path agents = userHome();
    // An explicit home moves only Quillaro's state; the agents' files stay below the user's home.
    if (explicitHome) return QuillaroPaths(*explicitHome, agents);
    return QuillaroPaths(quillaroHomeVariable().value_or(agents), agents);
}

QuillaroPaths QuillaroPaths::forOwnFilesOfThisUser() {
    auto home = quillaroHomeVariable();
    // value_or would evaluate userHome() even when the variable is set, hence the conditional.
    return QuillaroPaths(home ? *home : userHome());
}

std::filesystem::path QuillaroPaths::resolvedAppSupport() const {
    std::error_code error;
    auto absolute = std::filesystem::absolute(appSupport(), error);
    if (error) return appSupport().lexically_normal();
    // A folder that exists, as the helper finds it on every call: the C
    // library gives the same path as the one below for a fraction of its work.
    if (char* real = ::realpath(absolute.c_str(), nullptr)) {
        // realpath allocates its result when given no buffer, so it is copied and then freed here.
        std::filesystem::path resolved(real);
        std::free(real);
        return resolved;
    }
    // Reached when realpath fails, as it does before the folder exists: the existing part is
    // resolved and the remainder is only normalised.
    auto resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

bool QuillaroPaths::usesSocketFallback() const {
    return (resolvedAppSupport() / "quillaro.sock").string().size() > kMaxSocketPathBytes;
}

std::string QuillaroPaths::fallbackSocketFolder() { return "/tmp/qv-" + std::to_string(::getuid()); }

std::string QuillaroPaths::socketPath() const {
    const std::filesystem::path folder = resolvedAppSupport();
    std::string primary = (folder / "quillaro.sock").string();
    // The file name and its slash take 14 bytes, so a resolved folder of 86 bytes still gives the
    // primary path and one of 87 the fallback. This test must agree with usesSocketFallback, or
    // the server would not prepare the folder it needs.
    if (primary.size() <= kMaxSocketPathBytes) return primary;
    // Sixteen hexadecimal digits of a 64-bit hash and the closing null; leading zeros are not
    // printed, so the name can be shorter.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(fnv1a64(folder.string())));
    return fallbackSocketFolder() + "/" + hex + ".sock";
}

Status QuillaroPaths::ensureDirectories() const {
    if (Status made = makeDirectories(appSupport(), 0700); !made.ok()) return made;
    // A folder of another user (itself, or where a link leads) is not used at
    // all: nothing of ours is written there, whatever its permissions allow.
    struct stat st{};
    if (::stat(appSupport().c_str(), &st) != 0)
        return systemError("Could not use Quillaro's data folder " + appSupport().string(), errno);
    if (st.st_uid != ::getuid())
        return Error{"Quillaro's data folder " + appSupport().string() +
                         " belongs to another user, so Quillaro did not use it. Move it away and start Quillaro again.",
                     EPERM};
    // Made only after the owner check above, so that nothing is created inside another user's
    // folder.
    for (const auto& folder : {binDirectory(), backupsDirectory()}) {
        Status made = makeDirectories(folder, 0700);
        if (!made.ok()) return made;
    }
    // Also narrows a state folder that already existed with a wider mode.
    if (::chmod(appSupport().c_str(), 0700) != 0)
        return systemError("Could not set the permissions of " + appSupport().string(), errno);
    return success();
}

Status QuillaroPaths::prepareSocketFolder() const {
    if (!usesSocketFallback()) return success();
    std::string folder = fallbackSocketFolder();
    // An existing folder is no failure yet: anyone may create names in "/tmp", so the check below
    // decides whether it can be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return systemError("Could not create the socket folder " + folder, errno);
    return checkPrivateFolder(folder);
}

Status QuillaroPaths::checkSocketFolder(std::string_view socketPath) {
    const std::string folder = fallbackSocketFolder();
    // The slash keeps a longer user number from matching: for user 1000, "/tmp/qv-10001/a.sock"
    // does not lie in "/tmp/qv-1000/". A path elsewhere needs no check.
    if (!socketPath.starts_with(folder + "/")) return success();
    return checkPrivateFolder(folder);
}

Result<std::string> QuillaroPaths::loadOrCreateSecret() const {
    // A file that fails the private check counts as absent, so its secret is replaced by a new
    // one.
    if (auto existing = readPrivateSecret(secretFile())) return *existing;
    if (Status made = ensureDirectories(); !made.ok()) return made.error();
    unsigned char bytes[32];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from
        // what is filled.
        ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError("Could not make the hook secret", errno);
        }
        filled += static_cast<size_t>(n);
    }
    std::string secret;
    // Two digits for each byte, zero-padded, give 64 characters, above the minimum that reading
    // demands.
    for (unsigned char b : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", b);
        secret += pair;
    }
    if (Status stored = storeSecret(secret); !stored.ok()) return stored.error();
    return secret;
}

bool QuillaroPaths::holdsSecret(std::string_view secret) const {
    auto held = readPrivateSecret(secretFile());
    return held && *held == secret;
}

Status QuillaroPaths::storeSecret(std::string_view secret) const {
    // Removing first replaces a link or a file of another owner instead of writing through it.
    ::unlink(secretFile().c_str());
    return writeFileAtomically(secretFile(), secret, 0600);
}

Result<std::string> QuillaroPaths::readSecret() const {
    auto text = readFile(secretFile());
    if (!text.ok()) return text.error();
    if (!isValidUTF8(*text)) return Error{"The secret file " + secretFile().string() + " is damaged.", EILSEQ};
    std::string secret(trimmed(*text));
    if (graphemeCount(secret) < kMinSecretLength)
        return Error{"The secret file " + secretFile().string() + " is damaged.", EILSEQ};
    return secret;
}

}  // namespace quillaro
