#include "core/gating/sql_risk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/text.h"

namespace quillaro::SqlRisk {
namespace {

// Conditions are read this deep (parentheses, NOT, AND inside OR), past
// which a term is taken as unknown: a line is outside input.
constexpr int kMaxNesting = 32;
// How much statement text DELETEs and UPDATEs may span in all, each running
// to its ";" or its closing parenthesis; text past that cannot be judged and
// counts as deleting.
constexpr size_t kStatementBudget = 1 << 18;

// SQL as a database reads it: comments dropped but those MySQL and MariaDB
// run ("/*!DROP …*/", "/*!50001 …*/", "/*M!…*/"), one space between words,
// parentheses as words of their own, "||" and "&&" read as MySQL reads them
// (OR, AND), lower case; a space at both ends.
std::string normalized(std::string_view sql) {
    std::string text = " ";
    const auto space = [&text] {
        if (!text.ends_with(' ')) text += ' ';
    };
    bool executable = false;  // inside an executable comment
    for (size_t i = 0; i < sql.size(); ++i) {
        const char ch = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        if (ch == '/' && next == '*') {
            const std::string_view opening = sql.substr(i + 2, 2);
            if (opening.starts_with('!') || opening == "M!") {
                i = std::min(sql.find_first_not_of("0123456789", i + 2 + opening.find('!') + 1), sql.size()) - 1;
                executable = true;
            } else {
                const size_t close = sql.find("*/", i + 2);
                i = close == std::string_view::npos ? sql.size() : close + 1;
            }
            space();
        } else if (ch == '*' && next == '/' && executable) {
            executable = false;
            ++i;
            space();
        } else if (ch == '-' && next == '-') {
            i = std::min(sql.find('\n', i), sql.size());
            space();
        } else if ((ch == '|' || ch == '&') && next == ch) {
            space();
            text += ch == '|' ? "or " : "and ";
            ++i;
        } else if (ch == '(' || ch == ')') {
            space();
            text += ch;
            text += ' ';
        } else if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '"' || ch == '`') {
            space();
        } else {
            text += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        }
    }
    space();
    return text;
}

// Where `phrase` (" word … ", between spaces) first stands from `from` on;
// its first letter is looked for, rarer in SQL than a space.
size_t findPhrase(std::string_view text, std::string_view phrase, size_t from = 0) {
    const std::string_view rest = phrase.substr(1);
    for (size_t at = text.find(rest, from + 1); at != std::string_view::npos; at = text.find(rest, at + 1))
        if (text[at - 1] == ' ') return at - 1;
    return std::string_view::npos;
}

// Where `word` first stands outside parentheses, from `from` on.
size_t topLevelFind(std::string_view text, std::string_view word, size_t from = 0) {
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        else if (depth == 0 && text[i] == word[0] && text.substr(i, word.size()) == word) return i;
    }
    return std::string_view::npos;
}

// The statement that starts at `at`: up to its ";", or the ")" that closes
// what holds it (a WITH's).
std::string_view statementAt(std::string_view text, size_t at) {
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if ((text[i] == ')' && depth-- == 0) || (text[i] == ';' && depth == 0)) return text.substr(at, i - at);
    }
    return text.substr(at);
}

// `term` without the parentheses around the whole of it.
std::string_view unwrapped(std::string_view term) {
    for (int level = 0; level < kMaxNesting; ++level) {
        term = trimmedSpaces(term);
        if (!term.starts_with('(') || !term.ends_with(')')) return term;
        int depth = 0;
        for (size_t i = 0; i + 1 < term.size(); ++i) {
            if (term[i] == '(') ++depth;
            else if (term[i] == ')' && --depth == 0) return term;  // "(a) or (b)"
        }
        term = term.substr(1, term.size() - 2);
    }
    return term;
}

