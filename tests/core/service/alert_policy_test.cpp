/*
 * Checks how an alert, the settings and the popup's visibility combine into one delivery, made up
 * of a glow color, a sound, a system notification and a chip. The tests start from settings with
 * all four switches on and then vary the alert, the visibility, a single switch or quiet mode, so
 * that a failure points to one rule. Expected deliveries list their parts in the order given
 * above.
 */
#include <gtest/gtest.h>

#include "core/service/alert_policy.h"

namespace quillaro {
namespace {

using Kind = Alert::Kind;

// turnEnded matters for a waiting reply: the delivery table expects blue while the turn runs and
// green once it has ended.
Alert alertOf(Kind kind, bool turnEnded = false) {
    return Alert{.kind = kind, .key = {AgentKind::cursor, "s1"}, .title = "Run ls?", .turnEnded = turnEnded};
}

// Needed because sound and system notifications are off by default, which would hide whether the
// policy or a switch removed them.
QuillaroSettings allOn() {
    QuillaroSettings settings;
    settings.glowEnabled = settings.soundEnabled = settings.systemNotificationsEnabled = settings.alertChip = true;
    return settings;
}

// Stored names are matched exactly: an unknown name or a different case gives no color instead of
// a fallback.
TEST(AlertPolicyTest, GlowColorsAndTheirStoredNames) {
    EXPECT_EQ(AlertPolicy::color(Kind::needsPermission), GlowColor::amber);
    EXPECT_EQ(AlertPolicy::color(Kind::waitingReply), GlowColor::blue);
    EXPECT_EQ(AlertPolicy::color(Kind::finished), GlowColor::green);
    EXPECT_EQ(AlertPolicy::color(Kind::error), GlowColor::red);
    EXPECT_EQ(rawValue(GlowColor::amber), "amber");
    EXPECT_EQ(fromRaw<GlowColor>("red"), GlowColor::red);
    EXPECT_FALSE(fromRaw<GlowColor>("purple"));
    EXPECT_FALSE(fromRaw<GlowColor>("Red"));
}

TEST(AlertPolicyTest, DeliveryTable) {
    struct Row {
        Alert alert;
        bool visible;
        AlertDelivery expected;
    };
    const Row rows[] = {
        // Hidden popup: everything the switches allow; the chip only for answerable alerts.
        {alertOf(Kind::needsPermission), false, {GlowColor::amber, true, true, true}},
        {alertOf(Kind::waitingReply), false, {GlowColor::blue, true, true, true}},
        {alertOf(Kind::waitingReply, true), false, {GlowColor::green, true, true, true}},
        {alertOf(Kind::finished), false, {GlowColor::green, true, true, false}},
        {alertOf(Kind::error), false, {GlowColor::red, true, true, false}},
        // Visible popup: only glow and sound remain.
        {alertOf(Kind::needsPermission), true, {GlowColor::amber, true, false, false}},
        {alertOf(Kind::waitingReply, true), true, {GlowColor::green, true, false, false}},
        {alertOf(Kind::error), true, {GlowColor::red, true, false, false}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AlertPolicy::delivery(row.alert, allOn(), row.visible), row.expected)
            << static_cast<int>(row.alert.kind) << " turnEnded " << row.alert.turnEnded << " visible " << row.visible;
    }
}

TEST(AlertPolicyTest, EachSwitchTurnsOffItsOwnPartOnly) {
    const Alert alert = alertOf(Kind::needsPermission);
    struct Row {
        // A pointer to member lets each row name the switch that the loop turns off.
        bool QuillaroSettings::*field;
        AlertDelivery expected;
    };
    const Row rows[] = {
        {&QuillaroSettings::glowEnabled, {std::nullopt, true, true, true}},
        {&QuillaroSettings::soundEnabled, {GlowColor::amber, false, true, true}},
        {&QuillaroSettings::systemNotificationsEnabled, {GlowColor::amber, true, false, true}},
        {&QuillaroSettings::alertChip, {GlowColor::amber, true, true, false}},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row keeps the switch turned off by the row before from affecting
        // this one.
        QuillaroSettings settings = allOn();
        settings.*row.field = false;
        EXPECT_EQ(AlertPolicy::delivery(alert, settings, false), row.expected);
    }
    // The defaults: glow and chip.
    EXPECT_EQ(AlertPolicy::delivery(alert, QuillaroSettings{}, false), (AlertDelivery{GlowColor::amber, false, false, true}));
}

// Quiet mode wins over switches that are all on, whether the popup is visible or not.
TEST(AlertPolicyTest, QuietModeSilencesEveryAlert) {
    QuillaroSettings settings = allOn();
    settings.quietMode = true;
    for (Kind kind : {Kind::needsPermission, Kind::waitingReply, Kind::finished, Kind::error})
        for (bool visible : {false, true}) {
            AlertDelivery delivery = AlertPolicy::delivery(alertOf(kind), settings, visible);
            EXPECT_TRUE(delivery.isSilent());
            EXPECT_EQ(delivery, AlertDelivery::none);
        }
    // One remaining part is enough to make a delivery not silent, be it the chip or the glow.
    EXPECT_FALSE((AlertDelivery{std::nullopt, false, false, true}).isSilent());
    EXPECT_FALSE((AlertDelivery{GlowColor::blue, false, false, false}).isSilent());
}

}  // namespace
}  // namespace quillaro
