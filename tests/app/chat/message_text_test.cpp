#include "app/chat/message_text.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/look/fonts.h"

namespace quillaro::app {
namespace {

constexpr int kNarrow = 120, kWide = 400;

const QString kWords = QStringLiteral(
    "I looked at the uploader and found why failed requests were dropped: the retry loop gave up after the "
    "first timeout and never read `retryDelay` from the settings.");

// The height the label itself measures, past the one MessageText keeps.
int measured(const MessageText& text, int width) { return text.QLabel::heightForWidth(width); }

TEST(MessageText, KeepsAHeightPerWidth) {
    MessageText text(kWords);
    const int narrow = text.heightForWidth(kNarrow), wide = text.heightForWidth(kWide);
    EXPECT_EQ(narrow, measured(text, kNarrow));
    EXPECT_EQ(wide, measured(text, kWide));
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(text.heightForWidth(kNarrow), narrow);
}

// Each change that moves the lines is measured anew at a width already asked for.
TEST(MessageText, MeasuresAgainWhenTheLinesChange) {
    const std::pair<const char*, std::function<void(MessageText&)>> changes[] = {
        {"text", [](MessageText& text) { text.setText(text.text() + text.text()); }},
        {"font", [](MessageText& text) { text.setFont(uiFont(18)); }},
        {"margins", [](MessageText& text) { text.setContentsMargins(0, 0, 40, 0); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        MessageText text(kWords);
        const int before = text.heightForWidth(kNarrow);
        change(text);
        EXPECT_EQ(text.heightForWidth(kNarrow), measured(text, kNarrow));
        EXPECT_GT(text.heightForWidth(kNarrow), before);
    }
}

}  // namespace
}  // namespace quillaro::app
