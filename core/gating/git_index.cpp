/*
 * Walks a git index from header to closing checksum and collects the paths of the entries a
 * predicate picks: gitlinks for one caller, attribute files for the other. Both public functions
 * go through indexPaths, which pulls each field in file order from an IndexStream. Since the
 * stream cannot go back, every field must be read or skipped even for entries not kept. Its
 * running byte count gives the entry padding and shows where the extensions end. Anything
 * unexpected yields an absent result, not a partial list.
 */
#include "core/gating/git_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/base/scoped_fd.h"

namespace quillaro {
namespace {

constexpr uint64_t kMaxIndexBytes = uint64_t(64) << 20;
constexpr size_t kMaxPathBytes = 1 << 16;
constexpr uint32_t kGitlinkMode = 0160000;
constexpr uint32_t kTypeBits = 0170000;
constexpr uint16_t kExtendedFlag = 0x4000;

// An index file read front to back through a small buffer.
class IndexStream {
public:
    explicit IndexStream(int fd) : fd_(fd) {}

    // Copies across as many refills as needed; a null `out` discards the bytes but still counts
    // them. After a false return part of the data may already be consumed, so the caller has to
    // give up.
    bool bytes(void* out, size_t count) {
        auto* to = static_cast<unsigned char*>(out);
        while (count > 0) {
            if (start_ == end_ && !fill()) return false;
            const size_t n = std::min(count, end_ - start_);
            if (to) {
                std::memcpy(to, buffer_ + start_, n);
                to += n;
            }
            start_ += n;
            consumed_ += n;
            count -= n;
        }
        return true;
    }
    bool skip(size_t count) { return bytes(nullptr, count); }

    bool number32(uint32_t& value) {
        unsigned char b[4];
        if (!bytes(b, 4)) return false;
        // Big-endian whatever the host: bytes 00 00 01 02 give 258.
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    }
    bool number16(uint16_t& value) {
        unsigned char b[2];
        if (!bytes(b, 2)) return false;
        value = static_cast<uint16_t>(b[0] << 8 | b[1]);
        return true;
    }

    // Bytes up to a NUL, which is read too.
    bool text(std::string& out) {
        for (;;) {
            if (start_ == end_ && !fill()) return false;
            const auto* from = buffer_ + start_;
            const auto* nul = static_cast<const unsigned char*>(std::memchr(from, 0, end_ - start_));
            const size_t n = nul ? static_cast<size_t>(nul - from) : end_ - start_;
            // Checked before each append, so a text without a NUL cannot grow past the limit.
            // `out` is appended to, not cleared, and what it already holds counts.
            if (out.size() + n > kMaxPathBytes) return false;
            out.append(reinterpret_cast<const char*>(from), n);
            const size_t used = n + (nul ? 1 : 0);
            start_ += used;
            consumed_ += used;
            if (nul) return true;
        }
    }

    // git's offset varint of version 4.
    bool varint(uint64_t& value) {
        unsigned char c;
        if (!bytes(&c, 1)) return false;
        value = c & 127;
        while (c & 128) {
            // Refused before the shift could lose high bits. Each further byte adds one before
            // shifting: 0x80 0x00 gives ((0 + 1) << 7) | 0 = 128.
            if (value > (UINT64_MAX >> 8) || !bytes(&c, 1)) return false;
            value = ((value + 1) << 7) | (c & 127);
        }
        return true;
    }

    uint64_t consumed() const { return consumed_; }

private:
    // Called only once the buffer is used up, as it overwrites it from the start. End of file and
    // a read error both return false.
    bool fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            start_ = 0;
            end_ = static_cast<size_t>(n);
            return true;
        }
    }

    int fd_;
    unsigned char buffer_[1 << 16];
    size_t start_ = 0;
    size_t end_ = 0;
    uint64_t consumed_ = 0;
};

