// When each of the popup canvas's layers shows, and the bar's accent colour:
// pure functions of the popup's state and the intro's phase, read by the
// layers at every refresh.
#pragma once

#include <QColor>
#include <QRectF>

#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app::PopupLayerRules {

// The ring lists entries: it is open, or a search shows its matches.
bool ringShown(PopupModel& model);
// 1 when the ring shows and the intro has revealed the bar, else 0.
double ringReveal(PopupModel& model, IntroPhase phase);
bool railVisible(PopupModel& model, IntroPhase phase);
bool scopeChipShown(PopupModel& model, IntroPhase phase);
bool noMatchesShown(PopupModel& model, IntroPhase phase);
// The selected chat's face stands in the avatar slot for the mascot.
bool targetFaceShown(PopupModel& model, IntroPhase phase);
// Nothing covers the text field (no permission row, no hand-off status).
bool fieldShown(PopupModel& model);
// The bar, grown downwards for a permission request's longer command.
QRectF barRect(PopupModel& model);
// The mascot's slot in the middle of that bar.
QRectF avatarRect(PopupModel& model);

// The bar's outline colour for the accent; the neutral one is the theme's border.
QColor accentColor(PopupModel& model, const SpotTheme& theme);

}  // namespace quillaro::app::PopupLayerRules
