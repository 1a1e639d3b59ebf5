// Owns one file descriptor and closes it once.
#pragma once

#include <unistd.h>

namespace quillaro {

class ScopedFd {
public:
    explicit ScopedFd(int fd = -1) : fd_(fd) {}
    ~ScopedFd() { reset(); }
    // The source is left at -1, so its destructor closes nothing and the descriptor keeps one
    // owner.
    ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
    ScopedFd& operator=(ScopedFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it: closing falls to the caller.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // `fd` must not be the descriptor already held, which is closed first.
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace quillaro
