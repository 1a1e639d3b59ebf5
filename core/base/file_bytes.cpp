/*
 * Holds a file's bytes in a private anonymous mapping that the object owns and unmaps once. A
 * resize maps or remaps only when the size outgrows the capacity, and otherwise just moves the
 * end. Bytes between size and capacity stay zero, so growth within the mapping needs no clearing.
 */
#include "core/base/file_bytes.h"

#include <sys/mman.h>

#include <cstring>
#include <utility>

namespace quillaro {
namespace {

constexpr size_t kPage = 4096, kHugePage = size_t(2) << 20;

// Whole pages; whole huge pages from the size of one on.
size_t roundedUp(size_t size) {
    const size_t unit = size < kHugePage ? kPage : kHugePage;
    // Rounds up: 5000 gives 8192, and 3 MiB gives 4 MiB.
    return (size + unit - 1) / unit * unit;
}

}  // namespace

FileBytes::~FileBytes() {
    if (data_) ::munmap(data_, capacity_);
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        // Takes the old mapping and unmaps it at the end of this block.
        FileBytes gone(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool FileBytes::resize(size_t size) {
    if (size > capacity_) {
        const size_t capacity = roundedUp(size);
        void* mapped = data_ ? ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
                             : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Nothing has changed yet, so a failed growth leaves the old bytes and size usable.
        if (mapped == MAP_FAILED) return false;
        // A hint only: where huge pages are off, ordinary ones serve.
        if (capacity >= kHugePage) (void)::madvise(mapped, capacity, MADV_HUGEPAGE);
        data_ = static_cast<char*>(mapped);
        capacity_ = capacity;
    } else if (size < size_) {
        std::memset(data_ + size, 0, size_ - size);  // so that growing again finds zeros
    }
    size_ = size;
    return true;
}

}  // namespace quillaro
