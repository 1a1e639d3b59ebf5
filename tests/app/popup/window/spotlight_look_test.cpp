/*
 * Checks the colours, positions and texts that the popup's parts take from plain state, without
 * opening a window. SpotTheme supplies the roles for a colour scheme, and the hub and bar looks
 * are compared against those roles, so the first test fixes the actual values and the later ones
 * fix which role is used when. Layout tests pin centres in the popup's own coordinates, and the
 * pointer glow is checked for its offsets, colour and animation.
 */
#include <gtest/gtest.h>

#include "app/look/palette.h"
#include "app/popup/bar_look.h"
#include "app/popup/hub_look.h"
#include "app/popup/spot_theme.h"
#include "app/popup/spotlight_layout.h"
#include "app/windows/pointer_glow_look.h"

namespace quillaro::app {

TEST(SpotTheme, RolesOfBothSchemes) {
    const SpotTheme light{ColorScheme::light};
    const SpotTheme dark{ColorScheme::dark};
    struct Row {
        QColor actual, expected;
    };
    const Row rows[] = {
        {light.primaryText(), QColor::fromRgbF(0.1f, 0.1f, 0.1f)},
        {light.secondaryText(), QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.45f)},  // not black
        {light.cardFill(), Qt::white},
        {light.barFill(), Qt::white},
        {light.cardBorder(), QColor::fromRgbF(0, 0, 0, 0.08f)},
        {light.shadowColor(), QColor::fromRgbF(0, 0, 0, 0.16f)},
        {light.controlFill(), QColor::fromRgbF(0, 0, 0, 0.06f)},
        {light.fieldPlaceholder(), QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.38f)},
        {dark.primaryText(), QColor::fromRgbF(1, 1, 1, 0.93f)},
        {dark.secondaryText(), QColor::fromRgbF(1, 1, 1, 0.5f)},
        {dark.cardFill(), QColor::fromRgbF(0.2f, 0.2f, 0.2f)},
        {dark.barFill(), QColor::fromRgbF(0.14f, 0.14f, 0.14f)},
        {dark.cardBorder(), QColor::fromRgbF(1, 1, 1, 0.12f)},
        {dark.shadowColor(), QColor::fromRgbF(0, 0, 0, 0.5f)},
        {dark.controlFill(), QColor::fromRgbF(1, 1, 1, 0.09f)},
        {dark.fieldText(), QColor::fromRgbF(1, 1, 1, 0.93f)},
        {dark.fieldPlaceholder(), QColor::fromRgbF(1, 1, 1, 0.42f)},
    };
    // The row index is printed on failure; rows 0 to 7 are light and the dark ones start at 8.
    for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].actual, rows[i].expected) << i;
}

TEST(SpotlightLayout, LayerCentres) {
    EXPECT_EQ(SpotlightLayout::railCentre(), QPointF(630, 298.8));
    EXPECT_EQ(SpotlightLayout::noMatchesCentre(), QPointF(648, 144));
    EXPECT_EQ(SpotlightLayout::toastCentre(), QPointF(270, 97.2));
    const QPointF grip = SpotlightLayout::gripCentre(SpotlightLayout::bar);
    EXPECT_NEAR(grip.x(), 43.9, 1e-9);
    // The dots span 2.88 + 3.24 + 2.88 = 9, so their right edge is 4.5 past the centre, at 48.4,
    // and the slot must start at 50.4 or later. The 1e-9 lets a gap of exactly 2 pass despite
    // rounding.
    EXPECT_EQ(grip.y(), 144);
    // The grip's dots (two of 2.88 with 3.24 between) keep clear of the mascot's slot.
    EXPECT_GE(SpotlightLayout::avatar.left() - (grip.x() + 2.88 + 3.24 / 2), 2 - 1e-9);
    const auto near = [](QPointF actual, QPointF expected) {
        EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
        EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    };
    near(SpotlightLayout::scopeChipCentre(), {617.4, 34.2});
    // The centres fit cards hanging from a top edge at 181.8: a height of 80 gives 181.8 + 40 =
    // 221.8, and 70.2 below gives 216.9. A height of 60 lands at 214.2, as if the card were 64.8
    // tall, so short cards do not move the centre further up.
    near(SpotlightLayout::continueCardCentre(60), {270, 214.2});
    near(SpotlightLayout::continueCardCentre(80), {270, 221.8});
    near(SpotlightLayout::replyCardCentre(), {270, 245.7});
    near(SpotlightLayout::hangingCardCentre(70.2), {270, 216.9});
    // Zero is laid out like one, so an empty handoff card keeps the same place.
    near(SpotlightLayout::handoffCardCentre(0), {270, 249.75});
    near(SpotlightLayout::handoffCardCentre(1), {270, 249.75});
    near(SpotlightLayout::handoffCardCentre(5), {270, 291.15});
}

TEST(SpotlightLayout, ScopeChipNamesTheAgentAndItsChats) {
    EXPECT_EQ(SpotlightLayout::scopeChipText(Agent::codex, 1), "Codex · 1 chat");
    EXPECT_EQ(SpotlightLayout::scopeChipText(Agent::codex, 12), "Codex · 12 chats");
    // Above twelve the chip says how many of the total it covers and drops the word "chats";
    // exactly twelve still reads as a plain count.
    EXPECT_EQ(SpotlightLayout::scopeChipText(Agent::codex, 13), "Codex · 12 of 13");
    EXPECT_EQ(SpotlightLayout::scopeChipText(Agent::claude, 20), "Claude Code · 12 of 20");
}

