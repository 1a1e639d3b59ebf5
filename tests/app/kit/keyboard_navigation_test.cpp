/*
 * Checks that Tab and Shift+Tab walk a window's controls in reading order, that Return and Space
 * act on the control with the focus ring, and that the ring follows its control. Page builds a
 * small window whose creation order differs from its reading order, and press() sends keys to the
 * focused widget as typing would. The window must be active first, because without that no widget
 * has the keyboard. Plain focus and the ring are separate things: a control can have the first
 * without the second. The last test compares the ring with pictures on a dark and a light surface.
 */
#include "app/kit/keyboard_navigation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/kit/focus_ring.h"
#include "app/kit/pill_button.h"
#include "app/look/palette.h"
#include "app_support/golden.h"
#include "control_support.h"

namespace quillaro::app {

namespace {

// A control that is no button: a card that opens something.
class Card : public QWidget, public KeyActivated {
public:
    // Without a focus policy a plain QWidget takes no focus from Tab.
    explicit Card(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::TabFocus); }
    void activate() override { ++activations; }
    int activations = 0;
};

// Controls made in an order unlike the one they are read in: B sits 4 px
// higher than A but to its right, the card holds a button of its own, and
// the hidden, disabled and covered buttons are never reached.
struct Page {
    Page() {
        // The places are chosen with care: B's top is at 8 and A's at 12, yet A comes first,
        // because the two overlap in height and count as one row read from the left.
        window.resize(300, 220);
        field = new QLineEdit(&window);
        field->setGeometry(10, 60, 200, 24);
        b = new QPushButton("B", &window);
        b->setGeometry(200, 8, 60, 30);
        a = new QPushButton("A", &window);
        a->setGeometry(10, 12, 60, 24);
        card = new Card(&window);
        card->setGeometry(10, 100, 280, 44);
        c = new QPushButton("C", card);
        // In the card's coordinates, so the button is at (210, 108) in the window.
        c->setGeometry(200, 8, 60, 28);
        auto* hidden = new QPushButton("hidden", &window);
        hidden->setGeometry(10, 160, 60, 24);
        hidden->hide();
        auto* disabled = new QPushButton("disabled", &window);
        disabled->setGeometry(80, 160, 60, 24);
        disabled->setEnabled(false);
        auto* covered = new QWidget(&window);
        covered->setGeometry(150, 150, 100, 60);
        // Marks the whole page as out of reach of the mouse. The button on it is visible and
        // enabled, so this attribute on its parent is what keeps it out of the chain.
        covered->setAttribute(Qt::WA_TransparentForMouseEvents);
        new QPushButton("under a page", covered);
        navigation = new KeyboardNavigation(&window);
    }
    // Returns nothing because ASSERT_TRUE needs a void function.
    void showActive() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // A key as the user types it: to the widget with the keyboard.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // With no focused widget the key goes to the window, so that navigation can also start
        // from nothing.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &window, key, modifiers);
    }
    QWidget* ring() const { return window.findChild<QWidget*>(QStringLiteral("focusRing")); }

    // The window owns the widgets below as its children. The raw pointers need no deleting and are
    // valid as long as the page is.
    QWidget window;
    QLineEdit* field;
    QPushButton *a, *b, *c;
    Card* card;
    KeyboardNavigation* navigation;
};

TEST(KeyboardNavigation, TabVisitsTheControlsInReadingOrderAndShiftTabGoesBack) {
    Page page;
    page.showActive();
    const std::vector<QWidget*> order{page.a, page.b, page.field, page.card, page.c};
    EXPECT_EQ(page.navigation->chain(), order);
    // The field has the keyboard: Tab goes on from it, and past the last control starts over.
    ASSERT_EQ(QApplication::focusWidget(), page.field);
    // Starts after the field, passes C and wraps to A, then goes one step beyond the field to show
    // that the second round keeps the order.
    for (QWidget* expected : std::vector<QWidget*>{page.card, page.c, page.a, page.b, page.field, page.card}) {
        page.press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
        EXPECT_EQ(page.navigation->current(), expected);
    }
    page.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(page.navigation->current(), page.field);
    page.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(page.navigation->current(), page.b);
}

