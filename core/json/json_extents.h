// Where the JSON objects of a damaged text end, found without building them.
// Reading around damage asks at every "{" whether an object starting there
// reads whole; each container's answer is kept for the containers around it
// and inside it, so asking at every position costs time linear in the text's
// length however deeply the text nests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quillaro {

class JSONExtents {
public:
    // `text` must outlive this object.
    explicit JSONExtents(std::string_view text);

    // One past the last byte of the object that starts at `pos` when it
    // reads whole within JSONValue's nesting limit; absent otherwise. It
    // does not judge numbers and escapes, so it may accept an object the
    // parser refuses, never the other way round.
    std::optional<size_t> objectEnd(size_t pos);

private:
    // What is known of the container at one "{" or "[": once it reads
    // whole, where it ends and how deeply it nests (1 for one holding no
    // container).
    struct Answer {
        size_t end = 0;
        uint32_t height = 0;
        enum class State : uint8_t { unknown, whole, broken } state = State::unknown;
    };
    enum class Expect : uint8_t { firstKeyOrClose, key, colon, firstValueOrClose, value, commaOrClose };
    struct Frame {
        size_t index = 0;  // into starts_
        uint32_t height = 1;  // never past the nesting limit and one
        bool isObject = false;
        Expect expect = Expect::value;
    };

    // The container at starts_[index], answered.
    const Answer& containerAt(size_t index);
    size_t indexOf(size_t pos) const;
    // Where the string, number or literal at `pos` ends; absent when none does.
    std::optional<size_t> scalarEnd(size_t pos) const;
    // Every container still open is broken.
    void breakOpen();

    std::string_view text_;
    std::vector<size_t> starts_;   // the position of every "{" and "[", in order
    std::vector<Answer> answers_;  // one for each of starts_
    std::vector<Frame> open_;
};

}  // namespace quillaro
