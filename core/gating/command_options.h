// How programs read an option word, after GNU getopt and git's option
// parser: short letters combine in one word ("-rf"), and a long name may be
// cut to any prefix ("--recu" for "--recursive").
#pragma once

#include <string_view>

namespace quillaro {

// Whether `word` is a cluster of short options ("-xdf") holding any of `letters`.
bool clusterHolds(std::string_view word, std::string_view letters);

// Whether `word` ("--recu", "--recursive=x") names the long option `name`
// ("recursive"), whole or cut short.
bool abbreviates(std::string_view word, std::string_view name);

}  // namespace quillaro