TEST(KeyboardNavigation, ReturnAndSpaceActOnTheControlWithTheRingAndTypeInAField) {
    Page page;
    page.showActive();
    QSignalSpy clicked(page.a, &QPushButton::clicked);
    QSignalSpy submitted(page.field, &QLineEdit::returnPressed);
    // Gives A the keyboard the way an activated window does, without the user having chosen it. No
    // ring is on it, so Space must do nothing.
    page.a->setFocus(Qt::ActiveWindowFocusReason);
    page.press(Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 0) << "a button nobody chose is not pressed";
    EXPECT_FALSE(KeyboardNavigation::activatesOnReturn(*page.a));

    page.press(Qt::Key_Tab);
    // The first Tab puts the ring on A itself instead of moving on to B, as A had focus but had
    // not been chosen.
    ASSERT_EQ(page.navigation->current(), page.a);
    EXPECT_TRUE(KeyboardNavigation::activatesOnReturn(*page.a));
    page.press(Qt::Key_Return);
    page.press(Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);

    page.press(Qt::Key_Tab);
    page.press(Qt::Key_Tab);
    ASSERT_EQ(page.navigation->current(), page.field);
    EXPECT_FALSE(KeyboardNavigation::activatesOnReturn(*page.field)) << "Return in a field is the field's";
    EXPECT_FALSE(KeyboardNavigation::activatesOnReturn(*page.a)) << "the ring moved on";
    // The text holds a space on purpose: in a field it has to be typed, not taken as a press.
    QTest::keyClicks(page.field, "a b");
    page.press(Qt::Key_Return);
    EXPECT_EQ(page.field->text(), "a b");
    EXPECT_EQ(submitted.count(), 1);

    page.press(Qt::Key_Tab);
    page.press(Qt::Key_Return);
    EXPECT_EQ(page.card->activations, 1);
}

TEST(KeyboardNavigation, TheRingFollowsItsControlAndGoesAtAClick) {
    Page page;
    page.showActive();
    // Takes the keyboard from the field, so that Tab begins at the first control.
    page.field->clearFocus();
    page.press(Qt::Key_Tab);
    ASSERT_TRUE(page.ring()->isVisible());
    EXPECT_TRUE(page.ring()->geometry().contains(page.a->geometry()));
    page.a->move(40, 180);
    EXPECT_TRUE(page.ring()->geometry().contains(page.a->geometry())) << "it moves with the control";
    page.card->move(10, 120);
    // A now sits at y = 180, below the card, so it has become the last control and the one before
    // it is C.
    page.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(page.navigation->current(), page.c);
    // C's own geometry is relative to the card, so it is mapped to the window before the
    // comparison.
    EXPECT_TRUE(page.ring()->geometry().contains(QRect(page.c->mapTo(&page.window, QPoint()), page.c->size())))
        << "and with the control's parent";

    QTest::mouseClick(page.field, Qt::LeftButton);
    EXPECT_FALSE(page.ring()->isVisible());
    EXPECT_EQ(page.navigation->current(), nullptr);
    page.press(Qt::Key_Tab);
    EXPECT_EQ(page.navigation->current(), page.card) << "Tab goes on from the clicked field";

    // A control rebuilt in its place (a row that changed) is where Tab goes on from.
    page.press(Qt::Key_Tab);
    ASSERT_EQ(page.navigation->current(), page.c);
    // The place is kept before the delete and given to a new button, so the position is what the
    // two have in common. The new one needs show(), because a child added to a visible parent
    // starts hidden.
    const QRect place = page.c->geometry();
    delete page.c;
    page.c = new QPushButton("C again", page.card);
    page.c->setGeometry(place);
    page.c->show();
    // Going back from C's old place reaches the card, and the next Tab reaches the new C. Had the
    // place been lost with the old button, the walk would have started over.
    page.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(page.navigation->current(), page.card);
    page.press(Qt::Key_Tab);
    page.navigation->restart();
    page.press(Qt::Key_Tab);
    EXPECT_EQ(page.navigation->current(), page.b) << "a new page starts at its first control (A moved down)";

    page.b->hide();
    EXPECT_FALSE(page.ring()->isVisible()) << "a hidden control shows no ring";
    // The ring goes as soon as its control is hidden, while the current control is checked after a
    // refresh.
    page.navigation->refresh();
    EXPECT_EQ(page.navigation->current(), nullptr);
}

// The ring on the panel's dark surface around a dark button, and on a light
// surface around a light one.
TEST(FocusRing, AroundAPillOnDarkAndLight) {
    struct Case {
        const char* name;
        QColor surface;
        PillButton::Kind kind;
    };
    const Case cases[] = {{"focus_ring_dark", Palette::surface(), PillButton::Kind::secondary()},
                          {"focus_ring_light", QColor(246, 244, 238), PillButton::Kind::primary()}};
    for (const Case& c : cases) {
        quillaro::ManualClock clock(10);
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        // The Window role is the colour that autoFillBackground paints with.
        palette.setColor(QPalette::Window, c.surface);
        host.setPalette(palette);
        host.resize(120, 50);
        auto* pill = new PillButton("Deny", c.kind, QString("D"), &host, &clock);
        pill->resize(pill->sizeHint());
        // Keeps the pill off the edges, so the ring around it is not clipped.
        pill->move(12, 10);
        // Declared after the host, so it is destroyed while the window it was given still exists.
        KeyboardNavigation navigation(&host);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &host, Qt::Key_Tab);
        ASSERT_EQ(navigation.current(), pill);
        settle(clock);
        EXPECT_TRUE(matchesGoldens(host, "kit", c.name));
    }
}

}  // namespace

}  // namespace quillaro::app
