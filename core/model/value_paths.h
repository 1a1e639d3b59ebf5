// What a setting's value can lead a program to: the paths it names, judged
// against the work area. A variable or a setting of the user's own is
// trusted for what it does outside; only what leads into the files the
// agent writes is doubt, whatever the setting is called.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/model/work_area.h"

namespace quillaro {

// Whether `test` holds for each piece of `value` between `separators`,
// empty ones included; stops at the first that fails.
bool everyPiece(std::string_view value, std::string_view separators, const std::function<bool(std::string_view)>& test);

// The pieces of `value` (split on ':', '=', ',', ';' and blanks) that name a
// path: they start with '/' or '~', or hold a '/' or a '.' (a file's name
// with its extension). Joined by ':'.
std::string pathPieces(std::string_view value);

// Whether a piece of `value` that names a path may lead into `area`: "~"
// read as `home`, a path inside the area or under "/proc" or "/dev/fd", or a
// relative one ("." or "..", or whose first step is there in the folder the
// command runs in or a folder of the area: "openssl.cnf" beside the command).
bool valueMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home);

// Whether a pager command (PAGER, GIT_PAGER, core.pager…) only shows what it
// is given: one plain command line, its program named by a path outside the
// area or found on the PATH, less with options that only change how it shows
// (no log file, key file, tags or start-up command), any other pager with
// arguments that lead nowhere inside.
bool pagerOnlyShows(std::string_view command, const WorkArea& area, std::string_view home);

// Whether less's options (as in LESS, or on its command line) only change
// how it shows: no start-up command ("+"), log file ("-o"), key file ("-k",
// "--lesskey-src"), tags ("-t") or prompt.
bool lessOptionsOnlyShow(std::string_view options);

}  // namespace quillaro
