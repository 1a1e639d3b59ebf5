/*
 * Checks the kit's text widgets: the status label and its pulsing dot, the fitted label's line
 * breaking and height, the section heading, and the command block with its copy button. Looks are
 * compared with goldens, and what a picture cannot prove is measured, such as the dot's opacity
 * over time or the ink a line loses. Fades and the pulse run on a manual clock, while the copied
 * state ends in real time. Labels have to be given a size before they are drawn, as no layout does
 * it here.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QTest>

#include <cmath>

#include "app/kit/command_block.h"
#include "app/kit/fitted_label.h"
#include "app/kit/section_label.h"
#include "app/kit/status_label.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app_support/golden.h"
#include "control_support.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;
using quillaro::app::SessionStatus;

class StatusLabelTest : public ::testing::Test {
protected:
    // Without a parent the caller owns the label, and with one the parent deletes it. Both kinds
    // die inside the test, before the clock and gate they were given.
    StatusLabel* label(SessionStatus status, QWidget* parent = nullptr) {
        auto* made = new StatusLabel(status, {.clock = &clock, .gate = &gate}, parent);
        made->resize(made->sizeHint());
        return made;
    }
    ManualClock clock{10};
    MotionGate gate{[](const QWidget&) { return false; }, 200};
};

TEST_F(StatusLabelTest, WorkingAndWaitingAsDrawn) {
    std::unique_ptr<StatusLabel> working(label(SessionStatus::working));
    std::unique_ptr<StatusLabel> waiting(label(SessionStatus::waitingReply));
    // The status dot carries the meaning: every pixel of it must match.
    const GoldenTolerance dot{.probes = {QRectF(1, 5, 4, 4)}};
    EXPECT_TRUE(matchesGoldens(*working, "kit", "status_label_working", dot));
    EXPECT_TRUE(matchesGoldens(*waiting, "kit", "status_label_waiting", dot));
}

TEST_F(StatusLabelTest, TheDotPulsesOnlyForWorkingFromItsFirstShowing) {
    QWidget window;
    // Made before the window is shown, because a pulse starts at the showing, and just for a label
    // that is working at that moment.
    StatusLabel* working = label(SessionStatus::working, &window);
    StatusLabel* finished = label(SessionStatus::finished, &window);
    window.show();
    EXPECT_TRUE(working->pulsing());
    EXPECT_FALSE(finished->pulsing());
    EXPECT_EQ(working->dotOpacity(), 1);
    clock.advance(0.45);
    // The opacity falls from 1 to 0.35, a way of 0.65. Half of that way leaves 0.675.
    EXPECT_NEAR(working->dotOpacity(), 1 - 0.65 * 0.5, 1e-6) << "halfway down at half of 0.9 s";
    clock.advance(0.45);
    EXPECT_NEAR(working->dotOpacity(), 0.35, 1e-6);
    clock.advance(0.9);
    // 1.8 s after the start the dot has gone down and up once.
    EXPECT_NEAR(working->dotOpacity(), 1, 1e-6) << "and back up";

    // Turning to working later: a steady dot until the label is shown anew.
    finished->setStatus(SessionStatus::working);
    EXPECT_FALSE(finished->pulsing());
    EXPECT_EQ(finished->dotOpacity(), 1);
    working->setStatus(SessionStatus::error);
    EXPECT_FALSE(working->pulsing());
    EXPECT_EQ(working->dotOpacity(), 1);

    gate.setReduceMotion(true);
    // Hiding and showing would start the pulse of the label that has turned to working, so reduce
    // motion is the one thing that holds it back here.
    window.hide();
    window.show();
    EXPECT_FALSE(finished->pulsing()) << "never under reduce motion";
    EXPECT_EQ(finished->dotOpacity(), 1);
}

TEST(StatusLabel, WordsAndColours) {
    EXPECT_EQ(StatusLabel::colorOf(SessionStatus::needsPermission), Palette::amber());
    EXPECT_EQ(StatusLabel::colorOf(SessionStatus::waitingReply), Palette::blue());
    EXPECT_EQ(StatusLabel::colorOf(SessionStatus::ended), Palette::muted());
    // Compared with a tolerance, as QColor stores its channels as integers.
    EXPECT_NEAR(StatusLabel::colorOf(SessionStatus::working).alphaF(), 0.75, 1e-3);
}

// French sets a space before "?", "!", ":" and ";": the mark stays with its word at every width.
TEST(FittedLabel, AClosingMarkAfterASpaceNeverWrapsAlone) {
    FittedLabel label(QString(), uiFont(12), Palette::text(), FittedLabel::Fit::lines, 4);
    label.show();
    for (const QString& text : {QStringLiteral("Tu veux que je lance les tests ?"), QStringLiteral("C'est fait : tout passe !")}) {
        label.setFullText(text);
        // The width of the text on one line, rounded up to whole pixels.
        const int whole = int(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(text)));
        // Goes pixel by pixel from a third of that width to just past it, so the break falls at
        // many places and the last widths need none.
        for (int width = whole / 3; width <= whole + 1; ++width) {
            label.resize(width, 80);
            // The label joins its lines with this separator, so splitting there gives the lines as
            // broken. A mark left alone would be a line of length 1.
            for (const QString& line : label.text().split(QChar::LineSeparator))
                EXPECT_GT(line.trimmed().size(), 1) << width << ": " << label.text().toStdString();
        }
    }
}

// Adds up the alpha of the pixels and ignores their colour, so it measures text just where the
// background is transparent. An opaque background would drown the letters.
double inkOf(const QImage& image) {
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y));
    return ink;
}

// Arabic letters reach further below the baseline than Inter's line (a yeh's
// dots): the label is as tall as its lines are drawn, so given more room it
// shows the same ink, only lower down. (Qt rounds the lines it draws a little
// differently from their sum: a fraction of a pixel may differ. Cut to
// Inter's lines, two lines of these words lose some 6 % of their ink.)
TEST(FittedLabel, ArabicLinesKeepTheirDotsBelowTheBaseline) {
    const QString text = QStringLiteral("جيل جديد في بيتي وجيل جديد في بيتي");
    const std::pair<FittedLabel::Fit, int> fits[] = {{FittedLabel::Fit::tailCut, 1}, {FittedLabel::Fit::lines, 2}};
    for (const auto& [fit, lines] : fits) {
        FittedLabel label(text, uiFont(10.5, QFont::Medium), Qt::black, fit, lines);
        // Two thirds of the natural width forces the cut in the one-line case and the wrap in the
        // two-line case.
        const int width = label.sizeHint().width() * 2 / 3;
        // Just a wrapping label has a height that depends on its width. The other takes its height
        // from the size hint.
        const int height = label.hasHeightForWidth() ? label.heightForWidth(width) : label.sizeHint().height();
        label.resize(width, height);
        const QImage tight = renderAt(label, 2);
        label.resize(width, height + 20);
        // Starts 20 pixels down, where the text sits in the taller picture, and takes the same
        // size as the tight one, so the two sums cover the same lines.
        const QImage roomy = renderAt(label, 2).copy(0, 20, tight.width(), tight.height());
        // Makes sure that the case really drew the number of lines it is about.
        EXPECT_EQ(label.text().count(QChar::LineSeparator) + 1, lines);
        EXPECT_NEAR(inkOf(tight) / inkOf(roomy), 1, 0.005) << lines << " line(s) cut off";
    }
}

TEST(SectionLabel, HeadingWithAndWithoutCount) {
    // A count of 0 is still shown. Just a missing count leaves the number out, and the heading
    // gets narrower.
    SectionLabel withCount("Needs you", 0), without("Recent", std::nullopt);
    withCount.resize(220, withCount.sizeHint().height());
    without.resize(220, without.sizeHint().height());
    EXPECT_GT(withCount.sizeHint().width(), without.sizeHint().width());
    EXPECT_EQ(withCount.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_TRUE(matchesGoldens(withCount, "kit", "section_label_count"));
    EXPECT_TRUE(matchesGoldens(without, "kit", "section_label"));
}

TEST(CommandBlock, CopyShowsUnderThePointerAndCopiesTheWholeCommand) {
    ManualClock clock(10);
    // Long enough to need cutting, and it carries markup, so a label that read it as rich text
    // would swallow the tags.
    const QString command = "rm -rf build && cmake -S . -B build -G Ninja && ninja -C build -j3 test_app_kit "
                            "&& ctest --test-dir build -R kit --output-on-failure && echo <b>done</b>";
    CommandBlock block(command, nullptr, &clock);
    block.resize(300, block.layout()->heightForWidth(300));
    CopyButton* copy = block.copyButton();
    EXPECT_EQ(block.text()->textFormat(), Qt::PlainText);
    EXPECT_EQ(copy->toolTip(), "Copy command");
    EXPECT_EQ(copy->visibility(), 0);
    EXPECT_TRUE(matchesGoldens(block, "kit", "command_block"));

    // At most three lines, cut with an ellipsis; the block is sized for them.
    const QString shown = block.text()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LT(shown.size(), command.size());

    // Taken before the hover, since a button that claimed its place on appearing would narrow the
    // text and break its lines anew.
    const int widthBefore = block.text()->width();
    hoverOver(&block);
    settle(clock);
    EXPECT_EQ(copy->visibility(), 1);
    EXPECT_EQ(block.text()->width(), widthBefore) << "the button's place was kept while hidden";
    EXPECT_TRUE(matchesGoldens(block, "kit", "command_block_copy_shown"));

    QTest::mouseClick(copy, Qt::LeftButton);
    // The clipboard gets the full command, not the shortened text on screen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
    EXPECT_TRUE(copy->copied());
    settle(clock);
    EXPECT_TRUE(matchesGoldens(block, "kit", "command_block_copied"));
    hoverAway(&block);
    settle(clock);
    EXPECT_EQ(copy->visibility(), 1) << "the check mark stays while copied";
    // Waits in real time: the manual clock has already moved 4 s since the click without ending
    // the copied state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !copy->copied(); }, 3000)) << "1.2 s later it turns back";
}

}  // namespace

}  // namespace quillaro::app
