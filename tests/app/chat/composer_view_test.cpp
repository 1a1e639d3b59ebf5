#include "app/chat/composer_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include "app/chat/chat_motion.h"
#include "app/chat/look_effect.h"
#include "app/kit/wrapping_field.h"
#include "app/store/draft_store.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"
#include "chat_backdrop.h"
#include "chat_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

class ComposerViewTest : public ::testing::Test {
protected:
    ComposerViewTest() {
        view.setChat(chat(SessionStatus::waitingReply), ContinuePlan::replyNow, {"Yes", "Run the tests."});
        view.resize(420, 120);
        view.show();
    }
    QAbstractButton* button(const QString& text) {
        for (auto* b : view.findChildren<QAbstractButton*>())
            if (b->text() == text || b->objectName() == text) return b;
        return nullptr;
    }

    quillaro::testing::TempDir home;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate;
    DraftStore drafts{home / "drafts.json", scheduler};
    QStringList sent;
    ComposerView view{std::make_unique<ComposerState>(drafts, "chat:claude:c", [this](const QString& m) {
                          sent << m;
                          return true;
                      }),
                      {nullptr, nullptr, {}, &scheduler, &gate, &clock, {}}};
};

TEST_F(ComposerViewTest, TheSendButtonFollowsTheSendRule) {
    QAbstractButton* send = button("send");
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isEnabled());
    view.field()->setFocus();
    QTest::keyClick(view.field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(send->isEnabled()) << "line breaks alone send nothing";
    QTest::keyClicks(view.field(), "ship it");
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{"ship it"});
    EXPECT_FALSE(send->isEnabled());
}

// At its six lines the field grows no more and scrolls instead: the line a
// Shift+Return opens there, and the caret on it, show at once, at every
// height the field eases through on its way to the six lines.
TEST_F(ComposerViewTest, ANewLineAtTheSixLineLimitShowsItsCaret) {
    WrappingField& field = *view.field();
    field.setFocus();
    const auto caretShows = [&] {
        const QRect caret = field.cursorRect();
        return field.viewport()->rect().contains(QRect(caret.left(), caret.top(), 1, caret.height()));
    };
    for (int line = 1; line <= 8; ++line) {
        SCOPED_TRACE(line);
        QTest::keyClicks(&field, QStringLiteral("line %1").arg(line));
        QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(caretShows()) << "as the key is pressed";
        clock.advance(0.04);  // the field half way to its new height
        QTest::qWait(20);
        EXPECT_TRUE(caretShows()) << "as the field grows";
        clock.advance(1);
        QTest::qWait(20);
        EXPECT_TRUE(caretShows()) << "once the field is as tall as it gets";
    }
}

TEST_F(ComposerViewTest, AQuickReplySendsItsTextAndKeepsWhatWasTyped) {
    view.field()->setFocus();
    QTest::keyClicks(view.field(), "half written");
    QAbstractButton* chip = button("Run the tests.");
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{"Run the tests."});
    EXPECT_EQ(view.field()->toPlainText(), "half written");
    EXPECT_EQ(view.state().text(), "half written");
}

TEST_F(ComposerViewTest, ChipsOnlyForAChatThatTakesAReplyNow) {
    EXPECT_TRUE(button("Yes")->isVisibleTo(&view));
    view.setChat(chat(SessionStatus::working), ContinuePlan::replyNow, {"Yes", "Run the tests."});
    EXPECT_FALSE(button("Yes")->isVisibleTo(&view));
}

