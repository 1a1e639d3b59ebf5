/*
 * Keeps the unused bytes of a forward read at the front of one buffer and fills in behind them.
 * Each refill may move or replace that buffer, so a view from held() must be fetched again after
 * more().
 */
#include "core/base/file_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillaro {

bool FilePieces::more() {
    if (ended_) return false;
    const size_t held = end_ - start_;
    // With nothing held this is 1 MiB; with 3 MiB held it is 6 MiB, so a growing stretch doubles.
    const size_t wanted = held + std::max(kPiece, held);
    if (wanted > capacity_) {
        auto room = std::make_unique_for_overwrite<char[]>(wanted);
        if (held) std::memcpy(room.get(), room_.get() + start_, held);
        room_ = std::move(room);
        capacity_ = wanted;
    } else if (start_ > 0 && held) {
        std::memmove(room_.get(), room_.get() + start_, held);
    }
    start_ = 0;
    end_ = held;
    while (end_ < wanted) {
        // A used-up limit counts as the end of the file, without another read.
        const ssize_t n = left_ == 0 ? 0 : ::read(fd_, room_.get() + end_, std::min<uint64_t>(wanted - end_, left_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) error_ = errno;
            ended_ = true;
            break;
        }
        end_ += static_cast<size_t>(n);
        left_ -= static_cast<uint64_t>(n);
        // A short read of a regular file is its end, but only the next read says so for certain.
    }
    return end_ > held;
}

}  // namespace quillaro
