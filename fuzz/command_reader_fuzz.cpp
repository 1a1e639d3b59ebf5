// The service host's standard input arriving in pieces of any size: the
// lines that come out are the input's own lines (made valid UTF-8), the same
// as when it arrives in one piece, and the last one without a line feed comes
// out at the end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text.h"
#include "service_host/command_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using quillaro::CommandReader;
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 16;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::string> expected;
    size_t start = 0;
    for (size_t feed = input.find('\n'); feed != std::string_view::npos; feed = input.find('\n', start)) {
        expected.push_back(quillaro::repairUTF8(input.substr(start, feed - start)));
        start = feed + 1;
    }
    if (start < input.size()) expected.push_back(quillaro::repairUTF8(input.substr(start)));

    CommandReader reader;
    std::vector<std::string> lines;
    for (size_t at = 0; at < input.size(); at += piece) {
        reader.append(input.substr(at, std::min(piece, input.size() - at)));
        while (auto line = reader.next()) {
            if (line->tooLong) std::abort();  // no input here passes the limit
            lines.push_back(line->text);
        }
    }
    if (auto last = reader.finish()) lines.push_back(last->text);
    if (reader.next() || reader.finish() || lines != expected) std::abort();
    return 0;
}