// The parts of a condition between its `separator`s (" or ", " and ") that
// stand outside parentheses; BETWEEN's own AND joins no parts.
std::vector<std::string_view> topLevelParts(std::string_view condition, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    bool between = false;
    for (size_t at = topLevelFind(condition, " "); at != std::string_view::npos;
         at = topLevelFind(condition, " ", at + 1)) {
        const std::string_view rest = condition.substr(at);
        if (rest.starts_with(" between ")) {
            between = true;
        } else if (rest.starts_with(separator)) {
            if (separator == " and " && std::exchange(between, false)) continue;
            parts.push_back(condition.substr(start, at - start));
            start = at + separator.size();
        }
    }
    parts.push_back(condition.substr(start));
    return parts;
}

bool isNumber(std::string_view word) {
    if (word.starts_with('-')) word.remove_prefix(1);
    return !word.empty() && word.find_first_not_of("0123456789.") == std::string_view::npos;
}

// A number as SQL writes it, the same in every locale.
double numberOf(std::string_view word) {
    double value = 0;
    std::from_chars(word.data(), word.data() + word.size(), value);
    return value;
}

// The usual key of a table, never NULL and numbered from 1; sqlite's row
// number by each of its names.
bool isKey(std::string_view column) {
    column = column.substr(column.rfind('.') + 1);
    return column == "id" || column == "rowid" || column == "oid" || column == "_rowid_";
}

bool isConstant(std::string_view word) {
    return isNumber(word) || (word.size() >= 2 && word.starts_with('\'') && word.ends_with('\''));
}

// Whether LIKE's `pattern` ("%" any run, "_" any one character) matches `text` whole.
bool likeMatches(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '%') {
        for (size_t skip = 0; skip <= text.size(); ++skip)
            if (likeMatches(text.substr(skip), pattern.substr(1))) return true;
        return false;
    }
    return !text.empty() && (pattern[0] == '_' || pattern[0] == text[0]) && likeMatches(text.substr(1), pattern.substr(1));
}

// What "x IN (…)" is for every row: a constant in a list of constants, or a
// column in every value of itself that the statement's own table holds
// ("id IN (SELECT id FROM users)", no WHERE to narrow them); `scope` is the
// statement before its WHERE, which names that table.
std::optional<bool> inTruth(std::string_view term, std::string_view scope) {
    const size_t in = term.find(" in ( ");
    if (in == std::string_view::npos || !term.ends_with(')')) return std::nullopt;
    const std::string_view left = trimmedSpaces(term.substr(0, in));
    const std::string_view list = trimmedSpaces(term.substr(in + 6, term.size() - in - 7));
    if (list.starts_with("select ")) {
        const size_t from = list.find(" from ");
        const bool narrowed = list.find(" where ") != std::string_view::npos || list.find(" limit ") != std::string_view::npos ||
                              list.find(" join ") != std::string_view::npos;
        if (from == std::string_view::npos || narrowed) return std::nullopt;
        const std::string_view selected = trimmedSpaces(list.substr(7, from - 7));
        const std::string_view table = trimmedSpaces(list.substr(from + 6));
        const bool ownTable = table.find(' ') == std::string_view::npos &&
                              findPhrase(scope, " " + std::string(table) + " ") != std::string_view::npos;
        return ownTable && (selected == left || selected == left.substr(left.rfind('.') + 1)) ? std::optional<bool>(true)
                                                                                              : std::nullopt;
    }
    if (!isConstant(left)) return std::nullopt;
    bool held = false;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(',', start), list.size());
        const std::string_view item = trimmedSpaces(list.substr(start, end - start));
        if (!isConstant(item)) return std::nullopt;
        held = held || item == left || (isNumber(item) && isNumber(left) && numberOf(item) == numberOf(left));
        start = end + 1;
    }
    return held;
}

// A term without its blanks and parentheses, each operator in one spelling:
// two terms alike read alike.
std::string packedTerm(std::string_view term) {
    std::string packed;
    for (char ch : unwrapped(term))
        if (ch != ' ' && ch != '(' && ch != ')') packed += ch;
    for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"!=", "<>"}, {"==", "="}})
        for (size_t at = packed.find(from); at != std::string::npos; at = packed.find(from, at))
            packed.replace(at, from.size(), to);
    return packed;
}