// The paths of the entries `keep` takes (by mode and path), as gitlinkPaths says.
std::optional<std::vector<std::string>> indexPaths(const std::filesystem::path& index, size_t hashBytes,
                                                   ReadBudget& budget, bool (*keep)(uint32_t mode, std::string_view path)) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG check below then turns
    // down.
    ScopedFd fd(::open(index.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.isOpen()) {
        if (errno == ENOENT) return std::vector<std::string>{};
        return std::nullopt;
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxIndexBytes)
        return std::nullopt;
    const uint64_t size = uint64_t(st.st_size);

    // On the heap because the object carries a 64 KiB buffer.
    auto stream = std::make_unique<IndexStream>(fd.get());
    char signature[4];
    uint32_t version = 0, count = 0;
    if (!stream->bytes(signature, 4) || std::memcmp(signature, "DIRC", 4) != 0 || !stream->number32(version) ||
        version < 2 || version > 4 || !stream->number32(count))
        return std::nullopt;

    std::vector<std::string> kept;
    std::string path;
    // `count` comes from the file and reserves nothing; one too large ends in a failed read.
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entryStart = stream->consumed();
        uint32_t mode = 0;
        uint16_t flags = 0;
        // ctime, mtime, dev, ino; then mode; then uid, gid, size, the object name.
        if (!stream->skip(24) || !stream->number32(mode) || !stream->skip(12 + hashBytes) || !stream->number16(flags))
            return std::nullopt;
        if (flags & kExtendedFlag) {
            if (version < 3 || !stream->skip(2)) return std::nullopt;
        }
        if (version == 4) {
            // The path is the last one cut by a count of bytes, then its own
            // end: a path that only grows would grow with every entry.
            uint64_t cut = 0;
            std::string rest;
            // `cut` is checked first, so the subtraction cannot wrap. After "src/a.cpp", a cut of
            // 5 and the rest "b.cpp" give "src/b.cpp".
            if (!stream->varint(cut) || cut > path.size() || !stream->text(rest) ||
                path.size() - cut + rest.size() > kMaxPathBytes)
                return std::nullopt;
            path.resize(path.size() - cut);
            path += rest;
        } else {
            path.clear();
            if (!stream->text(path)) return std::nullopt;
            // Entries are padded with NULs to a multiple of eight bytes.
            const uint64_t length = stream->consumed() - entryStart;
            // The path's own NUL is already counted. With 20-byte names, "a.txt" takes 62 + 5 + 1
            // = 68 bytes, so 4 more are skipped to reach 72.
            if (!stream->skip((8 - length % 8) % 8)) return std::nullopt;
        }
        if (keep(mode, path)) {
            if (!budget.take(sizeof(std::string) + path.size(), 1)) return std::nullopt;
            // Copied, not moved: the next version 4 entry is built from `path`.
            kept.push_back(path);
        }
    }

    // Extensions up to the closing checksum: a split index keeps entries elsewhere.
    while (stream->consumed() + hashBytes < size) {
        char name[4];
        uint32_t length = 0;
        if (!stream->bytes(name, 4) || !stream->number32(length)) return std::nullopt;
        if (std::memcmp(name, "link", 4) == 0) return std::nullopt;
        if (!stream->skip(length)) return std::nullopt;
    }
    // An extension whose length runs into the checksum ends the loop too far on and is refused
    // here.
    if (stream->consumed() + hashBytes != size) return std::nullopt;
    return kept;
}

}  // namespace

std::optional<std::vector<std::string>> gitlinkPaths(const std::filesystem::path& index, size_t hashBytes,
                                                     ReadBudget& budget) {
    return indexPaths(index, hashBytes, budget,
                      [](uint32_t mode, std::string_view) { return (mode & kTypeBits) == kGitlinkMode; });
}

std::optional<std::vector<std::string>> attributesFilePaths(const std::filesystem::path& index, size_t hashBytes,
                                                            ReadBudget& budget) {
    // The slash makes the whole last component match: "src/.gitattributes" is taken,
    // "src/x.gitattributes" is not.
    return indexPaths(index, hashBytes, budget, [](uint32_t, std::string_view path) {
        return path == ".gitattributes" || path.ends_with("/.gitattributes");
    });
}

}  // namespace quillaro
