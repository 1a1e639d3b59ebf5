// The kit's text inputs and hover reports in floating panels shown without
// activation, on a real X server with a window manager: the pointer and the
// keyboard are driven through the server (xdotool, pointer warps), not by
// events made inside the process.
#include <gtest/gtest.h>

#include <QCursor>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "app/kit/caret_view.h"
#include "app/kit/hover_tracker.h"
#include "app/kit/reply_field.h"
#include "app/kit/wrapping_field.h"

namespace quillaro::app {

namespace {

// Stands in for the application's floating panel: shown without taking the
// keyboard, refusing it until permitsKeyboard is set.
class TestPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool permitsKeyboard READ permitsKeyboard WRITE setPermitsKeyboard)
public:
    // Both settings are needed: the attribute makes show() leave activation alone, and the window
    // flag makes the window refuse focus, matching permits_ starting at false. The place keeps it
    // clear of the fixture's other window, which ends near x 400 and y 180, so pointer events
    // meant for the panel land on it.
    TestPanel()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(260, 120);
        move(500, 300);
    }
    bool permitsKeyboard() const { return permits_; }
    // There is no window handle until the native window is created; until then only the value is
    // stored. Afterwards the flag is the value inverted: permitting clears the refusal.
    void setPermitsKeyboard(bool permits) {
        permits_ = permits;
        if (windowHandle()) windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, !permits);
    }

private:
    bool permits_ = false;
};

// Blocks until the tool exits; a tool that cannot be started or crashes gives a negative code and
// fails too. A failed assertion leaves only this helper, so the calling test runs on.
void xdotool(const QStringList& arguments) { ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString(); }

void clickAt(QPoint global) {
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "1"});
}

// Another window of the desktop holds the keyboard, as the user's editor would.
class PanelOverActiveWindow : public ::testing::Test {
protected:
    // The window must be active before its line edit is given focus, so that stray keys would show
    // up there. If the wait fails, the test body is not run.
    void SetUp() override {
        other.setWindowTitle("editor");
        other.setGeometry(100, 100, 300, 80);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 5000));
        otherEdit.setFocus();
    }
    // Called after the test has added its children, since a child added to a visible parent stays
    // hidden. Pending events are handled before the checks, so an activation already queued would
    // be noticed.
    void showPanel() {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));
        QCoreApplication::processEvents();
        ASSERT_FALSE(panel.isActiveWindow()) << "shown without taking the keyboard";
        ASSERT_TRUE(other.isActiveWindow());
    }

    QWidget other;
    QLineEdit otherEdit{&other};
    TestPanel panel;
};

TEST_F(PanelOverActiveWindow, TypingReachesTheOneLineFieldAfterAClick) {
    auto* field = new ReplyField({}, &panel);
    field->setGeometry(10, 10, 200, 28);
    showPanel();

    clickAt(field->mapToGlobal(QPoint(100, 14)));
    // Typed keys go to whichever window holds the keyboard, so typing waits for both the window's
    // activation and the field's focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow() && field->hasFocus(); }, 5000));
    // The test never sets this property itself; the click on the field has to lead to it.
    EXPECT_TRUE(panel.permitsKeyboard());
    xdotool({"type", "--delay", "20", "hello"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == "hello"; }, 5000)) << field->text().toStdString();
    EXPECT_TRUE(otherEdit.text().isEmpty());
}

TEST_F(PanelOverActiveWindow, TypingReachesTheGrowingFieldAfterAClick) {
    auto* field = new WrappingField({}, &panel);
    field->setGeometry(10, 10, 220, 80);
    field->setMaxLines(4);
    showPanel();

    clickAt(field->mapToGlobal(QPoint(100, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow() && field->hasFocus(); }, 5000));
    xdotool({"type", "--delay", "20", "one"});
    // Shift+Return has to break the line within the field, giving "one\ntwo".
    xdotool({"key", "shift+Return"});
    xdotool({"type", "--delay", "20", "two"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->toPlainText() == "one\ntwo"; }, 5000))
        << field->toPlainText().toStdString();
    EXPECT_TRUE(field->caret()->isVisible());
}

TEST_F(PanelOverActiveWindow, AFocusRequestGivesTheGrowingFieldTheKeyboard) {
    auto* field = new WrappingField({}, &panel);
    field->setGeometry(10, 10, 220, 80);
    showPanel();

    // No click is made here: the request alone must bring both activation and focus.
    field->setFocusRequest(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow() && field->hasFocus(); }, 5000));
    xdotool({"type", "--delay", "20", "ok"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->toPlainText() == "ok"; }, 5000));
}

TEST_F(PanelOverActiveWindow, HoverIsReportedWhileAnotherWindowIsActive) {
    auto* button = new QWidget(&panel);
    button->setGeometry(20, 20, 80, 40);
    std::vector<bool> reports;
    onHoverAlways(button, [&](bool inside) { reports.push_back(inside); });
    std::optional<QPointF> last;
    new HoverTracker(button, [&](std::optional<QPointF> point) { last = point; });
    // Parks the pointer inside the 260 by 120 panel but outside the button, which covers 20 to 100
    // across and 20 to 60 down, so the hover starts from outside.
    QCursor::setPos(panel.mapToGlobal(QPoint(200, 100)));
    showPanel();

    QCursor::setPos(button->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 5000));
    EXPECT_TRUE(reports.back());
    // A move within the button: the point follows in the button's own coordinates while the last
    // report stays true.
    QCursor::setPos(button->mapToGlobal(QPoint(60, 30)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last == QPointF(60, 30); }, 5000));
    EXPECT_TRUE(reports.back());
    QCursor::setPos(panel.mapToGlobal(QPoint(200, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.back(); }, 5000));
    // Exactly one false means that neither the start nor the move inside the button was reported
    // as leaving.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), false), 1);
    EXPECT_EQ(last, std::nullopt);
    EXPECT_TRUE(other.isActiveWindow()) << "hovering took nothing from the active window";
}

}  // namespace

}  // namespace quillaro::app

#include "panel_input_test.moc"
