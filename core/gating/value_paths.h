// What a setting's value can lead a program to: the paths it names, judged
// against the work area. A variable or a setting of the user's own is
// trusted for what it does outside; only what leads into the files the
// agent writes is doubt, whatever the setting is called.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/setting_command.h"
#include "core/gating/work_area.h"

namespace quillaro {

// The last part of a path: the program's name of "/usr/bin/git" or "git".
std::string_view baseName(std::string_view path);

// Whether `test` holds for each piece of `value` between `separators`,
// empty ones included; stops at the first that fails.
bool everyPiece(std::string_view value, std::string_view separators, const std::function<bool(std::string_view)>& test);
// Whether the space-separated `list` ("git less man") holds one of `names`.
bool listHoldsAny(std::string_view list, const std::vector<std::string>& names);

// Whether `value`, read whole as one path or in pieces (split on ':', '=',
// ',', ';' and blanks), names a path that may lead into `area`: "~" read as
// `home`, a path inside the area or under "/proc" or "/dev/fd", or a
// relative one ("." or "..", or whose first step is there in the folder the
// command runs in or a folder of the area: "openssl.cnf" beside the
// command). Only what names a path counts: it starts with '/' or '~', or
// holds a '/' or a '.' (a file's name with its extension).
bool valueMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home);

// The same for a variable's value, which a program may also read as the
// name of a file in the folder it runs in: a bare word ("cnf") naming a
// file there (not a folder) is doubt too.
bool variableMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home);

// Whether a value that holds paths names a folder or file of the area by a
// relative path, in any of its pieces: a bare word naming one there
// ("PERL5LIB=lib"), "./lib", "..". The folder itself (".") does not count:
// it is where every read runs.
bool relativePathsMayLeadInside(std::string_view value, const WorkArea& area);

// Whether a command a shell runs (a driver, fsmonitor, an editor, an ssh
// command), read whole and as the shell reads it (quotes removed,
// variables expanded from `variable`), leads nowhere inside: every program
// of its pipeline, and each that a wrapper among them runs ("nice …",
// "timeout 60 …"), named by a path outside the area or found on the PATH,
// none a shell, none running the code of a folder of the area (make with
// its makefile), no argument naming a path that may lead inside. Anything
// the judge cannot read that way is doubt.
bool commandLeadsNowhereInside(std::string_view command, const WorkArea& area, const VariableValue& variable);

// Whether a pager command (PAGER, GIT_PAGER, core.pager…) only shows what it
// is given: read as a command a shell runs, each program of its pipeline
// outside the area or found on the PATH; less with options that only change
// how it shows (no log file, key file, tags or start-up command); any other
// program with arguments that lead nowhere inside.
bool pagerOnlyShows(std::string_view command, const WorkArea& area, const VariableValue& variable);

// Whether less's options (as in LESS, or on its command line) only change
// how it shows: no start-up command ("+"), log file ("-o"), key file ("-k",
// "--lesskey-src"), tags ("-t") or prompt.
bool lessOptionsOnlyShow(std::string_view options);

}  // namespace quillaro
