// TimelineTexts: the title and optional detail of one timeline entry, held
// together in one block that the entry's copies share. A chat's record is
// copied on every change and the saved chats hold some 100,000 entries, so
// an entry costs one pointer and one allocation instead of two strings.
// The block never changes once made; any thread may read or copy it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillaro {

class TimelineTexts {
public:
    TimelineTexts() = default;  // an empty title and no detail
    TimelineTexts(std::string_view text, std::optional<std::string_view> detail);
    TimelineTexts(const TimelineTexts& other) noexcept;
    TimelineTexts(TimelineTexts&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    TimelineTexts& operator=(const TimelineTexts& other) noexcept;
    TimelineTexts& operator=(TimelineTexts&& other) noexcept;
    ~TimelineTexts() { release(); }

    std::string_view text() const;
    std::optional<std::string_view> detail() const;

    bool operator==(const TimelineTexts& other) const {
        return text() == other.text() && detail() == other.detail();
    }

private:
    // Followed in memory by the title's bytes, then the detail's.
    struct Block {
        std::atomic<uint32_t> references;
        uint32_t textSize;
        uint32_t detailSize;  // kNoDetail when there is none
    };
    static constexpr uint32_t kNoDetail = UINT32_MAX;

    static const char* bytes(const Block* block) { return reinterpret_cast<const char*>(block + 1); }
    void release() noexcept;

    Block* block_ = nullptr;  // null for an empty title and no detail
};

}  // namespace quillaro
