// FilePieces: a file read forward in pieces, holding only what is not yet
// used: a large file of our own read through a bounded room instead of
// whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace quillaro {

class FilePieces {
public:
    // What one read asks for at least.
    static constexpr size_t kPiece = size_t(1) << 20;

    // Reads `fd`, which the caller keeps open while this reads.
    explicit FilePieces(int fd) : fd_(fd) {}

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
    std::unique_ptr<char[]> room_;
    size_t capacity_ = 0, start_ = 0, end_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace quillaro