// The packed term that holds exactly where `term` does not (NULLs aside).
std::string negationOf(std::string_view term) {
    term = unwrapped(term);
    if (term.starts_with("not ")) return packedTerm(term.substr(4));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kOpposites{{
        {" is not null", " is null"}, {" is null", " is not null"}, {" not like ", " like "}, {" like ", " not like "},
        {" not in ", " in "}, {" in ", " not in "}, {" not between ", " between "}, {" between ", " not between "},
    }};
    for (const auto& [word, opposite] : kOpposites) {
        if (const size_t at = term.find(word); at != std::string_view::npos) {
            std::string turned(term);
            turned.replace(at, word.size(), opposite);
            return packedTerm(turned);
        }
    }
    std::string packed = packedTerm(term);
    const size_t at = packed.find_first_of("=<>");
    if (at != std::string::npos && at > 0) {
        const size_t after = std::min(packed.find_first_not_of("=<>", at), packed.size());
        static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kTurned{{
            {"=", "<>"}, {"<>", "="}, {"<", ">="}, {">=", "<"}, {">", "<="}, {"<=", ">"},
        }};
        for (const auto& [op, opposite] : kTurned)
            if (std::string_view(packed).substr(at, after - at) == op) return packed.replace(at, after - at, opposite);
    }
    return "not" + packed;
}

