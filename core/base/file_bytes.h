// The bytes of a file read whole, in memory of their own that the kernel may
// back with huge pages. Reading tens of megabytes (the saved chats) into
// ordinary pages costs a page fault for every 4 KiB, which on a virtual
// machine costs far more than the reading itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillaro {

class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Read as text, as a string is.
    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }

    // As a string's: the room for `size` bytes, the new ones zero. False
    // when the memory cannot be had.
    bool resize(size_t size);
    char* data() { return data_; }
    size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // mapped
};

}  // namespace quillaro
