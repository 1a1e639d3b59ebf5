// The usage meter: a thin capsule track with a fill as long as the agent's
// share of its quota used (at least a round dot), green, amber from 60 % and
// red from 85 %. Drawn by the rail's pills; any view showing usage can draw it.
#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

#include "core/records/usage_reader.h"

class QPainter;

namespace quillaro::app::UsageMeter {

QColor color(std::optional<double> fraction);
// `grown` runs from 0 (a dot) to 1 (the fill at its length).
void paint(QPainter& painter, const QRectF& bar, const std::optional<PlatformUsage>& usage, const QColor& track,
           double grown = 1);

}  // namespace quillaro::app::UsageMeter