TEST_F(ComposerViewTest, TheBoxLightsUpAndSwellsAsTheFieldTakesTheKeyboard) {
    EXPECT_EQ(view.typingAmount(), 0);
    EXPECT_EQ(view.boxScale(), 1);
    auto* box = view.findChild<QWidget*>("inputBox");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->graphicsEffect());
    emit view.field()->focusChanged(true);
    scheduler.advance(0.09);
    EXPECT_NEAR(view.typingAmount(), ChatMotion::typing().progress(0.09), 1e-5);
    EXPECT_NEAR(view.boxScale(), 1 + 0.018 * ChatMotion::pulseIn().progress(0.09), 1e-5);
    // What the box holds swells with it.
    auto* swell = dynamic_cast<LookEffect*>(box->graphicsEffect());
    ASSERT_TRUE(swell);
    EXPECT_EQ(swell->look().scale, view.boxScale());
    EXPECT_EQ(swell->look().anchor, QPointF(0.5, 0.5));
    // 0.16 s after taking the keyboard the swell springs back.
    scheduler.advance(0.07);
    const double swollen = view.boxScale();
    EXPECT_GT(swollen, 1.01);
    scheduler.advance(0.1);
    EXPECT_LT(view.boxScale(), swollen);
    scheduler.advance(2);
    EXPECT_EQ(view.boxScale(), 1);
    EXPECT_EQ(view.typingAmount(), 1);
    EXPECT_FALSE(box->graphicsEffect()) << "at rest the box draws as it is";
    {
        // Typing, on the page's surface.
        auto* typing = new ComposerView(std::make_unique<ComposerState>(drafts, "chat:claude:d", [](const QString&) { return true; }),
                                        {nullptr, nullptr, {}, &scheduler, &gate, &clock, {}});
        typing->setChat(chat(SessionStatus::waitingReply), ContinuePlan::replyNow, {"Yes", "Run the tests."});
        ChatBackdrop host(typing, 420);  // as wide as a chat window
        emit typing->field()->focusChanged(true);
        scheduler.advance(2);
        EXPECT_TRUE(matchesGoldens(host, "chat", "composer_typing"));
    }

    // Losing the keyboard only dims the box; under reduce motion it never swells.
    emit view.field()->focusChanged(false);
    scheduler.advance(0.09);
    EXPECT_EQ(view.boxScale(), 1);
    EXPECT_NEAR(view.typingAmount(), 1 - ChatMotion::typing().progress(0.09), 1e-5);
    gate.setReduceMotion(true);
    emit view.field()->focusChanged(true);
    scheduler.advance(0.09);
    EXPECT_EQ(view.boxScale(), 1);
}

// Letters an input method is composing take the placeholder's place: it
// goes while they show and comes back when the composing is dropped.
TEST_F(ComposerViewTest, ThePlaceholderMakesWayForComposedLetters) {
    view.activateWindow();
    view.field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view.field(); }));
    ASSERT_EQ(view.field()->accessibleName(), QStringLiteral("Reply to Claude Code…"));
    QWidget* viewport = view.field()->viewport();
    const QString composed = QStringLiteral("に");
    // Clear of the composed letter and the caret after it, on the first line.
    const int from = int(QFontMetricsF(view.field()->font()).horizontalAdvance(composed)) + 12;
    auto inkAfterComposed = [&] {
        const QImage drawn = viewport->grab().toImage();
        const QColor ground = drawn.pixelColor(drawn.width() - 2, 4);
        int ink = 0;
        for (int y = 0; y < std::min(drawn.height(), 16); ++y)
            for (int x = from; x < drawn.width() - 2; ++x) ink += drawn.pixelColor(x, y) != ground;
        return ink;
    };
    ASSERT_GT(inkAfterComposed(), 20) << "the placeholder shows while the field is empty";

    QInputMethodEvent composing(composed, {});
    QApplication::sendEvent(QApplication::focusWidget(), &composing);
    EXPECT_EQ(inkAfterComposed(), 0) << "the placeholder shows under the composed letters";
    EXPECT_TRUE(view.field()->toPlainText().isEmpty());

    QInputMethodEvent dropped;
    QApplication::sendEvent(QApplication::focusWidget(), &dropped);
    EXPECT_GT(inkAfterComposed(), 20) << "the placeholder did not come back";
}

TEST_F(ComposerViewTest, TheFieldEasesToItsNewHeight) {
    const double before = view.fieldHeight();
    emit view.field()->contentHeightChanged(before + 36);
    EXPECT_EQ(view.fieldHeight(), before);
    clock.advance(0.06);
    EXPECT_NEAR(view.fieldHeight(), before + 36 * ChatMotion::fieldHeight().progress(0.06), 1e-3);
    clock.advance(0.1);
    EXPECT_EQ(view.fieldHeight(), before + 36);
}

