// Where the shell's windows go, as pure functions in the placement rules'
// bottom-left space (origin at the bottom left of the primary screen, y up;
// ScreenSpace converts once, at the window). Rectangles inside a card
// (the intro's pointer and face) are in the card's own top-left space.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

#include "app/platform/notifications.h"

namespace quillaro::app::WindowPlacement {

// The card sizes.
inline constexpr QSizeF spotlightSize{891, 408.6};
inline constexpr QSizeF panelSize{440, 540};
inline constexpr QSizeF expandedPanelSize{720, 540};
// The spotlight's bar and the arrow beside it, in the card's top-left space.
inline constexpr QRectF spotlightBar{36, 118.8, 468, 50.4};
inline constexpr QRectF spotlightArrow{514.8, 118.8, 50.4, 50.4};
inline constexpr QRectF spotlightAvatar{50.4, 129.6, 28.8, 28.8};
// A toast (the bar's hint on a first opening) stands centred this far above
// the bar's top; one of a line reaches this far above it.
inline constexpr double spotlightToastLift = 21.6;
inline constexpr double spotlightToastReach = 36;
// The visible frame used when there is no screen at all.
inline constexpr QRectF fallbackScreen{0, 0, 1440, 900};
// The panel card keeps this far inside the screen and from the pointer.
inline constexpr double panelInset = 12;
inline constexpr double panelGap = 8;
// Under a compositor the panel card's window reaches this far past the card
// on every side, for the card's shadow.
inline constexpr int panelShadowMargin = 24;
inline constexpr double glowGrowth = 18;
inline constexpr QSizeF sessionWindowSize{444, 644};
inline constexpr double sessionCascade = 26;

// How much smaller the spotlight card is drawn on the visible frame: it
// keeps 8 inside each edge (1 where it fits).
double spotlightScale(const QRectF& visibleFrame);

// Where on a screen the spotlight card is sized and placed: its visible
// frame, unless what docks and bars keep there (any program may claim an
// edge, even the whole screen) would draw the card at less than half the
// scale the whole screen gives it; then the whole screen.
QRectF spotlightRoom(const QRectF& frame, const QRectF& visibleFrame);

// The spotlight card on the visible frame, at its scale: the span from the bar's left edge
// to the arrow's right edge centred, the bar's top 26 % of the height below
// the top, never lower than 8 above the bottom; then shifted to keep the
// whole card 8 inside the frame (on a frame too narrow, its left edge, where
// the bar starts; too low, its bottom). Given a window to keep clear of (the
// onboarding card), the bar and the toast above it go just above that window,
// or just below it, where the whole card then fits; else below it with the
// card's top inside (the card's content hangs from its top); else, with no
// room clear of it, at the frame's foot where they cover less of it there
// than where they would have been; else where they would have been.
QRectF spotlightFrame(const QRectF& visibleFrame, const std::optional<QRectF>& keepClearOf = std::nullopt);

// A pinned card that changes size keeps its top-left corner and is pulled
// inside `visibleFrame` with a margin of 8 (not clamped without a frame).
QRectF pinnedResize(const QRectF& old, QSizeF size, const QRectF* visibleFrame);

// The n-th further session window opened from `anchor` (its centre), each
// 26 right and 26 lower, kept on the visible frame less 4 beyond each edge;
// on a frame too small for it (a laptop at 150 %), as large as the frame
// on that side and within it.
QRectF sessionWindowFrame(const QRectF& anchor, int openWindows, const QRectF& visibleFrame);
// Where inside that window the anchor's centre lies, as a unit point with y
// from the top, each coordinate within 0…1; the window grows from there.
QPointF sessionWindowOrigin(const QRectF& anchor, const QRectF& frame);

// The alert chip beside the pointer: 22 right and 54 down, flipped left at
// the right edge and above at the bottom edge. 320 wide for one entry, 330
// for more; 48 high.
// `width` overrides the usual width when the chip's texts need more room.
QRectF chipFrame(QPointF pointer, int entries, const QRectF& visibleFrame, double width = 0);
double chipWidth(int entries, double width);

// The room the notification server's newest notification takes at its
// place in the visible frame: one notification of xfce4-notifyd's usual
// look (about 400 wide with its margins, two lines and a row of buttons),
// moved in from the place's edges by its offset.
inline constexpr QSizeF notificationRoom{420, 180};
QRectF notificationArea(const NotificationPlace& place, const QRectF& visibleFrame);
// `frame` moved off the notification area of `visibleFrame`, with a gap of
// 8: below it from a top place, above it from a bottom one, from one in the
// middle to the side of it where the frame's centre is, where it then stays
// inside the frame; else, too tall for that (the panel on a small screen),
// beside it on the side of the frame's centre, where it then stays inside;
// else as it was. Unchanged without a place. The area
// reaches over the notifications `onScreen` on that frame too, as large as
// they really are.
QRectF clearOfNotifications(const QRectF& frame, const QRectF& visibleFrame, std::optional<NotificationPlace> place,
                            const std::vector<QRectF>& onScreen = {});

// The glow around the cursor image of `imageSize` with its hot spot (from the
// image's top left) at `pointer`, grown by 18 on every side.
QRectF glowFrame(QPointF pointer, QSizeF imageSize, QPointF hotSpot);

// The panel card's intro: the pointer in the card's top-left space, and the
// 84-wide face centred on it but kept 46 inside the card's edges.
struct IntroGeometry {
    QPointF pointer;
    QRectF face;
    bool operator==(const IntroGeometry&) const = default;
};
IntroGeometry panelIntro(QPointF pointer, const QRectF& card);
// The spotlight's intro starts from the mascot in the bar.
IntroGeometry spotlightIntro();
// With reduced motion the face is already small in its corner.
IntroGeometry stillIntro();

}  // namespace quillaro::app::WindowPlacement