namespace {

// An empty tint stands for a ring without a colour of its own, which the look has to replace with
// a theme colour.
HubState hub(bool open, std::optional<QColor> tint, bool hovering, ColorScheme scheme = ColorScheme::light) {
    HubState state;
    state.open = open;
    state.tint = tint;
    state.hovering = hovering;
    state.scheme = scheme;
    return state;
}

}  // namespace

TEST(HubLook, ColoursAndTooltipsFollowTheRingAndTheHover) {
    const SpotTheme light{ColorScheme::light};
    const SpotTheme dark{ColorScheme::dark};
    const QColor tint(200, 80, 40);

    // A default state is closed, light, untinted and not hovered, so these are the resting values
    // the cases below depart from.
    const auto closed = hubLook({});
    EXPECT_EQ(closed.chevron, light.secondaryText());
    EXPECT_EQ(closed.disc, Qt::white);
    EXPECT_EQ(closed.help, "Show sessions (↓)");
    EXPECT_EQ(closed.accessibleName, "Show sessions");
    EXPECT_EQ(closed.dot, Palette::amber());

    EXPECT_EQ(hubLook(hub(false, {}, true)).chevron, light.primaryText());
    EXPECT_EQ(hubLook(hub(false, {}, true)).disc, QColor::fromRgbF(0.96f, 0.96f, 0.96f));  // not white

    const auto open = hubLook(hub(true, tint, false));
    EXPECT_EQ(open.chevron, tint);
    EXPECT_EQ(open.help, "Hide sessions (←)");
    EXPECT_EQ(open.accessibleName, "Hide sessions");
    // Without a tint an open ring falls back to the primary text colour, the same one a hovered
    // closed hub gets.
    EXPECT_EQ(hubLook(hub(true, {}, false)).chevron, light.primaryText());
    // Hovering an open ring changes the disc, not the chevron.
    EXPECT_EQ(hubLook(hub(true, tint, true)).chevron, tint);

    const auto darkRest = hubLook(hub(false, {}, false, ColorScheme::dark));
    EXPECT_EQ(darkRest.disc, dark.barFill());
    // The ring round the dot matches the disc at rest, both taking the bar's fill.
    EXPECT_EQ(darkRest.dotRing, dark.barFill());
    EXPECT_EQ(darkRest.discOutline, dark.cardBorder());
    EXPECT_EQ(darkRest.shadow, dark.shadowColor());
    EXPECT_EQ(hubLook(hub(false, {}, true, ColorScheme::dark)).disc, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
}

TEST(PointerGlow, SixteenCopiesAroundTheCursorAndItsYellow) {
    const auto offsets = PointerGlow::haloOffsets();
    // The copies are 22.5 degrees apart, so indices 0, 4 and 8 fall at 0, 90 and 180 degrees:
    // right, below (y grows downwards) and left.
    EXPECT_NEAR(offsets[0].x(), 2.5, 1e-9);
    EXPECT_NEAR(offsets[4].y(), 2.5, 1e-9);
    EXPECT_NEAR(offsets[8].x(), -2.5, 1e-9);
    for (const auto& o : offsets) EXPECT_NEAR(std::hypot(o.x(), o.y()), 2.5, 1e-9);
    EXPECT_EQ(PointerGlow::yellow(), QColor::fromRgbF(1.0f, 0.776f, 0.0f));
    EXPECT_NEAR(PointerGlow::change(false).duration(), 0.25, 1e-9);
    // Progress may pass 1, so whatever is animated goes beyond its target before settling; the
    // change the other way has a fixed duration of 0.25.
    EXPECT_GT(PointerGlow::change(true).progress(0.18), 1);  // the spring overshoots
}

TEST(BarLook, OutlineAndGlowFollowTheAccentAndADrop) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        const SpotTheme theme{scheme};
        // The theme's own card border is what counts as no accent: passing it gives the thin
        // stroke and the ordinary shadow as glow, while amber below widens the stroke to 1.6 and
        // replaces the glow.
        const auto neutral = barLook(theme.cardBorder(), false, theme);
        EXPECT_EQ(neutral.stroke, theme.cardBorder());
        EXPECT_EQ(neutral.strokeWidth, 1.0);
        EXPECT_EQ(neutral.glow, theme.shadowColor());
        EXPECT_EQ(neutral.fill, theme.barFill());

        const auto accented = barLook(Palette::amber(), false, theme);
        EXPECT_EQ(accented.strokeWidth, 1.6);
        EXPECT_EQ(accented.stroke, Palette::amber());
        EXPECT_NEAR(accented.glow.alphaF(), 0.35, 0.001);

        // A drop overrides the accent, so the neutral and the amber bar must both end up with the
        // same blue stroke of 2.4.
        for (const QColor& accent : {theme.cardBorder(), Palette::amber()}) {
            const auto dropping = barLook(accent, true, theme);
            EXPECT_EQ(dropping.stroke, Palette::blue());
            EXPECT_EQ(dropping.strokeWidth, 2.4);
        }
        // The tight shadow follows the scheme's shadow at 0.4 of its alpha: 0.16 * 0.4 = 0.064 in
        // light and 0.5 * 0.4 = 0.2 in dark.
        EXPECT_NEAR(neutral.tightShadow.alphaF(), theme.shadowColor().alphaF() * 0.4, 0.002);
    }
}

}  // namespace quillaro::app
