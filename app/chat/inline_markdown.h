// InlineMarkdown: the inline part of Markdown in agent and user messages
// (bold, italic, strike-through, code, links) turned into the rich text of a
// label. Our own parser: every run of text is escaped, so no tag, entity or
// image of the message reaches the label, and only http and https links are
// live; any other link shows as its plain label.
#pragma once

#include <QString>

#include <cstddef>

namespace quillaro::app::InlineMarkdown {

// The rich text for a label; white space and line breaks are kept. `steps`,
// when given, gets how many steps the parser took: a number that grows in
// step with the text's length, whatever the text holds.
QString toHtml(const QString& text, size_t* steps = nullptr);
// Whether a link target may be opened: an http or https address with a host.
bool isLiveLink(const QString& target);

}  // namespace quillaro::app::InlineMarkdown
