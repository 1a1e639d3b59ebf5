/*
 * Checks the pill button, the icon button and the key hint by their sizes, their signals and
 * stored pictures of their states. The control helpers send hover events and move the manual clock
 * past the fades, so a picture shows a finished state unless a check is about the moment before.
 * The order inside a test matters, because one control passes through its states in turn and has
 * to be brought back to rest before the next one.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app/kit/icon_button.h"
#include "app/kit/key_hint.h"
#include "app/kit/pill_button.h"
#include "app/look/palette.h"
#include "app_support/golden.h"
#include "control_support.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;

// One row of the pill table. The name becomes part of the golden's name, as in
// "pill_primary_rest", so renaming a row means renaming its pictures.
struct PillCase {
    const char* name;
    PillButton::Kind kind;
    std::optional<QString> hint;
};

const PillCase kPills[] = {
    {"primary", PillButton::Kind::primary(), QString("S")},
    {"secondary", PillButton::Kind::secondary(), QString("esc")},
    {"tinted", PillButton::Kind::tinted(QColor::fromRgbF(0.95f, 0.55f, 0.18f)), std::nullopt},
};

TEST(PillButton, EveryKindInEveryState) {
    for (const PillCase& c : kPills) {
        // A clock and a pill of its own for each kind, so no hover or fade carries over from the
        // row before.
        ManualClock clock(10);
        PillButton pill("Allow", c.kind, c.hint, nullptr, &clock);
        pill.resize(pill.sizeHint());
        EXPECT_EQ(pill.height(), 30);
        const QString name = QString("pill_%1_").arg(c.name);
        EXPECT_TRUE(matchesGoldens(pill, "kit", name + "rest"));

        // The clock is left alone here on purpose: settling first would hide a hover fill that
        // fades in.
        hoverOver(&pill);
        EXPECT_TRUE(matchesGoldens(pill, "kit", name + "hover")) << "the fill changes at once";

        QTest::mousePress(&pill, Qt::LeftButton);
        settle(clock);
        EXPECT_TRUE(matchesGoldens(pill, "kit", name + "pressed"));
        QTest::mouseRelease(&pill, Qt::LeftButton);
        // Release, leave and settle, so that the disabled picture holds no remains of the press or
        // the hover.
        hoverAway(&pill);
        settle(clock);

        pill.setEnabled(false);
        EXPECT_TRUE(matchesGoldens(pill, "kit", name + "disabled"));
    }
}

TEST(PillButton, WidthFollowsTheContentAndThePressLeavesTheLayoutAlone) {
    PillButton plain("Deny", PillButton::Kind::secondary());
    PillButton hinted("Deny", PillButton::Kind::secondary(), QString("esc"));
    EXPECT_EQ(plain.sizeHint().height(), 30);
    EXPECT_EQ(hinted.sizeHint().height(), 30);
    // The hint adds its own width and a 6 px gap. The 1 px tolerance allows for rounding, as size
    // hints are whole pixels and the hint's size is fractional.
    EXPECT_NEAR(hinted.sizeHint().width() - plain.sizeHint().width(), 6 + KeyHint::sizeFor("esc").width(), 1);

    QSignalSpy clicked(&plain, &QAbstractButton::clicked);
    plain.resize(plain.sizeHint());
    const QSize before = plain.size();
    QTest::mousePress(&plain, Qt::LeftButton);
    // Compared while the button is still held, since a press that resized the pill would shift its
    // neighbours.
    EXPECT_EQ(plain.size(), before);
    QTest::mouseRelease(&plain, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(IconButton, RestHoverActiveAndPressed) {
    ManualClock clock(10);
    IconButton button("trash", "Remove this chat", false, nullptr, &clock);
    // Nothing has resized the button, so it takes this size in its constructor.
    EXPECT_EQ(button.size(), QSize(26, 26));
    EXPECT_EQ(button.toolTip(), "Remove this chat");
    EXPECT_TRUE(matchesGoldens(button, "kit", "icon_button_rest"));

    hoverOver(&button);
    clock.advance(0.06);  // halfway through the 0.12 s fade: neither look yet
    const QImage halfway = renderAt(button, 1);
    settle(clock);
    const QImage hovered = renderAt(button, 1);
    // Fails if the hover look appears at once instead of fading in.
    EXPECT_NE(halfway, hovered);
    EXPECT_TRUE(matchesGoldens(button, "kit", "icon_button_hover"));

    QTest::mousePress(&button, Qt::LeftButton);
    settle(clock);
    EXPECT_TRUE(matchesGoldens(button, "kit", "icon_button_pressed"));
    QTest::mouseRelease(&button, Qt::LeftButton);
    hoverAway(&button);

    button.setActive(true);
    settle(clock);
    EXPECT_TRUE(matchesGoldens(button, "kit", "icon_button_active"));
    // Hovering an active button is compared with the same golden as before, so the pointer must
    // add nothing to it.
    hoverOver(&button);
    settle(clock);
    EXPECT_EQ(renderAt(button, 1), renderAt(button, 1));
    EXPECT_TRUE(matchesGoldens(button, "kit", "icon_button_active")) << "active keeps its look under the pointer";
}

TEST(KeyHint, AtLeastSixteenSquareAndWiderForLongerNames) {
    // A single character would be narrower than it is tall, so the width has a floor of 16. Longer
    // names grow sideways and keep the height.
    EXPECT_EQ(KeyHint::sizeFor("1"), QSizeF(16, 16));
    const QSizeF longer = KeyHint::sizeFor("Ctrl+H");
    EXPECT_GT(longer.width(), 16);
    EXPECT_EQ(longer.height(), 16);

    KeyHint dark("Ctrl+N", true), light("1", false);
    dark.resize(dark.sizeHint());
    light.resize(light.sizeHint());
    EXPECT_TRUE(matchesGoldens(dark, "kit", "key_hint_dark"));
    EXPECT_TRUE(matchesGoldens(light, "kit", "key_hint_light"));
}

TEST(KeyHint, InAppKeysReadCtrl) {
    // The command sign turns into "Ctrl+" and the words after it stay. Text without that sign
    // comes back unchanged, even when it holds other key symbols.
    EXPECT_EQ(inAppKeyHint(QString::fromUtf8("⌘H")), "Ctrl+H");
    EXPECT_EQ(inAppKeyHint(QString::fromUtf8("⌘N cancel")), "Ctrl+N cancel");
    EXPECT_EQ(inAppKeyHint("esc"), "esc");
    EXPECT_EQ(inAppKeyHint(QString::fromUtf8("⇧⏎")), QString::fromUtf8("⇧⏎"));
}

}  // namespace

}  // namespace quillaro::app