TEST_F(ComposerViewTest, TheBoxSitsInThePartsPadding) {
    view.resize(440, view.sizeHint().height());  // as the page lays it out, under the thread
    QCoreApplication::processEvents();
    auto* box = view.findChild<QWidget*>("inputBox");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x(), 10);
    EXPECT_EQ(view.width() - box->geometry().right() - 1, 10);
    EXPECT_EQ(view.height() - box->geometry().bottom() - 1, 10);
    // The field has its room above and below, inside the box's own inset.
    const QRect field = view.field()->geometry();
    EXPECT_EQ(field.top(), 4 + 5);
    EXPECT_EQ(box->height() - field.bottom() - 1, 4 + 6);
}

// The glow swells with the box, yet stays within the composer: its edges at
// the page's sides and foot never cut it, at any moment of the swell.
TEST_F(ComposerViewTest, TheGlowStaysInsideTheComposerAsTheBoxSwells) {
    view.resize(440, view.sizeHint().height());  // as the panel's page lays it out, flush with its sides
    QCoreApplication::processEvents();
    emit view.field()->focusChanged(true);
    for (int step = 0; step < 8; ++step) {
        scheduler.advance(0.04);
        ASSERT_GT(view.typingAmount(), 0);
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = renderAt(view, ratio);
            const int w = image.width(), h = image.height();
            int lit = 0;
            for (int y = 0; y < h; ++y) lit += (qAlpha(image.pixel(0, y)) > 0) + (qAlpha(image.pixel(w - 1, y)) > 0);
            for (int x = 0; x < w; ++x) lit += qAlpha(image.pixel(x, h - 1)) > 0;
            EXPECT_EQ(lit, 0) << "at scale " << view.boxScale() << ", ratio " << ratio;
        }
    }
}

// More quick replies than the page is wide: the row's far end fades out
// (over its last 24 points) instead of cutting a chip, and the wheel brings the last chip in whole.
TEST_F(ComposerViewTest, AnOverflowingQuickReplyRowFadesAtItsEndAndScrolls) {
    const QStringList replies{"Continue working.", "Run the tests.", "Fix the remaining errors.", "Explain what you changed."};
    view.setChat(chat(SessionStatus::waitingReply), ContinuePlan::replyNow, replies);
    view.resize(440, view.sizeHint().height());
    QCoreApplication::processEvents();
    auto* row = view.findChild<QAbstractScrollArea*>("quickReplies");
    ASSERT_TRUE(row);
    const QRect area = row->geometry();
    // How much is drawn in one of the row's columns, in the composer's picture.
    auto inkAt = [&](const QImage& image, int x, qreal ratio) {
        int ink = 0;
        for (int y = int(area.top() * ratio); y < int((area.bottom() + 1) * ratio); ++y)
            ink += qAlpha(image.pixel(int(x * ratio), y));
        return ink;
    };
    QAbstractButton* last = button(replies.back());
    ASSERT_TRUE(last);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = renderAt(view, ratio);
        EXPECT_LT(inkAt(image, area.right(), ratio), 40 * ratio) << "the last column shows the chip beneath, faded out";
        EXPECT_GT(inkAt(image, area.right() - 28, ratio), 200 * ratio) << "a chip runs on before the fade";
        EXPECT_GT(inkAt(image, area.left() + 12, ratio), 200 * ratio) << "the start is not faded";
    }
    for (int notch = 0; notch < 20; ++notch) {
        QWheelEvent wheel(QPointF(area.width() / 2.0, 12), row->mapToGlobal(QPointF(area.width() / 2.0, 12)), {}, {0, -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row->viewport(), &wheel);
    }
    const QRect shown = QRect(last->mapTo(row, QPoint(0, 0)), last->size());
    EXPECT_TRUE(row->rect().contains(shown)) << "scrolled to its end, the last chip shows whole";
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = renderAt(view, ratio);
        EXPECT_GT(inkAt(image, area.left() + shown.right() - 12, ratio), 200 * ratio) << "the end is no longer faded";
    }
}

}  // namespace
}  // namespace quillaro::app
