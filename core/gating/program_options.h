// The options of the programs a read may run that make them write files or
// run other programs, each program by its own list: "--pre" is rg's, while
// "--pretty" is only git's way of printing.
#pragma once

#include <string>
#include <string_view>

namespace quillaro {

// Whether one word after `program` (its base name) is an option that writes
// or runs a program.
bool optionWritesOrRuns(std::string_view program, const std::string& word);

// Whether `program` has its own list and no option on it: whatever words a
// pattern of the shell turns into, it only reads.
bool hasNoWritingOption(std::string_view program);

}  // namespace quillaro
