// JSONValue: the system's one JSON document model. Object members keep their
// order (repeated keys included) and numbers keep the text they were written
// in, so other programs' files can be edited without disturbing them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/result.h"

namespace quillaro {

struct JSONWriteOptions {
    bool pretty = false;
    bool sortedKeys = false;
};

class JSONValue {
public:
    struct Member;
    struct Prefix;
    using Array = std::vector<JSONValue>;
    using Object = std::vector<Member>;
    enum class Kind { boolean, number, string, array, object, null };

    // The deepest nesting the parser accepts.
    static constexpr int kMaxDepth = 512;

    JSONValue();  // null

    static JSONValue null();
    static JSONValue boolean(bool value);
    // A number held as the exact text of its literal.
    static JSONValue number(std::string literal);
    // The decimal text of an integer.
    static JSONValue integer(int64_t value);
    // A number in the platform writer's form: integral values without a
    // fraction, others in the shortest text that reads back the same.
    static JSONValue real(double value);
    static JSONValue string(std::string text);
    static JSONValue array(Array elements);
    static JSONValue object(Object members);
    static JSONValue array();   // empty
    static JSONValue object();  // empty

    // Parses one JSON text; the error message is the parser's sentence with
    // " at byte N" where the Parser says so.
    static Result<JSONValue> parse(std::string_view text);
    // Bytes that are not UTF-8 fail with "File is not UTF-8".
    static Result<JSONValue> parseData(std::string_view bytes);
    // As parseData, and an object that has a key twice, at any depth, fails
    // with a sentence naming the key and its second line: for another
    // program's file, which that program may read differently.
    static Result<JSONValue> parseDataWithUniqueKeys(std::string_view bytes);
    // Parses the one JSON value at the start of `text` (white space before it
    // skipped) and leaves what follows unread: for reading around damage.
    static Result<Prefix> parsePrefix(std::string_view text);

    Kind kind() const { return static_cast<Kind>(state_.index()); }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }
    bool isString() const { return kind() == Kind::string; }
    bool isNumber() const { return kind() == Kind::number; }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isNull() const { return kind() == Kind::null; }

    std::optional<bool> boolValue() const;
    const std::string* numberText() const;
    // A number read as a double; absent beyond the range of one (a literal
    // such as 1e999), so that no reader takes in an infinity.
    std::optional<double> doubleValue() const;
    std::optional<int64_t> int64Value() const;   // a number with an integral value
    const std::string* stringValue() const;
    std::string* stringValue();
    const Array* arrayValue() const;
    Array* arrayValue();
    const Object* objectPairs() const;
    Object* objectPairs();

    // The value of the first member with `key` of an object; null pointer for
    // a missing key or a value that is not an object.
    const JSONValue* get(std::string_view key) const;
    JSONValue* get(std::string_view key);
    // On an object: replaces the first member with `key` in place, or appends
    // one. On any other value nothing changes.
    void set(std::string_view key, JSONValue value);
    // On an object: removes the first member with `key`.
    void remove(std::string_view key);
    // set() with a value, remove() with absent.
    void set(std::string_view key, std::optional<JSONValue> value);

    // One line, no white space. Slashes and non-ASCII characters are written as they are.
    std::string compact() const;
    // Indented by two spaces per level, starting at `indent`, no final line feed.
    std::string pretty(int indent = 0) const;

    // The platform writer used for every file the system owns and for the
    // hook channel: like compact()/pretty() but writes "/" as "\/".
    std::string written(JSONWriteOptions options = {}) const;

    // The JSON string literal of a text.
    static std::string quote(std::string_view text);

    friend bool operator==(const JSONValue& a, const JSONValue& b);

private:
    struct NumberLiteral {
        std::string text;
        bool operator==(const NumberLiteral&) const = default;
    };
    using State = std::variant<bool, NumberLiteral, std::string, Array, Object, std::monostate>;
    explicit JSONValue(State state);

    State state_;
};

struct JSONValue::Member {
    std::string key;
    JSONValue value;
    bool operator==(const Member&) const = default;
};

struct JSONValue::Prefix {
    JSONValue value;
    size_t length = 0;  // the bytes it took, white space before it included
};

}  // namespace quillaro
