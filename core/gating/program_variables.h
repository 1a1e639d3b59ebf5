// The variables that some programs are known to read: coreutils, git's
// local reads, the pager less and the pagers users give git (delta, bat,
// diff-so-fancy), the shells that run scripts, the searchers a read is sent
// to, and the C library and the loader under every program.
// For a read that reaches only such programs, a variable none of them
// reads (a direnv user's PROJECT_ROOT, PYTHONPATH, DATABASE_URL) changes
// nothing it does, wherever its value points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

// Whether `pattern` names the variable `name`: by name, or by prefix for a
// pattern ending in "*" ("LC_*").
bool namesVariable(std::string_view pattern, std::string_view name);

// Whether every one of `programs` (base names) is a program whose variables
// are known, and none of them, nor the C library or the loader, reads `name`.
bool noneReads(const std::vector<std::string>& programs, std::string_view name);

}  // namespace quillaro
