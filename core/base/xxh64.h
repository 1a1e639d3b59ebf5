// Xxh64: the XXH64 hash of bytes given in pieces of any length, as the
// published algorithm (seed 0) computes it over them all at once: a fast,
// well-known check of a file's content that any tool can compute again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillaro {

class Xxh64 {
public:
    Xxh64();
    void add(std::string_view bytes);
    // The hash of every byte added so far.
    uint64_t digest() const;

private:
    uint64_t lanes_[4];
    uint64_t total_ = 0;
    unsigned char stripe_[32];  // the bytes of a stripe not yet whole
    size_t held_ = 0;
};

}  // namespace quillaro
