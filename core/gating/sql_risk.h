// SqlRisk: whether SQL text deletes data as a database would run it: a DROP,
// a TRUNCATE, a DELETE or UPDATE of every row. For the risk check. Pure; any
// thread.
#pragma once

#include <string_view>

namespace quillaro::SqlRisk {

// `client`: a database client runs the text, where every statement counts;
// elsewhere only the plainest do ("DROP TABLE"), "truncate" alone being a
// word of many tools.
bool deletesData(std::string_view sql, bool client);

}  // namespace quillaro::SqlRisk
