/*
 * Packs a title and an optional detail behind a counted header in a single allocation. Copies
 * raise the count, and the last owner to let go frees the block.
 */
#include "core/model/timeline_texts.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quillaro {

namespace {

// Texts are cut at 4 GiB less one byte, which no record read whole into
// memory comes near.
uint32_t sizeOf(std::string_view text) { return uint32_t(std::min<size_t>(text.size(), UINT32_MAX - 1)); }

}  // namespace

TimelineTexts::TimelineTexts(std::string_view text, std::optional<std::string_view> detail) {
    // An empty detail still gets a block, which keeps it distinct from no detail.
    if (text.empty() && !detail) return;
    // sizeOf stops one short of UINT32_MAX, so no real length equals kNoDetail.
    const uint32_t textSize = sizeOf(text), detailSize = detail ? sizeOf(*detail) : kNoDetail;
    // Title "Run ls" with detail "ls" needs the header plus 6 + 2 bytes, the detail starting at
    // offset 6.
    const size_t total = sizeof(Block) + textSize + (detail ? detailSize : 0);
    block_ = new (::operator new(total)) Block{{1}, textSize, detailSize};
    char* out = reinterpret_cast<char*>(block_ + 1);
    std::memcpy(out, text.data(), textSize);
    if (detail) std::memcpy(out + textSize, detail->data(), detailSize);
}

TimelineTexts::TimelineTexts(const TimelineTexts& other) noexcept : block_(other.block_) {
    // Relaxed is enough: `other` holds a reference, so the block cannot go away meanwhile.
    if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
}

TimelineTexts& TimelineTexts::operator=(const TimelineTexts& other) noexcept {
    // Counted before the release: on self-assignment the count goes 1, 2, 1 instead of reaching 0
    // and freeing the block.
    if (other.block_) other.block_->references.fetch_add(1, std::memory_order_relaxed);
    release();
    block_ = other.block_;
    return *this;
}

TimelineTexts& TimelineTexts::operator=(TimelineTexts&& other) noexcept {
    if (this != &other) {
        release();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void TimelineTexts::release() noexcept {
    // acq_rel makes every other owner's use of the block happen before the last one frees it.
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block_->~Block();
        ::operator delete(block_);
    }
    block_ = nullptr;
}

// The view points into the block, so it lasts only while some copy still holds that block.
std::string_view TimelineTexts::text() const {
    if (!block_) return {};
    return {bytes(block_), block_->textSize};
}

std::optional<std::string_view> TimelineTexts::detail() const {
    if (!block_ || block_->detailSize == kNoDetail) return std::nullopt;
    return std::string_view(bytes(block_) + block_->textSize, block_->detailSize);
}

}  // namespace quillaro
