// The line readers every follower of an agent's file is built on, with
// small limits taken from the input: followed from look to look as the file
// grows a piece at a time, a file gives exactly its whole lines that are
// within the limit, whatever the pieces, and the tail gives only such lines.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/records/file_slice.h"
#include "fuzz_home.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro;
    if (size < 3) return 0;
    const size_t maxLine = 1 + data[0] % 16;
    const int64_t maxBytes = static_cast<int64_t>(maxLine) + 1 + data[1] % 16;
    const size_t piece = 1 + data[2] % 32;
    const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

    std::vector<std::string> expected;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        if (end > start && end - start <= maxLine) expected.emplace_back(text.substr(start, end - start));

    const auto path = fuzzing::writeFuzzFile("followed", "");
    std::vector<std::string> followed;
    LineCursor cursor;
    for (size_t written = 0; written < text.size() || cursor.offset < static_cast<int64_t>(text.size());) {
        const size_t more = std::min(piece, text.size() - written);
        fuzzing::writeFuzzFile("followed", text.substr(written, more), true);
        written += more;
        auto read = readNewLines(path, [&](int64_t) { return cursor; }, maxBytes, maxLine);
        if (!read || read->next.offset < cursor.offset) std::abort();
        if (more == 0 && read->next == cursor) break;  // the rest is a line still waiting for its line feed
        followed.insert(followed.end(), read->lines.begin(), read->lines.end());
        cursor = read->next;
    }
    if (followed != expected) std::abort();

    auto tail = readTailLines(path, maxBytes, maxLine);
    if (!tail) std::abort();
    for (const std::string& line : tail->lines)
        if (line.empty() || line.size() > maxLine || line.find('\n') != std::string::npos) std::abort();
    return 0;
}