// What a term with no AND, OR or NOT is for every row, when no row can
// change it: a constant, constants compared, a column compared with itself,
// the key tested for NULL or against 0 ("id > 0", the usual way past a
// safe-update mode), LIKE '%'.
std::optional<bool> simpleTermTruth(std::string_view term, std::string_view scope) {
    for (std::string_view test : {" is not null", " is null"}) {
        if (!term.ends_with(test)) continue;
        const std::string_view subject = trimmedSpaces(term.substr(0, term.size() - test.size()));
        if (isKey(subject) || isNumber(subject) || subject.starts_with('\'')) return test == " is not null";
        if (subject == "null") return test == " is null";
        return std::nullopt;
    }
    const std::string packed = packedTerm(term);
    if (packed == "true") return true;
    if (packed == "false" || packed == "null") return false;
    if (isNumber(packed)) return numberOf(packed) != 0;
    // "WHERE rowid": a key alone, never 0.
    if (packed.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_.") == std::string::npos && isKey(packed)) return true;
    // EXISTS of what no WHERE narrows: a row, or a table's every row.
    if (term.starts_with("exists ( select ") && term.find(" where ") == std::string_view::npos &&
        term.find(" limit 0") == std::string_view::npos)
        return true;
    if (const auto in = inTruth(term, scope)) return in;
    if (const size_t like = term.find(" like "); like != std::string_view::npos) {
        const std::string_view pattern = trimmedSpaces(term.substr(like + 6));
        const std::string_view subject = trimmedSpaces(term.substr(0, like));
        if (pattern.size() < 2 || !pattern.starts_with('\'') || !pattern.ends_with('\'')) return std::nullopt;
        const std::string_view wildcards = pattern.substr(1, pattern.size() - 2);
        if (!wildcards.empty() && wildcards.find_first_not_of('%') == std::string_view::npos) return true;
        if (subject.size() >= 2 && subject.starts_with('\'') && subject.ends_with('\''))
            return likeMatches(subject.substr(1, subject.size() - 2), wildcards);
        return std::nullopt;
    }
    const size_t at = packed.find_first_of("=<>");
    if (at == std::string::npos || at == 0) return std::nullopt;
    const size_t after = packed.find_first_not_of("=<>", at);
    if (after == std::string::npos) return std::nullopt;
    const std::string_view op = std::string_view(packed).substr(at, after - at);
    const std::string_view left = std::string_view(packed).substr(0, at);
    const std::string_view right = std::string_view(packed).substr(after);
    if (isKey(left) && isNumber(right)) {
        const double bound = numberOf(right);
        if (((op == ">" || op == "<>") && bound < 1) || (op == ">=" && bound <= 1)) return true;
        return std::nullopt;
    }
    int order = 0;  // left against right: below 0, 0 (a column against itself too) or above
    if (left != right) {
        if (isNumber(left) && isNumber(right)) {
            const double l = numberOf(left), r = numberOf(right);
            order = l < r ? -1 : l > r ? 1 : 0;
        } else if (left.starts_with('\'') && right.starts_with('\'')) {
            order = left.compare(right);
        } else {
            return std::nullopt;
        }
    }
    if (op == "=") return order == 0;
    if (op == "<>") return order != 0;
    if (op == "<") return order < 0;
    if (op == ">") return order > 0;
    if (op == "<=") return order <= 0;
    if (op == ">=") return order >= 0;
    return std::nullopt;
}

// What a condition is for every row, when no row can change it: an OR is
// true when any part is, or when one part is another's negation ("email IS
// NULL OR email IS NOT NULL", "total > 100 OR total <= 100"); an AND when
// every part is; NOT turns its part round.
std::optional<bool> truthForEveryRow(std::string_view condition, std::string_view scope, int nesting = 0) {
    if (nesting > kMaxNesting) return std::nullopt;
    condition = unwrapped(condition);
    if (const auto parts = topLevelParts(condition, " or "); parts.size() > 1) {
        bool known = true;
        for (std::string_view part : parts) {
            const auto truth = truthForEveryRow(part, scope, nesting + 1);
            if (truth == true) return true;
            known = known && truth.has_value();
        }
        std::unordered_set<std::string> packed;
        for (std::string_view part : parts) packed.insert(packedTerm(part));
        for (std::string_view part : parts)
            if (packed.contains(negationOf(part))) return true;
        return known ? std::optional<bool>(false) : std::nullopt;
    }
    if (const auto parts = topLevelParts(condition, " and "); parts.size() > 1) {
        bool all = true;
        for (std::string_view part : parts) {
            const auto truth = truthForEveryRow(part, scope, nesting + 1);
            if (truth == false) return false;
            all = all && truth == true;
        }
        return all ? std::optional<bool>(true) : std::nullopt;
    }
    if (condition.starts_with("not ")) {
        const auto inner = truthForEveryRow(condition.substr(4), scope, nesting + 1);
        return inner ? std::optional<bool>(!*inner) : std::nullopt;
    }
    // "TRUE IS TRUE", "(1 = 1) IS NOT FALSE": the test of a truth known for every row.
    for (const auto& [test, keeps] : {std::pair<std::string_view, bool>{" is true", true}, {" is not false", true},
                                      {" is false", false}, {" is not true", false}}) {
        if (!condition.ends_with(test)) continue;
        const auto inner = truthForEveryRow(condition.substr(0, condition.size() - test.size()), scope, nesting + 1);
        return inner ? std::optional<bool>(*inner == keeps) : std::nullopt;
    }
    return simpleTermTruth(condition, scope);
}

// The WHERE of a DELETE or UPDATE, up to what follows it.
std::optional<std::string_view> whereOf(std::string_view statement) {
    const size_t where = topLevelFind(statement, " where ");
    if (where == std::string_view::npos) return std::nullopt;
    std::string_view condition = statement.substr(where + 6);
    for (std::string_view after : {" returning ", " order by ", " limit "})
        condition = condition.substr(0, topLevelFind(condition, after));
    return condition;
}

// A DROP of anything but what holds no data: a constraint, a key, a
// column's default or NOT NULL ("ALTER … DROP CONSTRAINT", "ALTER COLUMN …
// DROP NOT NULL").
bool dropsSomething(std::string_view text) {
    static constexpr std::array<std::string_view, 8> kHarmless{
        "constraint ", "default ", "not null ", "identity ", "expression ", "foreign key ", "primary key ", "check "};
    for (size_t at = findPhrase(text, " drop "); at != std::string_view::npos; at = findPhrase(text, " drop ", at + 1)) {
        const std::string_view rest = text.substr(at + 6);
        if (std::none_of(kHarmless.begin(), kHarmless.end(), [&](std::string_view what) { return rest.starts_with(what); }))
            return true;
    }
    return false;
}

// Whether the word before `at` ends a statement, so that one starts there:
// the text's start, ";", a parenthesis, a block's "BEGIN", "ELSE" or
// "LOOP", T-SQL's "GO", EXPLAIN's "ANALYZE", which runs what it explains.
bool startsStatement(std::string_view text, size_t at) {
    const std::string_view before = trimmedSpaces(text.substr(0, at));
    const std::string_view word = before.substr(before.find_last_of(' ') + 1);
    return word.empty() || word.ends_with(';') || word == "(" || word == ")" ||
           word == "begin" || word == "go" || word == "analyze" || word == "else" || word == "loop";
}

// DELETE and UPDATE of every row: no WHERE, or one every row meets. MySQL
// names the table after DELETE ("DELETE u FROM users u"), T-SQL may leave
// FROM out ("DELETE users"), ClickHouse deletes with "ALTER TABLE … DELETE
// WHERE".
bool changesEveryRow(std::string_view text) {
    size_t spanned = 0;
    for (std::string_view start : {" delete from ", " delete where ", " update ", " delete "}) {
        for (size_t at = findPhrase(text, start); at != std::string::npos; at = findPhrase(text, start, at + 1)) {
            const std::string_view rest = text.substr(at + start.size());
            if (start == " delete " &&
                (rest.starts_with("from ") || rest.starts_with("where ") || !startsStatement(text, at)))
                continue;
            // MERGE's "WHEN MATCHED THEN UPDATE SET …" changes only the rows it matched.
            if (start == " update " && rest.starts_with("set ")) continue;
            if (spanned > kStatementBudget) return true;
            const std::string_view statement = statementAt(text, at);
            spanned += statement.size();
            if (start == " update " && topLevelFind(statement, " set ") == std::string_view::npos) continue;
            const auto where = whereOf(statement);
            if (!where) return true;
            const std::string_view scope = statement.substr(0, static_cast<size_t>(where->data() - statement.data()));
            if (truthForEveryRow(*where, scope).value_or(false)) return true;
        }
    }
    return false;
}

// A table or database made anew over the one that is there, or a table's
// rows replaced: "CREATE OR REPLACE TABLE", "INSERT OVERWRITE", Hive's
// "LOAD DATA … OVERWRITE INTO TABLE".
bool replacesTable(std::string_view text) {
    for (std::string_view statement : {" replace table ", " insert overwrite ", " overwrite into table "})
        if (findPhrase(text, statement) != std::string_view::npos) return true;
    for (size_t at = findPhrase(text, " create or replace "); at != std::string_view::npos;
         at = findPhrase(text, " create or replace ", at + 1)) {
        std::string_view rest = text.substr(at + 19);
        for (std::string_view kind : {"transient ", "external ", "global ", "dynamic ", "iceberg ", "hybrid "})
            if (rest.starts_with(kind)) rest.remove_prefix(kind.size());
        if (rest.starts_with("table ") || rest.starts_with("database ") || rest.starts_with("schema ")) return true;
    }
    return false;
}

// How deep statements inside strings inside statements are read.
constexpr int kMaxQuoting = 3;

// Whether a string holds a statement: its first word is one that starts one.
bool holdsStatement(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n(");
    if (begin == std::string_view::npos) return false;
    const std::string word = asciiLowercased(text.substr(begin, text.find_first_of(" \t\r\n(;", begin) - begin));
    static constexpr std::array<std::string_view, 17> kStarts{
        "alter", "begin", "copy", "create", "declare", "delete", "do", "drop", "exec", "execute", "insert", "load",
        "merge", "replace", "truncate", "update", "with"};
    return std::find(kStarts.begin(), kStarts.end(), word) != kStarts.end();
}

bool isNameChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '@';
}

// The words before `at`, nearest first, lower-cased, as many as `count`: a
// name, ":=", or any other character alone ("(", "=").
std::vector<std::string> wordsBefore(std::string_view sql, size_t at, size_t count) {
    std::vector<std::string> words;
    while (words.size() < count) {
        while (at > 0 && (sql[at - 1] == ' ' || sql[at - 1] == '\t' || sql[at - 1] == '\n' || sql[at - 1] == '\r')) --at;
        if (at == 0) break;
        const size_t end = at;
        if (isNameChar(sql[at - 1])) {
            while (at > 0 && isNameChar(sql[at - 1])) --at;
        } else {
            at -= sql[at - 1] == '=' && at > 1 && sql[at - 2] == ':' ? 2 : 1;
        }
        words.push_back(asciiLowercased(sql.substr(at, end - at)));
    }
    return words;
}

// Whether the string opening at `quote` is run as a statement: given to
// EXECUTE, EXEC or EXECUTE IMMEDIATE (through a call such as format()
// too), to sp_executesql, to PREPARE … FROM, or kept in a variable
// ("v := '…'", "SET @q = '…'", "DECLARE @q … = N'…'"). The statement
// that holds it starts at `statement`.
bool isRun(std::string_view sql, size_t quote, size_t statement) {
    // A string's prefix: N'…', E'…'.
    if (quote > 0 && (sql[quote - 1] == 'N' || sql[quote - 1] == 'n' || sql[quote - 1] == 'E' || sql[quote - 1] == 'e') &&
        (quote == 1 || !isNameChar(sql[quote - 2])))
        --quote;
    const std::vector<std::string> before = wordsBefore(sql, quote, 3);
    for (const std::string& word : before)
        if (word == "execute" || word == "exec" || word == "immediate" || word == "sp_executesql") return true;
    if (before.empty()) return false;
    if (before[0] == ":=") return true;
    if (before[0] != "=" && before[0] != "from") return false;
    const std::string_view text = trimmed(sql.substr(statement));
    const std::string first = asciiLowercased(text.substr(0, text.find_first_of(" \t\r\n")));
    return (before[0] == "=" && (first == "set" || first == "declare")) || (before[0] == "from" && first == "prepare");
}

// The statements that strings hold, which the server runs (isRun): "EXECUTE
// 'DROP TABLE users'" inside a DO block, "PREPARE s FROM 'DELETE …'"; a
// quote inside one is doubled or escaped.
std::vector<std::string> quotedStatements(std::string_view sql) {
    std::vector<std::string> statements;
    size_t statement = 0, scanned = 0;  // where the statement starts, as far as read
    for (size_t i = sql.find('\''); i != std::string_view::npos; i = sql.find('\'', i + 1)) {
        for (; scanned < i; ++scanned)
            if (sql[scanned] == ';') statement = scanned + 1;
        const bool run = isRun(sql, i, statement);
        std::string inner;
        size_t at = i + 1;
        for (; at < sql.size(); ++at) {
            if (sql[at] == '\'' && (at + 1 == sql.size() || sql[at + 1] != '\'')) break;
            if ((sql[at] == '\'' || sql[at] == '\\') && at + 1 < sql.size()) ++at;  // '' and \' hold a quote
            if (run) inner += sql[at];
        }
        if (run && holdsStatement(inner)) statements.push_back(std::move(inner));
        i = at;
        scanned = at;
        if (i >= sql.size()) break;
    }
    return statements;
}

// Whether `test` holds for the SQL, normalized, or for a statement a
// string of it holds, read `quoting` deep already.
template <typename Test>
bool anyStatement(std::string_view sql, const Test& test, int quoting) {
    if (test(normalized(sql))) return true;
    if (quoting >= kMaxQuoting) return false;
    for (const std::string& statement : quotedStatements(sql))
        if (anyStatement(statement, test, quoting + 1)) return true;
    return false;
}

// Whether the text holds any of `words` (lower case, each starting with a
// letter), in any case: a look before the text is read whole.
bool mentions(std::string_view sql, std::initializer_list<std::string_view> words) {
    const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    for (std::string_view word : words) {
        // The first letter in either case, then the rest in any.
        for (const char first : {word[0], static_cast<char>(word[0] - 'a' + 'A')}) {
            for (size_t at = sql.find(first); at != std::string_view::npos; at = sql.find(first, at + 1)) {
                if (sql.size() - at < word.size()) break;
                size_t same = 1;
                while (same < word.size() && lower(sql[at + same]) == word[same]) ++same;
                if (same == word.size()) return true;
            }
        }
    }
    return false;
}

// The first argument of a client's command that starts a line ("\o out.txt",
// ".output ~/.bashrc"), its options passed over; empty when the line is
// another command or the argument is none.
std::string_view commandArgument(std::string_view line, std::initializer_list<std::string_view> commands) {
    line = trimmed(line);
    const std::string_view name = line.substr(0, line.find_first_of(" \t"));
    if (std::find(commands.begin(), commands.end(), name) == commands.end()) return {};
    for (std::string_view rest = trimmed(line.substr(name.size())); !rest.empty();) {
        const std::string_view argument = rest.substr(0, rest.find_first_of(" \t"));
        if (!argument.starts_with('-')) return argument;
        rest = trimmed(rest.substr(argument.size()));
    }
    return {};
}

}  // namespace

