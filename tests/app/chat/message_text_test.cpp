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

// Its own measures are the label's, for every kind of text it shows: as
// low and as narrow (its longest word) as the label would let it be, and as
// high at each width, with margins and a minimum width of its own too.
TEST(MessageText, MeasuresAsTheLabelDoes) {
    const std::pair<QString, double> texts[] = {
        {kWords, 0},
        {QStringLiteral("Two lines:\n- `a.ts` **changed**\n- [docs](https://example.com) too"), 0},
        {QStringLiteral("see https://example.com/a/very/long/path/that/never/breaks/anywhere/at/all.html now"), 0},
        {QStringLiteral("Spaced\nlines\nof *words*"), 2},
    };
    const std::pair<const char*, std::function<void(MessageText&)>> setups[] = {
        {"as made", [](MessageText&) {}},
        {"margins", [](MessageText& text) { text.setContentsMargins(3, 5, 40, 7); }},
        {"minimum width", [](MessageText& text) { text.setMinimumWidth(90); }},
        {"larger font", [](MessageText& text) { text.setFont(uiFont(18)); }},
    };
    for (const auto& [markdown, spacing] : texts)
        for (const auto& [name, setup] : setups) {
            SCOPED_TRACE(markdown.toStdString() + " / " + name);
            MessageText text(markdown, nullptr, spacing);
            setup(text);
            EXPECT_EQ(text.minimumSizeHint(), text.QLabel::minimumSizeHint());
            // Around the width of its longest line too, where no line breaks.
            const int longest = text.sizeHint().width();
            for (const int width : {0, 60, kNarrow, kWide, QWIDGETSIZE_MAX, longest - 2, longest - 1, longest})
                EXPECT_EQ(text.heightForWidth(width), measured(text, width)) << width;
        }
}

// The size it asks for is the label's own measure at its longest line,
// taken from the layout that found that line.
TEST(MessageText, AsksForItsLongestLineAtTheHeightTheLabelMeasures) {
    const std::pair<QString, double> cases[] = {
        {QStringLiteral("ok"), 0},
        {kWords, 0},
        {QStringLiteral("Two lines:\n- `a.ts` **changed**\n- [docs](https://example.com) too"), 0},
        {QStringLiteral("Spaced\nlines\nof words"), 3},
    };
    for (const auto& [markdown, spacing] : cases) {
        SCOPED_TRACE(markdown.toStdString());
        MessageText text(markdown, nullptr, spacing);
        const QSize hint = text.sizeHint();
        EXPECT_EQ(hint.height(), measured(text, hint.width()));
    }
}

}  // namespace
}  // namespace quillaro::app
