// What the readers of one look at a repository may hold between them: the
// bytes of the files they read and of what they take out of them, and the
// number of entries they produce. A crafted file then costs a bounded amount
// of memory and time whatever it holds; a reader that would go past the
// budget stops, and its caller takes that as doubt.
#pragma once

#include <cstddef>

namespace quillaro {

class ReadBudget {
public:
    ReadBudget(size_t bytes, size_t entries) : bytes_(bytes), entries_(entries) {}

    // Takes `bytes` and `entries` from what is left; false, taking nothing,
    // when either is more than is left.
    bool take(size_t bytes, size_t entries = 0) {
        if (bytes > bytes_ || entries > entries_) return false;
        bytes_ -= bytes;
        entries_ -= entries;
        return true;
    }

private:
    size_t bytes_;
    size_t entries_;
};

}  // namespace quillaro
