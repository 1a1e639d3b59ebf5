// A best-effort reader for transcripts without a format of their own (used
// for Antigravity): JSON Lines with a role and some text, else plain text in
// which "user:" and "assistant:" lines start the turns. Gives only messages.
#pragma once

#include <string>

#include "core/json/json_value.h"
#include "core/records/transcript_reader.h"

namespace quillaro {

class GenericReader final : public TranscriptReader {
public:
    TranscriptRead read(const std::filesystem::path& path) const override;

    // The text in a JSON value: a string itself, the "text" strings of a list
    // of objects, or the text of an object's "content", else its "text".
    static std::string text(const JSONValue* value);
};

}  // namespace quillaro