bool deletesData(std::string_view sql, bool client) {
    return anyStatement(sql, [client](std::string_view text) {
        for (std::string_view statement : {" drop table ", " drop database ", " drop schema ", " truncate table "})
            if (findPhrase(text, statement) != std::string_view::npos) return true;
        if (!client) return false;
        // MERGE deleting every row it matches; a server's binary logs, which
        // replicas and point-in-time recovery read, deleted.
        for (std::string_view statement : {" then delete", " reset master", " reset binary logs", " purge binary logs",
                                           " purge master logs"})
            if (findPhrase(text, statement) != std::string_view::npos) return true;
        return findPhrase(text, " truncate ") != std::string_view::npos || dropsSomething(text) || replacesTable(text) ||
               changesEveryRow(text);
    }, client ? 0 : kMaxQuoting);
}

bool changesPasswords(std::string_view sql) {
    if (!mentions(sql, {"password", "identified"})) return false;
    return anyStatement(sql, [](std::string_view text) {
        if (findPhrase(text, " set password ") != std::string_view::npos) return true;
        for (std::string_view who : {" alter user ", " alter role ", " alter login ", " create or replace user "})
            for (size_t at = findPhrase(text, who); at != std::string_view::npos; at = findPhrase(text, who, at + 1)) {
                const std::string_view statement = statementAt(text, at);
                if (statement.find(" identified ") != std::string_view::npos ||
                    statement.find(" password ") != std::string_view::npos)
                    return true;
            }
        return false;
    }, 0);
}

