// The desktop's compose sequences: a dead key ("^" on a French keyboard) or
// the Compose key, then the keys after it, type one character ("^" then "e"
// types "ê"), as the input method composes them for a field that has the
// keyboard. Keys the app kept while none of its fields had the keyboard go
// through here before they reach one.
#pragma once

#include <QString>

#include <cstdint>

namespace quillaro::app {

class KeyComposer {
public:
    // What one key press does.
    struct Step {
        enum class Kind {
            key,       // no sequence takes it: the key types as it is
            pending,   // a sequence goes on: the key types nothing yet
            composed,  // the sequence ends here and types `text`
        };
        Kind kind = Kind::key;
        QString text;
    };

    virtual ~KeyComposer() = default;

    // Feeds the keysym of a key press to the sequence under way. A key that
    // cannot go on from a dead key ends it unwritten and types as it is.
    virtual Step feed(uint32_t keysym) = 0;
    // Forgets the sequence under way.
    virtual void reset() = 0;
};

}  // namespace quillaro::app
