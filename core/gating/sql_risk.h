// SqlRisk: what SQL text does as a database and its client would run it:
// deletes data (a DROP, a TRUNCATE, a DELETE or UPDATE of every row, a table
// made anew), runs a program, writes a file. Statements held in strings that
// the server executes count as well. For the risk check. Pure; any thread.
#pragma once

#include <string_view>

namespace quillaro::SqlRisk {

// `client`: a database client runs the text, where every statement counts;
// elsewhere only the plainest do ("DROP TABLE"), "truncate" alone being a
// word of many tools.
bool deletesData(std::string_view sql, bool client);

// A user's password changed or removed: "ALTER USER … IDENTIFIED BY ''",
// "ALTER ROLE … PASSWORD …", "SET PASSWORD".
bool changesPasswords(std::string_view sql);

// The server runs a program of the machine it is on: "COPY … TO PROGRAM",
// "COPY … FROM PROGRAM", T-SQL's xp_cmdshell.
bool runsProgram(std::string_view sql);

// A file is written over, on the server ("COPY … TO '/path'", "INTO
// OUTFILE") or by the client (sqlite's ".output file", psql's "\o file").
bool writesFile(std::string_view sql);

}  // namespace quillaro::SqlRisk
