#include "core/gating/sql_risk.h"

#include <algorithm>
#include <array>
#include <charconv>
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

// SQL as a database reads it: comments dropped, one space between words,
// parentheses as words of their own, lower case; a space at both ends.
std::string normalized(std::string_view sql) {
    std::string text = " ";
    const auto space = [&text] {
        if (!text.ends_with(' ')) text += ' ';
    };
    for (size_t i = 0; i < sql.size(); ++i) {
        const char ch = sql[i];
        if (ch == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t close = sql.find("*/", i + 2);
            i = close == std::string_view::npos ? sql.size() : close + 1;
            space();
        } else if (ch == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            i = std::min(sql.find('\n', i), sql.size());
            space();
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

// The usual key of a table, never NULL and numbered from 1.
bool isKey(std::string_view column) { return column == "id" || column.ends_with(".id"); }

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
std::optional<bool> simpleTermTruth(std::string_view term) {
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
    if (const size_t like = term.find(" like "); like != std::string_view::npos) {
        const std::string_view pattern = trimmedSpaces(term.substr(like + 6));
        if (pattern.size() >= 3 && pattern.starts_with('\'') && pattern.ends_with('\'') &&
            pattern.substr(1, pattern.size() - 2).find_first_not_of('%') == std::string_view::npos)
            return true;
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
std::optional<bool> truthForEveryRow(std::string_view condition, int nesting = 0) {
    if (nesting > kMaxNesting) return std::nullopt;
    condition = unwrapped(condition);
    if (const auto parts = topLevelParts(condition, " or "); parts.size() > 1) {
        bool known = true;
        for (std::string_view part : parts) {
            const auto truth = truthForEveryRow(part, nesting + 1);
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
            const auto truth = truthForEveryRow(part, nesting + 1);
            if (truth == false) return false;
            all = all && truth == true;
        }
        return all ? std::optional<bool>(true) : std::nullopt;
    }
    if (condition.starts_with("not ")) {
        const auto inner = truthForEveryRow(condition.substr(4), nesting + 1);
        return inner ? std::optional<bool>(!*inner) : std::nullopt;
    }
    return simpleTermTruth(condition);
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
    for (size_t at = text.find(" drop "); at != std::string_view::npos; at = text.find(" drop ", at + 1)) {
        const std::string_view rest = text.substr(at + 6);
        if (std::none_of(kHarmless.begin(), kHarmless.end(), [&](std::string_view what) { return rest.starts_with(what); }))
            return true;
    }
    return false;
}

}  // namespace

bool deletesData(std::string_view sql, bool client) {
    const std::string text = normalized(sql);
    for (std::string_view statement : {" drop table ", " drop database ", " drop schema ", " truncate table "})
        if (text.find(statement) != std::string::npos) return true;
    if (!client) return false;
    if (text.find(" truncate ") != std::string::npos || dropsSomething(text)) return true;
    // DELETE and UPDATE of every row: no WHERE, or one every row meets.
    // ClickHouse deletes with "ALTER TABLE … DELETE WHERE".
    size_t spanned = 0;
    for (std::string_view start : {" delete from ", " delete where ", " update "}) {
        for (size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            if (spanned > kStatementBudget) return true;
            const std::string_view statement = statementAt(text, at);
            spanned += statement.size();
            if (start == " update " && topLevelFind(statement, " set ") == std::string_view::npos) continue;
            const auto where = whereOf(statement);
            if (!where || truthForEveryRow(*where).value_or(false)) return true;
        }
    }
    return false;
}

}  // namespace quillaro::SqlRisk
