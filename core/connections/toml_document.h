// A small, strict reader of TOML 1.1, for Codex's config.toml: it reads the
// file as Codex does (tables from headers, dotted keys and inline tables over
// several lines, quoted keys, arrays of tables, every string form and escape,
// times with or without seconds, comments, a leading byte order mark) and
// refuses what Codex would refuse, so that what we show is what Codex will do.
// Booleans and strings are kept; other values are checked and kept only as
// their kind.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace quillaro {

class TOMLDocument {
public:
    // A text that is not TOML fails with a message such as
    // "line 3: the table [features] is defined twice".
    static Result<TOMLDocument> parse(std::string_view text);

    // What stands at a path of keys (the tables' names, then the key).
    enum class Switch { missing, on, off, notABoolean };
    // Missing when anything on the way is missing or no table.
    Switch switchAt(const std::vector<std::string>& path) const;

    struct Node;

private:
    explicit TOMLDocument(std::shared_ptr<const Node> root) : root_(std::move(root)) {}
    std::shared_ptr<const Node> root_;
};

}  // namespace quillaro
