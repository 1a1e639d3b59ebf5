// FilePieces: a file read forward in pieces, holding only what is not yet
// used: a large file of our own read through a bounded room instead of
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace quillaro {

class FilePieces {
public:
    // What one read asks for at least.
    static constexpr size_t kPiece = size_t(1) << 20;

    // Reads `fd`, which the caller keeps open while this reads, up to its
    // end or its first `limit` bytes.
    explicit FilePieces(int fd, uint64_t limit = UINT64_MAX) : fd_(fd), left_(limit) {}

    // The bytes read and not yet used.
    std::string_view held() const { return {room_.get() + start_, end_ - start_}; }
    // Marks the first `count` held bytes used.
    void use(size_t count) { start_ += count; }
    // Reads the next piece after what is held: at least one more piece, and
    // as many bytes as are held, so that a long stretch is read again only
    // a few times while it grows. False at the end of the file or when a
    // read fails (then `failed()`); what is held stays.
    bool more();
    bool atEnd() const { return ended_; }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    int fd_;
    uint64_t left_;  // bytes that may still be read
    std::unique_ptr<char[]> room_;
    size_t capacity_ = 0, start_ = 0, end_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace quillaro