bool runsProgram(std::string_view sql) {
    if (!mentions(sql, {"program", "xp_cmdshell", "sys_exec", "sys_eval"})) return false;
    return anyStatement(sql, [](std::string_view text) {
        // PROGRAM's command is a string: quoted, or dollar-quoted.
        for (size_t at = findPhrase(text, " copy "); at != std::string_view::npos; at = findPhrase(text, " copy ", at + 1)) {
            const std::string_view statement = statementAt(text, at);
            if (statement.find(" program '") != std::string_view::npos || statement.find(" program $") != std::string_view::npos)
                return true;
        }
        for (std::string_view call : {"xp_cmdshell ", "sys_exec ", "sys_eval "})
            if (text.find(call) != std::string_view::npos) return true;
        return false;
    }, 0);
}

bool writesFile(std::string_view sql) {
    for (size_t start = 0; start < sql.size();) {
        const size_t end = std::min(sql.find('\n', start), sql.size());
        const std::string_view line = sql.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || (line[first] != '.' && line[first] != '\\')) continue;
        const std::string_view file =
            commandArgument(line, {".output", ".once", ".save", ".backup", "\\o", "\\out", "\\g", "\\gx", "\\w", "\\write"});
        if (!file.empty() && !file.starts_with('|')) return true;
    }
    if (!mentions(sql, {"copy", "outfile", "dumpfile", "lo_export"})) return false;
    return anyStatement(sql, [](std::string_view text) {
        for (size_t at = findPhrase(text, " copy "); at != std::string_view::npos; at = findPhrase(text, " copy ", at + 1))
            if (statementAt(text, at).find(" to '") != std::string_view::npos) return true;
        for (std::string_view call : {" into outfile ", " into dumpfile ", " lo_export "})
            if (text.find(call) != std::string_view::npos) return true;
        return false;
    }, 0);
}

}  // namespace quillaro::SqlRisk
