// SingleInstanceRequest: what the bytes a connection to the single-instance
// socket has sent so far ask for. A request is one short line, sent at once;
// anything longer or different is refused, so a connection never costs more
// than a few bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillaro::app {

namespace SingleInstanceRequest {

// The most a connection's line may take, its line feed included.
inline constexpr size_t kLineLimit = 16;
inline constexpr std::string_view kOpenPanel = "panel\n";

enum class Verdict { waitForMore, openPanel, refuse };

// `received` is everything from the connection's first byte on (what comes
// after the first line does not count): the line "panel" opens the panel,
// any other line is refused, and so are kLineLimit bytes without a line feed.
Verdict judge(std::string_view received);

}  // namespace SingleInstanceRequest

}  // namespace quillaro::app
