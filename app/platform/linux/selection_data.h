// What a paste asks another X program for, and what the bytes it hands
// over mean. No connection here, so the rules are tested alone.
#pragma once

#include <QByteArray>

#include <vector>

#include "app/platform/clipboard.h"

namespace quillaro::app {

namespace SelectionData {

enum class Kind { files, utf8Text, latin1Text, image };

struct Target {
    const char* name;  // the X atom's name
    Kind kind;
};

// The targets a paste takes, in the order it tries them among those the
// owner offers: copied files, then text, then a picture.
const std::vector<Target>& wanted();
// The targets to try when the owner cannot say what it holds: text only.
const std::vector<Target>& unlisted();

// What one target's bytes give; empty when they hold nothing usable (a
// list of links to no local file, a picture that does not decode).
ClipboardContents contents(Kind kind, const QByteArray& bytes);

}  // namespace SelectionData

}  // namespace quillaro::app
