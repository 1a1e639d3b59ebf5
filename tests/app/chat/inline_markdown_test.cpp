/*
 * Checks the HTML that inline Markdown turns into: which marks style a run, that typed markup
 * comes out as text, and which links stay clickable. The table tests compare through inner(),
 * which removes the wrapper around the result. The last two tests feed hostile shapes and look at
 * whether the parser finishes and how many steps it counts, not at the markup.
 */
#include "app/chat/inline_markdown.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

// Checks the wrapper and cuts it off; 7 is the length of `</span>`. For "x" the HTML has 36 + 1 +
// 7 characters, so mid(36, 1) is left.
QString inner(const QString& text) {
    const QString html = InlineMarkdown::toHtml(text);
    const QString open = "<span style=\"white-space: pre-wrap\">";
    EXPECT_TRUE(html.startsWith(open) && html.endsWith("</span>")) << html.toStdString();
    return html.mid(open.size(), html.size() - open.size() - 7);
}

TEST(InlineMarkdown, StylesRuns) {
    // Marks without a partner, inside a word or between spaces stay as typed. A line break passes
    // through unchanged, as the wrapper's `pre-wrap` shows it.
    const std::pair<const char*, const char*> cases[] = {
        {"plain words", "plain words"},
        {"**bold** and *it* and _it2_ and __b2__", "<b>bold</b> and <i>it</i> and <i>it2</i> and <b>b2</b>"},
        {"~~gone~~", "<s>gone</s>"},
        {"use `a*b*c` here", "use <code>a*b*c</code> here"},
        {"``a ` b``", "<code>a ` b</code>"},
        {"**bold *both* end**", "<b>bold <i>both</i> end</b>"},
        {"snake_case_name stays", "snake_case_name stays"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"**open only", "**open only"},
        {"\\*not italic\\*", "*not italic*"},
        {"line one\nline two", "line one\nline two"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(inner(in), out) << in;
}

TEST(InlineMarkdown, EscapesEveryRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"<img src=\"file:///etc/passwd\">", "&lt;img src=&quot;file:///etc/passwd&quot;&gt;"},
        {"**<b>x</b>**", "<b>&lt;b&gt;x&lt;/b&gt;</b>"},
        {"`<script>`", "<code>&lt;script&gt;</code>"},
        {"a &amp; b", "a &amp;amp; b"},
        {"[<i>x</i>](https://a.example/?a=1&b=2)", "<a href=\"https://a.example/?a=1&amp;b=2\">&lt;i&gt;x&lt;/i&gt;</a>"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(inner(in), out) << in;
}

TEST(InlineMarkdown, OnlyWebLinksAreLive) {
    // A refused address leaves just its label. The address ends at the first closing bracket, so
    // in the `javascript:` row the second one stays behind as text: "run)".
    const std::pair<const char*, const char*> cases[] = {
        {"[docs](https://example.com/a)", "<a href=\"https://example.com/a\">docs</a>"},
        {"[site](HTTP://example.com)", "<a href=\"HTTP://example.com\">site</a>"},
        {"[secret](file:///etc/passwd)", "secret"},
        {"[run](javascript:alert(1))", "run)"},
        {"[app](myapp://do)", "app"},
        {"[nohost](https:///x)", "nohost"},
        {"[**bold** label](https://e.org)", "<a href=\"https://e.org\"><b>bold</b> label</a>"},
        {"[not a link] (https://e.org)", "[not a link] (https://e.org)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(inner(in), out) << in;
    EXPECT_TRUE(InlineMarkdown::isLiveLink("https://example.com"));
    EXPECT_FALSE(InlineMarkdown::isLiveLink("mailto:a@b.c"));
}

// The nested text is 34001 characters long, 2000 links deep. Only an answer is asked for, since
// unbounded recursion could exhaust the stack.
TEST(InlineMarkdown, DeepNestingStaysBounded) {
    QString deep;
    for (int i = 0; i < 2000; ++i) deep += "[";
    deep += "x";
    for (int i = 0; i < 2000; ++i) deep += "](https://e.org)";
    EXPECT_FALSE(InlineMarkdown::toHtml(deep).isEmpty());
    EXPECT_FALSE(InlineMarkdown::toHtml(QString(5000, u'*')).isEmpty());
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

// Texts that make a parser look far ahead from many places; the parser's
// steps, counted by itself, stay in step with the text's length.
TEST(InlineMarkdown, WorkGrowsInStepWithTheText) {
    const char* units[] = {"*a ", "_a ", "**a ", "~~a ", "[a", "[a](", "a]", "`` a ` ", "*a ***b ", "\\*a *", "[*a](b "};
    for (const char* unit : units) {
        // Whole units overshoot the length asked for, so the real one is returned too: the
        // 7-character unit gives 6006 for 6000.
        auto stepsFor = [&](qsizetype length) {
            QString text;
            while (text.size() < length) text += QString::fromLatin1(unit);
            size_t steps = 0;
            EXPECT_FALSE(InlineMarkdown::toHtml(text, &steps).isEmpty());
            return std::pair{steps, text.size()};
        };
        const auto [small, smallLength] = stepsFor(6000);
        const auto [large, largeLength] = stepsFor(24000);
        // An absolute cap, 384000 steps at 24000 characters. It catches a parser that is linear
        // but costly, which the ratio below would let through.
        EXPECT_LE(large, size_t(16 * largeLength)) << unit;
        // Four times the text, four times the work (a quadratic parser does sixteen).
        EXPECT_LE(double(large), 1.1 * double(small) * double(largeLength) / double(smallLength)) << unit;
    }
}

}  // namespace
}  // namespace quillaro::app
